#pragma once

// The base of every link between the station and the outside world: packet
// transports (through APRSConnection), the software modem, position sources.
//
// It owns what they share: an identity, a display name, the stored flags, the
// status state machine that announces each change, the lifecycle operations
// the connection manager and the user interface call, and one way of turning
// a failure into the error status with a readable message.
//
//   error(-2)  unconfigured(-1)  stopped(0)  starting(1)  stopping(2)  started(3)  suspended(4)
//
//   (new) --configured--> stopped --start()--> starting --initChannel()--> started
//   started --stop()--> stopping --shutdownChannel()--> stopped
//   started/starting --sleep()--> suspended --wake()--> starting --> started
//   a failure anywhere --> error (with errorMessage); start() from error tries again
//
// Entering error, stopped, starting, stopping or started posts the matching
// connectionStatus... notification on the default centre, synchronously on the
// thread that changed the status, with the connection as object and no user
// info; unconfigured and suspended post nothing. `connected`, `dynamicStatus`
// and a verbose log line follow later on the main queue, in the order of the
// changes.
//
// A concrete connection overrides initChannel() and shutdownChannel() to open
// and close its channel, className() for its stored "type" and log lines, and
// encode() / a constructor from the stored object for its own keys. Hold every
// connection in a std::shared_ptr (std::make_shared): work it queues refers
// to it only weakly, and its notifications carry that shared pointer.

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "tessaly/io/connections/ChannelDelegate.hpp"
#include "tessaly/io/connections/StoredConfig.hpp"
#include "tessaly/model/GuardedObservable.hpp"
#include "tessaly/platform/SystemSleep.hpp"

namespace tessaly {

class Connection : public ChannelDelegate,
                   public SleepWakeListener,
                   public std::enable_shared_from_this<Connection> {
public:
    enum class Status : int8_t {
        error = -2,
        unconfigured = -1,
        stopped = 0,
        starting = 1,
        stopping = 2,
        started = 3,
        suspended = 4,
    };

    // "Unknown Connection": the name of a connection nobody named.
    static constexpr std::string_view defaultName = "Unknown Connection";

    // A new connection: unconfigured, nothing enabled but receiving.
    Connection(std::string id, std::string name);
    // A stored connection (keys "id", "name", "autoReconnect", "autoStart",
    // "configured", "transmitEnabled"): always stopped, whatever "configured"
    // says, and silently so. Throws ConfigDecodingError when "id" or "name" is
    // missing or a key has a value of the wrong type.
    explicit Connection(const StoredObject& stored);
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // A fresh identity: a random UUID in upper-case canonical text.
    static std::string generateId();

    // Writes the stored keys into `object` (a subclass writes its own first,
    // then calls its base's).
    virtual void encode(StoredObject& object) const;
    StoredObject encoded() const;

    // The unqualified class name: the stored "type" of the connection entry
    // and the subject of the status log line. Every concrete class answers
    // its own.
    virtual std::string className() const { return "Connection"; }

    const std::string& id() const { return id_; }

    // ---- Observable properties ------------------------------------------------

    GuardedObservable<std::string> name{std::string(defaultName)};
    GuardedObservable<bool> autoReconnect{false};
    GuardedObservable<bool> autoStart{false};
    // Assigning it (either value) while unconfigured moves the status to stopped.
    GuardedObservable<bool> configured{false};
    GuardedObservable<bool> transmitEnabled{false};

    // True between the channel's opening and closing; switched by the
    // receiving side (APRSConnection).
    const GuardedObservable<bool>& receiveEnabled() const { return receiveEnabled_; }
    // True exactly while started; follows the status on the main queue.
    const GuardedObservable<bool>& connected() const { return connected_; }
    // The raw value of the status, mirrored on the main queue for bindings.
    const GuardedObservable<int8_t>& dynamicStatus() const { return dynamicStatus_; }
    // The last failure's text; cleared by a change to stopped, starting,
    // stopping or started.
    const GuardedObservable<std::optional<std::string>>& errorMessage() const { return errorMessage_; }

    // Whether the connection can send at all (APRSConnection: when configured).
    virtual bool canTransmit() const { return false; }

    // ---- Status ---------------------------------------------------------------

    Status status() const { return status_.load(); }
    // Stores the status at once and, when it changed, posts its notification
    // on this thread and queues the mirror update on the main queue.
    void setStatus(Status status);

    // ---- Lifecycle ------------------------------------------------------------
    //
    // Called by the connection manager and the user interface on the main
    // thread. Each rethrows what initChannel() or shutdownChannel() throws.

    // Unless starting or started: starting, initChannel(), started. When
    // initChannel() throws, the status becomes error with the error's text
    // before the error is rethrown, so a later start() tries again.
    void start();
    // Closes the channel when it may be open (started, starting or error; a
    // failure to close is logged and does not keep it from opening), then
    // starting, initChannel(), started, failing as start() does.
    void restart();
    // Unless stopped or stopping: stopping, shutdownChannel(), then stopped
    // unless `async` (the subclass sets stopped when its channel has closed).
    // When shutdownChannel() throws, the status becomes error with its text.
    void stop(bool async = false);
    // System sleep: when started or starting, shutdownChannel() and then
    // suspended. On failure the status stays and the error is rethrown.
    void sleep();
    // System wake: a connection that was started or starting when sleep()
    // came starts again: from suspended, or from stopped when its channel's
    // closing stopped it meanwhile; but only when isDevicePresent(). Without
    // its device it ends stopped, with a log line.
    void wake();
    // The start/stop button: error, stopped, stopping: start(); starting,
    // started: stop(); unconfigured, suspended: nothing. A failure ends in
    // error with the error's text and is rethrown.
    void toggleStatus();

    // A failure found asynchronously (on a socket or serial queue): logs
    // "<msg>: <description>" (or the description alone) at error level, then,
    // on the main thread (at once when already there), sets error and then
    // errorMessage. Never throws.
    void handleError(const std::exception& error, const std::optional<std::string>& msg = std::nullopt);
    void handleError(std::string description, const std::optional<std::string>& msg = std::nullopt);

    // ---- Sleep and wake -------------------------------------------------------

    // sleep() and wake(), their failures handed to handleError().
    void systemWillSleep() override;
    void systemDidWake() override;

    // ---- ChannelDelegate ------------------------------------------------------

    TransmitSemaphore* transmitSemaphore() override { return &transmitSemaphore_; }
    // Logs "Failed to transmit (<reason>)" at warning level.
    void transmitFailed(const std::string& reason) override;

    friend bool operator==(const Connection& a, const Connection& b) { return a.id_ == b.id_; }

protected:
    // Open and close the actual channel. Empty here; may throw.
    virtual void initChannel() {}
    virtual void shutdownChannel() {}
    // Whether the device the connection opens is there now (a serial device
    // that may have been unplugged during sleep). Always true here.
    virtual bool isDevicePresent() const { return true; }

    void setReceiveEnabled(bool enabled) { receiveEnabled_.set(enabled); }
    // A problem the user should see that does not stop the connection: its
    // text becomes errorMessage; the status stays as it is.
    void reportProblem(const std::string& description) { errorMessage_.set(description); }
    // The connection as a shared pointer; null when nobody owns it that way.
    template <class T = Connection>
    std::shared_ptr<T> sharedSelf() {
        auto self = weak_from_this().lock();
        return self ? std::dynamic_pointer_cast<T>(self) : nullptr;
    }

private:
    // starting, initChannel(), started; a failure ends in error and is rethrown.
    void openChannel();
    // Sets error and then the message, on the calling thread.
    void fail(const std::string& description);
    void observeOwnProperties();

    const std::string id_;
    std::atomic<Status> status_{Status::unconfigured};
    std::mutex statusMutex_;  // keeps the main-queue mirror in the order of the changes
    std::atomic<bool> resumeOnWake_{false};

    GuardedObservable<bool> receiveEnabled_{true};
    GuardedObservable<bool> connected_{false};
    GuardedObservable<int8_t> dynamicStatus_{-1};
    GuardedObservable<std::optional<std::string>> errorMessage_;
    TransmitSemaphore transmitSemaphore_{0};
    PropertyObservation configuredWatch_;
};

// The case name ("started"); "unknown" for a value outside the enumeration.
std::string_view toString(Connection::Status status);
// The status of a raw value; none outside -2...4.
std::optional<Connection::Status> connectionStatusFromRaw(int rawValue);
// The notification posted on entering `status`; none for unconfigured and suspended.
const std::string* statusNotification(Connection::Status status);

}  // namespace tessaly

template <>
struct std::hash<tessaly::Connection> {
    std::size_t operator()(const tessaly::Connection& connection) const noexcept {
        return std::hash<std::string>()(connection.id());
    }
};
