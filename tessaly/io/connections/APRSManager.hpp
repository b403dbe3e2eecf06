#pragma once

// The packet hub as the connections see it. The framework declares it; the
// application implements it once and registers it in the service registry
// before it makes any connection, so a connection built without an explicit
// hub finds it there.
//
// Received data flows connection -> hub:
//   APRSConnection::didReceive(data)  ->  hub.receive(data, packetFormat, connection)
// Packets to send flow hub -> connections by notification, never by call:
//   hub.transmit(packet)  ->  post aprsPacketTransmit {"packet": packet} on the hub's queue
//   -> every connection whose transmitting is enabled takes its own copy.

#include <memory>
#include <vector>

#include "tessaly/Bytes.hpp"
#include "tessaly/Callsign.hpp"
#include "tessaly/PacketFormat.hpp"
#include "tessaly/TimeWindow.hpp"
#include "tessaly/model/ServiceRegistry.hpp"

namespace tessaly {

class APRSConnection;
class APRSPacket;
class DigipeaterRoute;

class APRSManager : public ServiceSingleton {
public:
    using PacketList = std::vector<std::shared_ptr<APRSPacket>>;
    using RouteList = std::vector<std::shared_ptr<DigipeaterRoute>>;

    virtual RouteList activeDigipeaterRoutes() const = 0;

    // The bytes of one received frame or line (APRS-IS: with its line end) in
    // `format`, from `connection`. Returns at once and never fails towards the
    // connection; decoding happens on the hub's own queue, and a frame that
    // decodes is counted on the connection (incrementPacketsReceived).
    virtual void receive(const Bytes& data, PacketFormat format, const std::shared_ptr<APRSConnection>& connection) = 0;
    // An already decoded packet from `connection` (null: from nowhere in particular).
    virtual void receive(const std::shared_ptr<APRSPacket>& packet,
                         const std::shared_ptr<APRSConnection>& connection) = 0;
    // Records a packet for sending and announces it (aprsPacketTransmit). May throw.
    virtual void transmit(const std::shared_ptr<APRSPacket>& packet) = 0;

    // The history, oldest first.
    virtual PacketList findPackets(const TimeWindow& within) const = 0;
    virtual PacketList findPackets(const std::string& entityName, const TimeWindow& within) const = 0;
    // Senders heard directly (not through a digipeater), ordered by call text.
    virtual std::vector<Callsign> findDirectHeardStations(const TimeWindow& within) const = 0;

    // Replaces the active routes and saves them.
    virtual void setActiveDigipeaterRoutes(RouteList routes) = 0;
};

}  // namespace tessaly
