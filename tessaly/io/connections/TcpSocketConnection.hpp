#pragma once

// A packet connection whose channel is one outgoing TCP connection: the base
// of the APRS-IS client, KISS over TCP and the AGW client. It owns the socket,
// the serial control queue on which every socket event arrives, the connect
// step, the reconnect schedule, host-reachability monitoring and TCP
// keep-alive; its subclasses speak their protocols over the socket.
//
// Reconnecting (with autoReconnect on). After a connection that was up drops
// with an error, tries follow after
//
//   0, 1, 2, 4, 8, 16, 16, 16, 30, 30, 30, 30, 30 seconds
//
// (a connection whose first connect fails starts at 1 s); the failure of the
// 13th try ends in the error status. Every try counts, also one that fails
// before it could connect, so a failed try is never repeated at 0 s. A link
// that drops with an error within MINIMUM_LINK_UPTIME of its connect counts as
// a failed try too: the ladder goes on from where that connect stood (at least
// at 1 s), so a server that accepts and closes at once, or that sends what
// makes us drop it, is never tried again at 0 s. A disconnect this side asked
// for (stop, sleep) is never retried, and stopping cancels a try that is
// pending.
//
// Stored keys, beside those of APRSConnection:
//   "server": text (absent: ""), "port": integer (absent: -1),
//   "timeout": seconds (absent: 30; a new connection has 60)
//
// Subclasses: set server, port and timeout in their constructor; override
// socketDidConnect() and call this class's first, then issue their first read;
// override socketDidDisconnect() only to reset their framing, calling this
// class's afterwards; implement socketDidRead() and, where needed,
// socketDidWrite() and socketDidSecure(); write through socket().

#include "tessaly/io/connections/APRSConnection.hpp"
#include "tessaly/platform/DispatchQueue.hpp"
#include "tessaly/platform/Reachability.hpp"
#include "tessaly/platform/TcpSocket.hpp"

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace tessaly {

class TcpSocketConnection : public APRSConnection, public TcpSocketDelegate {
public:
    static constexpr std::array<int, 13> RECONNECT_DELAYS = {0, 1, 2, 4, 8, 16, 16, 16, 30, 30, 30, 30, 30};
    // How long a link must have been up for its drop to be retried at once.
    // Every connect resets the ladder, so without this a server that accepts
    // and then closes at once (or a peer whose data we refuse and drop) would
    // be reconnected to at 0 s for ever: a busy loop against that server. A
    // real link lasts far longer; a login refused or a bad greeting is over
    // within a few seconds.
    static constexpr std::chrono::seconds MINIMUM_LINK_UPTIME{10};

    TcpSocketConnection(std::string id, std::string name, std::shared_ptr<APRSManager> manager = nullptr);
    // Also makes the reachability monitor of the stored server (none for an
    // empty server name).
    explicit TcpSocketConnection(const StoredObject& stored);
    ~TcpSocketConnection() override;

    void encode(StoredObject& object) const override;
    std::string className() const override { return "TcpSocketConnection"; }

    GuardedObservable<std::string> server{std::string()};
    GuardedObservable<int64_t> port{-1};
    // Seconds: the connect time-out, and that of the subclasses' reads.
    GuardedObservable<double> timeout{60};

    const std::shared_ptr<DispatchQueue>& controlQueue() const { return controlQueue_; }
    std::shared_ptr<TcpSocket> socket() const;
    int connectAttempts() const { return connectAttempts_.load(); }

    std::shared_ptr<ReachabilityMonitor> reachability() const;
    // Replaces the monitor (another platform's, or a test's); null: none.
    void setReachability(std::shared_ptr<ReachabilityMonitor> monitor);

    // ---- TcpSocketDelegate (on the control queue) -----------------------------

    // Resets the connect counter (remembering it and the time, for a drop
    // that comes too soon), switches keep-alive on and starts monitoring.
    void socketDidConnect(const std::string& host, uint16_t port) override;
    void socketDidRead(const Bytes& data, long tag) override;
    void socketDidDisconnect(const std::optional<ConnectionError>& error) override;

protected:
    // Makes the socket (or reuses it), connects, then opens receiving and
    // transmitting.
    void initChannel() override;
    // Closes the socket and discards it, stops monitoring (unless in error,
    // so that the monitor can start the connection again), cancels a pending
    // reconnect, closes receiving and transmitting.
    void shutdownChannel() override;

    // One connect attempt. Throws ConnectionError: networkUnavailable when the
    // monitor says so, ioFailed for a host or port the socket refuses; the
    // status is error first.
    void connect();
    // Schedules the next try after the delay for the attempts made so far.
    void reconnect();

    Duration timeoutDuration() const;

private:
    void startAgain();
    void watchReachability(const std::shared_ptr<ReachabilityMonitor>& monitor);
    void installReachabilityCallbacks();

    std::shared_ptr<DispatchQueue> controlQueue_;
    mutable std::mutex mutex_;
    std::shared_ptr<TcpSocket> socket_;
    std::shared_ptr<ReachabilityMonitor> reachability_;
    std::shared_ptr<DispatchWorkItem> pendingRetry_;
    std::atomic<int> connectAttempts_{0};
    // Of the link now up: when it connected, and the counter its connect had
    // raised. Guarded by mutex_.
    std::optional<Instant> linkUpSince_;
    int linkConnectAttempts_ = 0;
};

}  // namespace tessaly
