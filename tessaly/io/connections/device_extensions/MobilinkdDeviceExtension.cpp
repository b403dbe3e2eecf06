/*
 * Keeps a model of a Mobilinkd TNC's settings and readings, fed from its hardware replies, and
 * sends it requests and settings. Command frames from this extension's own connection arrive
 * through the codec's notification and are moved onto the main queue. There they are parsed by
 * MobilinkdReply::parse, and each parsed value is stored in the matching property or in the port's
 * AX.25 settings. Replies that report a setting clear dirty. Requests and setters build hardware
 * frames and hand them to the port, which sends them over the connection.
 */
#include "tessaly/io/connections/device_extensions/MobilinkdDeviceExtension.hpp"

#include "tessaly/HexText.hpp"
#include "tessaly/UTF8.hpp"
#include "tessaly/io/connections/KissCodec.hpp"
#include "tessaly/io/connections/KissSerialConnection.hpp"
#include "tessaly/io/connections/device_extensions/MobilinkdKissPort.hpp"
#include "tessaly/platform/DispatchQueue.hpp"
#include "tessaly/platform/Log.hpp"

#include <exception>
#include <fmt/format.h>

namespace tessaly::mobilinkd {

namespace {

using Outcome = MobilinkdReply::Outcome;

// The KISS command byte that hardware frames carry. A frame with any other command, other than a
// message frame, is logged and dropped.
constexpr uint8_t hardwareType = 6;

// Runs `work` with the extension on the main queue, unless it is gone by then.
void onMain(const std::shared_ptr<MobilinkdDeviceExtension>& self,
            std::function<void(MobilinkdDeviceExtension&)> work) {
    // The task captures the extension weakly, so a queued task does not keep it alive; if the
    // extension is gone when the task runs, the work is skipped.
    DispatchQueue::main()->async([weak = std::weak_ptr(self), work = std::move(work)] {
        if (auto strong = weak.lock()) work(*strong);
    });
}

}  // namespace

std::shared_ptr<MobilinkdDeviceExtension> MobilinkdDeviceExtension::create(std::shared_ptr<MobilinkdPort> port) {
    auto extension = std::make_shared<MobilinkdDeviceExtension>(Passkey{}, std::move(port));
    // reset() calls shared_from_this(), which needs the object already owned by a shared_ptr, so
    // it cannot run inside the constructor.
    extension->reset();
    return extension;
}

std::shared_ptr<MobilinkdDeviceExtension> MobilinkdDeviceExtension::forConnection(
    const std::shared_ptr<KissConnection>& connection) {
    // A null connection still gives a working extension with a port, but it gets no observer and
    // no line speed is set.
    auto extension = create(std::make_shared<MobilinkdKissPort>(connection));
    if (!connection) return extension;
    // Only this connection's frames: another TNC's replies must not fill this model.
    extension->commandObserver_ = NotificationCenter::defaultCenter().observe(
        KissCodec::kissCommandReceived, senderIdentity(connection.get()),
        [weak = std::weak_ptr(extension)](const Notification& notification) {
            // The observer captures the extension weakly, because the extension holds the
            // observer; a strong capture would keep both alive for ever.
            auto self = weak.lock();
            if (!self) return;
            // A notification that carries no KissComand under "packet" is logged and dropped, and
            // the model is left unchanged.
            if (const auto* command = notification.value<KissComand>("packet")) {
                self->handleIncomingFrame(*command);
            } else {
                TLOG_ERROR("Notification did not contain a KISS command");
            }
        });
    // Only a serial connection gets its line speed set to serialBaud; a TCP connection is left as
    // it is.
    if (auto serial = std::dynamic_pointer_cast<KissSerialConnection>(connection)) serial->baud.set(serialBaud);
    return extension;
}

MobilinkdDeviceExtension::MobilinkdDeviceExtension(Passkey, std::shared_ptr<MobilinkdPort> port)
    : port_(std::move(port)) {}

void MobilinkdDeviceExtension::reset() {
    // The model is not reset when this returns: the reset is posted to the main queue and runs
    // there later, provided the extension still exists.
    onMain(shared_from_this(), [](MobilinkdDeviceExtension& self) { self.applyReset(); });
}

// Once the line is open, verbose output is turned off. The frame is sent without waiting for any
// reply.
void MobilinkdDeviceExtension::initDevice() { setVerbosity(false); }

void MobilinkdDeviceExtension::handleIncomingMessage(const std::string& message) {
    // Lines that start with "== " are logged at debug level; every other line is logged at info
    // level.
    if (message.starts_with("== ")) {
        TLOG_DEBUG("{}", message);
    } else {
        TLOG_INFO("{}", message);
    }
}

void MobilinkdDeviceExtension::handleIncomingFrame(KissComand frame) {
    // The frame is moved into the task, so it outlives the notification that delivered it; it is
    // applied on the main queue, in the order the frames were posted.
    onMain(shared_from_this(),
           [frame = std::move(frame)](MobilinkdDeviceExtension& self) { self.handleIncomingKissCommand(frame); });
}

void MobilinkdDeviceExtension::handleIncomingKissCommand(const KissComand& frame) {
    // The data of a message frame becomes the message text only if it is valid UTF-8; otherwise
    // the frame is dropped without logging.
    if (frame.command == messageCommand) {
        if (isValidUTF8(frame.data)) message.set(std::string(frame.data.begin(), frame.data.end()));
        return;
    }
    if (frame.command != hardwareType) {
        TLOG_INFO("Unknown packet: {}", frame.description());
        return;
    }
    applyHardwareReply(frame);
}

void MobilinkdDeviceExtension::applyHardwareReply(const KissComand& frame) {
    // The frame is rebuilt as bytes (command, subcommand if any, then data). These bytes are used
    // only in the log lines below.
    Bytes raw{hardwareType};
    if (frame.subcommand) raw.push_back(*frame.subcommand);
    raw.insert(raw.end(), frame.data.begin(), frame.data.end());
    if (!frame.subcommand) {
        TLOG_INFO("Unknown command {}{}", frame.description(), hexEncoded(raw));
        return;
    }
    // The reply is parsed according to the API version the device last reported; hwGetAPIVersion
    // sets that version in applyValue.
    const auto reply = MobilinkdReply::parse(*frame.subcommand, frame.data, apiVersion.get());
    switch (reply.outcome) {
        case Outcome::unknownHardwareCommand:
            TLOG_WARNING("Unknown hardware command {}", reply.subcommand);
            return;
        case Outcome::ignored: return;
        case Outcome::unhandled:
            TLOG_INFO("Unknown command {}{}", frame.description(), hexEncoded(raw));
            return;
        case Outcome::truncated:
            TLOG_INFO("Short reply ignored: {}", hexEncoded(raw));
            return;
        case Outcome::outOfRange:
            TLOG_INFO("Reply out of range ignored: {}", hexEncoded(raw));
            return;
        case Outcome::unknownExtended:
            TLOG_WARNING("Unknown extende command {}", reply.extended.value_or(0));
            return;
        case Outcome::value:
            // applyValue returns true only for values the device reports as its adjustable
            // settings. Readings and fixed facts, such as battery level, versions and ranges,
            // leave dirty as it is.
            if (applyValue(reply)) dirty.set(false);
            return;
    }
}

bool MobilinkdDeviceExtension::applyValue(const MobilinkdReply& reply) {
    using enum HardwareCommand;
    const auto* number = std::get_if<int64_t>(&reply.value);
    const auto* flag = std::get_if<bool>(&reply.value);
    const auto* text = std::get_if<std::string>(&reply.value);
    // n is 0 when the value is not a number, so the numeric cases below store 0 for a reply of
    // another type.
    const int64_t n = number ? *number : 0;
    switch (static_cast<HardwareCommand>(reply.subcommand)) {
        case hwPollInputLevel:
            inputLevel.set(static_cast<int>(n));
            TLOG_DEBUG("hwPollInputLevel = {}", inputLevel.get());
            return false;
        case hwGetBatteryLevel:
            // A battery reply shows the device can report its battery level, even before any
            // capabilities reply has arrived.
            canBatteryLevel.set(true);
            batteryLevel.set(static_cast<uint16_t>(n));
            TLOG_DEBUG("hwGetBatteryLevel = {}", batteryLevel.get());
            return false;
        case hwGetOutputGain:
            outputGain.set(static_cast<int16_t>(n));
            TLOG_DEBUG("hwGetOutputGain = {}", outputGain.get());
            return true;
        case hwGetInputGain:
            // The same subcommand carries either the attenuation flag or the gain number; the type
            // of the parsed value tells which one it is.
            if (flag) {
                inputAttenuation.set(*flag);
                TLOG_DEBUG("hwGetInputAttenuation = {}", inputAttenuation.get());
            } else {
                inputGain.set(static_cast<int16_t>(n));
                TLOG_DEBUG("hwGetInputGain = {}", inputGain.get());
            }
            return true;
        case hwGetSquelchLevel:
            dcd.set(flag && *flag);
            TLOG_DEBUG("hwGetSquelchLevel = {}", dcd.get());
            return true;
        case hwGetVerbosity:
            verbosity.set(flag && *flag);
            // A verbosity reply shows the device supports verbose output.
            canVerbose.set(true);
            TLOG_DEBUG("hwGetVerbosity = {}", verbosity.get());
            return true;
        case hwGetInputTwist:
            inputTwist.set(static_cast<int8_t>(n));
            TLOG_DEBUG("getInputTwist = {}", inputTwist.get());
            return true;
        case hwGetOutputTwist:
            outputTwist.set(static_cast<int8_t>(n));
            canOutputTwist.set(true);
            TLOG_DEBUG("hwGetOutputTwist = {}", outputTwist.get());
            return true;
        case hwGetTXDelay:
        case hwGetPersistence:
        case hwGetSlotTime:
        case hwGetTXTail:
        // The five AX.25 values are stored in the port's settings rather than in this model, and
        // they count as settings.
        case hwGetDuplex: applyAX25(reply.subcommand, n); return true;
        case hwGetFirmwareVersion: firmwareVersion.set(*text); return false;
        case hwGetHardwareVersion:
            hardwareVersion.set(*text);
            TLOG_DEBUG("hwGetHardwareVersion: {}", *text);
            return false;
        case hwGetSerialNumber:
            serialNumber.set(*text);
            TLOG_DEBUG("hwGetSerialNumber: = {}", *text);
            return false;
        case hwGetMACAddress:
            macAddress.set(*text);
            TLOG_DEBUG("hwGetMACAddress: = {}", *text);
            return false;
        case hwGetDateTime: dateTime.set(std::get<std::optional<Date>>(reply.value)); return false;
        case hwGetBluetoothName:
            bluetoothName.set(*text);
            TLOG_DEBUG("hwGetBluetoothName: = {}", *text);
            return false;
        case hwGetBTConnTrack:
            bluetoothConnectionTracking.set(flag && *flag);
            TLOG_DEBUG("hwGetBTConnTrack = {}", bluetoothConnectionTracking.get());
            return true;
        case hwGetUSBPowerOn:
            usbPowerOn.set(flag && *flag);
            TLOG_DEBUG("hwGetUSBPowerOn = {}", usbPowerOn.get());
            return true;
        case hwGetUSBPowerOff:
            usbPowerOff.set(flag && *flag);
            TLOG_DEBUG("hwGetUSBPowerOff = {}", usbPowerOff.get());
            return true;
        case hwGetPTTChannel:
            pttChannel.set(static_cast<uint8_t>(n));
            TLOG_DEBUG("hwGetPTTChannel = {}", pttChannel.get());
            return true;
        case hwGetMinInputTwist:
            inputTwistMin.set(static_cast<int8_t>(n));
            TLOG_DEBUG("hwGetMinInputTwist = {}", inputTwistMin.get());
            return false;
        case hwGetMaxInputTwist:
            inputTwistMax.set(static_cast<int8_t>(n));
            TLOG_DEBUG("hwGetMaxInputTwist = {}", inputTwistMax.get());
            return false;
        case hwGetAPIVersion:
            apiVersion.set(static_cast<uint16_t>(n));
            TLOG_DEBUG("hwGetAPIVersion = {}", apiVersion.get());
            return false;
        case hwGetMinInputGain:
            inputGainMin.set(static_cast<int16_t>(n));
            TLOG_DEBUG("hwGetMinInputGain = {}", inputGainMin.get());
            return false;
        case hwGetMaxInputGain:
            inputGainMax.set(static_cast<int16_t>(n));
            TLOG_DEBUG("hwGetMaxInputGain = {}", inputGainMax.get());
            return false;
        case hwGetCapabilities: {
            const auto bits = std::get<Capabilities>(reply.value);
            // Each capability is set from its bit, to false as well as to true. A later
            // capabilities reply therefore overrides the true set by a battery or verbosity reply.
            canTrackDCD.set(bits.contains(Capabilities::trackDCD));
            canSquelch.set(bits.contains(Capabilities::squelch));
            canInputAtten.set(bits.contains(Capabilities::inputAtten));
            canFirmwareVersion.set(bits.contains(Capabilities::firmwareVersion));
            canBatteryLevel.set(bits.contains(Capabilities::batteryLevel));
            canBTConnTrack.set(bits.contains(Capabilities::blutoothConnectionTracking));
            canBTNameChange.set(bits.contains(Capabilities::blutoothNameChange));
            canBTPinChange.set(bits.contains(Capabilities::blutoothPinChange));
            canVerbose.set(bits.contains(Capabilities::verboseError));
            canEEPROMSave.set(bits.contains(Capabilities::EEPROMSave));
            canAdjustInput.set(bits.contains(Capabilities::adjustInput));
            return true;
        }
        case hwExtendedCommand: return applyExtended(reply);
        default: return false;
    }
}

bool MobilinkdDeviceExtension::applyExtended(const MobilinkdReply& reply) {
    // An extended reply carries either the current modem type or the set of supported types. Any
    // other value changes nothing but still returns true, which clears dirty.
    if (const auto* type = std::get_if<ModemType>(&reply.value)) {
        modemType.set(*type);
    } else if (const auto* types = std::get_if<std::set<ModemType>>(&reply.value)) {
        setSupprtedModemTypes(*types);
    }
    return true;
}

void MobilinkdDeviceExtension::applyAX25(uint8_t code, int64_t byte) {
    using enum HardwareCommand;
    // Read-modify-write: only the field for this code changes, and setAX25 writes the whole
    // settings back, so the other fields are kept.
    auto settings = port_->ax25();
    const auto value = static_cast<uint8_t>(byte);
    switch (static_cast<HardwareCommand>(code)) {
        case hwGetTXDelay:
            TLOG_DEBUG("hwGetTXDelay = {}", value);
            settings.txDelay = value;
            break;
        case hwGetPersistence: settings.persistence = value; break;
        case hwGetSlotTime: settings.slotTime = value; break;
        case hwGetTXTail: settings.txTail = value; break;
        // The default case serves hwGetDuplex, the only other code that applyValue passes here;
        // any non-zero byte means duplex.
        default: settings.duplex = value != 0; break;
    }
    port_->setAX25(settings);
    // Every value except the TX delay is logged after it is written back; the TX delay is logged
    // before.
    switch (static_cast<HardwareCommand>(code)) {
        case hwGetTXDelay: break;
        case hwGetPersistence: TLOG_DEBUG("hwGetPersistence = {}", value); break;
        case hwGetSlotTime: TLOG_DEBUG("hwGetSlotTime = {}", value); break;
        case hwGetTXTail: TLOG_DEBUG("hwGetTXTail = {}", value); break;
        default: TLOG_DEBUG("hwGetDuplex = {}", value); break;
    }
}

// ---- Requests ----------------------------------------------------------------

void MobilinkdDeviceExtension::send(const HardwareFrame& frame) { port_->sendHardwareFrame(frame); }

// The reset is posted first, then any transmission is stopped and all values and the capabilities
// are asked for. The replies arrive later through the observer and fill the model again.
void MobilinkdDeviceExtension::requestSettings() {
    TLOG_DEBUG("Asking device for settings");
    reset();
    requestStopTransmitting();
    requestAllValues();
    requestCapabilities();
}

void MobilinkdDeviceExtension::saveSettings() {
    // Nothing is sent while the port is not started, and dirty stays as it is.
    if (!port_->isStarted()) {
        TLOG_DEBUG("Can't save when connection is not started");
        return;
    }
    TLOG_DEBUG("Saving Mobilinkd settings");
    // A copy: nothing below changes the record, but the record is the model's.
    const auto keys = changedProperties();
    for (const auto& key : keys) {
        // A key that saveFrame gives no frame for is skipped.
        if (auto frame = saveFrame(key)) send(*frame);
    }
    // dirty is cleared on the main queue once the frames are handed to the port, not when the
    // device confirms them.
    onMain(shared_from_this(), [](MobilinkdDeviceExtension& self) { self.dirty.set(false); });
}

void MobilinkdDeviceExtension::requestStopTransmitting() { send(HardwareCommand::hwStopTX); }
void MobilinkdDeviceExtension::requestAllValues() { send(HardwareCommand::hwGetAllValues); }
void MobilinkdDeviceExtension::requestCapabilities() { send(HardwareCommand::hwGetCapabilities); }
void MobilinkdDeviceExtension::requestStreamVolume() { send(HardwareCommand::hwStreamInputLevel); }
void MobilinkdDeviceExtension::requestPollVolume() { send(HardwareCommand::hwPollInputLevel); }
void MobilinkdDeviceExtension::requestBatteryLevel() { send(HardwareCommand::hwGetBatteryLevel); }
void MobilinkdDeviceExtension::requestOutputGain() { send(HardwareCommand::hwGetOutputGain); }
void MobilinkdDeviceExtension::requestAutoAdjustInput() { send(HardwareCommand::hwAdjustInputLevels); }
void MobilinkdDeviceExtension::requestModemType() { sendExtended(ExtendedHardwareCommand::extGetModemType); }
void MobilinkdDeviceExtension::requestModemTypes() { sendExtended(ExtendedHardwareCommand::extGetModemTypes); }

// Each PTT mode maps to one command; off sends the same stop command that requestSettings sends.
void MobilinkdDeviceExtension::requestTransmitSignal(PTTMode mode) {
    switch (mode) {
        case PTTMode::off: send(HardwareCommand::hwStopTX); return;
        case PTTMode::space: send(HardwareCommand::hwSendSpace); return;
        case PTTMode::mark: send(HardwareCommand::hwSendMark); return;
        case PTTMode::both: send(HardwareCommand::hwSendBoth); return;
    }
}

// ---- Immediate setters -------------------------------------------------------

void MobilinkdDeviceExtension::setDCD(bool on) { send(setDCDFrame(on)); }
void MobilinkdDeviceExtension::setBTConnTrack(bool on) { send(setBTConnTrackFrame(on)); }
void MobilinkdDeviceExtension::setVerbosity(bool on) { send(setVerbosityFrame(on)); }
void MobilinkdDeviceExtension::setUSBPowerOn(bool on) { send(setUSBPowerOnFrame(on)); }
void MobilinkdDeviceExtension::setUSBPowerOff(bool on) { send(setUSBPowerOffFrame(on)); }
void MobilinkdDeviceExtension::setPttChannel(uint8_t value) { send(setPttChannelFrame(value)); }
void MobilinkdDeviceExtension::setPassall(bool on) { send(setPassallFrame(on)); }

void MobilinkdDeviceExtension::saveEEPROM() {
    // Sent only after a capabilities reply has reported EEPROM save; before that, or without it,
    // nothing is sent.
    if (canEEPROMSave.get()) send(HardwareCommand::hwSaveEEPROM);
}

void MobilinkdDeviceExtension::setInputAttenuation(bool on) { send(setInputAttenuationFrame(on)); }
void MobilinkdDeviceExtension::setInputGain(int16_t value) { send(setInputGainFrame(value)); }
void MobilinkdDeviceExtension::setInputTwist(int8_t value) { send(setInputTwistFrame(value)); }
void MobilinkdDeviceExtension::setOutputGain(int16_t value) { send(outputGainFrame(value)); }
void MobilinkdDeviceExtension::setOutputTwist(int8_t value) { send(setOutputTwistFrame(value)); }
// The modem type is sent as its raw value.
void MobilinkdDeviceExtension::setModemType(ModemType modem) { send(setModemTypeFrame(rawValue(modem))); }

void MobilinkdDeviceExtension::setStreamVolume(bool on) {
    // A request for the state already in effect sends nothing.
    if (on == streamVolume_) return;
    // When the port is not connected, the state is recorded as off, so a later request to turn
    // streaming on does send its frame.
    if (!port_->isConnected()) {
        streamVolume_ = false;
        return;
    }
    // A send that throws is only logged and leaves streamVolume_ unchanged, so the same request
    // can be tried again.
    try {
        send(on ? HardwareCommand::hwStreamInputLevel : HardwareCommand::hwPollInputLevel);
    } catch (const std::exception& error) {
        TLOG_DEBUG("{}", error.what());
        return;
    }
    // The new state is recorded only after the frame was handed to the port without error.
    streamVolume_ = on;
}

}  // namespace tessaly::mobilinkd
