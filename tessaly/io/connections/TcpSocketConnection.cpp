/*
 * Implements the TCP connection's life cycle. initChannel makes or reuses the socket on the
 * per-connection control queue, installs the reachability callbacks and connects. Delegate
 * callbacks on that queue record when a link came up and adjust the attempt counter. On an error
 * disconnect they shut the channel down and schedule a retry from RECONNECT_DELAYS. mutex_ guards
 * socket_, reachability_, pendingRetry_ and the link fields; connectAttempts_ is atomic. Retries
 * and callbacks hold only weak references, so a destroyed connection is not restarted.
 */
#include "tessaly/io/connections/TcpSocketConnection.hpp"

#include "tessaly/platform/Log.hpp"

#include <algorithm>
#include <utility>

namespace tessaly {

namespace {

// One queue per connection, named after its id, e.g. "abc" gives "abc-control".
std::shared_ptr<DispatchQueue> makeControlQueue(const std::string& id) {
    return std::make_shared<DispatchQueue>(id + "-control");
}

}  // namespace

TcpSocketConnection::TcpSocketConnection(std::string id, std::string name, std::shared_ptr<APRSManager> manager)
    : APRSConnection(id, std::move(name), std::move(manager)), controlQueue_(makeControlQueue(id)) {}

TcpSocketConnection::TcpSocketConnection(const StoredObject& stored)
    : APRSConnection(stored), controlQueue_(makeControlQueue(this->id())) {
    const StoredReader reader(stored);
    if (auto text = reader.optionalText("server")) server.setQuietly(*text);
    if (auto value = reader.optionalInteger<int64_t>("port")) port.setQuietly(*value);
    timeout.setQuietly(reader.optionalNumber("timeout").value_or(30));
    if (!server.get().empty()) watchReachability(makeReachabilityMonitor(server.get(), controlQueue_));
}

// Cancels a pending retry and stops monitoring so neither acts once the connection is gone.
TcpSocketConnection::~TcpSocketConnection() {
    std::lock_guard lock(mutex_);
    if (pendingRetry_) pendingRetry_->cancel();
    if (reachability_) reachability_->stop();
}

void TcpSocketConnection::encode(StoredObject& object) const {
    APRSConnection::encode(object);
    object["server"] = server.get();
    object["port"] = port.get();
    object["timeout"] = timeout.get();
}

std::shared_ptr<TcpSocket> TcpSocketConnection::socket() const {
    std::lock_guard lock(mutex_);
    return socket_;
}

std::shared_ptr<ReachabilityMonitor> TcpSocketConnection::reachability() const {
    std::lock_guard lock(mutex_);
    return reachability_;
}

void TcpSocketConnection::setReachability(std::shared_ptr<ReachabilityMonitor> monitor) { watchReachability(monitor); }

void TcpSocketConnection::watchReachability(const std::shared_ptr<ReachabilityMonitor>& monitor) {
    std::lock_guard lock(mutex_);
    // The old monitor is stopped only when a different one replaces it; passing null stops it and
    // leaves none.
    if (reachability_ && reachability_ != monitor) reachability_->stop();
    reachability_ = monitor;
}

void TcpSocketConnection::installReachabilityCallbacks() {
    auto monitor = reachability();
    if (!monitor) return;
    std::weak_ptr<Connection> weak = weak_from_this();
    // Restarts only a connection that is down and has autoReconnect on; a failed start is logged
    // and dropped.
    monitor->onReachable = [weak] {
        auto self = std::dynamic_pointer_cast<TcpSocketConnection>(weak.lock());
        if (!self || self->connected().get() || !self->autoReconnect.get()) return;
        try {
            self->start();
        } catch (const std::exception& error) {
            TLOG_DEBUG("Start on reachable failed: {}", error.what());
        }
    };
    monitor->onUnreachable = [weak] {
        auto self = std::dynamic_pointer_cast<TcpSocketConnection>(weak.lock());
        if (!self || !self->connected().get()) return;
        // Error is set before the socket is disconnected so that shutdownChannel, seeing error,
        // keeps the monitor, which can then start the connection again.
        self->setStatus(Status::error);
        if (auto current = self->socket()) current->disconnect();
    };
}

// A negative timeout is treated as zero.
Duration TcpSocketConnection::timeoutDuration() const { return secondsToDuration(std::max(0.0, timeout.get())); }

void TcpSocketConnection::initChannel() {
    {
        std::lock_guard lock(mutex_);
        // The socket is made once and reused; the delegate is weak, so the socket does not keep
        // this connection alive.
        if (!socket_) {
            auto self = sharedSelf<TcpSocketConnection>();
            socket_ = std::make_shared<TcpSocket>(std::weak_ptr<TcpSocketDelegate>(self), controlQueue_);
        }
    }
    // If connect throws, the base initChannel is skipped and receiving and transmitting stay
    // closed.
    installReachabilityCallbacks();
    connect();
    APRSConnection::initChannel();
}

void TcpSocketConnection::connect() {
    auto monitor = reachability();
    // Fails at once without counting an attempt.
    if (monitor && monitor->isUnavailable()) {
        setStatus(Status::error);
        throw ConnectionError::networkUnavailable();
    }
    {
        std::lock_guard lock(mutex_);
        // Clears the previous link's start so an early drop is never measured against it.
        linkUpSince_.reset();
    }
    // Counted before trying, so a connect that throws still counts.
    ++connectAttempts_;
    try {
        const auto host = server.get();
        const auto number = port.get();
        auto current = socket();
        if (!current) throw ConnectionError::ioFailed("No socket");
        // A port outside 0..65535, such as the default -1, is passed as -1.
        current->connect(host, number < 0 || number > 65535 ? -1 : static_cast<int>(number), timeoutDuration());
    } catch (...) {
        setStatus(Status::error);
        throw;
    }
}

void TcpSocketConnection::reconnect() {
    // The delay index is the attempt count clamped to 0..12: one failed connect gives 1 s, and 13
    // or more give 30 s.
    const int attempts = std::clamp(connectAttempts_.load(), 0, static_cast<int>(RECONNECT_DELAYS.size()) - 1);
    const int delay = RECONNECT_DELAYS[static_cast<std::size_t>(attempts)];
    TLOG_DEBUG("attempt reconnect after: {:.1f} seconds", static_cast<double>(delay));
    std::weak_ptr<Connection> weak = weak_from_this();
    auto item = std::make_shared<DispatchWorkItem>([weak] {
        if (auto self = std::dynamic_pointer_cast<TcpSocketConnection>(weak.lock())) self->startAgain();
    });
    {
        std::lock_guard lock(mutex_);
        // Any earlier retry is cancelled, so at most one is pending.
        if (pendingRetry_) pendingRetry_->cancel();
        pendingRetry_ = item;
    }
    controlQueue_->asyncAfter(std::chrono::seconds(delay), item);
}

void TcpSocketConnection::startAgain() {
    TLOG_DEBUG("Attemping to start again");
    // Comparing with this snapshot tells whether initChannel got as far as connect.
    const int attemptsBefore = connectAttempts_.load();
    setStatus(Status::starting);
    try {
        initChannel();
        setStatus(Status::started);
    } catch (const std::exception& error) {
        // A try that failed before it could connect still counts, so that it
        // is neither repeated at once nor for ever.
        if (connectAttempts_.load() == attemptsBefore) ++connectAttempts_;
        // Once attempts reach 13 the failure is reported instead of retried.
        if (autoReconnect.get() && connectAttempts_.load() < static_cast<int>(RECONNECT_DELAYS.size())) {
            reconnect();
        } else {
            handleError(error, std::string("Reconnect failed"));
        }
    }
}

void TcpSocketConnection::socketDidConnect(const std::string&, uint16_t) {
    {
        std::lock_guard lock(mutex_);
        // exchange(0) resets the ladder so a long-lived link that drops is retried at 0 s; the old
        // count is kept for a drop that comes too soon.
        linkUpSince_ = controlQueue_->clock()->uptime();
        linkConnectAttempts_ = connectAttempts_.exchange(0);
    }
    if (auto current = socket()) current->setKeepAlive(true);
    if (auto monitor = reachability()) {
        try {
            monitor->start();
        } catch (const std::exception& error) {
            TLOG_ERROR("{}", error.what());
        }
    }
}

void TcpSocketConnection::socketDidRead(const Bytes&, long) {}

void TcpSocketConnection::socketDidDisconnect(const std::optional<ConnectionError>& error) {
    std::optional<Instant> upSince;
    int attemptsAtConnect = 0;
    {
        std::lock_guard lock(mutex_);
        upSince = std::exchange(linkUpSince_, std::nullopt);
        attemptsAtConnect = linkConnectAttempts_;
    }
    // Without an error this side asked for the disconnect: no retry follows, and on the main queue
    // only a started or starting status becomes stopped.
    if (!error) {
        std::weak_ptr<Connection> weak = weak_from_this();
        DispatchQueue::main()->async([weak] {
            auto self = weak.lock();
            if (!self) return;
            TLOG_INFO("Socket disconnected");
            const auto status = self->status();
            if (status == Status::started || status == Status::starting) self->setStatus(Status::stopped);
        });
        return;
    }
    // E.g. a link up for 3 s whose connect was attempt 2 sets the counter to 2, so the next try
    // waits 2 s; max keeps the counter at 1 or more.
    if (upSince && controlQueue_->clock()->uptime() - *upSince < MINIMUM_LINK_UPTIME) {
        // Too short to count as a link: the connect that made it failed.
        connectAttempts_ = std::max(1, attemptsAtConnect);
        TLOG_DEBUG("Link dropped after less than {} s; counted as a failed try",
                   MINIMUM_LINK_UPTIME.count());
    }
    try {
        disableTransmitting();
        disableReceiving();
        shutdownChannel();
    } catch (const std::exception& failure) {
        // A failed shutdown is reported and no retry is scheduled.
        handleError(failure);
        return;
    }
    if (autoReconnect.get() && connectAttempts_.load() < static_cast<int>(RECONNECT_DELAYS.size())) {
        TLOG_WARNING("Socket disconnected {}. Reconnecting", error->description());
        reconnect();
    } else {
        handleError(*error);
    }
}

void TcpSocketConnection::shutdownChannel() {
    // Moving the socket out lets it be released after the lock is dropped.
    std::shared_ptr<TcpSocket> closing;  // released outside the lock
    {
        std::lock_guard lock(mutex_);
        if (pendingRetry_) pendingRetry_->cancel();
        // In error status the monitor is kept so that onReachable can restart the connection.
        if (status() != Status::error && reachability_) {
            reachability_->stop();
            reachability_.reset();
        }
        if (socket_) {
            // A connect in progress is abandoned too; a closed socket stays for reuse.
            socket_->disconnect();
            if (socket_->isConnected()) closing = std::move(socket_);
        }
    }
    // Transmitting is closed only if it is enabled; receiving is closed every time.
    if (transmitEnabled.get()) disableTransmitting();
    disableReceiving();
}

}  // namespace tessaly
