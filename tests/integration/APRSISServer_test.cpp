// The APRS-IS client against a scripted APRS-IS server (APRSISScriptedServer.hpp)
// on loopback: greeting, login, server lines, packets both ways, an over-long
// line, silence, an unverified login.

#include "tessaly/APRSPacket.hpp"
#include "tessaly/io/connections/APRSISConnection.hpp"
#include "tessaly/model/Events.hpp"
#include "tessaly/platform/DispatchQueue.hpp"
#include "tessaly/platform/NotificationCenter.hpp"
#include "tests/integration/APRSISScriptedServer.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/FakeAPRSManager.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TcpConnectionFixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tessaly;
using namespace std::chrono_literals;
using orvia::testing::ChildProcess;

namespace {

// Starts the scripted server as a child process and points an APRSISConnection at it. The base
// fixture supplies connection, loop and clock, and drives the connection under virtual time.
class APRSISServerTest : public orvia::testing::VirtualTimeConnectionFixture<APRSISConnection> {
protected:
    void start(bool unverified = false, bool transmit = false) {
        const auto script = dir / "aprsis_server.py";
        std::ofstream(script) << orvia::testing::aprsisServerScript;
        std::vector<std::string> args = {"python3", script.string()};
        if (unverified) args.push_back("--unverified");
        peer = std::make_unique<ChildProcess>(args);
        // waitFor returns the whole line, so dropping the five characters of "PORT " leaves the
        // number: "PORT 40123" gives 40123.
        const int port = std::stoi(peer->waitFor("PORT ").substr(5));
        connection = std::make_shared<APRSISConnection>("ISCONN", "APRS-IS", hub);
        connection->server.set("127.0.0.1");
        connection->port.set(port);
        connection->callsign.set(std::string("N0CALL"));
        connection->ssid.set(std::string("9"));
        connection->customFilter.set("r/48/11/50 t/m");
        connection->autoReconnect.set(true);
        connection->configured.set(true);
        connection->transmitEnabled.set(transmit);
        connection->start();
        // The script ignores commands until it has a client, so tests may only send commands after
        // the greeting has gone out.
        peer->waitFor("CONNECT");
    }

    void expectLogin() {
        const auto login = peer->waitFor("LOGIN ");
        // The script checks only the form of the login, so the exact text is pinned here. It holds
        // the call and SSID joined by a hyphen, then the custom filter after "filter".
        EXPECT_EQ(login, "LOGIN user N0CALL-9 pass 13023 vers Orvia 0.1.0 filter r/48/11/50 t/m");
        // The logresp arrives on the server's thread. The connection only reads it and reports
        // loggedIn while the loop runs.
        loop->runUntil([&] { return connection->loggedIn(); });
    }

    void waitForHub(std::size_t count) {
        // Waits for at least count lines, so a later extra arrival cannot leave the loop waiting
        // forever.
        loop->runUntil([&] { return hub->received().size() >= count; });
    }

    orvia::testing::TempDir dir;
    std::shared_ptr<orvia::testing::FakeAPRSManager> hub = std::make_shared<orvia::testing::FakeAPRSManager>();
    std::unique_ptr<ChildProcess> peer;
};

TEST_F(APRSISServerTest, LogsInAfterTheGreetingAndPassesOnlyPacketsToTheHub) {
    start();
    expectLogin();
    EXPECT_EQ(connection->status(), Connection::Status::started);
    // The two '#' lines are server comments and must not reach the hub. Only the two packet lines
    // do, each still ending in CR LF.
    peer->writeLine("send # 13 Dec 2026 22:41:00 GMT T2TEST");
    peer->writeLine("send DL1ABC>APRS,TCPIP*,qAC,T2TEST:>first");
    peer->writeLine("send #another server line");
    peer->writeLine("send DL1ABC>APRS,TCPIP*,qAC,T2TEST:>second");
    waitForHub(2);
    const auto lines = hub->received();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(stringOf(lines[0].data), "DL1ABC>APRS,TCPIP*,qAC,T2TEST:>first\r\n");
    EXPECT_EQ(stringOf(lines[1].data), "DL1ABC>APRS,TCPIP*,qAC,T2TEST:>second\r\n");
    EXPECT_EQ(lines[0].format, PacketFormat::TNC2);
}

TEST_F(APRSISServerTest, ALineOverTheLimitDropsTheConnectionAndItReconnects) {
    start();
    expectLogin();
    // Long enough up for the drop to be retried at once.
    clock->advance(TcpSocketConnection::MINIMUM_LINK_UPTIME);
    peer->writeLine("long 510");  // 512 bytes with CR LF: still a line
    waitForHub(1);
    peer->writeLine("long 511");  // 513 bytes
    peer->waitFor("CLOSED");
    peer->waitFor("CONNECT");
    peer->waitFor("LOGIN ");
    // The 513-byte line was dropped with the connection, so the hub still holds only the 512-byte
    // one.
    EXPECT_EQ(hub->received().size(), 1u);
}

TEST_F(APRSISServerTest, SilenceBeyondTheReadTimeOutReconnects) {
    start();
    expectLogin();
    // Connect, greeting, answer and the read now waiting each armed a time-out.
    loop->runUntil([&] { return clock->pendingCount() >= 4; });
    // Advancing 30 s with no line from the server fires the read time-out. The client closes the
    // link, and auto-reconnect connects and logs in again.
    clock->advance(30s);
    peer->waitFor("CLOSED");
    peer->waitFor("CONNECT");
    peer->waitFor("LOGIN ");
}

TEST_F(APRSISServerTest, ATransmittedPacketArrivesIntactWithTheInternetPath) {
    start(false, true);
    expectLogin();
    // The payload carries {, }, | and ~ to show they are sent unchanged.
    auto packet = APRSPacket::fromTNC2("N0CALL-9>APRS,WIDE2-1:>Test 123 {}|~");
    packet->scope = Scope::all();
    NotificationCenter::defaultCenter().post(events::aprsPacketTransmit, nullptr, {{"packet", packet}});
    // The digipeater path WIDE2-1 is replaced by TCPIP* before the line goes to the server.
    EXPECT_EQ(peer->waitFor("RECV "), "RECV N0CALL-9>APRS,TCPIP*:>Test 123 {}|~");
    loop->runUntil([&] { return connection->packetsSent() == 1; });
}

TEST_F(APRSISServerTest, AnUnverifiedLoginWhileTransmittingIsReportedAndReceivingGoesOn) {
    start(true, true);
    expectLogin();
    // With transmission on, the unverified logresp sets an error message naming it. The link stays
    // up, so packets from the server still reach the hub.
    loop->runUntil([&] { return connection->errorMessage().get().has_value(); });
    EXPECT_NE(connection->errorMessage().get()->find("unverified"), std::string::npos);
    peer->writeLine("send DL1ABC>APRS,TCPIP*,qAC,T2TEST:>still here");
    waitForHub(1);
}

}  // namespace
