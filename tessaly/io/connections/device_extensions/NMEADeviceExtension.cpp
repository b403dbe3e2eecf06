/*
 * Connects a KISS connection's text lines and channel lifetime to the GPS side. initDevice() and
 * shutdownDevice() pair up to switch "beacon-source" to gps and restore it,
 * handleIncomingMessage() forwards "$" lines to the receiver set by setSentenceReceiver(), and
 * mutex_ guards both across threads.
 */
#include "tessaly/io/connections/device_extensions/NMEADeviceExtension.hpp"

#include "tessaly/model/Config.hpp"
#include "tessaly/platform/Log.hpp"
#include "tessaly/platform/Uuid.hpp"

namespace tessaly {

NMEADeviceExtension::NMEADeviceExtension(std::string name)
    : id_(Uuid::generate().toString()), name_(std::move(name)) {}

void NMEADeviceExtension::initDevice() {
    const BeaconSource previous = Config::beaconSource();
    {
        std::lock_guard lock(mutex_);
        // A second opening without a closing keeps what was there first.
        if (!rememberedBeaconSource_) rememberedBeaconSource_ = previous;
    }
    Config::setBeaconSource(BeaconSource::gps);
}

void NMEADeviceExtension::shutdownDevice() {
    std::optional<BeaconSource> previous;
    {
        std::lock_guard lock(mutex_);
        // Swapping empties the remembered value, so a second close finds nothing and leaves the
        // setting alone.
        previous.swap(rememberedBeaconSource_);
    }
    // A channel that never opened changed nothing to put back.
    if (previous) Config::setBeaconSource(*previous);
}

void NMEADeviceExtension::handleIncomingMessage(const std::string& message) {
    if (!message.starts_with('$')) {
        TLOG_DEBUG("{}", message);
        return;
    }
    std::shared_ptr<ChannelDelegate> receiver;
    {
        std::lock_guard lock(mutex_);
        // The receiver is copied under the lock and called outside it, so didReceive() never runs
        // while mutex_ is held.
        receiver = receiver_;
    }
    if (!receiver) {
        TLOG_DEBUG("{}: no position source takes {}", name_, message);
        return;
    }
    receiver->didReceive(Bytes(message.begin(), message.end()));
}

void NMEADeviceExtension::setSentenceReceiver(std::shared_ptr<ChannelDelegate> receiver) {
    std::lock_guard lock(mutex_);
    receiver_ = std::move(receiver);
}

}  // namespace tessaly
