/*
 * Drives AGWConnection against a loopback server that plays the AGW engine. The fixture starts the
 * connection and accepts its socket. Helpers read whole frames from the engine side and push
 * frames to the client. A marker raw frame proves that everything sent earlier has been handled,
 * since frames are handled in arrival order. Tests cover the connect sequence and its repetition
 * on reconnect, every engine frame kind, packet transmission, the raw-reception toggle, dropping
 * the link on bad headers, keychain login and the stored configuration.
 */
#include "tessaly/io/connections/AGWConnection.hpp"

#include "tessaly/APRSPacket.hpp"
#include "tessaly/model/Config.hpp"
#include "tessaly/platform/Keychain.hpp"
#include "tests/support/ConnectionWaiters.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/PrivateKeyring.hpp"
#include "tests/support/SocketEvents.hpp"
#include "tests/support/StatusRecorder.hpp"
#include "tests/support/TcpConnectionFixture.hpp"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace std::chrono_literals;
using orvia::testing::LoopbackServer;
using Kind = AGWFrame::DataKind;

namespace {

// Reads one frame (header and payload) from the engine's side.
AGWFrame receiveFrame(LoopbackServer& engine) {
    // Reads the header first at its fixed length, then the payload only when the header announces
    // one, so zero-length frames keep a null payload.
    const auto header = engine.receive(AGWFrame::HEADER_LENGTH);
    AGWFrame frame = AGWFrame::parseHeader(bytesOf(header));
    if (frame.payloadLength > 0) frame.payload = bytesOf(engine.receive(frame.payloadLength));
    return frame;
}

// Reads count frames in order and keeps only their kinds.
std::vector<Kind> receiveKinds(LoopbackServer& engine, std::size_t count) {
    std::vector<Kind> kinds;
    for (std::size_t i = 0; i < count; ++i) kinds.push_back(receiveFrame(engine).kind);
    return kinds;
}

// With no password and no ports known yet, a connection sends just these three commands.
const std::vector<Kind> connectSequence = {Kind::versionInfo, Kind::portInformation, Kind::receiveRawAX25Data};

// Builds an engine-side frame with its port and source call set, as the engine would send them.
AGWFrame frameFrom(Kind kind, std::optional<Bytes> payload, uint8_t port = 0, std::optional<Callsign> from = {}) {
    AGWFrame frame(kind, std::move(payload));
    frame.port = port;
    frame.from = std::move(from);
    return frame;
}

class AGWConnectionTest : public orvia::testing::TcpConnectionFixture<AGWConnection> {
protected:
    void TearDown() override {
        TcpConnectionFixture::TearDown();
        // The local station call is reset here because the login test sets it globally.
        Config::resetLocalStationForTesting();
    }

    // Points the connection at the loopback server's own port.
    void make(const std::string& id = "AGWCONN") {
        connection = std::make_shared<AGWConnection>(id, "engine", hub);
        connection->server.set("127.0.0.1");
        connection->port.set(engine.port());
    }

    void start() {
        if (!connection) make();
        connection->start();
        // accept waits for the socket that start opened.
        engine.accept();
    }

    void sendToClient(const AGWFrame& frame) { engine.send(stringOf(frame.bytes())); }

    // Everything sent before it has been handled once the hub has this frame.
    void sendMarkerAndWait(std::size_t framesBefore) {
        // The leading zero is stripped on receipt, so the hub sees "mark" as one more frame;
        // framesBefore counts the raw frames expected ahead of it.
        sendToClient(AGWFrame(Kind::rawAX25Data, Bytes{0, 'm', 'a', 'r', 'k'}));
        ASSERT_TRUE(hub->waitForFrames(framesBefore + 1));
    }

    LoopbackServer engine;
    std::shared_ptr<orvia::testing::WaitingHub> hub = std::make_shared<orvia::testing::WaitingHub>();
};

// On a fresh connection with no password the engine reads version, port list, then the
// raw-reception switch, each on port 0 with no payload.
TEST_F(AGWConnectionTest, ANewConnectionAsksForVersionAndPortsThenSwitchesRawFramesOn) {
    start();
    const auto version = receiveFrame(engine);
    EXPECT_EQ(version.kind, Kind::versionInfo);
    EXPECT_EQ(version.port, 0);
    EXPECT_EQ(version.payloadLength, 0u);
    EXPECT_EQ(receiveFrame(engine).kind, Kind::portInformation);
    const auto k = receiveFrame(engine);
    EXPECT_EQ(k.kind, Kind::receiveRawAX25Data);
    EXPECT_EQ(k.payloadLength, 0u);
    // receiveEnabled is set after the "k" write, so the test polls the loop for it rather than
    // checking at once.
    loop->runUntil([&] { return connection->receiveEnabled().get(); });
    EXPECT_EQ(connection->status(), Connection::Status::started);
}

TEST_F(AGWConnectionTest, TakesOverVersionAndPortsAndAsksForThemAfterAReconnect) {
    make();
    connection->autoReconnect.set(true);
    start();
    EXPECT_EQ(receiveKinds(engine, 3), connectSequence);
    // The engine's version reply; the connection is expected to report it as "2005.127".
    AGWFrame version(Kind::versionInfo, Bytes{0xD5, 0x07, 0, 0, 127, 0, 0, 0});
    sendToClient(version);
    // A count of 2, then two names, each followed by ';'.
    sendToClient(AGWFrame(Kind::portInformation, bytesOf("2;Port1 first;Port2 second;")));
    loop->runUntil([&] { return connection->serverPorts().size() == 2; });
    EXPECT_EQ(connection->serverVersion.get(), "2005.127");
    EXPECT_EQ(connection->serverPortCount.get(), 2);

    // Dropping the client makes autoReconnect open a new socket, which accept takes.
    engine.closeClient();
    engine.accept();
    EXPECT_EQ(receiveFrame(engine).kind, Kind::versionInfo);
    EXPECT_EQ(receiveFrame(engine).kind, Kind::portInformation);
    // Both ports are now known, so one empty "g" request per port is sent in port order, between
    // the port list request and the "k".
    for (uint8_t port : {0, 1}) {
        const auto request = receiveFrame(engine);
        EXPECT_EQ(request.kind, Kind::portCapabilities);
        EXPECT_EQ(request.port, port);
        EXPECT_EQ(request.payloadLength, 0u);
    }
    EXPECT_EQ(receiveFrame(engine).kind, Kind::receiveRawAX25Data);
    // What the engine reported stays across the reconnect.
    EXPECT_EQ(connection->serverVersion.get(), "2005.127");
    EXPECT_EQ(connection->serverPorts().size(), 2u);
}

TEST_F(AGWConnectionTest, HandlesEachKindOfFrameFromTheEngine) {
    orvia::testing::LogCapture log;
    start();
    receiveKinds(engine, 3);

    const Bytes ax25{0x82, 0xA0, 0xA4, 0xA6, 0x40, 0x40, 0x60, 0x9C, 0x60, 0x86, 0x82, 0x98, 0x98, 0x61, 0x03, 0xF0, '>'};
    // raw is the engine's form: a leading zero byte, then the frame the hub should receive
    // unchanged.
    Bytes raw{0x00};
    raw.insert(raw.end(), ax25.begin(), ax25.end());
    struct Row {
        const char* name;
        AGWFrame frame;
        std::string logged;  // empty: nothing to look for
    };
    // Rows are processed in order on one connection, so later rows see state left by earlier ones.
    // The three-name port list creates the ports the capability rows address, and the bad port
    // list leaves that list untouched.
    const Row rows[] = {
        {"raw frame", frameFrom(Kind::rawAX25Data, raw), ""},
        {"raw frame without payload", frameFrom(Kind::rawAX25Data, std::nullopt), ""},
        {"raw frame of the leading byte alone", frameFrom(Kind::rawAX25Data, Bytes{0}), ""},
        {"port list naming more ports than it counts", frameFrom(Kind::portInformation, bytesOf("2;One;Two;Three;")),
         "debug AGW server has 2 port(s)"},
        {"port list without a count", frameFrom(Kind::portInformation, bytesOf("x;Four;")),
         "error Could not parse port count"},
        {"capabilities of a known port", frameFrom(Kind::portCapabilities, Bytes{2, 9, 40, 5, 60, 12, 4, 1, 0, 1, 0, 0}, 1),
         "info Port info: AGWPort(name: Two, onAirBaud: 4800"},
        {"capabilities of an unknown port", frameFrom(Kind::portCapabilities, Bytes(12, 1), 3),
         "warning Received port capabilities from an unknown port 3"},
        {"short capabilities", frameFrom(Kind::portCapabilities, Bytes(5, 1), 0), ""},
        {"short version", frameFrom(Kind::versionInfo, Bytes{1, 0, 0}), ""},
        {"connected", frameFrom(Kind::startAX25Connection, bytesOf("*** CONNECTED"), 1, Callsign("N0CALL-3")),
         "info AGW port 1 connected to N0CALL-3: *** CONNECTED"},
        {"disconnected, text not UTF-8", frameFrom(Kind::terminateAX25Connection, Bytes{0xC3, 0x28}, 0, Callsign("K1ABC")),
         "info AGW port 0 disconnected from K1ABC: \n"},
        {"heard stations", frameFrom(Kind::stationsHeard, bytesOf("abc")),
         "info Got a stationsHeard packet, with 3 bytes of payload"},
        {"monitored frame", frameFrom(Kind::unprotoInfo, std::nullopt),
         "info Got a unprotoInfo packet, with 0 bytes of payload"},
    };
    // All rows go out back to back, and the marker confirms they have all been handled.
    for (const auto& row : rows) sendToClient(row.frame);
    sendMarkerAndWait(1);

    const auto received = hub->received();
    // Only the full raw frame and the marker reach the hub; the empty payload and the lone leading
    // byte produce nothing.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].data, ax25);
    EXPECT_EQ(received[0].format, PacketFormat::AX25);
    EXPECT_EQ(received[1].data, bytesOf("mark"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.logged.empty()) {
            EXPECT_NE(log.text().find(row.logged), std::string::npos) << log.text();
        }
    }
    // Count and list disagree on purpose: the count comes from the number 2, the list from all
    // three names.
    EXPECT_EQ(connection->serverPortCount.get(), 2);
    const auto ports = connection->serverPorts();
    ASSERT_EQ(ports.size(), 3u);
    // Port 0 keeps what it had, since its capability payload was too short; port 1 took the values
    // from its capabilities row.
    EXPECT_EQ(ports[0].name, "One");
    EXPECT_EQ(ports[0].onAirBaud, 1200u);
    EXPECT_EQ(ports[1].name, "Two");
    EXPECT_EQ(ports[1].onAirBaud, 4800u);
    EXPECT_EQ(ports[1].trafficLevel, 9);
    EXPECT_EQ(ports[1].ax25, (AX25Settings{40, 60, 12, 5, false}));
    EXPECT_EQ(ports[1].maxFrame, 4);
    EXPECT_EQ(ports[1].ax25connections, 1);
    EXPECT_EQ(ports[1].bytesLast2Minutes, 256u);
    // The short version payload did not parse, so no version was recorded; nothing fills
    // heardStations.
    EXPECT_FALSE(connection->serverVersion.get().has_value());
    EXPECT_TRUE(connection->heardStations.get().empty());
}

TEST_F(AGWConnectionTest, SendsPacketsAsRawFramesOnTheFirstPortAndCountsThem) {
    start();
    receiveKinds(engine, 3);
    // Transmission is enabled with a call and SSID matching the packet's source.
    connection->callsign.set("N0CALL");
    connection->ssid.set("7");
    connection->transmitEnabled.set(true);
    auto packet = APRSPacket::fromTNC2("N0CALL-7>APRS,WIDE1-1:>on the air");
    ASSERT_TRUE(packet);
    packet->scope = Scope::all();
    const Bytes ax25 = APRSPacket::copy(*packet)->toBytes(PacketFormat::AX25);
    hub->transmit(packet);
    const auto frame = receiveFrame(engine);
    EXPECT_EQ(frame.kind, Kind::rawAX25Data);
    EXPECT_EQ(frame.port, 0);
    // The payload is the AX.25 bytes plus the leading zero, so its length is one more.
    EXPECT_EQ(frame.payloadLength, ax25.size() + 1);
    ASSERT_TRUE(frame.payload);
    EXPECT_EQ(frame.payload->front(), 0);
    EXPECT_EQ(Bytes(frame.payload->begin() + 1, frame.payload->end()), ax25);
    // The peer can read the bytes before the write's completion is handled.
    EXPECT_TRUE(orvia::testing::runLoopUntil(*loop, [&] { return connection->packetsSent() == 1; }));
    // After the control queue has drained the count is still 1: one packet write is counted once,
    // and command writes are not counted.
    connection->controlQueue()->sync([] {});
    EXPECT_EQ(connection->packetsSent(), 1);
}

// Before start there is no socket: send is refused by its status check, and sendCommand by its
// socket check.
TEST_F(AGWConnectionTest, NothingIsWrittenUnlessStarted) {
    orvia::testing::LogCapture log;
    make();
    connection->send(AGWFrame(Kind::rawAX25Data, Bytes{0, 1, 2}).bytes());
    EXPECT_NE(log.text().find("error Attempted to send data while socket is not connected"), std::string::npos)
        << log.text();
    connection->sendCommand(AGWFrame(Kind::versionInfo));
    EXPECT_NE(log.text().find("error No socket"), std::string::npos) << log.text();
    EXPECT_EQ(connection->packetsSent(), 0);
}

TEST_F(AGWConnectionTest, TheRawFrameSwitchGoesOutOnlyToChangeTheEnginesState) {
    start();
    receiveKinds(engine, 3);
    loop->runUntil([&] { return connection->receiveEnabled().get(); });
    // Off while started: a second "k".
    connection->onReceiveChanged(false);
    EXPECT_FALSE(connection->receiveEnabled().get());
    EXPECT_EQ(receiveFrame(engine).kind, Kind::receiveRawAX25Data);
    // Off again: nothing to change.
    connection->onReceiveChanged(false);
    // Switching on sends "k". Because the second "off" wrote nothing, this "k" is the very next
    // frame the engine reads.
    connection->onReceiveChanged(true);
    EXPECT_TRUE(connection->receiveEnabled().get());
    EXPECT_EQ(receiveFrame(engine).kind, Kind::receiveRawAX25Data);

    orvia::testing::StatusRecorder statuses(*connection);
    // Stopping passes through Stopping to Stopped and leaves reception marked off.
    connection->stop();
    EXPECT_EQ(statuses.names(), (std::vector<std::string>{"Stopping", "Stopped"}));
    EXPECT_EQ(connection->status(), Connection::Status::stopped);
    EXPECT_FALSE(connection->receiveEnabled().get());
    // Stopping sends nothing more: the engine reads the end of the stream.
    EXPECT_TRUE(engine.clientClosed());
}

TEST_F(AGWConnectionTest, AnUnknownHeaderClosesTheLinkWithTheReason) {
    start();
    receiveKinds(engine, 3);
    // A frame of no known kind after a good one: the good one arrives, then
    // the link drops instead of reading on out of step.
    Bytes bad = AGWFrame(Kind::rawAX25Data).header();
    // Byte 4 of the header is overwritten with 'A', a kind the reader does not know.
    bad[4] = 'A';
    sendToClient(AGWFrame(Kind::rawAX25Data, Bytes{0, 'o', 'k'}));
    // The bad header is followed by junk that must never be read as a frame.
    engine.send(stringOf(bad) + std::string(100, 'x'));
    EXPECT_TRUE(engine.clientClosed());
    loop->runUntil([&] { return connection->status() == Connection::Status::error; });
    loop->drain();
    // The reason names the offending byte in hex: 'A' is 0x41.
    EXPECT_EQ(connection->errorMessage().get(), "Invalid data found: 41");
    ASSERT_EQ(hub->received().size(), 1u);
    EXPECT_EQ(hub->received()[0].data, bytesOf("ok"));
}

TEST_F(AGWConnectionTest, AfterABadHeaderTheReconnectStartsOnAFreshHeader) {
    make();
    connection->autoReconnect.set(true);
    start();
    receiveKinds(engine, 3);
    AGWFrame huge(Kind::rawAX25Data);
    // One byte over the reader's limit, so the reader rejects it from the header alone.
    huge.payloadLength = AGWFrameReader::MAX_PAYLOAD + 1;
    // The announced payload never comes: the link drops at once, not after 64 KiB.
    engine.send(stringOf(huge.header()));
    EXPECT_TRUE(engine.clientClosed());
    engine.closeClient();
    engine.accept();
    // The new socket gets the whole connect sequence and a fresh reader, so the next frame parses
    // from its header.
    EXPECT_EQ(receiveKinds(engine, 3), connectSequence);
    sendToClient(AGWFrame(Kind::rawAX25Data, Bytes{0, 'n', 'e', 'w'}));
    ASSERT_TRUE(hub->waitForFrames(1));
    EXPECT_EQ(hub->received()[0].data, bytesOf("new"));
}

TEST_F(AGWConnectionTest, LogsInFirstWithTheStationCallOnEveryConnection) {
    if (!orvia::testing::PrivateKeyring::start()) GTEST_SKIP() << "no keyring";
    // The login names the global local-station call, so it is set here and reset in TearDown.
    Config::setLocalStationCallsign(Callsign("N0CALL-5"));
    make("AGWLOGIN");
    connection->callsign.set("CLUB");  // the login names the station, not the connection's call
    connection->setPassword(std::string("pa55"));
    connection->autoReconnect.set(true);
    start();
    // Two rounds show that the login is repeated first on every connection, including after an
    // automatic reconnect.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const auto header = engine.receive(AGWFrame::HEADER_LENGTH);
        const auto login = AGWFrame::parseHeader(bytesOf(header));
        EXPECT_EQ(login.kind, Kind::applicationLogin);
        ASSERT_EQ(login.payloadLength, 510u);
        const Bytes payload = bytesOf(engine.receive(510));
        // A 510-byte payload plus the header comes to 546 bytes, so the header is 36 bytes.
        EXPECT_EQ(header.size() + payload.size(), 546u);
        EXPECT_EQ(payload, AGWFrame::loginPayload(Callsign("N0CALL-5"), "pa55"));
        EXPECT_EQ(receiveKinds(engine, 3), connectSequence);
        engine.closeClient();
        engine.accept();
    }
}

// Round-trips the stored form with a keychain-backed password; skipped when no private keyring can
// be started.
TEST(AGWConnectionConfig, TheStoredFormHoldsNoPassword) {
    if (!orvia::testing::PrivateKeyring::start()) GTEST_SKIP() << "no keyring";
    AGWConnection fresh("AGWSTORE", "engine");
    fresh.setPassword(std::string("s3cret"));
    fresh.ax25.set({20, 100, 5, 3, true});
    const auto stored = fresh.encoded();
    // The password appears neither as a key nor anywhere in the dumped text.
    EXPECT_FALSE(stored.contains("password"));
    EXPECT_EQ(stored.dump().find("s3cret"), std::string::npos);
    EXPECT_EQ(stored["server"], "localhost");
    EXPECT_EQ(stored["port"], 8000);
    EXPECT_EQ(stored["timeout"], 30);
    AGWConnection restored(stored);
    EXPECT_EQ(restored.password(), "s3cret");
    EXPECT_EQ(restored.ax25.get(), (AX25Settings{20, 100, 5, 3, true}));
    // Reception comes back off after restoring.
    EXPECT_FALSE(restored.receiveEnabled().get());

    // An older configuration kept it in plain text: it moves to the keychain.
    auto legacy = stored;
    // A different id gives the legacy password its own keychain account.
    legacy["id"] = "AGWLEGACY";
    legacy["password"] = "old";
    AGWConnection moved(legacy);
    EXPECT_EQ(moved.password(), "old");
    EXPECT_EQ(keychain::password(AGWConnection::PASSWORD_SERVICE, "AGWLEGACY"), "old");
    EXPECT_FALSE(moved.encoded().contains("password"));

    // No password: nothing kept, and a stored null reads as none.
    fresh.setPassword(std::nullopt);
    EXPECT_EQ(keychain::password(AGWConnection::PASSWORD_SERVICE, "AGWSTORE"), std::nullopt);
    auto nulled = stored;
    nulled["id"] = "AGWNULL";
    // A null stored password leaves none kept for that id.
    nulled["password"] = nullptr;
    EXPECT_EQ(AGWConnection(nulled).password(), std::nullopt);
}

}  // namespace
