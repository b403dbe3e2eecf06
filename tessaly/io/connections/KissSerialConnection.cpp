/*
 * Runs KISS over a serial device. It opens and configures the line, feeds what it reads to the
 * codec, and writes encoded frames. Codec resets, writes and the hold state are handled in tasks
 * on the connection's own dispatch queue. The mutex guards the channel, the device extension and
 * the channel generation. Each opened channel gets a new generation, so read and close callbacks
 * from a replaced or closed channel do nothing. initChannel opens the line, starts reading, starts
 * the base connection and then the extension. shutdownChannel shuts down the extension first and
 * then closes the line.
 */
#include "tessaly/io/connections/KissSerialConnection.hpp"

#include "tessaly/APRSPacket.hpp"
#include "tessaly/Errors.hpp"
#include "tessaly/io/connections/device_extensions/GenericDeviceExtension.hpp"
#include "tessaly/platform/Log.hpp"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tessaly {

namespace {

KissDeviceExtensionType storedDeviceType(const StoredObject& stored) {
    const auto raw = StoredReader(stored).integer<int64_t>("deviceExt");
    const auto type = kissDeviceExtensionTypeFromRaw(raw);
    // A raw deviceExt value that matches no known extension type fails decoding, and the error
    // names that raw value.
    if (!type) throw ConfigDecodingError::valueOutOfRange("deviceExt", std::to_string(raw));
    return *type;
}

std::string storedId(const StoredObject& stored) { return StoredReader(stored).text("id"); }

}  // namespace

// A new connection starts with the generic extension. A stored one builds its extension later, in
// device(), from deviceType_.
KissSerialConnection::KissSerialConnection(std::string id, std::string name, std::shared_ptr<APRSManager> manager)
    : APRSConnection(id, std::move(name), std::move(manager)),
      queue_(std::make_shared<DispatchQueue>(id)),
      device_(std::make_shared<GenericDeviceExtension>()),
      codec_(codecHandlers()) {}

KissSerialConnection::KissSerialConnection(const StoredObject& stored)
    : APRSConnection(stored),
      KissConnection(stored),
      devicePath(StoredReader(stored).optionalText("devicePath")),
      baud(StoredReader(stored).optionalInteger<int>("baud").value_or(storedDefaultBaud)),
      queue_(std::make_shared<DispatchQueue>(storedId(stored))),
      deviceType_(storedDeviceType(stored)),
      codec_(codecHandlers()) {
    // A missing baud falls back to storedDefaultBaud, but a stored negative value is rejected.
    if (baud.get() < 0) throw ConfigDecodingError::valueOutOfRange("baud", std::to_string(baud.get()));
}

KissSerialConnection::~KissSerialConnection() {
    std::shared_ptr<SerialChannel> channel;
    {
        std::lock_guard lock(mutex_);
        // The channel is taken and the generation raised under the lock, so the channel's own
        // callbacks see an old generation and ignore it; close() then runs outside the lock.
        channel = std::move(channel_);
        ++generation_;
    }
    if (channel) channel->close();
}

void KissSerialConnection::encode(StoredObject& object) const {
    APRSConnection::encode(object);
    encodeAX25(object);
    const auto path = devicePath.get();
    object["devicePath"] = path ? StoredObject(*path) : StoredObject(nullptr);
    KissDeviceExtensionType type;
    {
        std::lock_guard lock(mutex_);
        // The live extension's type wins, and the stored type is used when no extension has been
        // built.
        type = device_ ? device_->type() : deviceType_;
    }
    object["deviceExt"] = rawValue(type);
    object["baud"] = baud.get();
}

std::shared_ptr<KissDeviceExtension> KissSerialConnection::device() {
    KissDeviceExtensionType type;
    {
        std::lock_guard lock(mutex_);
        if (device_) return device_;
        type = deviceType_;
    }
    // Built outside the lock: an extension's maker may ask the connection
    // for its name.
    auto self = std::dynamic_pointer_cast<KissConnection>(sharedSelf<KissSerialConnection>());
    auto built = createDeviceExtension(type, self);
    std::lock_guard lock(mutex_);
    // If another call stored an extension in the meantime, that one is kept and returned, and this
    // one is dropped.
    if (!device_) device_ = std::move(built);
    return device_;
}

void KissSerialConnection::setDevice(std::shared_ptr<KissDeviceExtension> device) {
    std::lock_guard lock(mutex_);
    if (device) deviceType_ = device->type();
    device_ = std::move(device);
}

std::shared_ptr<SerialChannel> KissSerialConnection::currentChannel() const {
    std::lock_guard lock(mutex_);
    return channel_;
}

bool KissSerialConnection::isDevicePresent() const {
    const auto path = devicePath.get();
    // Only checks that the path exists, not that it can be opened.
    return path && ::access(path->c_str(), F_OK) == 0;
}

void KissSerialConnection::initChannel() {
    const auto path = devicePath.get();
    if (!path) {
        // Without a path nothing is opened; the connection is just marked unconfigured.
        setStatus(Status::unconfigured);
        return;
    }
    // Made before the line opens: an extension may set the line's speed.
    auto extension = device();
    openChannel(*path);
    auto channel = currentChannel();
    if (!channel) throw ConnectionError::ioFailed("Channel is not open");

    uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        // Read after openChannel() raised the generation, so the read callback is tied to this
        // channel.
        generation = generation_;
    }
    std::weak_ptr<KissSerialConnection> weak = sharedSelf<KissSerialConnection>();
    // Whatever an earlier run left in the codec is not part of this one.
    queue_->async([weak] {
        if (auto self = weak.lock()) self->codec_.reset();
    });
    channel->read([weak, generation](bool done, const Bytes& data, int error) {
        if (auto self = weak.lock()) self->handleIncomingData(generation, done, data, error);
    });

    // The base start runs before the extension's initDevice(), which may send commands that need
    // the started or starting status.
    APRSConnection::initChannel();
    if (extension) extension->initDevice();
}

void KissSerialConnection::openChannel(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (channel_) throw ConnectionError::ioFailed("Channel still open");
    const int fd = SerialChannel::openDevice(path);
    SerialChannel::configureLine(fd, baud.get());
    // The new channel's generation travels with its close callback to channelDidClose().
    const uint64_t generation = ++generation_;
    std::weak_ptr<KissSerialConnection> weak = sharedSelf<KissSerialConnection>();
    channel_ = SerialChannel::create(fd, queue_, [weak, generation] {
        if (auto self = weak.lock()) self->channelDidClose(generation);
    });
    if (!channel_) {
        ::close(fd);
        throw ConnectionError::ioFailed("Channel could not be created");
    }
}

void KissSerialConnection::handleIncomingData(uint64_t generation, bool done, const Bytes& data, int error) {
    // ECANCELED, a read cancelled by closing the channel, is not logged as an error.
    if (error != 0 && error != ECANCELED) {
        TLOG_ERROR("Error reading data {} ({})", IOError::posixErrorMessage(error), error);
    }
    if (done) {
        // A finished read drops any half-decoded frame or line before anything else is decided.
        codec_.reset();
        // A channel that was closed on purpose is stopped by whoever closed it.
        if (error == ECANCELED) return;
        {
            std::lock_guard lock(mutex_);
            // Only the end of the current channel stops the connection; an old channel ending
            // changes nothing.
            if (generation != generation_) return;
        }
        try {
            stop();
        } catch (const std::exception& failure) {
            TLOG_ERROR("{}", failure.what());
        }
        return;
    }
    if (data.empty()) {
        TLOG_DEBUG("handleIncomingData received no data");
        return;
    }
    codec_.decode(data);
}

void KissSerialConnection::shutdownChannel() {
    // The extension is shut down while the channel is still in place, so it can still write to it.
    if (auto extension = device()) extension->shutdownDevice();
    std::shared_ptr<SerialChannel> channel;
    uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        channel = std::move(channel_);
        generation = generation_;
    }
    if (channel) {
        channel->close();
        APRSConnection::shutdownChannel();
    } else {
        // With no channel open, the close is handled here directly so the status still settles.
        channelDidClose(generation);
    }
}

void KissSerialConnection::channelDidClose(uint64_t generation) {
    {
        std::lock_guard lock(mutex_);
        // A newer channel is open: this one's closing changes nothing.
        if (generation != generation_ || channel_) return;
    }
    queue_->async([weak = std::weak_ptr<KissSerialConnection>(sharedSelf<KissSerialConnection>())] {
        if (auto self = weak.lock()) {
            self->codec_.reset();
            // Writes held for a closed channel are dropped, not sent on the next one.
            self->held_.clear();
            self->holding_ = false;
        }
    });
    const auto current = status();
    // Only a running or changing connection becomes stopped; other states, such as unconfigured,
    // are kept.
    if (current == Status::stopping || current == Status::started || current == Status::starting) {
        setStatus(Status::stopped);
    }
}

// Data frames are marked willTransmit, so didTransmit() runs once the write succeeds.
void KissSerialConnection::send(const Bytes& data) { write(KissCodec::encode(data, KissComand::Code::data), true); }

void KissSerialConnection::onAprsPacketTransmit(const std::shared_ptr<APRSPacket>& packet) {
    try {
        send(packet->toBytes(PacketFormat::AX25));
    } catch (const std::exception& error) {
        TLOG_ERROR("Failed to send packet: {}", error.what());
    }
}

void KissSerialConnection::sendCommand(const KissComand& command) {
    // Starting too: a device extension prepares its TNC while the line is
    // open and the start not yet complete.
    const Status current = status();
    // Commands are refused, with a warning, outside started and starting.
    if (current != Status::started && current != Status::starting) {
        TLOG_WARNING("Trying to send command {} to connection in state {}", command.description(), toString(status()));
        return;
    }
    write(commandFrame(command), false);
}

void KissSerialConnection::sendASCIICommand(const std::string& text, Duration delay) {
    for (unsigned char c : text) {
        // A single byte above 0x7F drops the whole text, and nothing is logged.
        if (c > 0x7F) return;
    }
    queue_->asyncAfter(delay, [weak = std::weak_ptr<KissSerialConnection>(sharedSelf<KissSerialConnection>()),
                               bytes = bytesOf(text)]() mutable {
        // startUp lets this write pass a hold that is in force.
        if (auto self = weak.lock()) self->writeNow(std::move(bytes), false, true);
    });
}

void KissSerialConnection::holdTraffic(Duration duration) {
    std::weak_ptr<KissSerialConnection> weak = sharedSelf<KissSerialConnection>();
    auto generation = std::make_shared<uint64_t>(0);
    queue_->async([weak, generation] {
        if (auto self = weak.lock()) {
            // Each hold takes a new number on the queue, and the shared pointer carries it to its
            // release task. If hold A gets 1 and then hold B gets 2, A's release sees 1 ≠ 2 and
            // does nothing, and B's release frees the writes.
            self->holding_ = true;
            *generation = ++self->holdGeneration_;
        }
    });
    queue_->asyncAfter(duration, [weak, generation] {
        if (auto self = weak.lock()) self->releaseHeld(*generation);
    });
}

void KissSerialConnection::releaseHeld(uint64_t holdGeneration) {
    if (holdGeneration != holdGeneration_) return;  // a later hold is in force
    // holding_ is cleared first so the released writes are sent and not held again; they go out in
    // the order they were held.
    holding_ = false;
    auto held = std::move(held_);
    held_.clear();
    for (auto& pending : held) writeNow(std::move(pending.bytes), pending.willTransmit, false);
}

void KissSerialConnection::write(Bytes encoded, bool willTransmit) {
    // Every write goes through the queue, so writes keep their order and the hold state is only
    // touched there.
    queue_->async([weak = std::weak_ptr<KissSerialConnection>(sharedSelf<KissSerialConnection>()),
                   bytes = std::move(encoded), willTransmit]() mutable {
        if (auto self = weak.lock()) self->writeNow(std::move(bytes), willTransmit, false);
    });
}

void KissSerialConnection::writeNow(Bytes bytes, bool willTransmit, bool startUp) {
    auto channel = currentChannel();
    if (!channel) {
        // With no channel the bytes are dropped, and this is logged at info level.
        TLOG_INFO("{} is {}: {} bytes not sent", name.get(), toString(status()), bytes.size());
        return;
    }
    if (holding_ && !startUp) {
        held_.push_back({std::move(bytes), willTransmit});
        return;
    }
    std::weak_ptr<KissSerialConnection> weak = sharedSelf<KissSerialConnection>();
    channel->write(std::move(bytes), [weak, willTransmit](bool done, int error) {
        // Only the final callback of a write acts.
        if (!done) return;
        if (error != 0) {
            TLOG_ERROR("Error writing data {}", error);
            return;
        }
        if (!willTransmit) return;
        // didTransmit() follows only a successful write of a data frame.
        if (auto self = weak.lock()) self->didTransmit();
    });
}

// Text given to this connection goes to the device extension by way of handleTncText.
void KissSerialConnection::didReceiveMessage(const std::string& message) { handleTncText(message); }

}  // namespace tessaly
