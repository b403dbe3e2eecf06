#pragma once

// The position source on a KISS TNC's text output: a TNC with a GPS receiver
// prints the receiver's NMEA 0183 sentences between KISS frames,
//
//   $GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A
//
// and the serial connection hands every such line to its device extension.
// This one passes each line that begins with "$" on, as UTF-8 bytes, to its
// sentence receiver (the GPS side, which parses the sentence and publishes
// fixes and satellites); other lines are only logged.
//
// While the connection's channel is open, the station beacons from this
// source: opening switches the "beacon-source" setting to gps and closing
// puts back what it was.
//
// Threads: initDevice() and shutdownDevice() run on the thread that starts
// and stops the connection; handleIncomingMessage(), and so the receiver,
// on the connection's queue.

#include "tessaly/io/connections/ChannelDelegate.hpp"
#include "tessaly/io/connections/device_extensions/KissDeviceExtension.hpp"
#include "tessaly/model/SettingsEnumerations.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tessaly {

class NMEADeviceExtension : public KissDeviceExtension {
public:
    // A source named `name` (its connection's name at this moment) with a
    // fresh identity.
    explicit NMEADeviceExtension(std::string name);

    const std::string& id() const { return id_; }
    const std::string& name() const { return name_; }
    KissDeviceExtensionType type() const override { return KissDeviceExtensionType::nmea; }

    // Remembers "beacon-source" and switches it to gps.
    void initDevice() override;
    // Puts back the "beacon-source" remembered by initDevice(), if any.
    void shutdownDevice() override;
    void handleIncomingKissCommand(const KissComand&) override {}
    void handleIncomingMessage(const std::string& message) override;

    // Where the sentences go: the receiver's didReceive(data) takes each one.
    // Without a receiver they are logged at debug level and dropped.
    void setSentenceReceiver(std::shared_ptr<ChannelDelegate> receiver);

private:
    const std::string id_;
    const std::string name_;
    mutable std::mutex mutex_;  // guards the two below
    std::shared_ptr<ChannelDelegate> receiver_;
    std::optional<BeaconSource> rememberedBeaconSource_;
};

}  // namespace tessaly
