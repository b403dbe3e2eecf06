/*
 * Tests KissTcpConnection against a loopback server that plays the TNC. They cover decoding a
 * stream that arrives in arbitrary pieces, the framing of written packets and commands and the
 * packet count, refusal to write unless started, dropping a frame cut off by a lost link, and the
 * defaults and round trip of the stored form. Notifications and write completions arrive on loops
 * and queues other than the test thread, so each check waits on the hub, the event loop or an
 * empty sync first.
 */
#include "tessaly/io/connections/KissTcpConnection.hpp"

#include "tessaly/APRSPacket.hpp"
#include "tessaly/io/connections/ConnectionFactory.hpp"
#include "tessaly/io/connections/device_extensions/GenericDeviceExtension.hpp"
#include "tessaly/model/Events.hpp"
#include "tessaly/platform/NotificationCenter.hpp"
#include "tests/support/ConnectionWaiters.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/SocketEvents.hpp"
#include "tests/support/TcpConnectionFixture.hpp"

#include <gtest/gtest.h>

#include <mutex>

using namespace tessaly;
using orvia::testing::LoopbackServer;
using orvia::testing::WaitingHub;

namespace {

// A TNC extension that records the text lines it is handed.
class RecordingExtension : public GenericDeviceExtension {
public:
    // Lines are handed over on the connection's control queue while the test reads them, hence the
    // mutex here and in received().
    void handleIncomingMessage(const std::string& message) override {
        std::lock_guard lock(mutex);
        lines.push_back(message);
    }
    std::vector<std::string> received() {
        std::lock_guard lock(mutex);
        return lines;
    }

private:
    std::mutex mutex;
    std::vector<std::string> lines;
};

// Every frame built here has the same fixed prefix and differs only in the info bytes appended to
// it.
Bytes frameOf(const std::string& info) {
    Bytes frame{0x82, 0xA0, 0xA4, 0xA6, 0x40, 0x40, 0x60, 0x9C, 0x60, 0x86, 0x82, 0x98, 0x98, 0x6F, 0x03, 0xF0};
    frame.insert(frame.end(), info.begin(), info.end());
    return frame;
}

class KissTcpConnectionTest : public orvia::testing::TcpConnectionFixture<KissTcpConnection> {
protected:
    // Returns with the link up: the TNC having accepted it does not mean the
    // connection has heard so, and until it has it refuses to write.
    void start(bool autoReconnect = false) {
        auto watched = std::make_shared<orvia::testing::LinkWatching<KissTcpConnection>>("KISSTCP", "tnc", hub);
        connection = watched;
        connection->setDevice(extension);
        connection->server.set("127.0.0.1");
        connection->port.set(tnc.port());
        connection->autoReconnect.set(autoReconnect);
        connection->start();
        tnc.accept();
        waitUntilStarted();
        ASSERT_TRUE(watched->waitForLinks(1));
    }

    void waitUntilStarted() {
        orvia::testing::StatusWaiter waiter(connection);
        ASSERT_TRUE(waiter.waitFor({Connection::Status::started}));
    }

    void fromTnc(const Bytes& bytes) { tnc.send(stringOf(bytes)); }

    LoopbackServer tnc;
    std::shared_ptr<WaitingHub> hub = std::make_shared<WaitingHub>();
    std::shared_ptr<RecordingExtension> extension = std::make_shared<RecordingExtension>();
};

TEST_F(KissTcpConnectionTest, DeliversFramesTextLinesAndCommandsWhateverThePieces) {
    std::vector<KissComand> commands;
    // The notification must name this connection as its sender; only notifications carrying a
    // KissComand under "packet" are collected.
    auto token = NotificationCenter::defaultCenter().observe(KissCodec::kissCommandReceived, [&](const Notification& n) {
        EXPECT_EQ(n.sender, senderIdentity(connection.get()));
        if (const auto* command = n.value<KissComand>("packet")) commands.push_back(*command);
    });
    start();

    // The info text contains the KISS marks 0xC0 and 0xDB, so the encoded frame has escapes that
    // the decoder must undo across piece boundaries.
    const Bytes first = frameOf(std::string("one \xC0 \xDB end", 12));
    const Bytes second = frameOf("two");
    Bytes stream = KissCodec::encode(first, 0);
    const Bytes text = bytesOf("TNC ready\r\n");
    stream.insert(stream.end(), text.begin(), text.end());
    // Command code 6 rather than 0 makes this a command frame, which is notified instead of going
    // to the hub.
    const Bytes reply = KissCodec::encode(Bytes{0x28, 0x01}, 6);
    stream.insert(stream.end(), reply.begin(), reply.end());
    const Bytes data = KissCodec::encode(second, 0);
    stream.insert(stream.end(), data.begin(), data.end());
    // One byte at a time for the first half, the rest in one piece.
    const std::size_t half = stream.size() / 2;
    // Feeding one byte per send splits frames, escapes and the text line at every possible point.
    for (std::size_t i = 0; i < half; ++i) fromTnc(Bytes{stream[i]});
    fromTnc(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(half), stream.end()));

    ASSERT_TRUE(hub->waitForFrames(2));
    EXPECT_EQ(hub->received()[0].data, first);
    EXPECT_EQ(hub->received()[0].format, PacketFormat::AX25);
    EXPECT_EQ(hub->received()[1].data, second);
    EXPECT_EQ(extension->received(), std::vector<std::string>{"TNC ready"});
    // Commands are notified on the event loop, so the loop is run until one has arrived.
    loop->runUntil([&] { return !commands.empty(); });
    EXPECT_EQ(commands[0].command, 6);
    EXPECT_EQ(commands[0].subcommand, uint8_t{0x28});
    EXPECT_EQ(commands[0].data, Bytes{0x01});
}

TEST_F(KissTcpConnectionTest, WritesPacketsAndCommandsAsKissFramesAndCountsPackets) {
    start();
    connection->callsign.set("N0CALL");
    connection->ssid.set("7");
    connection->transmitEnabled.set(true);
    auto packet = APRSPacket::fromTNC2("N0CALL-7>APRS,WIDE1-1:>status text");
    ASSERT_TRUE(packet);
    packet->scope = Scope::all();
    // The expected bytes come from a copy of the packet, encoded as AX.25 and framed as a data
    // frame with port 0.
    const Bytes expected = KissCodec::encode(APRSPacket::copy(*packet)->toBytes(PacketFormat::AX25), 0);
    hub->transmit(packet);
    const std::string got = tnc.receive(expected.size());
    EXPECT_EQ(bytesOf(got), expected);
    // A data frame starts with FEND and then command byte 0x00.
    EXPECT_EQ(got.front(), '\xC0');
    EXPECT_EQ(got[1], '\x00');

    connection->sendCommand(KissComand(6, uint8_t{0x28}, Bytes{0x01}));
    EXPECT_EQ(bytesOf(tnc.receive(5)), (Bytes{0xC0, 0x06, 0x28, 0x01, 0xC0}));
    // A command carrying the frame marks is escaped.
    connection->sendCommand(KissComand(1, std::nullopt, Bytes{0xC0, 0xDB}));
    // Escaping: 0xC0 becomes 0xDB 0xDC and 0xDB becomes 0xDB 0xDD, so two data bytes take four on
    // the wire and the frame grows from 5 to 7 bytes.
    EXPECT_EQ(bytesOf(tnc.receive(7)), (Bytes{0xC0, 0x01, 0xDB, 0xDC, 0xDB, 0xDD, 0xC0}));

    // Only the packet counts as transmitted.
    // The peer can read the bytes before the write's completion is handled.
    EXPECT_TRUE(orvia::testing::runLoopUntil(*loop, [&] { return connection->packetsSent() == 1; }));
    connection->controlQueue()->sync([] {});
    EXPECT_EQ(connection->packetsSent(), 1);
}

TEST_F(KissTcpConnectionTest, NothingIsWrittenUnlessStarted) {
    orvia::testing::LogCapture log;
    // Never started: both the send and the command must each log the error line and send nothing.
    connection = std::make_shared<KissTcpConnection>("KISSIDLE", "idle", hub);
    connection->send(Bytes{0xC0, 0x00, 0xC0});
    connection->sendCommand(KissComand(1, std::nullopt, Bytes{30}));
    const std::string line = "error Attempted to send data while socket is not connected";
    const auto first = log.text().find(line);
    ASSERT_NE(first, std::string::npos) << log.text();
    EXPECT_NE(log.text().find(line, first + 1), std::string::npos) << log.text();

    // Started, but still connecting (to a port nobody listens on any more).
    int gonePort = 0;
    {
        // The server closes when it goes out of scope, so connecting to its port can never
        // complete.
        LoopbackServer gone;
        gonePort = gone.port();
    }
    connection->server.set("127.0.0.1");
    connection->port.set(gonePort);
    connection->start();
    connection->send(Bytes{0xC0, 0x00, 0xC0});
    // A third error line: started while still connecting does not allow writing.
    EXPECT_NE(log.text().find(line, log.text().find(line, first + 1) + 1), std::string::npos) << log.text();
    EXPECT_EQ(connection->packetsSent(), 0);
}

TEST_F(KissTcpConnectionTest, AFrameCutOffByADroppedLinkIsNotDelivered) {
    start(/*autoReconnect=*/true);
    // Half a frame, then the TNC goes away; the reconnect starts clean.
    const Bytes whole = KissCodec::encode(frameOf("whole"), 0);
    // Only the first 10 bytes of the frame arrive before the link drops.
    fromTnc(Bytes(whole.begin(), whole.begin() + 10));
    connection->controlQueue()->sync([] {});
    tnc.closeClient();
    tnc.accept();
    waitUntilStarted();
    Bytes tail(whole.begin() + 1, whole.end());  // no opening FEND: must not join the old half
    fromTnc(tail);
    // After the tail, which ends with a FEND, the whole frame must decode alone; the sync makes
    // sure no second frame is still on its way before the count is checked.
    fromTnc(whole);
    ASSERT_TRUE(hub->waitForFrames(1));
    connection->controlQueue()->sync([] {});
    ASSERT_EQ(hub->received().size(), 1u);
    EXPECT_EQ(hub->received()[0].data, frameOf("whole"));
}

TEST(KissTcpConnectionConfig, NewAndRestoredEndpointsAndTheStoredRoundTrip) {
    const KissTcpConnection fresh("K1", "Soundmodem");
    EXPECT_EQ(fresh.server.get(), "localhost");
    // A new connection has localhost, port 8001 and a 30 s timeout.
    EXPECT_EQ(fresh.port.get(), 8001);
    EXPECT_EQ(fresh.timeout.get(), 30);

    ConnectionFactory factory;
    factory.registerType("KissTcpConnection",
                         [](const StoredObject& stored) { return std::make_shared<KissTcpConnection>(stored); });

    // A stored config with only id and name restores with an empty server, port -1, a 30 s
    // timeout, and stopped.
    const StoredObject bare = {{"type", "KissTcpConnection"}, {"config", R"({"id": "K2", "name": "Old"})"}};
    const auto old = std::dynamic_pointer_cast<KissTcpConnection>(factory.decode(bare));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->server.get(), "");
    EXPECT_EQ(old->port.get(), -1);
    EXPECT_EQ(old->timeout.get(), 30);
    EXPECT_EQ(old->status(), Connection::Status::stopped);

    KissTcpConnection original("K3", "Network TNC");
    original.server.set("tnc.example");
    original.port.set(8100);
    original.timeout.set(12.5);
    original.callsign.set("W1AW");
    original.ax25.set({20, 100, 5, 3, true});
    // The extension set here is typed as Kenwood, yet the stored config has no deviceExt key and
    // the restored connection gets a generic extension.
    original.setDevice(std::make_shared<GenericDeviceExtension>(KissDeviceExtensionType::kenwoodD710));
    const StoredObject entry = ConnectionFactory::encode(original);
    EXPECT_EQ(entry["type"], "KissTcpConnection");
    const StoredObject config = StoredObject::parse(entry["config"].get<std::string>());
    EXPECT_FALSE(config.contains("deviceExt"));
    for (const char* key : {"server", "port", "timeout", "txDelay", "persistence", "slotTime", "txTail", "duplex"}) {
        EXPECT_TRUE(config.contains(key)) << key;
    }

    const auto restored = std::dynamic_pointer_cast<KissTcpConnection>(factory.decode(entry));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->id(), "K3");
    EXPECT_EQ(restored->name.get(), "Network TNC");
    EXPECT_EQ(restored->server.get(), "tnc.example");
    EXPECT_EQ(restored->port.get(), 8100);
    EXPECT_EQ(restored->timeout.get(), 12.5);
    EXPECT_EQ(restored->callsign.get(), "W1AW");
    EXPECT_EQ(restored->ax25.get(), (AX25Settings{20, 100, 5, 3, true}));
    // Whatever extension it had, a restored connection has the generic one.
    ASSERT_NE(restored->device(), nullptr);
    EXPECT_EQ(restored->device()->type(), KissDeviceExtensionType::generic);
    // A KISS TCP connection is also an AX25Connection.
    EXPECT_NE(dynamic_cast<AX25Connection*>(restored.get()), nullptr);
}

}  // namespace
