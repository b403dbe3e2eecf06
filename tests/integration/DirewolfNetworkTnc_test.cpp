// The TNC connections over TCP against direwolf's network TNC: its KISS port
// and its AGW packet-engine port, both on loopback ports chosen here. Frames
// direwolf decodes from gen_packets audio reach our packet hub; frames we send
// through each connection are sent by direwolf's transmitter, which its
// output reports.

#include "tessaly/APRSPacket.hpp"
#include "tessaly/io/connections/AGWConnection.hpp"
#include "tessaly/io/connections/KissTcpConnection.hpp"
#include "tests/integration/DirewolfTnc.hpp"
#include "tests/support/ConnectionWaiters.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace {

using orvia::testing::StatusWaiter;
using orvia::testing::TempDir;
using orvia::testing::WaitingHub;
using tessaly::AGWConnection;
using tessaly::AGWFrame;
using tessaly::APRSPacket;
using tessaly::Bytes;
using tessaly::Connection;

using orvia::testing::awkwardInfo;
using orvia::testing::awkwardInfoSent;

class DirewolfNetworkTnc : public ::testing::Test {
protected:
    void SetUp() override {
        if (!orvia::testing::haveDirewolf()) GTEST_SKIP() << "direwolf is not installed";
        // A port that was free when chosen can be taken before direwolf binds
        // it (by a test running beside this one); then it starts again on
        // other ports.
        using Listening = orvia::testing::DirewolfTnc::Listening;
        for (int attempt = 0; attempt < 5; ++attempt) {
            kissPort = orvia::testing::freeLoopbackPort();
            agwPort = orvia::testing::freeLoopbackPort();
            ASSERT_TRUE(kissPort > 0 && agwPort > 0);
            if (kissPort == agwPort) continue;
            const auto home = dir / std::to_string(attempt);
            std::filesystem::create_directory(home);
            direwolf.reset();
            direwolf = std::make_unique<orvia::testing::DirewolfTnc>(
                home, "AGWPORT " + std::to_string(agwPort) + "\nKISSPORT " + std::to_string(kissPort) + "\n");
            ASSERT_TRUE(direwolf->running());
            const auto agw = direwolf->listensFor("AGW", agwPort);
            const auto kiss = direwolf->listensFor("KISS TCP", kissPort);
            ASSERT_NE(agw, Listening::silent) << direwolf->output();
            ASSERT_NE(kiss, Listening::silent) << direwolf->output();
            if (agw == Listening::yes && kiss == Listening::yes) return;
        }
        FAIL() << "direwolf found no free ports: " << (direwolf ? direwolf->output() : std::string());
    }

    // A connection whose link is up: its status alone says only that the
    // connect has been issued, and until the link is up it refuses to send.
    template <class C>
    std::shared_ptr<C> connect(int port) {
        auto connection = std::make_shared<orvia::testing::LinkWatching<C>>(Connection::generateId(), "direwolf", hub);
        connection->server.set("127.0.0.1");
        connection->port.set(port);
        connection->callsign.set("N0CALL");
        connection->ssid.set("7");
        StatusWaiter waiter(connection);
        connection->start();
        EXPECT_TRUE(waiter.waitFor({Connection::Status::started})) << direwolf->output();
        EXPECT_TRUE(connection->waitForLinks(1)) << direwolf->output();
        return connection;
    }

    // A packet handed to the connection as the packet hub hands it.
    void transmit(const std::shared_ptr<tessaly::APRSConnection>& connection, const std::string& line) {
        connection->transmitEnabled.set(true);
        auto packet = APRSPacket::fromTNC2(line);
        ASSERT_TRUE(packet) << line;
        packet->scope = tessaly::Scope::all();
        hub->transmit(packet);
    }

    void expectHeardFrame() {
        ASSERT_TRUE(direwolf->play({orvia::testing::heardOnTheAir}));
        ASSERT_TRUE(hub->waitForFrames(1)) << direwolf->output();
        orvia::testing::expectHeardOnTheAir(hub->received()[0]);
    }

    TempDir dir;
    int kissPort = 0;
    int agwPort = 0;
    std::unique_ptr<orvia::testing::DirewolfTnc> direwolf;
    std::shared_ptr<WaitingHub> hub = std::make_shared<WaitingHub>();
};

TEST_F(DirewolfNetworkTnc, KissOverTcpCarriesFramesBothWays) {
    auto connection = connect<tessaly::KissTcpConnection>(kissPort);

    transmit(connection, "N0CALL-7>APRS,WIDE1-1:>sent over KISS TCP");
    EXPECT_TRUE(direwolf->waitForOutput(std::regex(R"(\[0L\] N0CALL-7>APRS,WIDE1-1:>sent over KISS TCP)")))
        << direwolf->output();
    // Every byte intact through the KISS framing.
    connection->send(tessaly::KissCodec::encode(orvia::testing::uiFrame("APRS", "N0CALL", awkwardInfo), 0));
    EXPECT_TRUE(direwolf->waitForOutput(std::regex(awkwardInfoSent))) << direwolf->output();

    expectHeardFrame();
    connection->stop();
    EXPECT_EQ(connection->status(), Connection::Status::stopped);
}

TEST_F(DirewolfNetworkTnc, AgwEngineReportsItselfAndCarriesFramesBothWays) {
    auto connection = connect<AGWConnection>(agwPort);

    // The engine's answers to the connect sequence; the port list comes last.
    std::mutex mutex;
    std::condition_variable changed;
    auto wake = [&](const auto&) {
        std::lock_guard lock(mutex);
        changed.notify_all();
    };
    auto watchVersion = connection->serverVersion.observe(wake);
    auto watchPorts = connection->serverPortCount.observe(wake);
    {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, orvia::testing::connectionWaitLimit,
                         [&] { return connection->serverVersion.get() && !connection->serverPorts().empty(); });
    }
    EXPECT_TRUE(connection->serverVersion.get().has_value()) << direwolf->output();
    EXPECT_GE(connection->serverPortCount.get(), 1);
    ASSERT_FALSE(connection->serverPorts().empty());
    EXPECT_TRUE(connection->receiveEnabled().get());

    transmit(connection, "N0CALL-7>APRS,WIDE1-1:>sent over AGW");
    EXPECT_TRUE(direwolf->waitForOutput(std::regex(R"(\[0L\] N0CALL-7>APRS,WIDE1-1:>sent over AGW)")))
        << direwolf->output();
    Bytes raw{0};
    const Bytes frame = orvia::testing::uiFrame("APRS", "N0CALL", awkwardInfo);
    raw.insert(raw.end(), frame.begin(), frame.end());
    connection->send(AGWFrame(AGWFrame::DataKind::rawAX25Data, raw).bytes());
    EXPECT_TRUE(direwolf->waitForOutput(std::regex(awkwardInfoSent))) << direwolf->output();

    expectHeardFrame();
    connection->stop();
    EXPECT_EQ(connection->status(), Connection::Status::stopped);
}

}  // namespace
