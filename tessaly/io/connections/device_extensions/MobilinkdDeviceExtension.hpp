#pragma once

// The device extension of Mobilinkd TNCs: reads the TNC's settings and
// readings into the model (MobilinkdSettings), sends the operator's edits
// back, and offers test tones, input-level streaming, automatic input
// adjustment and saving to the TNC's EEPROM.
//
//   auto tnc = MobilinkdDeviceExtension::create(port);
//   tnc->requestSettings();        // stop TX, ask for every value, capabilities
//   ... replies fill the model on the main queue ...
//   tnc->inputGain.set(4);         // recorded, dirty
//   tnc->saveSettings();           // sends 06 02 00 04, then clean
//
// Threads. The model is confined to the main thread. Replies arrive as
// KISS command frames from the connection's receiving side; each is handed
// to the main queue before it touches the model, in arrival order. reset()
// and the clearing after saveSettings() run on the main queue too. Work queued
// there holds the extension weakly: a reply that arrives while the extension
// is being released is dropped.
//
// The connection owns the extension; the extension reaches the connection
// only through its MobilinkdPort, which holds it weakly. forConnection()
// wires one to a KISS connection: commands go out through the connection's
// sendCommand(), and the replies its codec publishes in
// KissCodec::kissCommandReceived come back in.

#include "tessaly/Bytes.hpp"
#include "tessaly/io/connections/AX25Settings.hpp"
#include "tessaly/io/connections/KissComand.hpp"
#include "tessaly/io/connections/device_extensions/KissDeviceExtension.hpp"
#include "tessaly/io/connections/device_extensions/MobilinkdHardwareCommand.hpp"
#include "tessaly/io/connections/device_extensions/MobilinkdReply.hpp"
#include "tessaly/io/connections/device_extensions/MobilinkdSettings.hpp"
#include "tessaly/platform/NotificationCenter.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tessaly::mobilinkd {

// What the extension uses of its KISS connection.
class MobilinkdPort {
public:
    virtual ~MobilinkdPort() = default;

    // Frames and sends one hardware command (FEND 06 code payload FEND).
    // Throws what the connection's send throws.
    virtual void sendHardwareFrame(const HardwareFrame& frame) = 0;
    // The connection's status is started.
    virtual bool isStarted() const = 0;
    // The connection's `connected` flag.
    virtual bool isConnected() const = 0;
    // The connection's AX.25 channel parameters, which some replies set.
    virtual AX25Settings ax25() const = 0;
    virtual void setAX25(const AX25Settings& settings) = 0;
};

class MobilinkdDeviceExtension : public KissDeviceExtension,
                                 public MobilinkdSettings,
                                 public std::enable_shared_from_this<MobilinkdDeviceExtension> {
    struct Passkey {};

public:
    // The KISS command that carries the TNC's text messages.
    static constexpr uint8_t messageCommand = 0x3D;
    // The line speed of Mobilinkd TNCs on a serial line.
    static constexpr int serialBaud = 38400;

    // Builds the extension and schedules the first reset() on the main queue.
    static std::shared_ptr<MobilinkdDeviceExtension> create(std::shared_ptr<MobilinkdPort> port);
    // The extension of a KISS connection: sends through its sendCommand(),
    // takes the command frames the connection's codec publishes (those of
    // this connection only), and sets a serial connection's speed to
    // serialBaud. Holds the connection weakly.
    static std::shared_ptr<MobilinkdDeviceExtension> forConnection(const std::shared_ptr<KissConnection>& connection);
    MobilinkdDeviceExtension(Passkey, std::shared_ptr<MobilinkdPort> port);

    KissDeviceExtensionType type() const override { return KissDeviceExtensionType::mobilinkd; }

    // Restores the model (applyReset()), later, on the main queue.
    void reset();

    // The connection's channel is open: switches the TNC's verbosity off.
    void initDevice() override;
    void shutdownDevice() override {}
    // A text line the TNC printed: "== " lines at debug level, others at info.
    void handleIncomingMessage(const std::string& message) override;
    // Hands one received frame over to the main queue, where
    // handleIncomingKissCommand() applies it, in arrival order.
    void handleIncomingFrame(KissComand frame);
    // Applies one received frame to the model. Main thread only.
    void handleIncomingKissCommand(const KissComand& frame) override;

    // reset(), then stop TX, ask for all values, ask for the capabilities.
    // The first send that fails ends it with its error.
    void requestSettings();
    // Sends every recorded edit (in the order of changedProperties()), then
    // clears them on the main queue. While the connection is not started it
    // sends nothing and keeps the edits. A failing send ends it with its
    // error and keeps every edit recorded.
    void saveSettings();

    // Requests, each one command with an empty payload.
    void requestStopTransmitting();
    void requestAllValues();
    void requestCapabilities();
    void requestStreamVolume();
    void requestPollVolume();
    void requestBatteryLevel();
    void requestOutputGain();
    void requestAutoAdjustInput();
    void requestSaveEEPROM() { saveEEPROM(); }
    void requestTransmitSignal(PTTMode mode);
    void requestModemType();
    void requestModemTypes();

    // Setters that send at once and leave the model alone.
    void setDCD(bool on);
    void setBTConnTrack(bool on);
    void setVerbosity(bool on);
    void setUSBPowerOn(bool on);
    void setUSBPowerOff(bool on);
    void setPttChannel(uint8_t value);
    void setPassall(bool on);
    // Only when the TNC reported it can; otherwise nothing is sent.
    void saveEEPROM();
    void setInputAttenuation(bool on);
    void setOutputGain(int16_t value);
    void setOutputTwist(int8_t value);
    void setModemType(ModemType modem);

    // Streaming of the input level: true sends 0x05, false 0x04. Only while
    // the connection is connected (otherwise it becomes false and nothing is
    // sent); a failing send is logged and keeps the old value.
    bool streamVolume() const { return streamVolume_; }
    void setStreamVolume(bool on);

    const std::shared_ptr<MobilinkdPort>& port() const { return port_; }

private:
    void send(const HardwareFrame& frame);
    void send(HardwareCommand command, Bytes data = {}) { send(hardwareFrame(command, std::move(data))); }
    void sendExtended(ExtendedHardwareCommand command, Bytes data = {}) { send(extendedFrame(command, std::move(data))); }
    void setInputGain(int16_t value);
    void setInputTwist(int8_t value);

    void applyHardwareReply(const KissComand& frame);
    // Applies a decoded value; true when the row ends by cleaning the model.
    bool applyValue(const MobilinkdReply& reply);
    bool applyExtended(const MobilinkdReply& reply);
    void applyAX25(uint8_t code, int64_t byte);

    std::shared_ptr<MobilinkdPort> port_;
    bool streamVolume_ = false;
    // The observation of the connection's command frames (forConnection()).
    ObserverToken commandObserver_;
};

}  // namespace tessaly::mobilinkd
