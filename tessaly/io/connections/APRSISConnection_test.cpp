/*
 * Tests the APRS-IS connection under a virtual clock, with a fake hub and a map helper the test
 * moves by hand. Some tests call the socket callbacks directly without any socket. Others script a
 * loopback server through the greeting and the login, then watch the wire. A log capture counts
 * filter sends and checks that the passcode is never logged.
 */
#include "tessaly/io/connections/APRSISConnection.hpp"

#include "tessaly/APRSPacket.hpp"
#include "tessaly/model/Events.hpp"
#include "tessaly/platform/DispatchQueue.hpp"
#include "tessaly/platform/NotificationCenter.hpp"
#include "tests/support/FakeAPRSManager.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/SocketEvents.hpp"
#include "tests/support/TcpConnectionFixture.hpp"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace std::chrono_literals;
using orvia::testing::FakeAPRSManager;
using orvia::testing::LogCapture;
using orvia::testing::LoopbackServer;

namespace {

// Builds a region from a centre and spans: region(10, 20, 2, 4) expands to N 11, W 18, S 9, E 22.
MapRegion region(double lat, double lon, double latSpan, double lonSpan) {
    return MapRegion(CoordinateRegion{{lat, lon}, {latSpan, lonSpan}});
}

// The application's side of the filter, changed by the test as the map moves.
class MovingMap : public DynamicAPRISFilterHelper {
public:
    // The mutex is needed because the connection may read these from another thread while the test
    // changes them.
    std::vector<MapRegion> currentMapRegions() override {
        std::lock_guard lock(mutex);
        return regions;
    }
    std::vector<std::string> favoriteCallsigns() override {
        std::lock_guard lock(mutex);
        return favorites;
    }
    void show(std::vector<MapRegion> shown) {
        std::lock_guard lock(mutex);
        regions = std::move(shown);
    }

    std::mutex mutex;
    std::vector<MapRegion> regions{region(10, 20, 2, 4)};
    // Both favourites are valid call text, so both reach the buddy list.
    std::vector<std::string> favorites{"A1AA", "B2BB"};
};

class APRSISConnectionTest : public orvia::testing::VirtualTimeConnectionFixture<APRSISConnection> {
protected:
    // Replaces `connection` each time and passes the map directly, so the service registry is
    // never consulted.
    std::shared_ptr<APRSISConnection> make(const std::string& call = "N0CALL", const std::string& ssid = "9") {
        connection = std::make_shared<APRSISConnection>("IS", "APRS-IS", hub, map);
        connection->callsign.set(call);
        connection->ssid.set(ssid);
        connection->configured.set(true);
        return connection;
    }

    // Starts against `server`, answers the greeting and the login; returns the
    // login line as it arrived.
    std::string logIn(LoopbackServer& server) {
        connection->server.set("127.0.0.1");
        connection->port.set(server.port());
        connection->start();
        server.accept();
        // The greeting's text does not matter; the answer to the login is what logs in.
        server.send("# scripted 1.0\r\n");
        const auto login = server.receiveLine();
        server.send("# logresp N0CALL-9 verified, server T2TEST\r\n");
        // Reading happens on the fixture's loop, so the loop is run until the login answer has
        // been handled.
        loop->runUntil([&] { return connection->loggedIn(); });
        return login;
    }

    static void post(const std::string& name) { NotificationCenter::defaultCenter().post(name, nullptr); }

    // What the control queue has done so far has reached the log.
    std::size_t filtersSent(const LogCapture& log) {
        // An empty sync waits for the queued control work to finish, so its log lines are present
        // before counting.
        connection->controlQueue()->sync([] {});
        const auto text = log.text();
        std::size_t count = 0;
        // Searching again from at + 1 counts every occurrence once.
        for (auto at = text.find("Sending filter to"); at != std::string::npos; at = text.find("Sending filter to", at + 1)) {
            ++count;
        }
        return count;
    }

    std::shared_ptr<FakeAPRSManager> hub = std::make_shared<FakeAPRSManager>();
    std::shared_ptr<MovingMap> map = std::make_shared<MovingMap>();
};

// SSID 0 drops the suffix and lowercase stays as typed, while the pass value is the same in every
// row.
TEST_F(APRSISConnectionTest, TheLoginNamesTheCallWithItsSSIDAndThePasscodeOfTheCallAlone) {
    struct Row {
        const char* call;
        const char* ssid;
        const char* expected;
    };
    const Row rows[] = {
        {"N0CALL", "9", "user N0CALL-9 pass 13023 vers Orvia 0.1.0 filter a/11.000000/18.000000/9.000000/22.000000\r\n"},
        {"N0CALL", "0", "user N0CALL pass 13023 vers Orvia 0.1.0 filter a/11.000000/18.000000/9.000000/22.000000\r\n"},
        {"n0call", "15", "user n0call-15 pass 13023 vers Orvia 0.1.0 filter a/11.000000/18.000000/9.000000/22.000000\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.call) + "-" + row.ssid);
        EXPECT_EQ(make(row.call, row.ssid)->loginLine(), row.expected);
    }
    // This template has no area placeholder, so no region is expanded; only the favourites are
    // filled in.
    connection->customFilter.set("r/48/11/50 b/FAV0RITES");
    EXPECT_EQ(connection->filterCommand(), "filter r/48/11/50 b/A1AA/B2BB");
}

// An empty expected text matches any error message. These rows are refused while the call is read,
// before validation runs.
TEST_F(APRSISConnectionTest, CallsThatCannotLogInStopTheStartBeforeAnythingOpens) {
    struct Row {
        const char* call;
        const char* ssid;
        const char* text;
    };
    const Row rows[] = {
        {"NOCALL", "9", "No callsign specified"},
        {"N0/CALL", "9", "Invalid callsign"},
        {"N0CALL", "1 filter", "Invalid callsign"},
        {"N0CALL", "1\r\n", ""},  // refused while the call is read
        {"N0\nCALL", "1", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.call) + "-" + row.ssid);
        make(row.call, row.ssid);
        connection->server.set("127.0.0.1");
        connection->port.set(14580);
        EXPECT_ANY_THROW(connection->start());
        EXPECT_EQ(connection->status(), Connection::Status::error);
        // Nothing was opened and no observer was registered.
        EXPECT_EQ(connection->socket(), nullptr);
        EXPECT_FALSE(connection->isObservingCurrentMapRegion());
        ASSERT_TRUE(connection->errorMessage().get().has_value());
        EXPECT_NE(connection->errorMessage().get()->find(row.text), std::string::npos) << *connection->errorMessage().get();
        // Released before the next row builds a new connection.
        connection.reset();
    }
}

TEST_F(APRSISConnectionTest, StoredConfigurationKeepsTheFilterAndTheTlsChoice) {
    make();
    EXPECT_EQ(connection->server.get(), APRSISConnection::DEFAULT_SERVER);
    EXPECT_EQ(connection->port.get(), 14580);
    EXPECT_EQ(connection->timeout.get(), 30);
    connection->customFilter.set("r/48/11/50 t/m");
    connection->ssl.set(true);
    // The path set here is not kept: the restored connection has only TCPIP*.
    connection->path.set({Callsign("WIDE1-1")});
    auto stored = connection->encoded();
    EXPECT_EQ(stored["customFilter"], "r/48/11/50 t/m");
    EXPECT_EQ(stored["ssl"], true);
    // A stored digipeater path is added to show that restoring still ends with configure()'s path.
    stored["digipeaterPath"] = "WIDE1-1,WIDE2-1";

    APRSISConnection restored(stored);
    EXPECT_EQ(restored.customFilter.get(), "r/48/11/50 t/m");
    EXPECT_TRUE(restored.ssl.get());
    EXPECT_EQ(restored.path.get(), std::vector<Callsign>{Callsign("TCPIP*")});
    EXPECT_EQ(restored.packetFormat(), PacketFormat::TNC2);
    EXPECT_EQ(restored.scope(), Scope::internet());

    // An object with no keys of this class falls back to the defaults.
    APRSISConnection bare(StoredObject{{"id", "B"}, {"name", "bare"}});
    EXPECT_EQ(bare.customFilter.get(), aprsis::DEFAULT_FILTER);
    EXPECT_FALSE(bare.ssl.get());
    EXPECT_EQ(bare.timeout.get(), 30);
}

TEST_F(APRSISConnectionTest, OutgoingPacketsTakeTheInternetPathUnlessBeingDigipeated) {
    make();
    auto own = APRSPacket::fromTNC2("N0CALL-9>APRS,WIDE1-1,WIDE2-1:>own");
    // The call goes through the base reference because the override is protected in this class.
    const APRSConnection& base = *connection;
    base.applyDigipeaterPath(*own);
    EXPECT_EQ(own->path, std::vector<Callsign>{Callsign("TCPIP*")});
    auto relayed = APRSPacket::fromTNC2("DL1ABC>APRS,WIDE1-1:>relayed");
    relayed->repeated = true;
    base.applyDigipeaterPath(*relayed);
    EXPECT_EQ(relayed->path, std::vector<Callsign>{Callsign("WIDE1-1")});
}

TEST_F(APRSISConnectionTest, OnlyPacketWritesCountAsSent) {
    make();
    // Tag 4 appears three times, so three packets are counted.
    for (long tag : {4, 3, 4, 5, 4}) connection->socketDidWrite(tag);
    EXPECT_EQ(connection->packetsSent(), 3);
}

TEST_F(APRSISConnectionTest, ServerLinesStayAwayFromTheHubAndAnyLoginAnswerLogsIn) {
    make();
    // No socket exists, so the login this triggers writes nothing.
    connection->socketDidRead(bytesOf("\r\n"), 2);  // an empty greeting is answered all the same
    // A server line read with the packet tag neither reaches the hub nor logs in.
    connection->socketDidRead(bytesOf("# aprsc 2.1\r\n"), 0);
    connection->socketDidRead(bytesOf("DL1ABC>APRS,TCPIP*:>hello\r\n"), 0);
    EXPECT_FALSE(connection->loggedIn());
    connection->socketDidRead(bytesOf("# logresp N0CALL-9 unverified, server T2TEST\r\n"), 0);
    EXPECT_TRUE(connection->loggedIn());
    EXPECT_EQ(connection->status(), Connection::Status::started);
    // Receiving only: an unverified login is no problem.
    EXPECT_FALSE(connection->errorMessage().get().has_value());
    const auto received = hub->received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(stringOf(received[0].data), "DL1ABC>APRS,TCPIP*:>hello\r\n");
    EXPECT_EQ(received[0].format, PacketFormat::TNC2);
}

// With transmitting on, an unverified login sets the error message and logs a warning, and neither
// one contains the passcode.
TEST_F(APRSISConnectionTest, AnUnverifiedLoginWhileTransmittingIsReportedWithoutThePasscode) {
    make();
    connection->transmitEnabled.set(true);
    LogCapture log;
    connection->socketDidRead(bytesOf("# logresp N0CALL-9 unverified, server T2TEST\r\n"), 0);
    ASSERT_TRUE(connection->errorMessage().get().has_value());
    EXPECT_NE(connection->errorMessage().get()->find("unverified"), std::string::npos);
    EXPECT_NE(log.text().find("warning The server accepted the login as unverified"), std::string::npos) << log.text();
    EXPECT_EQ(connection->errorMessage().get()->find("13023"), std::string::npos);
    EXPECT_EQ(log.text().find("13023"), std::string::npos);
}

TEST_F(APRSISConnectionTest, ThePasscodeGoesOnTheWireButNeverIntoTheLog) {
    LoopbackServer server;
    make();
    LogCapture log;
    const auto login = logIn(server);
    EXPECT_EQ(login, "user N0CALL-9 pass 13023 vers Orvia 0.1.0 filter a/11.000000/18.000000/9.000000/22.000000\r\n");
    EXPECT_EQ(connection->status(), Connection::Status::started);
    // Waits for the control queue so the debug line for the login is in the log.
    connection->controlQueue()->sync([] {});
    EXPECT_NE(log.text().find("pass ***** vers Orvia"), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("13023"), std::string::npos) << log.text();
}

// Changes come at 0, 1 and 2 s. After 5.999 s more the clock is at 6.999 s, 1 ms before the send
// is due. The filter carries the last region, centred at 12, so N 13 and S 11.
TEST_F(APRSISConnectionTest, ABurstOfMapChangesSendsOneFilterFiveSecondsAfterTheLast) {
    LoopbackServer server;
    make();
    logIn(server);
    LogCapture log;
    for (int change = 0; change < 3; ++change) {
        map->show({region(10 + change, 20, 2, 4)});
        post(events::mapRegionDidChange);
        clock->advance(1s);
    }
    // The last change came at 2 s.
    clock->advance(3999ms);
    EXPECT_EQ(filtersSent(log), 0u);
    EXPECT_TRUE(connection->hasPendingFilterUpdate());
    clock->advance(1ms);
    EXPECT_EQ(filtersSent(log), 1u);
    EXPECT_EQ(server.receiveLine(), "# filter a/13.000000/18.000000/11.000000/22.000000\r\n");
    // A minute later nothing else has been sent, so the send ran once and is no longer pending.
    clock->advance(60s);
    EXPECT_EQ(filtersSent(log), 1u);
    EXPECT_FALSE(connection->hasPendingFilterUpdate());
}

TEST_F(APRSISConnectionTest, AChangeWhileNotStartedCancelsThePendingUpdate) {
    LoopbackServer server;
    make();
    logIn(server);
    LogCapture log;
    post(events::mapRegionDidChange);
    EXPECT_TRUE(connection->hasPendingFilterUpdate());
    // Leaving the started status makes the next notification cancel the armed send instead of
    // pushing it back.
    connection->setStatus(Connection::Status::starting);
    post(events::mapRegionDidChange);
    EXPECT_FALSE(connection->hasPendingFilterUpdate());
    clock->advance(10s);
    EXPECT_EQ(filtersSent(log), 0u);
}

TEST_F(APRSISConnectionTest, OnlyChangesTheTemplateFollowsCauseAnUpdate) {
    LoopbackServer server;
    make();
    logIn(server);
    LogCapture log;
    // The default template follows the map, not the favourites: a favourites
    // change neither sends nor postpones the pending map update.
    post(events::mapRegionDidChange);
    clock->advance(3s);
    post(events::aprsEntityFavoriteUpdate);
    clock->advance(2s);
    EXPECT_EQ(filtersSent(log), 1u);

    // This template follows the favourites but not the map.
    connection->customFilter.set("t/m b/FAV0RITES");
    post(events::mapRegionDidChange);
    EXPECT_FALSE(connection->hasPendingFilterUpdate());
    post(events::aprsEntityFavoriteUpdate);
    clock->advance(5s);
    EXPECT_EQ(filtersSent(log), 2u);
    // Skips the filter line sent by the first half of the test.
    server.receiveLine();
    EXPECT_EQ(server.receiveLine(), "# filter t/m b/A1AA/B2BB\r\n");
}

// Covers both an update armed before stop() and a change posted after it, when no observer is left
// to hear it.
TEST_F(APRSISConnectionTest, StoppingRemovesTheObserversAndAnUpdateAfterwardsSendsNothing) {
    LoopbackServer server;
    make();
    logIn(server);
    EXPECT_TRUE(connection->isObservingCurrentMapRegion());
    LogCapture log;
    post(events::mapRegionDidChange);
    connection->stop();
    EXPECT_FALSE(connection->isObservingCurrentMapRegion());
    post(events::mapRegionDidChange);
    clock->advance(10s);
    EXPECT_EQ(filtersSent(log), 0u);
}

}  // namespace
