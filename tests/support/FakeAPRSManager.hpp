/*
 * Keeps two lists under one mutex: raw frames with their format and connection, and decoded
 * packets, each appended by its matching receive overload. received() and packets() return copies,
 * so a snapshot taken on the test thread does not change when connection threads deliver more.
 * Lookups and route queries answer empty, and startup and shutdown do nothing.
 */
#pragma once

// A packet hub for connection tests: it records what connections hand it, and
// transmit() posts aprsPacketTransmit at once on the calling thread, as the
// real hub does on its own queue.
//
//   auto hub = std::make_shared<orvia::testing::FakeAPRSManager>();
//   auto connection = std::make_shared<MyConnection>("id", "name", hub);
//   connection->didReceive(frame);
//   EXPECT_EQ(hub->received().size(), 1u);

#include <memory>
#include <mutex>
#include <vector>

#include "tessaly/io/connections/APRSConnection.hpp"
#include "tessaly/io/connections/APRSManager.hpp"
#include "tessaly/model/Events.hpp"
#include "tessaly/platform/NotificationCenter.hpp"

namespace orvia::testing {

class FakeAPRSManager : public tessaly::APRSManager {
public:
    // One raw frame as it was handed in; holding the connection's shared_ptr keeps that connection
    // alive as long as the record.
    struct Received {
        tessaly::Bytes data;
        tessaly::PacketFormat format;
        std::shared_ptr<tessaly::APRSConnection> connection;
    };

    void startup() override {}
    void shutdown() override {}

    RouteList activeDigipeaterRoutes() const override { return {}; }

    void receive(const tessaly::Bytes& data, tessaly::PacketFormat format,
                 const std::shared_ptr<tessaly::APRSConnection>& connection) override {
        std::lock_guard lock(mutex_);
        received_.push_back({data, format, connection});
    }
    // Decoded packets go only to packets_, so received().size() counts raw frames alone.
    void receive(const std::shared_ptr<tessaly::APRSPacket>& packet,
                 const std::shared_ptr<tessaly::APRSConnection>&) override {
        std::lock_guard lock(mutex_);
        packets_.push_back(packet);
    }
    // Nothing is recorded here: a test sees transmitted packets only by observing
    // aprsPacketTransmit.
    void transmit(const std::shared_ptr<tessaly::APRSPacket>& packet) override {
        tessaly::NotificationCenter::defaultCenter().post(tessaly::events::aprsPacketTransmit, nullptr,
                                                          {{tessaly::events::keys::packet, packet}});
    }

    PacketList findPackets(const tessaly::TimeWindow&) const override { return {}; }
    PacketList findPackets(const std::string&, const tessaly::TimeWindow&) const override { return {}; }
    std::vector<tessaly::Callsign> findDirectHeardStations(const tessaly::TimeWindow&) const override { return {}; }
    void setActiveDigipeaterRoutes(RouteList) override {}

    std::vector<Received> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    PacketList packets() const {
        std::lock_guard lock(mutex_);
        return packets_;
    }

private:
    // Mutable so the const accessors can still lock it.
    mutable std::mutex mutex_;
    std::vector<Received> received_;
    PacketList packets_;
};

}  // namespace orvia::testing
