#pragma once

// A TcpSocket delegate that records what the socket reports, and a one-client
// loopback TCP server, for the socket tests.
//
//   auto events = std::make_shared<orvia::testing::SocketEvents>();
//   tessaly::TcpSocket socket(events, queue);
//   socket.connect("127.0.0.1", server.port(), std::chrono::seconds(5));
//   auto connected = events->waitFor("connected");

#include "tessaly/platform/TcpSocket.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvia::testing {

class SocketEvents : public tessaly::TcpSocketDelegate {
public:
    struct Event {
        std::string kind;  // connected, read, written, secured, disconnected
        std::string text;  // the bytes read, the error text, "host:port"
        long tag = 0;
        bool hasError = false;
    };

    void socketDidConnect(const std::string& host, uint16_t port) override {
        add({"connected", host + ":" + std::to_string(port)});
    }
    void socketDidRead(const tessaly::Bytes& data, long tag) override {
        add({"read", tessaly::stringOf(data), tag});
    }
    void socketDidWrite(long tag) override { add({"written", "", tag}); }
    void socketDidSecure() override { add({"secured", ""}); }
    void socketDidDisconnect(const std::optional<tessaly::ConnectionError>& error) override {
        add({"disconnected", error ? error->description() : "", 0, error.has_value()});
    }

    // The next event not yet taken, waiting up to 10 s of real time for it.
    Event next() {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, std::chrono::seconds(10), [&] { return taken_ < events_.size(); })) {
            throw std::runtime_error("no socket event within 10 s");
        }
        return events_[taken_++];
    }

    // The next event, which must be of `kind`.
    Event waitFor(const std::string& kind) {
        auto event = next();
        if (event.kind != kind) throw std::runtime_error("expected " + kind + ", got " + event.kind + " " + event.text);
        return event;
    }

    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return events_.size();
    }

private:
    void add(Event event) {
        {
            std::lock_guard lock(mutex_);
            events_.push_back(std::move(event));
        }
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
    std::size_t taken_ = 0;
};

// Listens on a free loopback port; accept() takes one client.
class LoopbackServer {
public:
    LoopbackServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("cannot listen on loopback");
        }
        port_ = ntohs(address.sin_port);
        limitWaits(listener_);
    }
    ~LoopbackServer() {
        closeClient();
        ::close(listener_);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }

    // Every wait on the peer ends after this long, so a byte that never
    // comes fails the test instead of hanging it.
    static constexpr int waitLimitSeconds = 20;

    void accept() {
        client_ = ::accept(listener_, nullptr, nullptr);
        if (client_ < 0) throw std::runtime_error("no client connected in time");
        limitWaits(client_);
    }

    void send(const std::string& text) {
        std::size_t sent = 0;
        while (sent < text.size()) {
            auto n = ::send(client_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) throw std::runtime_error("send failed");
            sent += static_cast<std::size_t>(n);
        }
    }

    // Reads exactly `count` bytes from the client.
    std::string receive(std::size_t count) {
        std::string text(count, '\0');
        std::size_t got = 0;
        while (got < count) {
            auto n = ::recv(client_, text.data() + got, count - got, 0);
            if (n <= 0) return text.substr(0, got);
            got += static_cast<std::size_t>(n);
        }
        return text;
    }

    // Reads up to and including the next "\n" from the client; what came
    // before the end of the stream when it ends first.
    std::string receiveLine() {
        std::string line;
        char byte;
        while (::recv(client_, &byte, 1, 0) == 1) {
            line += byte;
            if (byte == '\n') break;
        }
        return line;
    }

    // True when a client is waiting to be accepted.
    bool hasPendingClient() {
        pollfd waiting{listener_, POLLIN, 0};
        return ::poll(&waiting, 1, 0) > 0;
    }

    // True when the client has closed its end (reads end of stream, or the
    // connection was reset); false when it is still open at the wait limit.
    bool clientClosed() {
        char byte;
        const auto n = ::recv(client_, &byte, 1, 0);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

    void closeClient() {
        if (client_ >= 0) ::close(client_);
        client_ = -1;
    }

private:
    static void limitWaits(int descriptor) {
        timeval limit{waitLimitSeconds, 0};
        ::setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }

    int listener_ = -1;
    int client_ = -1;
    int port_ = 0;
};

}  // namespace orvia::testing
