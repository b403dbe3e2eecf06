/*
 * Implements the AGW packet-engine client on top of a TCP socket connection. Each socket connect
 * resets the frame reader, sends the login/version/port/receive-switch commands and starts the
 * read loop. Each read feeds bytes to AGWFrameReader, handles every completed frame, then asks for
 * the next header or payload. Engine reports update serverVersion, serverPortCount and the
 * mutex-guarded port list, while raw AX.25 frames go on through didReceive. Outgoing packets are
 * wrapped as raw-frame commands, and only those writes count as transmissions.
 */
#include "tessaly/io/connections/AGWConnection.hpp"

#include "tessaly/APRSPacket.hpp"
#include "tessaly/HexText.hpp"
#include "tessaly/SecurityError.hpp"
#include "tessaly/UTF8.hpp"
#include "tessaly/model/Config.hpp"
#include "tessaly/platform/Keychain.hpp"
#include "tessaly/platform/Log.hpp"

namespace tessaly {

// Defaults for a new connection: a local engine on port 8000 with timeout 30, marked configured,
// and reception off until the connect sequence switches it on.
AGWConnection::AGWConnection(std::string id, std::string name, std::shared_ptr<APRSManager> manager)
    : TcpSocketConnection(std::move(id), std::move(name), std::move(manager)) {
    server.setQuietly("localhost");
    port.setQuietly(8000);
    timeout.setQuietly(30);
    configured.set(true);
    setReceiveEnabled(false);
}

// Restores the TCP and AX.25 settings. Reception starts off whatever was stored, and only
// enableReceiving turns it on, after the "k" command is written.
AGWConnection::AGWConnection(const StoredObject& stored) : TcpSocketConnection(stored), AX25Connection(stored) {
    const StoredReader reader(stored);
    if (auto legacy = reader.optionalText("password")) {
        // An older configuration kept it in plain text: move it to the keychain.
        try {
            setPassword(*legacy);
        } catch (const SecurityError& error) {
            TLOG_ERROR("Cannot keep the AGW password in the keychain: {}", error.description());
            // If the keychain refuses, the legacy password is still kept in the in-memory cache,
            // so logins work for this session.
            std::lock_guard lock(passwordMutex_);
            cachedPassword_ = legacy;
        }
    }
    setReceiveEnabled(false);
}

void AGWConnection::encode(StoredObject& object) const {
    TcpSocketConnection::encode(object);
    encodeAX25(object);
}

// cachedPassword_ is a two-level optional: an empty outer value means not looked up yet, and an
// inner nullopt means looked up with none kept. A keychain failure leaves the outer value empty,
// so the next call tries again.
std::optional<std::string> AGWConnection::password() const {
    std::lock_guard lock(passwordMutex_);
    if (!cachedPassword_) {
        try {
            cachedPassword_ = keychain::password(PASSWORD_SERVICE, id());
        } catch (const SecurityError& error) {
            TLOG_ERROR("Cannot read the AGW password from the keychain: {}", error.description());
            return std::nullopt;
        }
    }
    return *cachedPassword_;
}

void AGWConnection::setPassword(const std::optional<std::string>& password) {
    // An empty string counts as no password: it removes the keychain entry instead of storing an
    // empty secret.
    if (password && !password->empty()) {
        keychain::setPassword(PASSWORD_SERVICE, id(), *password, "AGW packet engine password (" + name.get() + ")");
    } else {
        keychain::removePassword(PASSWORD_SERVICE, id());
    }
    // The cache is updated only after the keychain call returns; if that call throws, the cached
    // value stays as it was.
    std::lock_guard lock(passwordMutex_);
    cachedPassword_ = password && !password->empty() ? password : std::nullopt;
}

std::vector<AGWPort> AGWConnection::serverPorts() const {
    std::lock_guard lock(portsMutex_);
    return serverPorts_;
}

void AGWConnection::socketDidConnect(const std::string& host, uint16_t port) {
    TcpSocketConnection::socketDidConnect(host, port);
    TLOG_INFO("Connected to AGW server {}:{}", host, port);
    setStatus(Status::started);
    // Resetting the reader before any read means a new connection starts on a fresh header, even
    // if the last one dropped mid-frame.
    reader_.reset();
    doConnectSequence();
    readNext();
}

void AGWConnection::socketDidDisconnect(const std::optional<ConnectionError>& error) {
    reader_.reset();
    TcpSocketConnection::socketDidDisconnect(error);
}

void AGWConnection::doConnectSequence() {
    try {
        // Login comes first, and only when a password is available. It names the local station
        // callsign, not this connection's.
        if (auto secret = password()) {
            sendCommand(AGWFrame(AGWFrame::DataKind::applicationLogin,
                                 AGWFrame::loginPayload(Config::localStationCallsign(), *secret)));
        }
        sendCommand(AGWFrame(AGWFrame::DataKind::versionInfo));
        sendCommand(AGWFrame(AGWFrame::DataKind::portInformation));
        // Ports known from an earlier connection get one "g" request each; on the first connection
        // the list is empty, so none are sent. The cap keeps each index within the uint8_t port
        // field.
        const auto ports = serverPorts();
        for (std::size_t index = 0; index < ports.size() && index < 256; ++index) {
            AGWFrame request(AGWFrame::DataKind::portCapabilities);
            request.port = static_cast<uint8_t>(index);
            sendCommand(request);
        }
        enableReceiving();
    } catch (const std::exception& error) {
        TLOG_ERROR("{}", error.what());
        try {
            stop(false);
        } catch (const std::exception& failure) {
            TLOG_ERROR("{}", failure.what());
        }
    }
}

void AGWConnection::readNext() {
    if (auto current = socket()) {
        // The read size comes from the reader's state: either a header's length, or the payload
        // length that a header announced.
        current->readExactly(reader_.bytesWanted(), std::nullopt, reader_.isReadingPayload() ? payloadRead : headerRead);
    }
}

void AGWConnection::socketDidRead(const Bytes& data, long) {
    std::vector<AGWFrame> frames;
    try {
        frames = reader_.feed(data);
    } catch (const ParsingError& error) {
        // A malformed header or an oversized payload ends the connection with a readable reason
        // instead of reading on out of step. For an invalid byte, the reason shows that byte in
        // hex.
        std::string reason;
        if (error.errorCase() == ParsingError::Case::conversionError) {
            reason = "Did not get enough bytes";
        } else if (error.errorCase() == ParsingError::Case::invalidDataFound) {
            reason = "Invalid data found: " + hexEncoded(error.data().value_or(Bytes{}));
        } else {
            reason = error.description();
        }
        TLOG_ERROR("{}", reason);
        if (auto current = socket()) current->disconnect(reason);
        return;
    } catch (const ConnectionError& error) {
        TLOG_ERROR("{}", error.description());
        if (auto current = socket()) current->disconnect(error.description());
        return;
    }
    // Frames are handled in arrival order before the next read is queued.
    for (const auto& frame : frames) handle(frame);
    readNext();
}

void AGWConnection::handle(const AGWFrame& frame) {
    using Kind = AGWFrame::DataKind;
    // Decodes the payload as text only when asked; a missing or non-UTF-8 payload logs as an empty
    // string.
    const auto text = [&] {
        if (!frame.payload || !isValidUTF8(*frame.payload)) return std::string();
        return stringOf(*frame.payload);
    };
    const std::string call = frame.from ? frame.from->description() : "UNKNOWN";
    switch (frame.kind) {
        case Kind::portInformation:
            if (frame.payload) handlePortInfo(*frame.payload);
            break;
        case Kind::versionInfo:
            if (frame.payload) {
                if (auto version = agw::parseVersion(*frame.payload)) {
                    serverVersion.set(version);
                    TLOG_INFO("Connected to AGW server version {}", *version);
                }
            }
            break;
        case Kind::portCapabilities:
            if (frame.payload) handlePortCapabilities(frame.port, *frame.payload);
            break;
        case Kind::startAX25Connection:
            TLOG_INFO("AGW port {} connected to {}: {}", frame.port, call, text());
            break;
        case Kind::terminateAX25Connection:
            TLOG_INFO("AGW port {} disconnected from {}: {}", frame.port, call, text());
            break;
        case Kind::rawAX25Data:
            // The leading byte is the engine's, not the frame's; a payload of
            // that byte alone holds no frame.
            if (frame.payload && frame.payload->size() > 1) {
                didReceive(Bytes(frame.payload->begin() + 1, frame.payload->end()));
            }
            break;
        default:
            TLOG_INFO("Got a {} packet, with {} bytes of payload", toString(frame.kind), frame.payloadLength);
    }
}

void AGWConnection::handlePortInfo(const Bytes& payload) {
    const auto list = agw::parsePortList(payload);
    if (!list) {
        TLOG_ERROR("Could not parse port count");
        return;
    }
    {
        std::lock_guard lock(portsMutex_);
        serverPorts_.clear();
        // Every name in the list becomes a port, even when the list names more ports than its
        // count says.
        for (const auto& name : list->names) serverPorts_.emplace_back(name);
    }
    // After the ports, so that an observer of the count finds them in place.
    serverPortCount.set(list->count);
    TLOG_DEBUG("AGW server has {} port(s)", list->count);
}

void AGWConnection::handlePortCapabilities(uint8_t port, const Bytes& payload) {
    std::lock_guard lock(portsMutex_);
    // Port numbers at or beyond the known list are ignored, e.g. port 3 when three ports are
    // known.
    if (port >= serverPorts_.size()) {
        TLOG_WARNING("Received port capabilities from an unknown port {}", port);
        return;
    }
    // A payload that applyPortCapabilities rejects leaves the port as it was and logs nothing.
    if (!agw::applyPortCapabilities(serverPorts_[port], payload)) return;
    TLOG_INFO("Port info: {}", serverPorts_[port].description());
}

// The "k" command toggles raw reception on the engine. It is therefore sent only when the local
// flag says reception is off, and only while started or stopping.
void AGWConnection::enableReceiving() {
    const auto current = status();
    if (receiveEnabled().get() || (current != Status::started && current != Status::stopping)) return;
    sendCommand(AGWFrame(AGWFrame::DataKind::receiveRawAX25Data));
    setReceiveEnabled(true);
}

void AGWConnection::disableReceiving() {
    // Sends the toggle only if reception is on and the link is started; the flag is cleared either
    // way.
    if (status() == Status::started && receiveEnabled().get()) sendCommand(AGWFrame(AGWFrame::DataKind::receiveRawAX25Data));
    setReceiveEnabled(false);
}

void AGWConnection::sendCommand(const AGWFrame& frame) {
    auto current = socket();
    if (!current) {
        TLOG_ERROR("No socket");
        return;
    }
    if (!current->isConnected()) {
        TLOG_ERROR("Attempted to send command while socket is not connected");
        return;
    }
    // Tagged commandWrite, so socketDidWrite does not count it as a transmitted packet.
    current->write(frame.bytes(), timeoutDuration(), commandWrite);
}

void AGWConnection::send(const Bytes& data) {
    auto current = socket();
    if (status() != Status::started || !current || !current->isConnected()) {
        TLOG_ERROR("Attempted to send data while socket is not connected");
        return;
    }
    current->write(data, timeoutDuration(), packetWrite);
}

void AGWConnection::socketDidWrite(long tag) {
    if (tag == packetWrite) didTransmit();
}

void AGWConnection::onAprsPacketTransmit(const std::shared_ptr<APRSPacket>& packet) {
    TLOG_DEBUG("{}", packet->tnc2format());
    // The raw-frame payload is one zero byte followed by the AX.25 encoding, so its length is the
    // encoding's length plus one.
    Bytes frame{0};
    try {
        const Bytes encoded = packet->toBytes(PacketFormat::AX25);
        frame.insert(frame.end(), encoded.begin(), encoded.end());
    } catch (const std::exception& error) {
        TLOG_ERROR("{}", error.what());
        return;
    }
    send(AGWFrame(AGWFrame::DataKind::rawAX25Data, std::move(frame)).bytes());
}

}  // namespace tessaly
