/*
 * Builds the code-and-payload pair of each TNC setter frame and leaves KISS framing to the caller.
 * Each setter picks a HardwareCommand code and encodes its argument with one of three small
 * helpers: a flag byte, a two's complement byte or a big-endian 16-bit value. Extended settings go
 * through extendedFrame, which puts the extended code in front of the payload under code 0x80.
 * Output gain is the only setter whose encoding depends on the TNC's API version.
 */
#include "tessaly/io/connections/device_extensions/MobilinkdHardwareCommand.hpp"

#include <algorithm>

namespace tessaly::mobilinkd {

HardwareFrame hardwareFrame(HardwareCommand command, Bytes data) { return {rawValue(command), std::move(data)}; }

// For setModemTypeFrame(5) the result is code 0x80 with payload {0x02, 0x05}. The reserve makes
// room for the extended code plus the data.
HardwareFrame extendedFrame(ExtendedHardwareCommand command, Bytes data) {
    Bytes payload;
    payload.reserve(data.size() + 1);
    payload.push_back(rawValue(command));
    payload.insert(payload.end(), data.begin(), data.end());
    return {rawValue(HardwareCommand::hwExtendedCommand), std::move(payload)};
}

namespace {

Bytes flag(bool on) { return {static_cast<uint8_t>(on ? 1 : 0)}; }
Bytes signedByte(int8_t value) { return {static_cast<uint8_t>(value)}; }
// The cast to uint16_t keeps the two's complement bits, so -2 becomes {0xFF, 0xFE} and 4000
// becomes {0x0F, 0xA0}.
Bytes be16(int16_t value) {
    const auto bits = static_cast<uint16_t>(value);
    return {static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits & 0xFF)};
}

}  // namespace

HardwareFrame setInputGainFrame(int16_t gain) { return hardwareFrame(HardwareCommand::hwSetInputGain, be16(gain)); }

HardwareFrame setInputAttenuationFrame(bool on) {
    return hardwareFrame(HardwareCommand::hwSetInputGain, {static_cast<uint8_t>(on ? 2 : 0)});
}

HardwareFrame setInputTwistFrame(int8_t twist) { return hardwareFrame(HardwareCommand::hwSetInputTwist, signedByte(twist)); }

HardwareFrame setOutputTwistFrame(int8_t twist) {
    return hardwareFrame(HardwareCommand::hwSetOutputTwist, signedByte(twist));
}

HardwareFrame setOutputGainFrame(int16_t gain, uint16_t apiVersion) {
    // On the first API a gain of 300 goes out as 255 and -5 goes out as 0. Any other version sends
    // the full signed value in two bytes.
    if (apiVersion == firstAPIVersion) {
        return hardwareFrame(HardwareCommand::hwSetOutputGain, {static_cast<uint8_t>(std::clamp<int16_t>(gain, 0, 255))});
    }
    return hardwareFrame(HardwareCommand::hwSetOutputGain, be16(gain));
}

HardwareFrame setDCDFrame(bool on) {
    return hardwareFrame(HardwareCommand::hwSetSquelchLevel, {static_cast<uint8_t>(on ? 0 : 2)});
}

HardwareFrame setVerbosityFrame(bool on) { return hardwareFrame(HardwareCommand::hwSetVerbosity, flag(on)); }
HardwareFrame setBTConnTrackFrame(bool on) { return hardwareFrame(HardwareCommand::hwSetBTConnTrack, flag(on)); }
HardwareFrame setUSBPowerOnFrame(bool on) { return hardwareFrame(HardwareCommand::hwSetUSBPowerOn, flag(on)); }
HardwareFrame setUSBPowerOffFrame(bool on) { return hardwareFrame(HardwareCommand::hwSetUSBPowerOff, flag(on)); }
HardwareFrame setPttChannelFrame(uint8_t channel) { return hardwareFrame(HardwareCommand::hwSetPTTChannel, {channel}); }
HardwareFrame setPassallFrame(bool on) { return hardwareFrame(HardwareCommand::hwSetPassall, flag(on)); }

HardwareFrame setModemTypeFrame(uint8_t modemType) {
    return extendedFrame(ExtendedHardwareCommand::extSetModemType, {modemType});
}

}  // namespace tessaly::mobilinkd
