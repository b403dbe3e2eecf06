#pragma once

// A radio connection that speaks KISS to a TNC (over a serial line or TCP):
// what a TNC device extension may use of its connection. The status is that
// of aprsConnection(): an extension reads and sets it there, through the same
// setter (and notifications) the connection itself uses.
//
// It also holds what the KISS transports have in common, so that a serial
// line and a TCP link treat the TNC's bytes alike: the decoder's handlers and
// the framing of commands and outgoing packets.

#include "tessaly/io/connections/AX25Connection.hpp"
#include "tessaly/io/connections/KissCodec.hpp"
#include "tessaly/io/connections/KissComand.hpp"

#include <memory>

namespace tessaly {

class APRSPacket;
class KissDeviceExtension;

class KissConnection : public AX25Connection {
public:
    // The TNC device extension; never null in practice.
    virtual std::shared_ptr<KissDeviceExtension> device() = 0;
    virtual void setDevice(std::shared_ptr<KissDeviceExtension> device) = 0;
    // Sends one command frame to the TNC. May throw.
    virtual void sendCommand(const KissComand& command) = 0;

    // FEND, the command byte, the escaped subcommand (when there is one) and
    // data, FEND.
    static Bytes commandFrame(const KissComand& command);
    // The packet as an AX.25 frame in a port-0 data frame. Throws what the
    // packet's encoding throws.
    static Bytes dataFrame(APRSPacket& packet);

protected:
    KissConnection() = default;
    explicit KissConnection(const StoredObject& stored) : AX25Connection(stored) {}

    // What the decoder of the TNC's byte stream reports to: data frames to
    // the packet hub, text lines to handleTncText(), every other frame posted
    // as KissCodec::kissCommandReceived with this connection as sender (once
    // it is owned by a shared pointer).
    KissCodec::Handlers codecHandlers();
    // A text line from the TNC: to the device extension, logged at debug
    // level without one.
    void handleTncText(const std::string& line);
};

}  // namespace tessaly
