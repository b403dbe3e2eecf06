/*
 * Tests a Connection subclass through its status changes, failures, sleep and wake, identity and
 * stored form. The tests check the notifications posted, the channel hook counts and the values
 * mirrored on the main queue. ScriptedConnection counts each channel open and close and can run a
 * throwing callback inside either hook. The fixture installs a main dispatch queue on its own run
 * loop, so queued work runs only when a test calls drain(). Each case sets a starting status,
 * drains, clears the recorder, runs one operation, then compares status, posted names and hook
 * counts, and after another drain the mirrors.
 */
#include "tessaly/io/connections/Connection.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tessaly/Errors.hpp"
#include "tessaly/model/Events.hpp"
#include "tessaly/platform/DispatchQueue.hpp"
#include "tessaly/platform/NotificationCenter.hpp"
#include "tessaly/platform/SystemSleep.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/StatusRecorder.hpp"

namespace {

using tessaly::Connection;
using Status = tessaly::Connection::Status;
using Names = std::vector<std::string>;

// A connection whose channel hooks count their calls and can be made to fail.
class ScriptedConnection : public Connection {
public:
    using Connection::Connection;

    // Its text starts the status-change log line that StatusChangesAreLoggedOnTheMainQueue looks
    // for.
    std::string className() const override { return "ScriptedConnection"; }

    // Hook call counts. prepare() zeroes them, and some tests zero them by hand before the step
    // they measure.
    int opened = 0;
    int closed = 0;
    // Run inside the hooks after the count is taken, so an open that throws still counts as one
    // open.
    std::function<void()> onOpen;
    std::function<void()> onClose;
    // Returned by isDevicePresent(). WakeLeavesAloneWhatWasNotRunningOrHasNoDevice turns it off to
    // check that wake() then opens nothing.
    bool devicePresent = true;

protected:
    // Incrementing before the callback is why FailedStartEndsInErrorAndTheNextStartTriesAgain sees
    // opened == 2 after one failed and one good start.
    void initChannel() override {
        ++opened;
        if (onOpen) onOpen();
    }
    void shutdownChannel() override {
        ++closed;
        if (onClose) onClose();
    }
    bool isDevicePresent() const override { return devicePresent; }
};

class ConnectionTest : public ::testing::Test {
protected:
    // Declaration order matters: the loop must exist before the main queue built on it, and
    // connection_ before statuses_, which is built from *connection_.
    std::shared_ptr<tessaly::RunLoop> loop_ = tessaly::RunLoop::create();
    tessaly::ScopedMainQueue main_{std::make_shared<tessaly::DispatchQueue>("main", loop_)};
    std::shared_ptr<ScriptedConnection> connection_ = std::make_shared<ScriptedConnection>("C1", "Radio");
    orvia::testing::StatusRecorder statuses_{*connection_};

    // Puts the connection in `status` with nothing recorded and nothing queued.
    void prepare(Status status) {
        // The tables treat a new connection as unconfigured, so that row gets no setStatus call.
        if (status != Status::unconfigured) connection_->setStatus(status);
        // Drains the work queued by the setup, such as mirror updates and log lines, so it isn't
        // counted as the effect of the next step.
        loop_->drain();
        statuses_.clear();
        connection_->opened = connection_->closed = 0;
    }
};

// One transition case. `posted` lists the notification names in the order they were posted, read
// before any drain. `opened` and `closed` are the expected hook call counts.
struct TransitionRow {
    const char* name;
    Status from;
    std::function<void(Connection&)> operation;
    Status to;
    Names posted;
    int opened;
    int closed;
};

TEST_F(ConnectionTest, TransitionsPostTheirNotificationsAndCallTheHooks) {
    const auto start = [](Connection& c) { c.start(); };
    const auto restart = [](Connection& c) { c.restart(); };
    const auto stop = [](Connection& c) { c.stop(false); };
    const auto stopAsync = [](Connection& c) { c.stop(true); };
    const auto sleep = [](Connection& c) { c.sleep(); };
    const auto wake = [](Connection& c) { c.wake(); };
    const auto toggle = [](Connection& c) { c.toggleStatus(); };
    // Per the first rows, any set of configured, even to false, moves an unconfigured connection
    // to stopped. A configured connection's status does not change.
    const auto configure = [](Connection& c) { c.configured.set(false); };
    const Names starting{"Starting", "Started"};
    const Names stopping{"Stopping", "Stopped"};

    // A restart of a starting connection posts only "Started", because it is already starting. An
    // async stop stays in stopping. Sleep reaches suspended without posting, as suspended posts
    // nothing.
    const std::vector<TransitionRow> rows = {
        {"configure while unconfigured", Status::unconfigured, configure, Status::stopped, {"Stopped"}, 0, 0},
        {"configure while stopped", Status::stopped, configure, Status::stopped, {}, 0, 0},
        {"configure while started", Status::started, configure, Status::started, {}, 0, 0},
        {"start unconfigured", Status::unconfigured, start, Status::started, starting, 1, 0},
        {"start stopped", Status::stopped, start, Status::started, starting, 1, 0},
        {"start error", Status::error, start, Status::started, starting, 1, 0},
        {"start stopping", Status::stopping, start, Status::started, starting, 1, 0},
        {"start suspended", Status::suspended, start, Status::started, starting, 1, 0},
        {"start starting", Status::starting, start, Status::starting, {}, 0, 0},
        {"start started", Status::started, start, Status::started, {}, 0, 0},
        {"restart started", Status::started, restart, Status::started, starting, 1, 1},
        {"restart starting", Status::starting, restart, Status::started, {"Started"}, 1, 1},
        {"restart error", Status::error, restart, Status::started, starting, 1, 1},
        {"restart stopped", Status::stopped, restart, Status::started, starting, 1, 0},
        {"stop started", Status::started, stop, Status::stopped, stopping, 0, 1},
        {"stop starting", Status::starting, stop, Status::stopped, stopping, 0, 1},
        {"stop error", Status::error, stop, Status::stopped, stopping, 0, 1},
        {"stop unconfigured", Status::unconfigured, stop, Status::stopped, stopping, 0, 1},
        {"stop stopped", Status::stopped, stop, Status::stopped, {}, 0, 0},
        {"stop stopping", Status::stopping, stop, Status::stopping, {}, 0, 0},
        {"stop async started", Status::started, stopAsync, Status::stopping, {"Stopping"}, 0, 1},
        {"sleep started", Status::started, sleep, Status::suspended, {}, 0, 1},
        {"sleep starting", Status::starting, sleep, Status::suspended, {}, 0, 1},
        {"sleep stopped", Status::stopped, sleep, Status::stopped, {}, 0, 0},
        {"sleep error", Status::error, sleep, Status::error, {}, 0, 0},
        {"wake suspended", Status::suspended, wake, Status::started, starting, 1, 0},
        {"wake stopped", Status::stopped, wake, Status::stopped, {}, 0, 0},
        {"wake started", Status::started, wake, Status::started, {}, 0, 0},
        {"wake error", Status::error, wake, Status::error, {}, 0, 0},
        {"toggle error", Status::error, toggle, Status::started, starting, 1, 0},
        {"toggle stopped", Status::stopped, toggle, Status::started, starting, 1, 0},
        {"toggle stopping", Status::stopping, toggle, Status::started, starting, 1, 0},
        {"toggle starting", Status::starting, toggle, Status::stopped, stopping, 0, 1},
        {"toggle started", Status::started, toggle, Status::stopped, stopping, 0, 1},
        {"toggle unconfigured", Status::unconfigured, toggle, Status::unconfigured, {}, 0, 0},
        {"toggle suspended", Status::suspended, toggle, Status::suspended, {}, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new connection per row, so its counts and recorder start at zero. Its queued work
        // still runs on the fixture's loop.
        auto connection = std::make_shared<ScriptedConnection>("C1", "Radio");
        orvia::testing::StatusRecorder statuses(*connection);
        if (row.from != Status::unconfigured) connection->setStatus(row.from);
        loop_->drain();
        statuses.clear();

        row.operation(*connection);

        // Status, notifications and hook calls are all checked before draining, so they must
        // happen synchronously inside the operation.
        EXPECT_EQ(connection->status(), row.to);
        EXPECT_EQ(statuses.names(), row.posted);
        EXPECT_EQ(connection->opened, row.opened);
        EXPECT_EQ(connection->closed, row.closed);
        loop_->drain();
        // The mirror holds the raw value of the status, and it only catches up after the drain
        // above.
        EXPECT_EQ(connection->dynamicStatus().get(), static_cast<int8_t>(row.to));
        EXPECT_EQ(connection->connected().get(), row.to == Status::started);
    }
}

TEST_F(ConnectionTest, EachStatusPostsItsOwnNotificationOrNone) {
    const std::vector<std::pair<Status, Names>> rows = {
        {Status::error, {"Error"}},       {Status::stopped, {"Stopped"}}, {Status::starting, {"Starting"}},
        {Status::stopping, {"Stopping"}}, {Status::started, {"Started"}}, {Status::suspended, {}},
        {Status::unconfigured, {}},
    };
    for (const auto& [status, posted] : rows) {
        SCOPED_TRACE(std::string(tessaly::toString(status)));
        // From a status that differs from every row's.
        connection_->setStatus(status == Status::started ? Status::stopped : Status::started);
        statuses_.clear();
        connection_->setStatus(status);
        EXPECT_EQ(statuses_.names(), posted);
        // Setting the same status again must add nothing to the recorded names.
        connection_->setStatus(status);
        EXPECT_EQ(statuses_.names(), posted) << "the same status again posts nothing";
    }
}

TEST_F(ConnectionTest, NotificationCarriesTheConnectionAsSharedObject) {
    std::shared_ptr<Connection> carried;
    // The token is kept in a local so the observer stays registered until the test ends.
    auto token = tessaly::NotificationCenter::defaultCenter().observe(
        tessaly::events::connectionStatusStopped, [&](const tessaly::Notification& n) {
            carried = n.objectAs<Connection>();
            EXPECT_TRUE(n.userInfo.empty());
        });
    // From unconfigured this moves to stopped and posts "Stopped" synchronously, so `carried` is
    // already set on the next line without a drain.
    connection_->configured.set(true);
    EXPECT_EQ(carried, connection_);
}

TEST_F(ConnectionTest, MirrorFollowsOnTheMainQueueInOrder) {
    std::vector<int8_t> mirrored;
    // Records every mirrored value, not just the last one, so the order of the queued updates can
    // be checked.
    auto watch = connection_->dynamicStatus().observe([&](const int8_t& raw) { mirrored.push_back(raw); });
    bool connectedWhenPosted = true;
    auto token = tessaly::NotificationCenter::defaultCenter().observe(
        tessaly::events::connectionStatusStarted,
        [&](const tessaly::Notification&) { connectedWhenPosted = connection_->connected().get(); });

    connection_->start();
    // The "Started" notification runs before the queued mirror updates, so connected() still reads
    // false inside it.
    EXPECT_FALSE(connectedWhenPosted);
    // Still the value the connection was created with, because no queued update has run yet.
    EXPECT_EQ(connection_->dynamicStatus().get(), -1);
    EXPECT_TRUE(mirrored.empty());

    loop_->drain();
    // Both updates arrive in order: 1 for starting and 3 for started, the two statuses start()
    // passed through.
    EXPECT_EQ(mirrored, (std::vector<int8_t>{1, 3}));
    EXPECT_TRUE(connection_->connected().get());

    connection_->setStatus(Status::suspended);
    loop_->drain();
    EXPECT_FALSE(connection_->connected().get());
    // 4 is the raw value of suspended, and suspended does not count as connected.
    EXPECT_EQ(connection_->dynamicStatus().get(), 4);
}

TEST_F(ConnectionTest, QueuedWorkHoldsTheConnectionWeakly) {
    orvia::testing::LogCapture log;
    auto local = std::make_shared<ScriptedConnection>("C2", "Other");
    // Called on the main thread, so the status change is applied at once and mirror updates are
    // queued on the main queue.
    local->start();
    {
        // A plain async from another queue (sync would run as the main thread).
        tessaly::DispatchQueue socket("socket");
        // The lambda holds a strong copy of `local`. The block's end must have released it, or the
        // weak_ptr below could not expire.
        socket.async([local] { local->handleError(std::string("lost")); });
    }
    std::weak_ptr<Connection> weak = local;
    local.reset();
    EXPECT_TRUE(weak.expired()) << "queued work must not keep the connection alive";
    // The queued items still run after the connection is gone, and drain() reports three of them.
    EXPECT_EQ(loop_->drain(), 3u);
}

TEST_F(ConnectionTest, ErrorMessageIsClearedByEveryNotifyingStatusButError) {
    const std::vector<std::pair<Status, bool>> rows = {
        {Status::stopped, true},  {Status::starting, true},      {Status::stopping, true}, {Status::started, true},
        {Status::error, false},   {Status::unconfigured, false}, {Status::suspended, false},
    };
    orvia::testing::LogCapture log;
    for (const auto& [status, clears] : rows) {
        SCOPED_TRACE(std::string(tessaly::toString(status)));
        // Moves to a status other than the row's, so that the setStatus below is a real change for
        // every row except error.
        connection_->setStatus(status == Status::error ? Status::stopped : Status::error);
        // On the main thread this sets error and the message at once. For the error row the status
        // is already error, so only the message is set.
        connection_->handleError(std::string("boom"));
        connection_->setStatus(status);
        // Error, unconfigured and suspended keep the message. For error the later setStatus
        // changes nothing, and the other two post no notification.
        EXPECT_EQ(connection_->errorMessage().get().has_value(), !clears);
    }
}

// ---- Failures ----------------------------------------------------------------------

TEST_F(ConnectionTest, FailedStartEndsInErrorAndTheNextStartTriesAgain) {
    orvia::testing::LogCapture log;
    prepare(Status::stopped);
    // The open hook throws after its count is taken.
    connection_->onOpen = [] { throw tessaly::ConnectionError::ioFailed("No such device"); };

    // start() lets the hook's error through after moving to error and storing its text as the
    // message.
    EXPECT_THROW(connection_->start(), tessaly::ConnectionError);
    EXPECT_EQ(connection_->status(), Status::error);
    EXPECT_EQ(connection_->errorMessage().get(), "No such device");
    EXPECT_EQ(statuses_.names(), (Names{"Starting", "Error"}));
    // The status is set before the message.
    EXPECT_EQ(statuses_.entries().back().errorMessage, std::nullopt);

    // Removes the throwing open so the retry can succeed. Starting from error must call
    // initChannel again rather than treat the connection as running.
    connection_->onOpen = nullptr;
    connection_->start();
    EXPECT_EQ(connection_->status(), Status::started);
    EXPECT_EQ(connection_->opened, 2);
    // The successful start clears the old message, since starting and started both clear it.
    EXPECT_EQ(connection_->errorMessage().get(), std::nullopt);
}

TEST_F(ConnectionTest, FailuresOfEachOperation) {
    struct Row {
        const char* name;
        Status from;
        bool failOpen;
        std::function<void(Connection&)> operation;
        Status to;
        bool throws;
        std::optional<std::string> message;
    };
    const std::vector<Row> rows = {
        {"restart", Status::started, true, [](Connection& c) { c.restart(); }, Status::error, true, "open failed"},
        {"toggle to start", Status::stopped, true, [](Connection& c) { c.toggleStatus(); }, Status::error, true,
         "open failed"},
        {"toggle to stop", Status::started, false, [](Connection& c) { c.toggleStatus(); }, Status::error, true,
         "close failed"},
        {"stop", Status::started, false, [](Connection& c) { c.stop(); }, Status::error, true, "close failed"},
        {"sleep keeps the status", Status::started, false, [](Connection& c) { c.sleep(); }, Status::started, true,
         std::nullopt},
        {"wake", Status::suspended, true, [](Connection& c) { c.wake(); }, Status::error, true, "open failed"},
        {"restart whose close fails still opens", Status::started, false, [](Connection& c) { c.restart(); },
         Status::started, false, std::nullopt},
    };
    orvia::testing::LogCapture log;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        prepare(row.from);
        // Captures the row by reference. The row lives for the whole loop iteration, which covers
        // the operation.
        connection_->onOpen = [&] {
            if (row.failOpen) throw tessaly::OperationError::runtimeError("open failed");
        };
        // Every close fails, so any row whose operation closes the channel meets the failure.
        connection_->onClose = [] { throw tessaly::OperationError::runtimeError("close failed"); };
        if (row.throws) {
            EXPECT_THROW(row.operation(*connection_), tessaly::OperationError);
        } else {
            EXPECT_NO_THROW(row.operation(*connection_));
        }
        EXPECT_EQ(connection_->status(), row.to);
        EXPECT_EQ(connection_->errorMessage().get(), row.message);
        // Clears both hooks before the reset to stopped, so that call doesn't throw. The move to
        // stopped also clears the message before the next row.
        connection_->onOpen = connection_->onClose = nullptr;
        connection_->setStatus(Status::stopped);
    }
}

TEST_F(ConnectionTest, HandleErrorFromAnotherThreadAppliesOnTheMainQueue) {
    orvia::testing::LogCapture log;
    prepare(Status::started);
    std::vector<std::optional<std::string>> messages;
    auto watch = connection_->errorMessage().observe(
        [&](const std::optional<std::string>& message) { messages.push_back(message); });

    {
        tessaly::DispatchQueue socket("socket");
        // Captures a copy of the shared_ptr. The socket queue's work has finished when the block
        // ends, since the log line is already written when it is checked.
        socket.async([connection = connection_] {
            connection->handleError(tessaly::ConnectionError::ioFailed("Connection reset by peer"), "Socket closed");
        });
    }
    // Off the main thread, handleError only logs at once. The status change is queued on the main
    // queue.
    EXPECT_EQ(connection_->status(), Status::started) << "nothing changes off the main thread";
    // The log line reads "error <context>: <message>", using the second argument as the context.
    EXPECT_NE(log.text().find("error Socket closed: Connection reset by peer"), std::string::npos) << log.text();

    loop_->drain();
    EXPECT_EQ(connection_->status(), Status::error);
    EXPECT_EQ(statuses_.names(), (Names{"Error"}));
    // The "Error" notification is posted before the message is stored, so observers of the status
    // see no message yet.
    EXPECT_EQ(statuses_.entries().back().errorMessage, std::nullopt);
    // The message observer sees exactly one value, the error's text without the context.
    EXPECT_EQ(messages, (std::vector<std::optional<std::string>>{"Connection reset by peer"}));
}

TEST_F(ConnectionTest, HandleErrorOnTheMainThreadAppliesAtOnce) {
    orvia::testing::LogCapture log;
    prepare(Status::started);
    // Without a context the log line is "error <message>", and status and message change before
    // handleError returns.
    connection_->handleError(std::string("Device gone"));
    EXPECT_EQ(connection_->status(), Status::error);
    EXPECT_EQ(connection_->errorMessage().get(), "Device gone");
    EXPECT_NE(log.text().find("error Device gone"), std::string::npos);
}

TEST_F(ConnectionTest, TransmitFailedLogsAWarning) {
    orvia::testing::LogCapture log;
    connection_->transmitFailed("PTT busy");
    EXPECT_NE(log.text().find("warning Failed to transmit (PTT busy)"), std::string::npos) << log.text();
}

TEST_F(ConnectionTest, StatusChangesAreLoggedOnTheMainQueue) {
    orvia::testing::LogCapture log;
    // Trace level so the status-change line, which is only queued, is not filtered out.
    tessaly::log::logger().set_level(spdlog::level::trace);
    connection_->configured.set(true);
    // The status changed synchronously, but its log line waits on the main queue.
    EXPECT_EQ(log.text().find("status changed"), std::string::npos);
    loop_->drain();
    EXPECT_NE(log.text().find("ScriptedConnection status changed from unconfigured to stopped"), std::string::npos)
        << log.text();
}

// ---- Sleep and wake -----------------------------------------------------------------

TEST_F(ConnectionTest, SleepAndWakeThroughTheMonitor) {
    tessaly::SleepWakeMonitor monitor;
    monitor.add(connection_);
    // Adding the same connection twice registers it once.
    monitor.add(connection_);
    EXPECT_EQ(monitor.listenerCount(), 1u);
    // Called after the adds so that the counts start from zero.
    prepare(Status::started);

    monitor.announceSleep();
    EXPECT_EQ(connection_->status(), Status::suspended);
    EXPECT_EQ(connection_->closed, 1);
    monitor.announceWake();
    EXPECT_EQ(connection_->status(), Status::started);
    EXPECT_EQ(connection_->opened, 1);
}

TEST_F(ConnectionTest, WakeStartsAConnectionWhoseClosingStoppedIt) {
    // A channel that reports its own closing, as a serial line does.
    prepare(Status::started);
    // A raw pointer, since a shared_ptr stored in the connection's own member would keep the
    // connection alive.
    connection_->onClose = [c = connection_.get()] { c->setStatus(Status::stopped); };
    connection_->sleep();
    connection_->setStatus(Status::stopped);  // the close completes after sleep() returned
    connection_->onClose = nullptr;

    // The connection was started when it went to sleep, so wake() opens it again even though the
    // close moved it to stopped.
    connection_->wake();
    EXPECT_EQ(connection_->status(), Status::started);
    EXPECT_EQ(connection_->opened, 1);
}

TEST_F(ConnectionTest, WakeLeavesAloneWhatWasNotRunningOrHasNoDevice) {
    struct Row {
        const char* name;
        Status before;
        // Runs between sleep() and wake(). It tells a user's stop(), which keeps the connection
        // stopped, from a close that only set stopped.
        std::function<void(ScriptedConnection&)> meanwhile;
        bool devicePresent;
        Status after;
    };
    const std::vector<Row> rows = {
        {"stopped before sleep", Status::stopped, nullptr, true, Status::stopped},
        {"error before sleep", Status::error, nullptr, true, Status::error},
        {"stopped by the user while asleep", Status::started, [](ScriptedConnection& c) { c.stop(); }, true,
         Status::stopped},
        {"device unplugged while asleep", Status::started, nullptr, false, Status::stopped},
        {"device unplugged, closing stopped it", Status::started,
         [](ScriptedConnection& c) { c.setStatus(Status::stopped); }, false, Status::stopped},
    };
    orvia::testing::LogCapture log;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        prepare(row.before);
        connection_->sleep();
        if (row.meanwhile) row.meanwhile(*connection_);
        connection_->devicePresent = row.devicePresent;
        // Zeroed after sleep and the meanwhile step, so only opens made by wake() are counted.
        connection_->opened = 0;
        connection_->wake();
        EXPECT_EQ(connection_->status(), row.after);
        EXPECT_EQ(connection_->opened, 0);
        // Restored so that the next row starts with a device present.
        connection_->devicePresent = true;
    }
    // The warning uses the connection's name, the second constructor argument, not its class name.
    EXPECT_NE(log.text().find("Radio not started after wake: its device is not present"), std::string::npos);
}

// ---- Identity and stored form ----------------------------------------------------------

TEST(ConnectionIdentity, GeneratedIdsAreUpperCaseUuids) {
    const std::string id = Connection::generateId();
    ASSERT_EQ(id.size(), 36u);
    for (std::size_t i = 0; i < id.size(); ++i) {
        SCOPED_TRACE(i);
        // The hyphens sit at 8, 13, 18 and 23, giving groups of 8-4-4-4-12 hex digits. Letters
        // must be upper case.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            EXPECT_EQ(id[i], '-');
        } else {
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(id[i])) || (id[i] >= 'A' && id[i] <= 'F'));
        }
    }
    // Two calls in a row must differ.
    EXPECT_NE(Connection::generateId(), id);
}

TEST(ConnectionIdentity, EqualityAndHashFollowTheId) {
    ScriptedConnection a("same", "First");
    ScriptedConnection b("same", "Second");
    ScriptedConnection c("other", "First");
    // Equality ignores the name: a and b share only the id "same".
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_EQ(std::hash<Connection>()(a), std::hash<Connection>()(b));
}

TEST(ConnectionStatusValues, RawValuesAndNames) {
    for (int raw = -3; raw <= 5; ++raw) {
        SCOPED_TRACE(raw);
        const auto status = tessaly::connectionStatusFromRaw(raw);
        // Only -2 through 4 are valid. The ends -3 and 5 must give nullopt.
        EXPECT_EQ(status.has_value(), raw >= -2 && raw <= 4);
        if (status) {
            EXPECT_EQ(static_cast<int>(*status), raw);
        }
    }
    EXPECT_EQ(tessaly::toString(Status::unconfigured), "unconfigured");
    EXPECT_EQ(tessaly::toString(Status::suspended), "suspended");
}

TEST(ConnectionStoredForm, RoundTripKeepsEveryStoredKey) {
    ScriptedConnection original("ID-1", "Home TNC");
    original.autoReconnect.set(true);
    original.autoStart.set(true);
    original.configured.set(true);
    original.transmitEnabled.set(true);

    const tessaly::StoredObject stored = original.encoded();
    // The stored object holds exactly these six keys. Status and the mirrors are not stored.
    EXPECT_EQ(stored, tessaly::StoredObject::parse(R"({"id": "ID-1", "name": "Home TNC", "autoReconnect": true,
        "autoStart": true, "configured": true, "transmitEnabled": true})"));

    ScriptedConnection restored(stored);
    EXPECT_EQ(restored.id(), "ID-1");
    EXPECT_EQ(restored.name.get(), "Home TNC");
    EXPECT_TRUE(restored.autoReconnect.get());
    EXPECT_TRUE(restored.autoStart.get());
    EXPECT_TRUE(restored.configured.get());
    EXPECT_TRUE(restored.transmitEnabled.get());
    EXPECT_EQ(restored.status(), Status::stopped) << "a restored connection never comes back running";
    // 0 is the raw value of stopped. The mirror is set when the connection is built, not through
    // the queue.
    EXPECT_EQ(restored.dynamicStatus().get(), 0);
    EXPECT_TRUE(restored.receiveEnabled().get());
    EXPECT_FALSE(restored.connected().get());
}

TEST(ConnectionStoredForm, AbsentFlagsReadFalseAndRestoringPostsNothing) {
    std::vector<std::string> posted;
    // A nullopt name observes every notification, so any post during restoring would be recorded.
    auto token = tessaly::NotificationCenter::defaultCenter().observe(
        std::nullopt, [&](const tessaly::Notification& n) { posted.push_back(n.name); });
    ScriptedConnection restored(tessaly::StoredObject::parse(R"({"id": "X", "name": "Y"})"));
    EXPECT_FALSE(restored.autoReconnect.get());
    EXPECT_FALSE(restored.autoStart.get());
    EXPECT_FALSE(restored.configured.get());
    EXPECT_FALSE(restored.transmitEnabled.get());
    // Restoring from storage gives stopped directly and posts no "Stopped" notification.
    EXPECT_EQ(restored.status(), Status::stopped);
    EXPECT_TRUE(posted.empty());
}

TEST(ConnectionStoredForm, RefusesMissingRequiredKeysAndWrongTypes) {
    using Case = tessaly::ConfigDecodingError::Case;
    const std::vector<std::tuple<const char*, Case, std::string>> rows = {
        {R"({"name": "Y"})", Case::keyNotFound, "id"},
        {R"({"id": "X"})", Case::keyNotFound, "name"},
        {R"({"id": 7, "name": "Y"})", Case::typeMismatch, "id"},
        {R"({"id": "X", "name": null})", Case::typeMismatch, "name"},
        {R"({"id": "X", "name": "Y", "autoStart": "yes"})", Case::typeMismatch, "autoStart"},
        {R"({"id": "X", "name": "Y", "configured": 1})", Case::typeMismatch, "configured"},
        {R"({"id": "X", "name": "Y", "transmitEnabled": null})", Case::typeMismatch, "transmitEnabled"},
        {R"(["X", "Y"])", Case::notAnObject, ""},
    };
    for (const auto& [text, expectedCase, key] : rows) {
        SCOPED_TRACE(text);
        try {
            ScriptedConnection restored(tessaly::StoredObject::parse(text));
            // Reached only if the constructor decoded the text without throwing.
            ADD_FAILURE() << "decoded";
        } catch (const tessaly::ConfigDecodingError& error) {
            EXPECT_EQ(error.errorCase(), expectedCase) << error.what();
            EXPECT_EQ(error.key(), key);
        }
    }
}

}  // namespace
