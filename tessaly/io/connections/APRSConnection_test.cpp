/*
 * Drives APRSConnection through a subclass that records every packet handed to
 * onAprsPacketTransmit, using a fake hub and station call K1ABC-9. Table tests cover the send rule
 * (target id, scope, source, path, comment), the effective call and the stored keys. The other
 * tests cover the transmit switch and its announcement, opening and closing the channel, the heard
 * cache, the counters, hub lookup and malformed notifications. Checks on sent or on log text made
 * right after hub_->transmit rely on delivery having finished when that call returns.
 */
#include "tessaly/io/connections/APRSConnection.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/model/Config.hpp"
#include "tessaly/model/Events.hpp"
#include "tessaly/platform/Clock.hpp"
#include "tessaly/platform/DispatchQueue.hpp"
#include "tests/support/FakeAPRSManager.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/ScopedConfig.hpp"

namespace {

using tessaly::APRSConnection;
using tessaly::APRSPacket;
using tessaly::Callsign;
using tessaly::Scope;
using Status = tessaly::Connection::Status;

// A transport that keeps what it is asked to send.
class RecordingConnection : public APRSConnection {
public:
    using APRSConnection::APRSConnection;

    std::string className() const override { return "RecordingConnection"; }
    // Because scope() is virtual, each row can set ownScope to pick the connection's scope.
    Scope scope() const override { return ownScope; }

    Scope ownScope = Scope::local();
    // The connection's own copies, in the order handed over; each table row clears it first.
    std::vector<std::shared_ptr<APRSPacket>> sent;

protected:
    // Nothing is written to a wire; only packets that passed every check reach this point.
    void onAprsPacketTransmit(const std::shared_ptr<APRSPacket>& packet) override { sent.push_back(packet); }
};

class APRSConnectionTest : public orvia::testing::ConfigStoreTest {
protected:
    // Every expected source and comment is derived from this call; its base K1ABC is what a
    // club-call comment names.
    APRSConnectionTest() { tessaly::Config::setLocalStationCallsign(Callsign("K1ABC-9")); }

    std::shared_ptr<tessaly::RunLoop> loop_ = tessaly::RunLoop::create();
    tessaly::ScopedMainQueue main_{std::make_shared<tessaly::DispatchQueue>("main", loop_)};
    std::shared_ptr<orvia::testing::FakeAPRSManager> hub_ = std::make_shared<orvia::testing::FakeAPRSManager>();
    // Handed the fake hub directly, so no registry lookup is involved.
    std::shared_ptr<RecordingConnection> connection_ = std::make_shared<RecordingConnection>("C1", "Radio", hub_);

    // Setting transmitEnabled registers the observer at once; start then leaves the status
    // started, so packets are not dropped.
    void startTransmitting() {
        connection_->configured.set(true);
        connection_->transmitEnabled.set(true);
        connection_->start();
    }
};

// Paths are compared as joined text, so an expected "" means an empty path.
std::string pathText(const std::vector<Callsign>& path) { return tessaly::joinedPath(path); }

TEST_F(APRSConnectionTest, TransmitRule) {
    struct Row {
        const char* name;
        std::optional<std::string> packetConnection;
        Scope packetScope;
        Scope connectionScope;
        std::optional<std::string> ownCall;
        std::optional<std::string> ownSSID;
        const char* source;
        const char* path;
        bool repeated;
        std::optional<std::string> comment;
        // Expected; source null: not sent.
        const char* sentSource;
        // A null sentSource means the row expects nothing to be sent; sentPath is then null as
        // well.
        const char* sentPath;
        std::optional<std::string> sentComment;
    };
    // Rows show that none, the private scope, is refused on both local and internet connections.
    const Scope local = Scope::local(), internet = Scope::internet(), all = Scope::all(), none = Scope::private_();
    const auto N = std::nullopt;
    // Example traces: club call W1AW without an SSID gives source W1AW, and because W1AW differs
    // from K1ABC, "hi" becomes "hi K1ABC". SSID "7" with no call gives K1ABC-7. A repeated packet
    // keeps N0XYZ-1, its comment "x" and its used path.
    const std::vector<Row> rows = {
        {"to every connection", N, all, local, N, N, "K1ABC-9", "", false, "hi", "K1ABC-9", "WIDE2-1", "hi"},
        {"to this connection", "C1", all, local, N, N, "K1ABC-9", "", false, N, "K1ABC-9", "WIDE2-1", N},
        {"to another connection", "C2", all, local, N, N, "K1ABC-9", "", false, N, nullptr, nullptr, N},
        {"local packet, radio", N, local, local, N, N, "K1ABC-9", "", false, N, "K1ABC-9", "WIDE2-1", N},
        {"internet packet, radio", N, internet, local, N, N, "K1ABC-9", "", false, N, nullptr, nullptr, N},
        {"private packet, radio", N, none, local, N, N, "K1ABC-9", "", false, N, nullptr, nullptr, N},
        {"private packet, internet", N, none, internet, N, N, "K1ABC-9", "", false, N, nullptr, nullptr, N},
        {"all packet, internet", N, all, internet, N, N, "K1ABC-9", "", false, N, "K1ABC-9", "WIDE2-1", N},
        {"local packet, internet", N, local, internet, N, N, "K1ABC-9", "", false, N, nullptr, nullptr, N},
        {"internet packet, internet", N, internet, internet, N, N, "K1ABC-9", "", false, N, "K1ABC-9", "WIDE2-1", N},
        {"source already ours as SSID 0", N, all, local, N, "0", "K1ABC", "", false, "hi", "K1ABC", "WIDE2-1", "hi"},
        {"club call names the station", N, all, local, "W1AW", N, "K1ABC-9", "", false, "hi", "W1AW", "WIDE2-1",
         "hi K1ABC"},
        {"club call, no comment", N, all, local, "W1AW", N, "K1ABC-9", "", false, N, "W1AW", "WIDE2-1", "K1ABC"},
        {"club call with SSID", N, all, local, "W1AW", "5", "K1ABC-9", "", false, N, "W1AW-5", "WIDE2-1", "K1ABC"},
        {"own SSID only", N, all, local, N, "7", "K1ABC-9", "", false, N, "K1ABC-7", "WIDE2-1", N},
        {"other source is replaced", N, all, local, N, N, "K1ABC-5", "", false, N, "K1ABC-9", "WIDE2-1", N},
        {"repeated keeps its source", N, all, local, "W1AW", N, "N0XYZ-1", "WIDE1*,WIDE2-1", true, "x", "N0XYZ-1",
         "WIDE1*,WIDE2-1", "x"},
        {"own path kept", N, all, local, N, N, "K1ABC-9", "WIDE1-1", false, N, "K1ABC-9", "WIDE1-1", N},
    };
    orvia::testing::LogCapture log;
    // Transmitting is set up once. Scope, call and SSID are read when each packet is sent, so
    // changing them per row is enough.
    startTransmitting();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        connection_->sent.clear();
        connection_->ownScope = row.connectionScope;
        // Both are assigned on every row, so no row inherits the previous row's call or SSID.
        connection_->callsign.set(row.ownCall);
        connection_->ssid.set(row.ownSSID);

        auto packet = APRSPacket::make(row.source);
        packet->setConnectionId(row.packetConnection);
        packet->scope = row.packetScope;
        // An empty joined path gives an empty path, which the connection fills with its WIDE2-1
        // default.
        packet->path = tessaly::pathFromJoined(row.path);
        packet->repeated = row.repeated;
        packet->comment = row.comment;
        hub_->transmit(packet);

        if (!row.sentSource) {
            EXPECT_TRUE(connection_->sent.empty());
            continue;
        }
        ASSERT_EQ(connection_->sent.size(), 1u);
        const auto& sent = *connection_->sent.front();
        // The pointer check proves a copy was sent; the three checks after the sent fields prove
        // the hub's packet was not touched.
        EXPECT_NE(&sent, packet.get()) << "each connection sends its own copy";
        EXPECT_EQ(sent.sourceCallsign.description(), row.sentSource);
        EXPECT_EQ(pathText(sent.path), row.sentPath);
        EXPECT_EQ(sent.comment, row.sentComment);
        // The hub's packet is untouched.
        EXPECT_EQ(packet->sourceCallsign.description(), row.source);
        EXPECT_EQ(pathText(packet->path), row.path);
        EXPECT_EQ(packet->comment, row.comment);
    }
}

// An internet packet meets a local connection and is refused; the log line prints both scopes
// through description().
TEST_F(APRSConnectionTest, ScopeTestIsLoggedWithRawValues) {
    orvia::testing::LogCapture log;
    startTransmitting();
    auto packet = APRSPacket::make("K1ABC-9");
    packet->scope = Scope::internet();
    hub_->transmit(packet);
    EXPECT_NE(log.text().find("Packet scope Scope(rawValue: 2) is not in connection scope Scope(rawValue: 1) for Radio"),
              std::string::npos)
        << log.text();
}

// The status is set directly instead of through start, so each non-started state is tried with the
// observer already registered.
TEST_F(APRSConnectionTest, StoppedConnectionDropsPacketsAndStaysStopped) {
    orvia::testing::LogCapture log;
    connection_->configured.set(true);
    connection_->transmitEnabled.set(true);
    ASSERT_TRUE(connection_->transmitObserverRegistered()) << "switching transmit on registers at once";
    for (Status status : {Status::stopped, Status::error, Status::starting, Status::suspended}) {
        SCOPED_TRACE(std::string(tessaly::toString(status)));
        connection_->setStatus(status);
        auto packet = APRSPacket::make("K1ABC-9");
        packet->scope = Scope::all();
        hub_->transmit(packet);
        EXPECT_TRUE(connection_->sent.empty());
        // The status is unchanged: a packet never starts a connection.
        EXPECT_EQ(connection_->status(), status);
        // The log line names the connection, the status text and the packet's source.
        EXPECT_NE(log.text().find("Radio is " + std::string(tessaly::toString(status)) + "; packet from K1ABC-9 not sent"),
                  std::string::npos)
            << log.text();
    }
}

// Calls the handler directly, bypassing the hub, to feed it notifications the hub itself would not
// post.
TEST_F(APRSConnectionTest, MalformedNotificationsAreLoggedAndIgnored) {
    orvia::testing::LogCapture log;
    startTransmitting();
    // Rows: empty userInfo, a key other than packet, a packet key holding text, and a null packet
    // pointer; the last three share one message.
    const std::vector<std::pair<tessaly::UserInfo, std::string>> rows = {
        {{}, "Notification is missing userInfo"},
        {{{"other", 1}}, "Received a packet notification without a packet"},
        {{{"packet", std::string("K1ABC>APRS:hi")}}, "Received a packet notification without a packet"},
        {{{"packet", std::shared_ptr<APRSPacket>()}}, "Received a packet notification without a packet"},
    };
    for (const auto& [info, text] : rows) {
        SCOPED_TRACE(text);
        connection_->onAprsPacketTransmitNotification(tessaly::Notification{tessaly::events::aprsPacketTransmit, nullptr, {}, info});
        // Captured lines begin with the level name, hence the "error " prefix.
        EXPECT_NE(log.text().find("error " + text), std::string::npos) << log.text();
    }
    // Switching off removes the observer, so only a direct call can reach the disabled check.
    connection_->transmitEnabled.set(false);
    connection_->onAprsPacketTransmitNotification(tessaly::Notification{
        tessaly::events::aprsPacketTransmit, nullptr, {}, {{"packet", APRSPacket::make("K1ABC-9")}}});
    EXPECT_NE(log.text().find("error Received a packet notification even though transmit is disabled"),
              std::string::npos);
    EXPECT_TRUE(connection_->sent.empty());
}

// Every assignment posts connectionTXChanged once, even one that repeats the current value, with
// the connection as object and under the connection key.
TEST_F(APRSConnectionTest, TransmitSwitchRegistersAndAnnouncesOnEveryAssignment) {
    std::vector<std::shared_ptr<APRSConnection>> announced;
    auto token = tessaly::NotificationCenter::defaultCenter().observe(
        tessaly::events::connectionTXChanged, [&](const tessaly::Notification& n) {
            EXPECT_EQ(n.objectAs<APRSConnection>(), connection_);
            const auto* carried = n.value<std::shared_ptr<APRSConnection>>(tessaly::events::keys::connection);
            ASSERT_NE(carried, nullptr);
            announced.push_back(*carried);
        });
    // Each pair is the assigned value and the expected registration; the repeats check idempotence
    // and that the announcement still comes.
    const std::vector<std::pair<bool, bool>> rows = {{true, true}, {true, true}, {false, false}, {false, false}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        connection_->transmitEnabled.set(rows[i].first);
        EXPECT_EQ(connection_->transmitObserverRegistered(), rows[i].second);
        EXPECT_EQ(announced.size(), i + 1);
    }
    // The fixture never set configured, and switching transmit on starts nothing, so the status
    // stays unconfigured.
    EXPECT_EQ(connection_->status(), Status::unconfigured) << "the switch starts nothing";
}

// In the first cycle transmitEnabled is false, so start opens only receiving. In the second, start
// registers the observer and stop removes it.
TEST_F(APRSConnectionTest, ChannelOpensAndClosesTheReceivingAndTransmittingSides) {
    connection_->configured.set(true);
    connection_->start();
    EXPECT_TRUE(connection_->receiveEnabled().get());
    EXPECT_FALSE(connection_->transmitObserverRegistered());
    connection_->stop();
    EXPECT_FALSE(connection_->receiveEnabled().get());

    connection_->transmitEnabled.set(true);
    connection_->start();
    EXPECT_TRUE(connection_->transmitObserverRegistered());
    EXPECT_TRUE(connection_->readyToTransmit());
    connection_->stop();
    EXPECT_FALSE(connection_->transmitObserverRegistered());
    EXPECT_FALSE(connection_->readyToTransmit());
}

TEST_F(APRSConnectionTest, RestartDoesNotSendTwice) {
    startTransmitting();
    // enableTransmitting returns early when an observer exists, so a restart still leaves exactly
    // one delivery per packet.
    connection_->restart();
    auto packet = APRSPacket::make("K1ABC-9");
    packet->scope = Scope::all();
    hub_->transmit(packet);
    EXPECT_EQ(connection_->sent.size(), 1u);
}

TEST_F(APRSConnectionTest, DestroyedConnectionNoLongerObserves) {
    startTransmitting();
    std::weak_ptr<RecordingConnection> weak = connection_;
    // Dropping the only owner destroys the connection, and the observer's weak capture no longer
    // locks.
    connection_.reset();
    EXPECT_TRUE(weak.expired());
    auto packet = APRSPacket::make("K1ABC-9");
    packet->scope = Scope::all();
    // Passes as long as this transmit reaches no destroyed connection.
    hub_->transmit(packet);  // nobody left to call
}

TEST_F(APRSConnectionTest, ReceivedDataGoesToTheHubWithFormatAndConnection) {
    connection_->didReceive(tessaly::Bytes{0x82, 0xa0});
    const auto received = hub_->received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].data, (tessaly::Bytes{0x82, 0xa0}));
    EXPECT_EQ(received[0].format, tessaly::PacketFormat::AX25);
    EXPECT_EQ(received[0].connection, connection_);
    // The count stays zero because counting is left to the hub, which counts only frames that
    // decode.
    EXPECT_EQ(connection_->packetsReceived(), 0) << "the hub counts what decodes";

    auto packet = APRSPacket::make("K1ABC-9");
    connection_->didReceive(packet);
    // The packet overload hands the decoded packet to the hub unchanged.
    EXPECT_EQ(hub_->packets(), (tessaly::APRSManager::PacketList{packet}));
}

TEST_F(APRSConnectionTest, HubIsFoundInTheRegistryOrDataIsDropped) {
    auto alone = std::make_shared<RecordingConnection>("C2", "Alone");
    // No hub is registered, so aprsManager() is null and didReceive drops the bytes without
    // failing.
    EXPECT_EQ(alone->aprsManager(), nullptr);
    alone->didReceive(tessaly::Bytes{1, 2, 3});

    // The hub is registered only while the two connections are built. Their weak pointers still
    // lock afterwards because hub_ keeps it alive.
    tessaly::ServiceRegistry::shared().registerService(hub_);
    auto found = std::make_shared<RecordingConnection>("C3", "Found");
    auto restored = std::make_shared<RecordingConnection>(tessaly::StoredObject::parse(R"({"id": "C4", "name": "R"})"));
    tessaly::ServiceRegistry::shared().unregisterService(hub_);
    EXPECT_EQ(found->aprsManager(), hub_);
    EXPECT_EQ(restored->aprsManager(), hub_);
    found->didReceive(tessaly::Bytes{4});
    // The bytes from the connection with no hub were dropped, so only one frame arrived.
    EXPECT_EQ(hub_->received().size(), 1u);
}

TEST_F(APRSConnectionTest, CountsAndLogsTransmittedPackets) {
    orvia::testing::LogCapture log;
    // Three calls give 1, 2 and 3 in the log, each from its own pre-increment.
    for (int i = 0; i < 3; ++i) connection_->didTransmit();
    EXPECT_EQ(connection_->packetsSent(), 3);
    for (const char* line : {"debug Transmitted 1 packets", "debug Transmitted 2 packets", "debug Transmitted 3 packets"}) {
        EXPECT_NE(log.text().find(line), std::string::npos) << line;
    }
}

TEST_F(APRSConnectionTest, HeardCacheCountsAndTimesEachCall) {
    auto clock = std::make_shared<tessaly::VirtualClock>();
    auto previous = tessaly::setDefaultClock(clock);
    connection_->cache(Callsign("N0XYZ"));
    const tessaly::Date first = clock->now();
    clock->advance(std::chrono::seconds(90));
    // The test expects N0XYZ-0 to land in the N0XYZ entry (count 2, last heard 90 s after the
    // first time) while N0XYZ-1 gets its own entry, two entries in all.
    connection_->cache(Callsign("N0XYZ-0"));
    connection_->cache(Callsign("N0XYZ-1"));
    // Restored before any assertion, so an early ASSERT return cannot leave the virtual clock
    // installed.
    tessaly::setDefaultClock(previous);

    const auto stats = connection_->findLastHeard(Callsign("N0XYZ"));
    ASSERT_TRUE(stats.has_value());
    EXPECT_EQ(stats->count, 2);
    EXPECT_EQ(stats->lastHeard, first + std::chrono::seconds(90));
    EXPECT_EQ(connection_->findLastHeard(Callsign("N0XYZ-1"))->count, 1);
    EXPECT_FALSE(connection_->findLastHeard(Callsign("N0XYZ-2")).has_value());
    EXPECT_EQ(connection_->listLastHeard().size(), 2u);
}

TEST_F(APRSConnectionTest, EffectiveCallsign) {
    struct Row {
        std::optional<std::string> call;
        std::optional<std::string> ssid;
        const char* expected;
    };
    const auto N = std::nullopt;
    // Traces: a "" call falls back to K1ABC-9, or to K1ABC-3 with SSID "3"; SSID "0" turns the
    // station's -9 into plain K1ABC; a "" SSID leaves W1AW unchanged.
    const std::vector<Row> rows = {
        {N, N, "K1ABC-9"}, {"W1AW", N, "W1AW"}, {"W1AW", "5", "W1AW-5"}, {N, "7", "K1ABC-7"},
        {"", N, "K1ABC-9"}, {"", "3", "K1ABC-3"}, {N, "0", "K1ABC"},   {"W1AW", "", "W1AW"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        connection_->callsign.set(row.call);
        connection_->ssid.set(row.ssid);
        EXPECT_EQ(connection_->effectiveCallsign().description(), row.expected);
    }
}

TEST_F(APRSConnectionTest, CanTransmitFollowsConfigured) {
    // canTransmit follows only configured; the fixture starts with it unset.
    EXPECT_FALSE(connection_->canTransmit());
    connection_->configured.set(true);
    EXPECT_TRUE(connection_->canTransmit());
}

// ---- Stored form ------------------------------------------------------------------------

TEST_F(APRSConnectionTest, StoredFormRoundTrips) {
    connection_->callsign.set("W1AW");
    connection_->ssid.set("7");
    // The star in WIDE2-2* marks a used element; the round trip keeps it as used() on the restored
    // element.
    connection_->path.set({Callsign("WIDE1-1"), Callsign("WIDE2-2*")});
    connection_->configured.set(true);
    const auto stored = connection_->encoded();
    // The stored object holds this class's three keys plus those written by Connection::encode.
    EXPECT_EQ(stored, tessaly::StoredObject::parse(R"({"callsign": "W1AW", "ssid": "7",
        "digipeaterPath": "WIDE1-1,WIDE2-2*", "id": "C1", "name": "Radio", "autoReconnect": false,
        "autoStart": false, "configured": true, "transmitEnabled": false})"));

    RecordingConnection restored(stored);
    EXPECT_EQ(restored.callsign.get(), "W1AW");
    EXPECT_EQ(restored.ssid.get(), "7");
    EXPECT_EQ(pathText(restored.path.get()), "WIDE1-1,WIDE2-2*");
    EXPECT_TRUE(restored.path.get()[1].used());
    EXPECT_TRUE(restored.configured.get());
}

TEST_F(APRSConnectionTest, StoredKeysAndTheirDefaults) {
    struct Row {
        const char* extra;
        std::optional<std::string> call;
        std::optional<std::string> ssid;
        const char* path;
    };
    const auto N = std::nullopt;
    // A missing or null key gives an unset call and SSID and the WIDE2-1 path; "" gives an empty
    // path; an empty element between commas is dropped; "0" stays as text.
    const std::vector<Row> rows = {
        {"", N, N, "WIDE2-1"},
        {R"(, "callsign": null, "ssid": null)", N, N, "WIDE2-1"},
        {R"(, "digipeaterPath": "")", N, N, ""},
        {R"(, "digipeaterPath": "WIDE1-1,WIDE2-1")", N, N, "WIDE1-1,WIDE2-1"},
        {R"(, "digipeaterPath": "WIDE1-1,,WIDE2-1")", N, N, "WIDE1-1,WIDE2-1"},
        {R"(, "callsign": "W1AW", "ssid": "0")", "W1AW", "0", "WIDE2-1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.extra);
        RecordingConnection restored(tessaly::StoredObject::parse(std::string(R"({"id": "X", "name": "Y")") + row.extra + "}"));
        EXPECT_EQ(restored.callsign.get(), row.call);
        EXPECT_EQ(restored.ssid.get(), row.ssid);
        EXPECT_EQ(pathText(restored.path.get()), row.path);
    }
    // An unset call is written as null, not left out.
    EXPECT_EQ(tessaly::StoredObject(connection_->encoded())["callsign"], nullptr) << "unset is written as null";
}

TEST_F(APRSConnectionTest, StoredFormRefusesWrongTypes) {
    // A number, a boolean and an array in place of text are each refused with ConfigDecodingError.
    for (const char* extra : {R"("callsign": 5)", R"("ssid": true)", R"("digipeaterPath": ["WIDE1-1"])"}) {
        SCOPED_TRACE(extra);
        const auto stored = tessaly::StoredObject::parse(std::string(R"({"id": "X", "name": "Y", )") + extra + "}");
        EXPECT_THROW(RecordingConnection restored(stored), tessaly::ConfigDecodingError);
    }
}

}  // namespace
