// What a new connection, codec and AX.25 settings value hold before anything
// is assigned to them, one row per starting value.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "tessaly/io/connections/APRSConnection.hpp"
#include "tessaly/io/connections/AX25Settings.hpp"
#include "tessaly/io/connections/KissCodec.hpp"
#include "tessaly/io/connections/KissSerialConnection.hpp"
#include "tessaly/model/ServiceRegistry.hpp"
#include "tests/support/InitialValueRows.hpp"

namespace {

using namespace tessaly;
using orvia::testing::expectRows;
using Status = Connection::Status;

// Shortens the row type; each row pairs a label with a check run on the object under test.
template <class T>
using Row = orvia::testing::InitialValueRow<T>;

// A base connection built from id and name starts unconfigured, with receiving on and every other
// flag off or empty.
TEST(ConnectionInitialValues, Connection) {
    EXPECT_EQ(Connection::defaultName, "Unknown Connection");
    // Made through make_shared, since connections are meant to be owned by a std::shared_ptr.
    auto connection = std::make_shared<Connection>("ID", std::string(Connection::defaultName));
    expectRows<Connection>(
        "Connection", *connection,
        {
            {"name", [](const auto& c) { EXPECT_EQ(c.name.get(), "Unknown Connection"); }},
            {"receiveEnabled", [](const auto& c) { EXPECT_TRUE(c.receiveEnabled().get()); }},
            {"status", [](const auto& c) { EXPECT_EQ(c.status(), Status::unconfigured); }},
            {"dynamicStatus", [](const auto& c) { EXPECT_EQ(c.dynamicStatus().get(), -1); }},
            {"autoReconnect", [](const auto& c) { EXPECT_FALSE(c.autoReconnect.get()); }},
            {"autoStart", [](const auto& c) { EXPECT_FALSE(c.autoStart.get()); }},
            {"connected", [](const auto& c) { EXPECT_FALSE(c.connected().get()); }},
            {"configured", [](const auto& c) { EXPECT_FALSE(c.configured.get()); }},
            {"transmitEnabled", [](const auto& c) { EXPECT_FALSE(c.transmitEnabled.get()); }},
            {"errorMessage", [](const auto& c) { EXPECT_EQ(c.errorMessage().get(), std::nullopt); }},
            {"canTransmit", [](const auto& c) { EXPECT_FALSE(c.canTransmit()); }},
        });
    // The transmit semaphore starts at zero: nothing to take until the modem signals.
    auto* semaphore = connection->transmitSemaphore();
    ASSERT_NE(semaphore, nullptr);
    // Because the count starts at zero, this first try_acquire fails. One release then lets
    // exactly one try_acquire succeed.
    EXPECT_FALSE(semaphore->try_acquire());
    semaphore->release();
    EXPECT_TRUE(semaphore->try_acquire());
}

// The APRS layer starts with path WIDE2-1, the AX.25 packet format, no callsign or SSID, zero
// counters, local scope and the unconfigured status.
TEST(ConnectionInitialValues, APRSConnection) {
    // Without a hub given, the one registered, if any.
    const auto registered = ServiceRegistry::shared().findService<APRSManager>();
    // Built from only an id and a name, so no hub is passed in.
    auto connection = std::make_shared<APRSConnection>("ID", "Packets");
    expectRows<APRSConnection>(
        "APRSConnection", *connection,
        {
            {"path", [](const auto& c) { EXPECT_EQ(c.path.get(), std::vector<Callsign>{Callsign::WIDE2_1()}); }},
            {"path text", [](const auto& c) { EXPECT_EQ(c.path.get().front().description(), "WIDE2-1"); }},
            {"packetFormat", [](const auto& c) { EXPECT_EQ(c.packetFormat(), PacketFormat::AX25); }},
            {"lastHeardCache", [](const auto& c) { EXPECT_TRUE(c.listLastHeard().empty()); }},
            {"callsign", [](const auto& c) { EXPECT_EQ(c.callsign.get(), std::nullopt); }},
            {"ssid", [](const auto& c) { EXPECT_EQ(c.ssid.get(), std::nullopt); }},
            {"aprsManager", [&](const auto& c) { EXPECT_EQ(c.aprsManager(), registered); }},
            {"packetsReceived", [](const auto& c) { EXPECT_EQ(c.packetsReceived(), 0); }},
            {"packetsSent", [](const auto& c) { EXPECT_EQ(c.packetsSent(), 0); }},
            {"transmitObserverRegistered", [](const auto& c) { EXPECT_FALSE(c.transmitObserverRegistered()); }},
            {"scope", [](const auto& c) { EXPECT_EQ(c.scope(), Scope::local()); }},
            {"status", [](const auto& c) { EXPECT_EQ(c.status(), Status::unconfigured); }},
        });
}

// The serial KISS connection starts at 38400 baud with no device path. Its AX.25 settings equal
// the plain AX25Settings defaults {50, 63, 10, 10, false}.
TEST(ConnectionInitialValues, KissSerialConnection) {
    EXPECT_EQ(KissSerialConnection::MIN_PACKET_SIZE, 1);
    auto connection = std::make_shared<KissSerialConnection>("ID", "TNC");
    expectRows<KissSerialConnection>(
        "KissSerialConnection", *connection,
        {
            {"baud", [](const auto& c) { EXPECT_EQ(c.baud.get(), 38400); }},
            {"devicePath", [](const auto& c) { EXPECT_EQ(c.devicePath.get(), std::nullopt); }},
            {"ax25", [](const auto& c) { EXPECT_EQ(c.ax25.get(), (AX25Settings{50, 63, 10, 10, false})); }},
            {"status", [](const auto& c) { EXPECT_EQ(c.status(), Status::unconfigured); }},
            {"receiveEnabled", [](const auto& c) { EXPECT_TRUE(c.receiveEnabled().get()); }},
        });
    // Made by the constructor: the extension of a plain KISS TNC.
    ASSERT_TRUE(connection->device());
    EXPECT_EQ(connection->device()->type(), KissDeviceExtensionType::generic);
}

// A new codec waits for a frame delimiter and buffers nothing.
TEST(ConnectionInitialValues, KissCodec) {
    // All three callbacks share this count, so delivering data, text or a command each raises it.
    int delivered = 0;
    KissCodec codec({[&](const Bytes&) { ++delivered; }, [&](const std::string&) { ++delivered; },
                     [&](const KissComand&) { ++delivered; }});
    expectRows<KissCodec>("KissCodec", codec,
                          {
                              {"state", [](const auto& c) { EXPECT_EQ(c.state(), KissCodec::State::WaitFEND); }},
                              {"buffer and message", [](const auto& c) { EXPECT_EQ(c.bufferedSize(), 0u); }},
                          });
    // No command or subcommand is held: a lone closing FEND delivers nothing.
    codec.decode(KissCodec::FEND);
    // The second FEND closes an empty frame. Nothing is delivered, and the codec is left waiting
    // for a command byte.
    codec.decode(KissCodec::FEND);
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(codec.state(), KissCodec::State::WaitCommand);
}

// A default AX25Settings holds txDelay 50, persistence 63, slotTime 10, txTail 10 and half duplex,
// matching the KissSerialConnection row above.
TEST(ConnectionInitialValues, AX25Settings) {
    const AX25Settings settings;
    expectRows<AX25Settings>("AX25Settings", settings,
                             {
                                 {"txDelay", [](const auto& s) { EXPECT_EQ(s.txDelay, 50); }},
                                 {"persistence", [](const auto& s) { EXPECT_EQ(s.persistence, 63); }},
                                 {"slotTime", [](const auto& s) { EXPECT_EQ(s.slotTime, 10); }},
                                 {"txTail", [](const auto& s) { EXPECT_EQ(s.txTail, 10); }},
                                 {"duplex", [](const auto& s) { EXPECT_FALSE(s.duplex); }},
                             });
}

}  // namespace
