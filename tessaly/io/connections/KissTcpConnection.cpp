/*
 * Connects TcpSocketConnection's socket callbacks to the KISS codec and its writes to tagged
 * socket writes. Each connect resets the codec, marks the connection started and begins a chain of
 * reads in which every completed read decodes its bytes and asks for the next. Writes carry a tag
 * so that the write completion counts only packets as transmitted, not commands. The codec is made
 * once on first use and reset on connect and on disconnect, so a frame cut off on one link never
 * joins bytes from the next.
 */
#include "tessaly/io/connections/KissTcpConnection.hpp"

#include "tessaly/APRSPacket.hpp"
#include "tessaly/io/connections/device_extensions/GenericDeviceExtension.hpp"
#include "tessaly/platform/Log.hpp"

namespace tessaly {

// A new connection starts with localhost, DEFAULT_PORT (8001) and DEFAULT_TIMEOUT (30); a restored
// one takes these from the stored object, and the tests show an empty server and port -1 when they
// are absent.
KissTcpConnection::KissTcpConnection(std::string id, std::string name, std::shared_ptr<APRSManager> manager)
    : TcpSocketConnection(std::move(id), std::move(name), std::move(manager)),
      device_(std::make_shared<GenericDeviceExtension>()) {
    server.setQuietly("localhost");
    port.setQuietly(DEFAULT_PORT);
    timeout.setQuietly(DEFAULT_TIMEOUT);
}

KissTcpConnection::KissTcpConnection(const StoredObject& stored)
    : TcpSocketConnection(stored), KissConnection(stored), device_(std::make_shared<GenericDeviceExtension>()) {}

void KissTcpConnection::encode(StoredObject& object) const {
    TcpSocketConnection::encode(object);
    encodeAX25(object);
}

std::shared_ptr<KissDeviceExtension> KissTcpConnection::device() {
    std::lock_guard lock(deviceMutex_);
    return device_;
}

void KissTcpConnection::setDevice(std::shared_ptr<KissDeviceExtension> device) {
    std::lock_guard lock(deviceMutex_);
    device_ = std::move(device);
}

KissCodec& KissTcpConnection::codec() {
    // call_once makes the codec exactly once even if two threads ask first at the same time; later
    // calls return the same instance.
    std::call_once(codecMade_, [this] { codec_ = std::make_unique<KissCodec>(codecHandlers()); });
    return *codec_;
}

void KissTcpConnection::socketDidConnect(const std::string& host, uint16_t port) {
    TcpSocketConnection::socketDidConnect(host, port);
    TLOG_INFO("Connected to {}:{}", host, port);
    // The reset comes before the status change and the first read, so nothing left from an earlier
    // link can be decoded.
    codec().reset();
    setStatus(Status::started);
    readNext();
}

void KissTcpConnection::readNext() {
    // Without a socket the read chain simply ends; a new connect starts it again.
    if (auto current = socket()) current->readAvailable(READ_CHUNK, std::nullopt, streamRead);
}

void KissTcpConnection::socketDidRead(const Bytes& data, long) {
    TLOG_DEBUG("Read {} bytes", data.size());
    codec().decode(data);
    readNext();
}

void KissTcpConnection::socketDidWrite(long tag) {
    TLOG_DEBUG("Data successfully written");
    // Only writes tagged packetWrite count; command writes complete without counting.
    if (tag == packetWrite) didTransmit();
}

void KissTcpConnection::socketDidDisconnect(const std::optional<ConnectionError>& error) {
    // Reset before the base class handles the disconnect, which may schedule a reconnect.
    codec().reset();
    TcpSocketConnection::socketDidDisconnect(error);
}

void KissTcpConnection::write(const Bytes& data, Tag tag) {
    auto current = socket();
    // Started also covers a connect still in progress: its bytes would wait
    // for a link that may never come.
    if (status() != Status::started || !current || !current->isConnected()) {
        TLOG_ERROR("Attempted to send data while socket is not connected");
        return;
    }
    current->write(data, timeoutDuration(), tag);
}

void KissTcpConnection::send(const Bytes& data) { write(data, packetWrite); }

void KissTcpConnection::sendCommand(const KissComand& command) { write(commandFrame(command), commandWrite); }

void KissTcpConnection::onAprsPacketTransmit(const std::shared_ptr<APRSPacket>& packet) {
    Bytes frame;
    try {
        // dataFrame() can throw for a packet it cannot encode; such a packet is logged and nothing
        // is sent.
        frame = dataFrame(*packet);
    } catch (const std::exception& error) {
        TLOG_ERROR("{}", error.what());
        return;
    }
    send(frame);
}

}  // namespace tessaly
