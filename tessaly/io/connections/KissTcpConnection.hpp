#pragma once

// A KISS TNC that listens on a TCP port: a software TNC on this computer or a
// network TNC. The socket's byte stream goes through the KISS codec (data
// frames to the packet hub, text lines to the device extension, other frames
// to KissCodec::kissCommandReceived); outgoing packets and commands are
// written as KISS frames.
//
//   auto tnc = std::make_shared<KissTcpConnection>(Connection::generateId(), "Soundmodem", hub);
//   tnc->server.set("127.0.0.1");   // a new connection: localhost, port 8001
//   tnc->start();                   // started once the socket has connected
//
// The lifecycle, reconnects and reachability are TcpSocketConnection's: the
// status becomes started when the socket connects; a disconnect with an error
// reconnects on its schedule or ends in error. A frame cut off by a closing
// or dropped link is not a frame: what the codec held of it is dropped, and
// the next link starts clean.
//
// The device extension is always a generic one when the connection is made
// or restored; it is never initialised or shut down here (no TNC over TCP
// needs a start-up dialogue), but gets the TNC's text lines.
//
// Stored keys: those of TcpSocketConnection and the AX.25 settings; the
// device extension is not stored.

#include "tessaly/io/connections/KissCodec.hpp"
#include "tessaly/io/connections/KissConnection.hpp"
#include "tessaly/io/connections/TcpSocketConnection.hpp"

#include <memory>
#include <mutex>

namespace tessaly {

class KissTcpConnection : public TcpSocketConnection, public KissConnection {
public:
    static constexpr int64_t DEFAULT_PORT = 8001;
    static constexpr double DEFAULT_TIMEOUT = 30;

    KissTcpConnection(std::string id, std::string name, std::shared_ptr<APRSManager> manager = nullptr);
    explicit KissTcpConnection(const StoredObject& stored);

    void encode(StoredObject& object) const override;
    std::string className() const override { return "KissTcpConnection"; }

    // ---- KissConnection -------------------------------------------------------

    std::shared_ptr<KissDeviceExtension> device() override;
    void setDevice(std::shared_ptr<KissDeviceExtension> device) override;
    // The command as a KISS frame, only while started; otherwise logged and dropped.
    void sendCommand(const KissComand& command) override;

    // Writes the bytes as they are, only while started; otherwise logs
    // "Attempted to send data while socket is not connected" and drops them.
    void send(const Bytes& data) override;

    // The decoder of the TNC's stream: made on first use, kept for the
    // connection's life. Used on the control queue only.
    KissCodec& codec();

    // ---- TcpSocketDelegate (on the control queue) -----------------------------

    void socketDidConnect(const std::string& host, uint16_t port) override;
    void socketDidRead(const Bytes& data, long tag) override;
    // A written packet counts as transmitted.
    void socketDidWrite(long tag) override;
    void socketDidDisconnect(const std::optional<ConnectionError>& error) override;

protected:
    // As a KISS data frame; a packet that cannot be encoded is logged and dropped.
    void onAprsPacketTransmit(const std::shared_ptr<APRSPacket>& packet) override;

private:
    enum Tag : long { streamRead = 1, packetWrite = 2, commandWrite = 3 };
    // Far above any KISS frame; what one read may deliver.
    static constexpr std::size_t READ_CHUNK = 4096;

    void write(const Bytes& data, Tag tag);
    void readNext();

    std::mutex deviceMutex_;
    std::shared_ptr<KissDeviceExtension> device_;
    std::once_flag codecMade_;
    std::unique_ptr<KissCodec> codec_;
};

}  // namespace tessaly
