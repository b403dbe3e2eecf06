/*
 * Runs the connection life cycle: start, stop, restart, sleep and wake move a status through
 * setStatus and call the subclass's initChannel and shutdownChannel. setStatus swaps the atomic
 * status under a mutex, mirrors it on the main queue into the connected and dynamic-status
 * observables, and posts a notification for most states. A failure records its text through fail,
 * then is rethrown; handleError carries errors from other threads to the main queue.
 */
#include "tessaly/io/connections/Connection.hpp"

#include "tessaly/model/Events.hpp"
#include "tessaly/platform/DispatchQueue.hpp"
#include "tessaly/platform/Log.hpp"
#include "tessaly/platform/NotificationCenter.hpp"
#include "tessaly/platform/Uuid.hpp"

namespace tessaly {

namespace {

// The text of the exception being handled, whatever its type.
std::string currentErrorText() {
    // This is only valid inside a catch handler: the bare throw rethrows the exception being
    // handled, and with none it would end the program.
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Unknown error";
    }
}

}  // namespace

std::string_view toString(Connection::Status status) {
    switch (status) {
        case Connection::Status::error: return "error";
        case Connection::Status::unconfigured: return "unconfigured";
        case Connection::Status::stopped: return "stopped";
        case Connection::Status::starting: return "starting";
        case Connection::Status::stopping: return "stopping";
        case Connection::Status::started: return "started";
        case Connection::Status::suspended: return "suspended";
    }
    return "unknown";
}

std::optional<Connection::Status> connectionStatusFromRaw(int rawValue) {
    // Any int from -2 to 4 is cast straight to a Status; anything else is refused.
    if (rawValue < -2 || rawValue > 4) return std::nullopt;
    return static_cast<Connection::Status>(rawValue);
}

const std::string* statusNotification(Connection::Status status) {
    switch (status) {
        case Connection::Status::error: return &events::connectionStatusError;
        case Connection::Status::stopped: return &events::connectionStatusStopped;
        case Connection::Status::starting: return &events::connectionStatusStarting;
        case Connection::Status::stopping: return &events::connectionStatusStopping;
        case Connection::Status::started: return &events::connectionStatusStarted;
        // These two post no notification, so setStatus also leaves the error message untouched for
        // them.
        case Connection::Status::unconfigured:
        case Connection::Status::suspended: return nullptr;
    }
    return nullptr;
}

Connection::Connection(std::string id, std::string name) : id_(std::move(id)) {
    this->name.setQuietly(std::move(name));
    observeOwnProperties();
}

Connection::Connection(const StoredObject& stored) : id_(StoredReader(stored).text("id")) {
    const StoredReader reader(stored);
    name.setQuietly(reader.text("name"));
    autoReconnect.setQuietly(reader.flag("autoReconnect", false));
    autoStart.setQuietly(reader.flag("autoStart", false));
    configured.setQuietly(reader.flag("configured", false));
    transmitEnabled.setQuietly(reader.flag("transmitEnabled", false));
    // A restored connection is ready to be started, never running.
    status_.store(Status::stopped);
    dynamicStatus_.setQuietly(static_cast<int8_t>(Status::stopped));
    observeOwnProperties();
}

Connection::~Connection() = default;

void Connection::observeOwnProperties() {
    // Runs synchronously on the assigning thread; the watch dies with the connection.
    configuredWatch_ = configured.observe([this](const bool&) {
        if (status() == Status::unconfigured) setStatus(Status::stopped);
    });
}

std::string Connection::generateId() { return Uuid::generate().toString(); }

void Connection::encode(StoredObject& object) const {
    object["id"] = id_;
    object["name"] = name.get();
    object["autoReconnect"] = autoReconnect.get();
    object["autoStart"] = autoStart.get();
    object["configured"] = configured.get();
    object["transmitEnabled"] = transmitEnabled.get();
}

StoredObject Connection::encoded() const {
    StoredObject object = StoredObject::object();
    encode(object);
    return object;
}

void Connection::setStatus(Status status) {
    Status old;
    {
        std::lock_guard lock(statusMutex_);
        old = status_.exchange(status);
        if (old == status) return;
        // Queued under the lock so the mirror follows the changes in order.
        DispatchQueue::main()->async([weak = weak_from_this(), old, status, subject = className()] {
            // The connection may be gone by the time the main queue runs this, and then the mirror
            // is skipped.
            auto self = weak.lock();
            if (!self) return;
            self->connected_.set(status == Status::started);
            TLOG_VERBOSE("{} status changed from {} to {}", subject, toString(old), toString(status));
            self->dynamicStatus_.set(static_cast<int8_t>(status));
        });
    }
    const std::string* notification = statusNotification(status);
    if (!notification) return;
    // Only the error state keeps the last message; fail sets the new one after this returns.
    if (status != Status::error) errorMessage_.set(std::nullopt);
    auto& center = NotificationCenter::defaultCenter();
    // Posted with the shared owner when there is one, and otherwise with the raw pointer.
    if (auto self = sharedSelf()) {
        center.post(*notification, self);
    } else {
        center.post(*notification, this);
    }
}

void Connection::fail(const std::string& description) {
    setStatus(Status::error);
    errorMessage_.set(description);
}

void Connection::start() {
    const Status current = status();
    // A start while starting or started is ignored. Clearing resumeOnWake_ stops a later wake from
    // starting the connection again.
    if (current == Status::starting || current == Status::started) return;
    resumeOnWake_ = false;
    openChannel();
}

void Connection::openChannel() {
    setStatus(Status::starting);
    try {
        initChannel();
    } catch (...) {
        // The status becomes error with the exception text before the exception goes on to the
        // caller.
        fail(currentErrorText());
        throw;
    }
    setStatus(Status::started);
}

void Connection::restart() {
    const Status current = status();
    resumeOnWake_ = false;
    // Only these states are shut down first. A failure to close is logged, not thrown, so the new
    // channel is opened regardless.
    if (current == Status::started || current == Status::starting || current == Status::error) {
        try {
            shutdownChannel();
        } catch (...) {
            TLOG_WARNING("{}: closing the channel before restarting failed: {}", name.get(), currentErrorText());
        }
    }
    openChannel();
}

void Connection::stop(bool async) {
    const Status current = status();
    if (current == Status::stopped || current == Status::stopping) return;
    resumeOnWake_ = false;
    setStatus(Status::stopping);
    try {
        shutdownChannel();
    } catch (...) {
        fail(currentErrorText());
        throw;
    }
    // With async the status stays stopping, and this method never sets stopped in that case.
    if (!async) setStatus(Status::stopped);
}

void Connection::sleep() {
    const Status current = status();
    if (current != Status::started && current != Status::starting) return;
    // If closing throws, resumeOnWake_ and the status stay as they were.
    shutdownChannel();
    resumeOnWake_ = true;
    setStatus(Status::suspended);
}

void Connection::wake() {
    // Read and cleared at once, so only the first wake after a sleep can resume.
    const bool wasRunning = resumeOnWake_.exchange(false);
    const Status current = status();
    // A channel that stops itself when closed leaves the connection stopped
    // rather than suspended; it was running all the same.
    if (current != Status::suspended && !(wasRunning && current == Status::stopped)) return;
    if (!isDevicePresent()) {
        TLOG_INFO("{} not started after wake: its device is not present", name.get());
        // A stopped connection stays stopped, and a suspended one is released to stopped.
        if (current == Status::suspended) setStatus(Status::stopped);
        return;
    }
    start();
}

void Connection::toggleStatus() {
    try {
        switch (status()) {
            case Status::error:
            case Status::stopped:
            // Stopping counts as stopped, so a toggle then starts the connection again; suspended
            // and unconfigured ignore the toggle.
            case Status::stopping: start(); break;
            case Status::starting:
            case Status::started: stop(false); break;
            case Status::unconfigured:
            case Status::suspended: break;
        }
    } catch (...) {
        fail(currentErrorText());
        throw;
    }
}

void Connection::handleError(const std::exception& error, const std::optional<std::string>& msg) {
    handleError(std::string(error.what()), msg);
}

void Connection::handleError(std::string description, const std::optional<std::string>& msg) {
    if (msg) {
        TLOG_ERROR("{}: {}", *msg, description);
    } else {
        TLOG_ERROR("{}", description);
    }
    auto main = DispatchQueue::main();
    auto weak = weak_from_this();
    // On the main queue, or when no shared owner remains, the error is recorded at once. Otherwise
    // it is posted to the main queue and dropped if the connection is gone by then.
    if (main->isCurrent() || weak.expired()) {
        fail(description);
        return;
    }
    main->async([weak = std::move(weak), description = std::move(description)] {
        if (auto self = weak.lock()) self->fail(description);
    });
}

void Connection::systemWillSleep() {
    try {
        sleep();
    } catch (const std::exception& error) {
        handleError(error, "Failed to close the connection for sleep");
    }
}

void Connection::systemDidWake() {
    try {
        wake();
    } catch (const std::exception& error) {
        handleError(error, "Failed to start the connection after wake");
    }
}

// Only logs: a failed transmission leaves the status as it is.
void Connection::transmitFailed(const std::string& reason) { TLOG_WARNING("Failed to transmit ({})", reason); }

}  // namespace tessaly
