#include "tessaly/io/connections/TcpSocketConnection.hpp"

#include "tessaly/platform/DispatchQueue.hpp"
#include "tests/support/ConnectionWaiters.hpp"
#include "tests/support/SocketEvents.hpp"
#include "tests/support/TcpConnectionFixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace tessaly;
using namespace std::chrono_literals;
using orvia::testing::LoopbackServer;

namespace {

// The smallest protocol: keeps one read outstanding so that a peer closing
// is noticed.
class ProbeConnection : public TcpSocketConnection {
public:
    using TcpSocketConnection::TcpSocketConnection;
    std::string className() const override { return "ProbeConnection"; }
    void socketDidConnect(const std::string& host, uint16_t port) override {
        TcpSocketConnection::socketDidConnect(host, port);
        if (!controlQueue()->isCurrent()) ++eventsOffTheControlQueue;
        ++connects;
        if (auto current = socket()) current->readExactly(1, std::nullopt, 0);
    }
    // A precondition of the protocol that fails before any connect is issued.
    void initChannel() override {
        if (refuseToOpen) throw OperationError::runtimeError("not now");
        TcpSocketConnection::initChannel();
    }
    void socketDidDisconnect(const std::optional<ConnectionError>& error) override {
        if (!controlQueue()->isCurrent()) ++eventsOffTheControlQueue;
        TcpSocketConnection::socketDidDisconnect(error);
    }
    std::atomic<int> connects{0};
    std::atomic<bool> refuseToOpen{false};
    std::atomic<int> eventsOffTheControlQueue{0};
};

class FixedReachability : public ReachabilityMonitor {
public:
    void start() override {}
    void stop() override {}
    State state() const override { return state_; }
    std::atomic<State> state_{State::unavailable};
};

class TcpSocketConnectionTest : public orvia::testing::VirtualTimeConnectionFixture<ProbeConnection> {
protected:
    std::shared_ptr<ProbeConnection> make(int port) {
        connection = std::make_shared<ProbeConnection>("PROBE", "probe");
        connection->server.set("127.0.0.1");
        connection->port.set(port);
        connection->timeout.set(1000);  // connect time-outs stay out of the way of the schedule
        connection->autoReconnect.set(true);
        connection->configured.set(true);
        return connection;
    }

    // The delay of the retry now scheduled, waiting (in real time, within
    // the wait limit) for the drop or refused connect that schedules it;
    // nothing when none comes.
    std::optional<Duration> nextRetryDelay() {
        if (!orvia::testing::runLoopUntil(*loop, [&] { return retryScheduled(); })) return std::nullopt;
        return *clock->nextDeadline() - clock->uptime();
    }

    bool retryScheduled() const {
        const auto next = clock->nextDeadline();
        return next && *next - clock->uptime() <= 30s;
    }

    // After a first failed connect: the retries wait 1, 2, 4, ... 30 s, and
    // the failure of the 13th connect ends in error with no retry after it.
    // `peer` plays the server's part in each of the 13 tries before its
    // outcome is awaited.
    void climbTheLadderToError(const std::function<void()>& peer = [] {}) {
        const int expected[] = {1, 2, 4, 8, 16, 16, 16, 30, 30, 30, 30, 30};
        for (std::size_t i = 0; i < std::size(expected); ++i) {
            SCOPED_TRACE("retry " + std::to_string(i + 1));
            peer();
            const auto delay = nextRetryDelay();
            ASSERT_TRUE(delay) << "no retry was scheduled";
            EXPECT_EQ(*delay, std::chrono::seconds(expected[i]));
            EXPECT_EQ(connection->connectAttempts(), static_cast<int>(i) + 1);
            clock->advance(*delay);
        }
        peer();
        loop->runUntil([&] { return connection->status() == Connection::Status::error; });
        EXPECT_EQ(connection->connectAttempts(), 13);
        loop->drain();
        EXPECT_TRUE(connection->errorMessage().get().has_value());
        clock->advance(120s);
        connection->controlQueue()->sync([] {});
        EXPECT_EQ(connection->connectAttempts(), 13);
    }

    // Connects to the server and lets the link be up for `uptime` of
    // virtual time.
    void connectAndStayUp(LoopbackServer& server, Duration uptime) {
        make(server.port());
        connection->start();
        server.accept();
        loop->runUntil([&] { return connection->connects == 1; });
        clock->advance(uptime);
    }

    static int closedPort() {
        LoopbackServer gone;
        return gone.port();
    }

};

TEST_F(TcpSocketConnectionTest, AFirstConnectThatNeverSucceedsClimbsTheLadderAndEndsInError) {
    make(closedPort());
    connection->start();
    climbTheLadderToError();
}

TEST_F(TcpSocketConnectionTest, AConnectionThatWasUpRetriesAtOnceThenClimbs) {
    LoopbackServer server;
    connectAndStayUp(server, TcpSocketConnection::MINIMUM_LINK_UPTIME);
    EXPECT_EQ(connection->connectAttempts(), 0);
    server.closeClient();
    // The first retry needs no time to pass.
    server.accept();
    loop->runUntil([&] { return connection->connects == 2; });
    EXPECT_EQ(connection->status(), Connection::Status::started);
    // Socket events, the retry among them, arrive one at a time on the control queue.
    EXPECT_EQ(connection->eventsOffTheControlQueue, 0);
}

TEST_F(TcpSocketConnectionTest, AConnectionThatWasUpAndCannotComeBackClimbsTheWholeLadder) {
    auto server = std::make_unique<LoopbackServer>();
    connectAndStayUp(*server, TcpSocketConnection::MINIMUM_LINK_UPTIME);
    const auto droppedAt = clock->uptime();
    server.reset();  // the peer and its port are gone
    // The first retry comes at once: no time passes before its connect.
    loop->runUntil([&] { return connection->connectAttempts() == 1; });
    EXPECT_EQ(clock->uptime(), droppedAt);
    climbTheLadderToError();
}

// A peer that takes every connection and closes it at once must not be
// reconnected to at 0 s for ever: each link that short counts as a failed
// try, so the tries climb the ladder as failed connects do.
TEST_F(TcpSocketConnectionTest, LinksThatDropAtOnceClimbTheLadderAndEndInError) {
    LoopbackServer server;
    make(server.port());
    connection->start();
    climbTheLadderToError([&] {
        server.accept();
        server.closeClient();
    });
    EXPECT_EQ(connection->connects, 13);  // every try did connect
}

// Only a link that was up for the minimum is retried at once; a shorter one
// counts as a failed try. The first retry after a drop waits for:
TEST_F(TcpSocketConnectionTest, TheFirstRetryAfterADropDependsOnHowLongTheLinkWasUp) {
    const struct {
        const char* name;
        Duration uptime;
        Duration firstRetry;
    } rows[] = {
        {"dropped at once", 0s, 1s},
        {"just short of the minimum", TcpSocketConnection::MINIMUM_LINK_UPTIME - 1ms, 1s},
        {"up for the minimum", TcpSocketConnection::MINIMUM_LINK_UPTIME, 0s},
        {"up for an hour", 1h, 0s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackServer server;
        connectAndStayUp(server, row.uptime);
        server.closeClient();
        // Either the retry connects with no time passing, or it is scheduled.
        EXPECT_TRUE(orvia::testing::runLoopUntil(*loop, [&] { return connection->connects == 2 || retryScheduled(); }));
        if (row.firstRetry == 0s) {
            EXPECT_EQ(connection->connects, 2);
        } else {
            EXPECT_EQ(nextRetryDelay(), row.firstRetry);
            EXPECT_EQ(connection->connectAttempts(), 1);
        }
        closeConnection();
    }
}

// After a long link's immediate retry, a link that drops at once goes on
// at 1 s.
TEST_F(TcpSocketConnectionTest, AQuickDropAfterTheImmediateRetryWaits) {
    LoopbackServer server;
    connectAndStayUp(server, TcpSocketConnection::MINIMUM_LINK_UPTIME);
    server.closeClient();
    server.accept();
    loop->runUntil([&] { return connection->connects == 2; });
    server.closeClient();
    EXPECT_EQ(nextRetryDelay(), 1s);
    EXPECT_EQ(connection->connectAttempts(), 1);
}

TEST_F(TcpSocketConnectionTest, ATryThatFailsBeforeConnectingIsNeverRepeatedAtOnce) {
    LoopbackServer server;
    connectAndStayUp(server, TcpSocketConnection::MINIMUM_LINK_UPTIME);
    connection->refuseToOpen = true;
    server.closeClient();
    // The drop retries at once; that try fails without a connect and the
    // next one waits.
    EXPECT_EQ(nextRetryDelay(), 1s);
    EXPECT_EQ(connection->connectAttempts(), 1);
    clock->advance(1s);
    EXPECT_EQ(nextRetryDelay(), 2s);
    connection->refuseToOpen = false;
    clock->advance(2s);
    server.accept();
    loop->runUntil([&] { return connection->connects == 2; });
    EXPECT_EQ(connection->connectAttempts(), 0);
}

TEST_F(TcpSocketConnectionTest, WithoutAutoReconnectADropEndsInErrorWithTheSocketsText) {
    LoopbackServer server;
    make(server.port());
    connection->autoReconnect.set(false);
    connection->start();
    server.accept();
    loop->runUntil([&] { return connection->connects == 1; });
    server.closeClient();
    loop->runUntil([&] { return connection->errorMessage().get().has_value(); });
    EXPECT_EQ(connection->status(), Connection::Status::error);
    EXPECT_EQ(connection->errorMessage().get(), "Socket closed by remote peer");
    clock->advance(60s);
    EXPECT_EQ(connection->connects, 1);
}

TEST_F(TcpSocketConnectionTest, ADisconnectAskedForIsNeverRetried) {
    LoopbackServer server;
    make(server.port());
    connection->start();
    server.accept();
    loop->runUntil([&] { return connection->connects == 1; });
    connection->stop();
    EXPECT_EQ(connection->status(), Connection::Status::stopped);
    EXPECT_TRUE(server.clientClosed());
    clock->advance(120s);
    connection->controlQueue()->sync([] {});
    loop->drain();
    EXPECT_EQ(connection->connects, 1);
    EXPECT_EQ(connection->status(), Connection::Status::stopped);
    EXPECT_FALSE(server.hasPendingClient());
}

TEST_F(TcpSocketConnectionTest, StoppingCancelsAPendingRetry) {
    make(closedPort());
    connection->start();
    EXPECT_EQ(nextRetryDelay(), 1s);
    connection->stop();
    clock->advance(60s);
    connection->controlQueue()->sync([] {});
    EXPECT_EQ(connection->connectAttempts(), 1);
    EXPECT_EQ(connection->status(), Connection::Status::stopped);
}

TEST_F(TcpSocketConnectionTest, AnUnavailableNetworkRefusesTheConnectWithoutCountingIt) {
    make(closedPort());
    auto monitor = std::make_shared<FixedReachability>();
    connection->setReachability(monitor);
    EXPECT_THROW(connection->start(), ConnectionError);
    EXPECT_EQ(connection->status(), Connection::Status::error);
    EXPECT_EQ(connection->connectAttempts(), 0);
    loop->drain();
    EXPECT_EQ(connection->errorMessage().get(), "Network Unavailable");
}

TEST_F(TcpSocketConnectionTest, StoredKeysAndTheirDefaults) {
    ProbeConnection fresh("A", "fresh");
    EXPECT_EQ(fresh.timeout.get(), 60);
    EXPECT_EQ(fresh.port.get(), -1);
    fresh.server.set("aprs.example");
    fresh.port.set(14580);
    fresh.timeout.set(45);
    const auto stored = fresh.encoded();
    EXPECT_EQ(stored["server"], "aprs.example");
    EXPECT_EQ(stored["port"], 14580);
    EXPECT_EQ(stored["timeout"], 45);
    ProbeConnection restored(stored);
    EXPECT_EQ(restored.server.get(), "aprs.example");
    EXPECT_EQ(restored.port.get(), 14580);
    EXPECT_EQ(restored.timeout.get(), 45);
    EXPECT_NE(restored.reachability(), nullptr);

    ProbeConnection bare(StoredObject{{"id", "B"}, {"name", "bare"}});
    EXPECT_EQ(bare.timeout.get(), 30);
    EXPECT_EQ(bare.server.get(), "");
    EXPECT_EQ(bare.port.get(), -1);
    EXPECT_THROW(ProbeConnection(StoredObject{{"name", "no id"}}), Error);
}

TEST_F(TcpSocketConnectionTest, APortThatIsNotSetFailsAtOnce) {
    make(-1);
    EXPECT_THROW(connection->start(), ConnectionError);
    EXPECT_EQ(connection->status(), Connection::Status::error);
}

}  // namespace
