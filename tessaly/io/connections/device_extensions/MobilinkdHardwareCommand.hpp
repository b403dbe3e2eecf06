#pragma once

// The configuration command set of Mobilinkd TNCs. Every exchange is one KISS
// hardware frame (type byte 6):
//
//   FEND | 06 | code | payload | FEND
//
// A request carries an empty payload and the TNC answers with the same code
// and the value. The extended form puts code 0x80 first and the extended code
// as the first payload byte:
//
//   FEND | 06 | 80 | extended code | payload | FEND
//
// Payload encodings: byte (unsigned), signed byte (two's complement), BE16
// (most significant byte first), LE16 (least significant first), text (the
// whole payload as UTF-8), flag (one byte: 1 or 0 when sent; any non-zero
// byte is true when received).

#include "tessaly/Bytes.hpp"

#include <cstdint>

namespace tessaly::mobilinkd {

// The codes the TNC understands. Only the members below are named; the set of
// recognised codes is wider (isHardwareCommand()).
enum class HardwareCommand : uint8_t {
    hwSetOutputGain = 0x01,
    hwSetInputGain = 0x02,
    hwSetSquelchLevel = 0x03,
    hwPollInputLevel = 0x04,
    hwStreamInputLevel = 0x05,
    hwGetBatteryLevel = 0x06,
    hwSendMark = 0x07,
    hwSendSpace = 0x08,
    hwSendBoth = 0x09,
    hwStopTX = 0x0A,
    hwGetOutputGain = 0x0C,
    hwGetInputGain = 0x0D,
    hwGetSquelchLevel = 0x0E,
    hwSetVerbosity = 0x10,
    hwGetVerbosity = 0x11,
    hwSetInputTwist = 0x18,
    hwGetInputTwist = 0x19,
    hwSetOutputTwist = 0x1A,
    hwGetOutputTwist = 0x1B,
    hwGetTXDelay = 0x21,
    hwGetPersistence = 0x22,
    hwGetSlotTime = 0x23,
    hwGetTXTail = 0x24,
    hwGetDuplex = 0x25,
    hwGetFirmwareVersion = 0x28,
    hwGetHardwareVersion = 0x29,
    hwSaveEEPROM = 0x2A,
    hwAdjustInputLevels = 0x2B,
    hwGetSerialNumber = 0x2F,
    hwGetMACAddress = 0x30,
    hwGetDateTime = 0x31,
    hwGetBluetoothName = 0x42,
    hwSetBTConnTrack = 0x45,
    hwGetBTConnTrack = 0x46,
    hwSetUSBPowerOn = 0x49,
    hwGetUSBPowerOn = 0x4A,
    hwSetUSBPowerOff = 0x4B,
    hwGetUSBPowerOff = 0x4C,
    hwSetPTTChannel = 0x4F,
    hwGetPTTChannel = 0x50,
    hwSetPassall = 0x51,
    hwGetMinInputTwist = 0x79,
    hwGetMaxInputTwist = 0x7A,
    hwGetAPIVersion = 0x7B,
    hwGetMinInputGain = 0x7C,
    hwGetMaxInputGain = 0x7D,
    hwGetCapabilities = 0x7E,
    hwGetAllValues = 0x7F,
    hwExtendedCommand = 0x80,
};

// The codes of the extended form (after 0x80).
enum class ExtendedHardwareCommand : uint8_t {
    extGetModemType = 0x01,
    extSetModemType = 0x02,
    extGetModemTypes = 0x03,
};

// The 78 codes the TNC recognises: 0x00-0x25, 0x28-0x33, 0x41-0x52, 0x77-0x80.
constexpr bool isHardwareCommand(uint8_t code) {
    return code <= 0x25 || (code >= 0x28 && code <= 0x33) || (code >= 0x41 && code <= 0x52) ||
           (code >= 0x77 && code <= 0x80);
}

// The extended codes the TNC recognises: 0x00-0x03, 0x08-0x0A, 0x0C-0x0E.
constexpr bool isExtendedHardwareCommand(uint8_t code) {
    return code <= 0x03 || (code >= 0x08 && code <= 0x0A) || (code >= 0x0C && code <= 0x0E);
}

constexpr uint8_t rawValue(HardwareCommand command) { return static_cast<uint8_t>(command); }
constexpr uint8_t rawValue(ExtendedHardwareCommand command) { return static_cast<uint8_t>(command); }

// One hardware frame's code and payload, before KISS framing.
struct HardwareFrame {
    uint8_t subcommand = 0;
    Bytes data;

    bool operator==(const HardwareFrame&) const = default;
};

// A request or setter frame with `data` as its payload.
HardwareFrame hardwareFrame(HardwareCommand command, Bytes data = {});
// The extended form: 0x80, the extended code, then `data`.
HardwareFrame extendedFrame(ExtendedHardwareCommand command, Bytes data = {});

// The setter frames, one per setting the TNC takes.
HardwareFrame setInputGainFrame(int16_t gain);  // 02, BE16
// 02 with 2 (on) or 0 (off): what a TNC of the first API takes instead of a gain.
HardwareFrame setInputAttenuationFrame(bool on);
HardwareFrame setInputTwistFrame(int8_t twist);   // 18, signed byte
HardwareFrame setOutputTwistFrame(int8_t twist);  // 1A, signed byte
// 01: one byte on the first API (0x0100), BE16 on every later one. On the
// first API values outside 0...255 are clamped: a wrapped byte would set a
// gain far from the one asked for.
HardwareFrame setOutputGainFrame(int16_t gain, uint16_t apiVersion);
// 03 with 0 (DCD on) or 2 (DCD off).
HardwareFrame setDCDFrame(bool on);
HardwareFrame setVerbosityFrame(bool on);     // 10, flag
HardwareFrame setBTConnTrackFrame(bool on);   // 45, flag
HardwareFrame setUSBPowerOnFrame(bool on);    // 49, flag
HardwareFrame setUSBPowerOffFrame(bool on);   // 4B, flag
HardwareFrame setPttChannelFrame(uint8_t channel);  // 4F, byte
HardwareFrame setPassallFrame(bool on);       // 51, flag
// 80 02 and the modem type's raw value.
HardwareFrame setModemTypeFrame(uint8_t modemType);

// The API version of the TNC's first firmware, which encodes gains and
// attenuation differently.
inline constexpr uint16_t firstAPIVersion = 0x0100;

}  // namespace tessaly::mobilinkd
