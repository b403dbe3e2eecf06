// What the TNC connections over TCP (KISS, AGW packet engine) and an AGW
// engine's port hold before anything is assigned to them.

#include <gtest/gtest.h>

#include <vector>

#include "tessaly/io/connections/AGWConnection.hpp"
#include "tessaly/io/connections/KissTcpConnection.hpp"
#include "tessaly/io/connections/device_extensions/KissDeviceExtension.hpp"
#include "tests/support/InitialValueRows.hpp"
#include "tests/support/PrivateKeyring.hpp"

namespace {

using namespace tessaly;
// Each row pairs the name of one value with the check made on it, so a failing check can be traced
// to the value it covers.
template <class T>
using Row = orvia::testing::InitialValueRow<T>;
using orvia::testing::expectRows;

// The AX.25 settings a new channel is expected to start with. Each ax25 row below compares against
// this whole value, so a change to any one field fails every such row.
const AX25Settings newChannelSettings{50, 63, 10, 10, false};

// A new KISS connection over TCP is expected to point at localhost port 8001 with a 30 s timeout,
// to carry a generic device extension, and to have sent nothing yet.
TEST(TncInitialValues, KissTcpConnection) {
    KissTcpConnection connection("KISSNEW", "tnc");
    const std::vector<Row<KissTcpConnection>> rows = {
        {"device",
         [&connection](const KissTcpConnection&) {
             // The device and codec rows call the connection captured in the lambda, not the const
             // reference each row is handed.
             auto device = connection.device();
             ASSERT_NE(device, nullptr);
             // A new connection already carries an extension, and it is the generic one rather
             // than none.
             EXPECT_EQ(device->type(), KissDeviceExtensionType::generic);
         }},
        {"codec",
         [&connection](const KissTcpConnection&) {
             KissCodec& codec = connection.codec();
             EXPECT_EQ(&codec, &connection.codec()) << "made once and kept";
             // The codec starts out waiting for the FEND that opens a frame, with nothing
             // buffered.
             EXPECT_EQ(codec.state(), KissCodec::State::WaitFEND);
             EXPECT_EQ(codec.bufferedSize(), 0u);
         }},
        {"ax25", [](const KissTcpConnection& c) { EXPECT_EQ(c.ax25.get(), newChannelSettings); }},
        {"server", [](const KissTcpConnection& c) { EXPECT_EQ(c.server.get(), "localhost"); }},
        {"port", [](const KissTcpConnection& c) { EXPECT_EQ(c.port.get(), 8001); }},
        {"timeout", [](const KissTcpConnection& c) { EXPECT_EQ(c.timeout.get(), 30); }},
        {"packetsSent", [](const KissTcpConnection& c) { EXPECT_EQ(c.packetsSent(), 0); }},
    };
    // All rows are checked against the same connection object.
    expectRows("KissTcpConnection", connection, rows);
}

TEST(TncInitialValues, AGWConnection) {
    // A new AGW connection is expected to be configured and stopped, with receiving off, one
    // server port counted but none listed, and no stations heard or server version known.
    AGWConnection connection("AGWNEW", "engine");
    std::vector<Row<AGWConnection>> rows = {
        {"serverPortCount", [](const AGWConnection& c) { EXPECT_EQ(c.serverPortCount.get(), 1); }},
        {"serverPorts", [](const AGWConnection& c) { EXPECT_TRUE(c.serverPorts().empty()); }},
        {"heardStations", [](const AGWConnection& c) { EXPECT_TRUE(c.heardStations.get().empty()); }},
        {"serverVersion", [](const AGWConnection& c) { EXPECT_EQ(c.serverVersion.get(), std::nullopt); }},
        {"ax25", [](const AGWConnection& c) { EXPECT_EQ(c.ax25.get(), newChannelSettings); }},
        {"server", [](const AGWConnection& c) { EXPECT_EQ(c.server.get(), "localhost"); }},
        {"port", [](const AGWConnection& c) { EXPECT_EQ(c.port.get(), 8000); }},
        {"timeout", [](const AGWConnection& c) { EXPECT_EQ(c.timeout.get(), 30); }},
        {"configured", [](const AGWConnection& c) { EXPECT_TRUE(c.configured.get()); }},
        {"status", [](const AGWConnection& c) { EXPECT_EQ(c.status(), Connection::Status::stopped); }},
        {"receiveEnabled", [](const AGWConnection& c) { EXPECT_FALSE(c.receiveEnabled().get()); }},
    };
    // The password row is added only when the private keyring starts, so the other rows still run
    // where no keyring is available.
    if (orvia::testing::PrivateKeyring::start()) {
        rows.push_back({"password", [](const AGWConnection& c) { EXPECT_EQ(c.password(), std::nullopt); }});
    }
    expectRows("AGWConnection", connection, rows);
}

TEST(TncInitialValues, AGWPort) {
    // The default and the named constructor must give the same initial values; only the name
    // differs between them, and that is checked after the loop.
    for (const auto& [label, port] : {std::pair{"AGWPort()", AGWPort()}, std::pair{"AGWPort(name)", AGWPort("Port1")}}) {
        SCOPED_TRACE(label);
        const std::vector<Row<AGWPort>> rows = {
            {"onAirBaud", [](const AGWPort& p) { EXPECT_EQ(p.onAirBaud, 1200u); }},
            {"trafficLevel", [](const AGWPort& p) { EXPECT_EQ(p.trafficLevel, 255); }},
            {"maxFrame", [](const AGWPort& p) { EXPECT_EQ(p.maxFrame, 0); }},
            {"ax25connections", [](const AGWPort& p) { EXPECT_EQ(p.ax25connections, 0); }},
            {"bytesLast2Minutes", [](const AGWPort& p) { EXPECT_EQ(p.bytesLast2Minutes, 0u); }},
            {"ax25", [](const AGWPort& p) { EXPECT_EQ(p.ax25, newChannelSettings); }},
        };
        // Each port gets the same rows, and SCOPED_TRACE labels any failure with the constructor
        // that made the port.
        expectRows("AGWPort", port, rows);
    }
    // An unnamed port has an empty name; a named port keeps the name it was given.
    EXPECT_EQ(AGWPort().name, "");
    EXPECT_EQ(AGWPort("Port1").name, "Port1");
}

}  // namespace
