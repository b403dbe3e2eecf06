/*
 * Implements the modem-type names and the change tracking of MobilinkdSettings: each Property::set
 * ends in didChangeValue, which feeds the key observers and records watched keys. applyReset
 * restores start values through the setters and ends clean, and saveFrame turns a recorded key
 * into its hardware command.
 */
#include "tessaly/io/connections/device_extensions/MobilinkdSettings.hpp"

namespace tessaly::mobilinkd {

std::string_view toString(ModemType type) {
    switch (type) {
        case ModemType::AFSK1200: return "1200 baud AFSK";
        case ModemType::AFSK300: return "300 baud AFSK";
        case ModemType::FSK9600: return "9600 baud FSK";
        case ModemType::PSK31: return "PSK31";
        case ModemType::OFDM: return "OFDM";
        case ModemType::MFSK16: return "MFSK16";
    }
    // Reached only for a value outside the enumerators; gives an empty name.
    return "";
}

MobilinkdSettings::MobilinkdSettings() = default;

// The transparent std::less<> lets contains() take a string_view without building a std::string.
const std::set<std::string, std::less<>>& MobilinkdSettings::keyPathsForValuesAffectingDirty() {
    static const std::set<std::string, std::less<>> keys{
        "txDelay",    "persistence",      "slotTime", "txTail",
        "duplex",     "inputGain",        "inputTwist", "outputGain",
        "outputTwist", "inputAttenuation", "dcd",      "bluetoothConnectionTracking",
        "verbosity",  "pttChannel",       "usbPowerOn", "usbPowerOff",
        "passall",
    };
    return keys;
}

void MobilinkdSettings::didChangeValue(std::string_view key) {
    // Key observers hear this key before any dirty change it causes, so they see "inputGain" then
    // "dirty".
    keyFeed_.set(std::string(key));
    if (keyPathsForValuesAffectingDirty().contains(key)) {
        changedProperties_.emplace(key);
        // Re-enters didChangeValue with "dirty"; since dirty is then true, that nested call only
        // announces the key. Runs again for unchanged values and when already dirty.
        dirty.set(true);
    } else if (key == dirty.key() && !dirty.get()) {
        // Covers didChangeValue("dirty") called directly; a dirty.set(false) has already cleared
        // the record in willStore.
        changedProperties_.clear();
    }
}

// outputGainMin and the supported modem types are left as they were. Several values set here are
// watched and modemType records itself, so dirty must be cleared last, which also drops those
// records.
void MobilinkdSettings::applyReset() {
    message.set({});
    apiVersion.set(firstAPIVersion);
    inputLevel.set(0);
    inputGain.set(0);
    inputGainMin.set(-3);
    inputGainMax.set(9);
    inputTwist.set(6);
    inputTwistMin.set(0);
    inputTwistMax.set(0);
    outputGain.set(0);
    outputGainMax.set(255);
    outputTwist.set(0);
    outputTwistMin.set(0);
    outputTwistMax.set(100);
    batteryLevel.set(0);
    inputAttenuation.set(false);
    dcd.set(false);
    firmwareVersion.set(std::nullopt);
    hardwareVersion.set(std::nullopt);
    macAddress.set(std::nullopt);
    serialNumber.set(std::nullopt);
    dateTime.set(std::nullopt);
    bluetoothName.set({});
    bluetoothConnectionTracking.set(false);
    verbosity.set(false);
    pttChannel.set(0);
    usbPowerOn.set(false);
    usbPowerOff.set(false);
    passall.set(false);
    modemType.set(ModemType::AFSK1200);
    for (auto* flag : {&canTrackDCD, &canSquelch, &canInputAtten, &canOutputTwist, &canFirmwareVersion,
                       &canBatteryLevel, &canBTConnTrack, &canBTNameChange, &canBTPinChange, &canVerbose,
                       &canEEPROMSave, &canAdjustInput, &canDeviceFirmwareUpdate, &canPassall}) {
        flag->set(false);
    }
    dirty.set(false);
}

// With API 0x0100 the value is clamped into one byte (300 gives 0xFF); later APIs send BE16 (300
// gives 0x01 0x2C).
HardwareFrame MobilinkdSettings::outputGainFrame(int16_t value) const {
    return setOutputGainFrame(value, apiVersion.get());
}

// Properties convert to their values implicitly. Note dcd true is sent as 0x00 and false as 0x02.
std::optional<HardwareFrame> MobilinkdSettings::saveFrame(std::string_view key) const {
    if (key == "inputGain") return setInputGainFrame(inputGain);
    if (key == "inputTwist") return setInputTwistFrame(inputTwist);
    if (key == "outputGain") return outputGainFrame(outputGain);
    if (key == "outputTwist") return setOutputTwistFrame(outputTwist);
    if (key == "inputAttenuation") return setInputAttenuationFrame(inputAttenuation);
    if (key == "dcd") return setDCDFrame(dcd);
    if (key == "bluetoothConnectionTracking") return setBTConnTrackFrame(bluetoothConnectionTracking);
    if (key == "verbosity") return setVerbosityFrame(verbosity);
    if (key == "pttChannel") return setPttChannelFrame(pttChannel);
    if (key == "usbPowerOn") return setUSBPowerOnFrame(usbPowerOn);
    if (key == "usbPowerOff") return setUSBPowerOffFrame(usbPowerOff);
    if (key == "passall") return setPassallFrame(passall);
    if (key == "modemType") return setModemTypeFrame(rawValue(modemType.get()));
    return std::nullopt;
}

}  // namespace tessaly::mobilinkd
