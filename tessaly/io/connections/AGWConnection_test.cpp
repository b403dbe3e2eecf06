#include "tessaly/io/connections/AGWConnection.hpp"

#include "tessaly/platform/DispatchQueue.hpp"
#include "tessaly/platform/Keychain.hpp"
#include "tests/support/PrivateKeyring.hpp"
#include "tests/support/SocketEvents.hpp"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace std::chrono_literals;
using orvia::testing::LoopbackServer;
using Kind = AGWFrame::DataKind;

namespace {

// Reads one frame (header and payload) from the engine's side.
AGWFrame receiveFrame(LoopbackServer& engine) {
    const auto header = engine.receive(AGWFrame::HEADER_LENGTH);
    AGWFrame frame = AGWFrame::parseHeader(bytesOf(header));
    if (frame.payloadLength > 0) frame.payload = bytesOf(engine.receive(frame.payloadLength));
    return frame;
}

class AGWConnectionTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (connection) {
            try {
                connection->stop();
            } catch (...) {
            }
            connection->controlQueue()->sync([] {});
            connection.reset();
        }
        loop->drain();
    }

    void start() {
        connection = std::make_shared<AGWConnection>("AGWCONN", "engine");
        connection->server.set("127.0.0.1");
        connection->port.set(engine.port());
        connection->start();
        engine.accept();
    }

    void sendToClient(const AGWFrame& frame) { engine.send(stringOf(frame.bytes())); }

    std::shared_ptr<RunLoop> loop = RunLoop::create();
    ScopedMainQueue main{std::make_shared<DispatchQueue>("main", loop)};
    LoopbackServer engine;
    std::shared_ptr<AGWConnection> connection;
};

TEST_F(AGWConnectionTest, ANewConnectionAsksForVersionAndPortsThenSwitchesRawFramesOn) {
    start();
    EXPECT_EQ(receiveFrame(engine).kind, Kind::versionInfo);
    EXPECT_EQ(receiveFrame(engine).kind, Kind::portInformation);
    const auto k = receiveFrame(engine);
    EXPECT_EQ(k.kind, Kind::receiveRawAX25Data);
    EXPECT_EQ(k.payloadLength, 0u);
    loop->runUntil([&] { return connection->receiveEnabled().get(); });
}

TEST_F(AGWConnectionTest, TakesOverVersionAndPortsAndAsksForThemAfterAReconnect) {
    connection = std::make_shared<AGWConnection>("AGWCONN", "engine");
    connection->server.set("127.0.0.1");
    connection->port.set(engine.port());
    connection->autoReconnect.set(true);
    connection->start();
    engine.accept();
    for (int i = 0; i < 3; ++i) receiveFrame(engine);
    AGWFrame version(Kind::versionInfo, Bytes{0xD5, 0x07, 0, 0, 127, 0, 0, 0});
    sendToClient(version);
    sendToClient(AGWFrame(Kind::portInformation, bytesOf("2;Port1 first;Port2 second;")));
    loop->runUntil([&] { return connection->serverPorts().size() == 2; });
    EXPECT_EQ(connection->serverVersion.get(), "2005.127");
    EXPECT_EQ(connection->serverPortCount.get(), 2);

    engine.closeClient();
    engine.accept();
    EXPECT_EQ(receiveFrame(engine).kind, Kind::versionInfo);
    EXPECT_EQ(receiveFrame(engine).kind, Kind::portInformation);
    for (uint8_t port : {0, 1}) {
        const auto request = receiveFrame(engine);
        EXPECT_EQ(request.kind, Kind::portCapabilities);
        EXPECT_EQ(request.port, port);
    }
    EXPECT_EQ(receiveFrame(engine).kind, Kind::receiveRawAX25Data);
}

TEST_F(AGWConnectionTest, HandsRawFramesWithoutTheirLeadingByteToTheHub) {
    start();
    for (int i = 0; i < 3; ++i) receiveFrame(engine);
    // A frame of no known kind after a good one: the good one arrives, then
    // the link drops instead of reading on out of step.
    Bytes bad = AGWFrame(Kind::rawAX25Data).header();
    bad[4] = 'A';
    sendToClient(AGWFrame(Kind::rawAX25Data));
    engine.send(stringOf(bad));
    EXPECT_TRUE(engine.clientClosed());
    loop->runUntil([&] { return connection->status() == Connection::Status::error; });
    loop->drain();
    EXPECT_EQ(connection->errorMessage().get(), "Invalid data found: 41");
}

TEST_F(AGWConnectionTest, AHeaderAnnouncingTooMuchPayloadClosesTheLink) {
    start();
    for (int i = 0; i < 3; ++i) receiveFrame(engine);
    AGWFrame huge(Kind::rawAX25Data);
    huge.payloadLength = AGWFrameReader::MAX_PAYLOAD + 1;
    engine.send(stringOf(huge.header()));
    EXPECT_TRUE(engine.clientClosed());
    loop->runUntil([&] { return connection->status() == Connection::Status::error; });
}

TEST_F(AGWConnectionTest, StoppingWhileStartedEndsStoppedWithReceivingOff) {
    start();
    for (int i = 0; i < 3; ++i) receiveFrame(engine);
    loop->runUntil([&] { return connection->receiveEnabled().get(); });
    connection->stop();
    EXPECT_EQ(connection->status(), Connection::Status::stopped);
    EXPECT_FALSE(connection->receiveEnabled().get());
    EXPECT_TRUE(engine.clientClosed());
}

TEST_F(AGWConnectionTest, StoredFormHoldsNoPassword) {
    if (!orvia::testing::PrivateKeyring::start()) GTEST_SKIP() << "no keyring";
    AGWConnection fresh("AGWSTORE", "engine");
    fresh.setPassword(std::string("s3cret"));
    const auto stored = fresh.encoded();
    EXPECT_FALSE(stored.contains("password"));
    EXPECT_EQ(stored.dump().find("s3cret"), std::string::npos);
    EXPECT_EQ(stored["server"], "localhost");
    EXPECT_EQ(stored["port"], 8000);
    AGWConnection restored(stored);
    EXPECT_EQ(restored.password(), "s3cret");

    auto legacy = stored;
    legacy["id"] = "AGWLEGACY";
    legacy["password"] = "old";
    AGWConnection moved(legacy);
    EXPECT_EQ(moved.password(), "old");
    EXPECT_EQ(keychain::password(AGWConnection::PASSWORD_SERVICE, "AGWLEGACY"), "old");
    EXPECT_FALSE(moved.encoded().contains("password"));
}

}  // namespace
