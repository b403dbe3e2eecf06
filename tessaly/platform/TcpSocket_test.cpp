/*
 * Drives a real TcpSocket against a loopback server, with a SocketEvents delegate recording
 * callbacks. The DispatchQueue runs on a VirtualClock, so time-outs fire only when a test advances
 * time. Each test connects through the fixture's helper, feeds bytes from the server side, and
 * waits for named events such as "read", "written" and "disconnected".
 */
#include "tessaly/platform/TcpSocket.hpp"

#include "tessaly/platform/DispatchQueue.hpp"
#include "tests/support/SocketEvents.hpp"

#include <gtest/gtest.h>


using namespace std::chrono_literals;
using orvia::testing::LoopbackServer;
using orvia::testing::SocketEvents;
using tessaly::bytesOf;

namespace {

class TcpSocketTest : public ::testing::Test {
protected:
    // Waiting for "connected" ensures the delegate has been called. State was set to connected on
    // the I/O thread before that event was queued, so isConnected() is already true.
    void connect() {
        socket->connect("127.0.0.1", server.port(), 5s);
        server.accept();
        auto event = events->waitFor("connected");
        EXPECT_EQ(event.text, "127.0.0.1:" + std::to_string(server.port()));
        EXPECT_TRUE(socket->isConnected());
    }

    // Waits (in real time, without advancing it) until `count` time-outs are
    // armed on the virtual clock (the connect time-out stays armed until time
    // passes it).
    void waitForTimers(std::size_t count) {
        // Spins in real time until the I/O thread has armed the timers. Advancing the virtual
        // clock before they are scheduled would leave them behind.
        auto loop = tessaly::RunLoop::create();
        loop->runUntil([&] { return clock->pendingCount() >= count; });
    }

    std::shared_ptr<tessaly::VirtualClock> clock = std::make_shared<tessaly::VirtualClock>();
    std::shared_ptr<tessaly::DispatchQueue> queue = std::make_shared<tessaly::DispatchQueue>("socket-test", clock);
    std::shared_ptr<SocketEvents> events = std::make_shared<SocketEvents>();
    // Held by unique_ptr so a test can release the socket in the middle of a connection.
    std::unique_ptr<tessaly::TcpSocket> socket = std::make_unique<tessaly::TcpSocket>(events, queue);
    LoopbackServer server;
};

TEST_F(TcpSocketTest, ReadsLinesAndExactCountsKeepingWhatArrivesBeyondARead) {
    connect();
    // All three parts arrive in one send and each read takes only its share. After the 4-byte
    // read, "EFG" stays buffered, so the exact read of 5 completes only with the "HI" sent
    // afterwards.
    server.send("first\r\nsecond\r\nABCDEFG");
    socket->readToTerminator(bytesOf("\r\n"), 512, 30s, 7);
    auto first = events->waitFor("read");
    EXPECT_EQ(first.text, "first\r\n");
    EXPECT_EQ(first.tag, 7);
    socket->readToTerminator(bytesOf("\r\n"), 512, std::nullopt, 8);
    EXPECT_EQ(events->waitFor("read").text, "second\r\n");
    socket->readExactly(4, std::nullopt, 1);
    EXPECT_EQ(events->waitFor("read").text, "ABCD");
    socket->readExactly(5, std::nullopt, 2);
    server.send("HI");
    auto rest = events->waitFor("read");
    EXPECT_EQ(rest.text, "EFGHI");
    EXPECT_EQ(rest.tag, 2);
}

TEST_F(TcpSocketTest, ReadsWhatHasArrivedUpToTheMaximum) {
    connect();
    // Nothing buffered: the read waits for the first bytes.
    socket->readAvailable(4, std::nullopt, 3);
    server.send("ABCDEFG");
    // TCP may split the 7 bytes anywhere, so each read is only bounded and the loop runs until all
    // have arrived.
    auto first = events->waitFor("read");
    EXPECT_FALSE(first.text.empty());
    EXPECT_LE(first.text.size(), 4u);
    EXPECT_EQ(first.tag, 3);
    std::string got = first.text;
    while (got.size() < 7) {
        socket->readAvailable(4, std::nullopt, 4);
        const auto more = events->waitFor("read");
        EXPECT_LE(more.text.size(), 4u);
        got += more.text;
    }
    EXPECT_EQ(got, "ABCDEFG");
    // What is left over from a read of an exact count comes first.
    server.send("xyz");
    socket->readExactly(1, std::nullopt, 5);
    EXPECT_EQ(events->waitFor("read").text, "x");
    // A read of what is available hands over buffered leftovers before reading the socket again.
    socket->readAvailable(100, std::nullopt, 6);
    auto rest = events->waitFor("read");
    EXPECT_EQ(rest.text, "yz");
    EXPECT_EQ(rest.tag, 6);
}

TEST_F(TcpSocketTest, WritesGoOutInOrderAndReportTheirTags) {
    connect();
    // Twenty writes posted back to back go through the queue one at a time, yet arrive in order
    // with each tag reported once.
    for (long tag = 1; tag <= 20; ++tag) socket->write(bytesOf("line " + std::to_string(tag) + "\n"), std::nullopt, tag);
    std::string expected;
    for (long tag = 1; tag <= 20; ++tag) expected += "line " + std::to_string(tag) + "\n";
    EXPECT_EQ(server.receive(expected.size()), expected);
    for (long tag = 1; tag <= 20; ++tag) {
        auto event = events->waitFor("written");
        EXPECT_EQ(event.tag, tag);
    }
}

TEST_F(TcpSocketTest, ALineThatReachesTheMaximumWithoutItsTerminatorClosesWithAnError) {
    connect();
    socket->readToTerminator(bytesOf("\r\n"), 512, std::nullopt, 0);
    // 513 bytes with no terminator fill the 512-byte cap, so asio reports not_found and the socket
    // closes with the length message.
    server.send(std::string(513, 'x') + "\r\n");
    auto event = events->waitFor("disconnected");
    EXPECT_TRUE(event.hasError);
    EXPECT_EQ(event.text, "Line longer than 512 bytes");
    EXPECT_FALSE(socket->isConnected());
    EXPECT_TRUE(server.clientClosed());
}

TEST_F(TcpSocketTest, ALineOfExactlyTheMaximumIsRead) {
    connect();
    socket->readToTerminator(bytesOf("\r\n"), 512, std::nullopt, 0);
    // 510 bytes plus the 2-byte terminator reach exactly the 512-byte cap, which is still
    // accepted.
    const std::string line = std::string(510, 'y') + "\r\n";
    server.send(line);
    EXPECT_EQ(events->waitFor("read").text, line);
}

TEST_F(TcpSocketTest, SilenceBeyondTheReadTimeOutClosesWithAnErrorInVirtualTime) {
    connect();
    socket->readToTerminator(bytesOf("\r\n"), 512, 30s, 0);
    // The two timers are the connect time-out (due at 5 s, still armed after success) and this
    // read's, due at 30 s.
    waitForTimers(2);
    // At 29 s the connect timer fires and finds the socket connected; the read's timer is not yet
    // due.
    clock->advance(29s);
    server.send("late\r\n");
    EXPECT_EQ(events->waitFor("read").text, "late\r\n");
    socket->readToTerminator(bytesOf("\r\n"), 512, 30s, 0);
    // The pending timers are now the first read's, due at 30 s but stale because readId moved on,
    // and this read's, due at 59 s.
    waitForTimers(2);
    // Advancing to 59 s fires both, and only the current read's id matches, so it fails.
    clock->advance(30s);
    auto event = events->waitFor("disconnected");
    EXPECT_TRUE(event.hasError);
    EXPECT_EQ(event.text, "Read operation timed out");
}

TEST_F(TcpSocketTest, ADisconnectAskedForReportsNoErrorAndTheSocketConnectsAgain) {
    connect();
    socket->disconnect();
    auto event = events->waitFor("disconnected");
    EXPECT_FALSE(event.hasError);
    EXPECT_TRUE(server.clientClosed());
    // Closes the server's end of the old connection before the socket connects again.
    server.closeClient();
    connect();
    socket->write(bytesOf("again"), std::nullopt, 3);
    EXPECT_EQ(server.receive(5), "again");
}

TEST_F(TcpSocketTest, ADisconnectForAFaultReportsIt) {
    connect();
    socket->disconnect("Invalid data found: 41");
    auto event = events->waitFor("disconnected");
    EXPECT_TRUE(event.hasError);
    EXPECT_EQ(event.text, "Invalid data found: 41");
    EXPECT_TRUE(server.clientClosed());
}

TEST_F(TcpSocketTest, APeerThatClosesEndsTheConnectionWithAnError) {
    connect();
    // Asks for more than will ever arrive, so the read is pending when the peer's close shows up
    // as eof.
    socket->readExactly(36, std::nullopt, 1);
    server.closeClient();
    auto event = events->waitFor("disconnected");
    EXPECT_TRUE(event.hasError);
    EXPECT_EQ(event.text, "Socket closed by remote peer");
}

TEST_F(TcpSocketTest, ARefusedConnectIsReportedAsADisconnectWithAnError) {
    // The server is destroyed before the connect, so presumably nothing listens on its port and
    // the connect is refused.
    int port = 0;
    {
        LoopbackServer closed;
        port = closed.port();
    }
    socket->connect("127.0.0.1", port, 5s);
    auto event = events->waitFor("disconnected");
    EXPECT_TRUE(event.hasError);
    EXPECT_FALSE(event.text.empty());
}

TEST_F(TcpSocketTest, ParametersItCannotUseAreRefusedAtOnce) {
    struct Row {
        std::string host;
        int port;
    };
    // The rows fail different checks in connect(): an empty host, then ports below 1 and above
    // 65535.
    for (const auto& row : std::vector<Row>{{"", 8000}, {"127.0.0.1", -1}, {"127.0.0.1", 0}, {"127.0.0.1", 65536}}) {
        SCOPED_TRACE(row.host + ":" + std::to_string(row.port));
        EXPECT_THROW(socket->connect(row.host, row.port, 5s), tessaly::ConnectionError);
    }
    connect();
    // A second connect while connected loses the compare-exchange.
    EXPECT_THROW(socket->connect("127.0.0.1", server.port(), 5s), tessaly::ConnectionError);
}

TEST_F(TcpSocketTest, ReleasingTheSocketClosesItWithoutACallback) {
    connect();
    socket->readToTerminator(bytesOf("\r\n"), 512, std::nullopt, 0);
    socket.reset();
    EXPECT_TRUE(server.clientClosed());
    // An empty sync drains the delegate queue. Only the "connected" event counts, showing that the
    // release suppressed every later callback.
    queue->sync([] {});
    EXPECT_EQ(events->count(), 1u);
}

}  // namespace
