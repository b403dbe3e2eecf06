/*
 * Checks the monitor's announcement loop with one test. Each listener appends a line to a shared
 * vector, and one of them throws after appending. The recorded calls and the captured log then
 * show call order, the skipping of expired listeners, removal, and the logging of failures.
 */
#include "tessaly/platform/SystemSleep.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/LogCapture.hpp"

namespace {

struct Listener : tessaly::SleepWakeListener {
    Listener(std::vector<std::string>& calls, std::string name, bool throws)
        : calls(calls), name(std::move(name)), throws(throws) {}
    void systemWillSleep() override { record("sleep"); }
    void systemDidWake() override { record("wake"); }
    void record(const std::string& event) {
        calls.push_back(name + " " + event);
        // The entry is recorded before the throw, so a failing listener still shows up in `calls`.
        if (throws) throw std::runtime_error("busy");
    }
    std::vector<std::string>& calls;
    std::string name;
    bool throws;
};

TEST(SleepWakeMonitor, CallsLiveListenersInOrderPastFailures) {
    orvia::testing::LogCapture log;
    std::vector<std::string> calls;
    tessaly::SleepWakeMonitor monitor;
    auto first = std::make_shared<Listener>(calls, "first", true);
    auto gone = std::make_shared<Listener>(calls, "gone", false);
    auto last = std::make_shared<Listener>(calls, "last", false);
    monitor.add(first);
    monitor.add(gone);
    monitor.add(last);
    // Dropping the only strong reference expires the monitor's weak entry, so the count drops from
    // 3 to 2 without any remove().
    gone.reset();
    EXPECT_EQ(monitor.listenerCount(), 2u);

    monitor.announceSleep();
    monitor.remove(last);
    monitor.announceWake();
    EXPECT_EQ(calls, (std::vector<std::string>{"first sleep", "last sleep", "first wake"}));
    EXPECT_NE(log.text().find("error Failed to prepare for sleep: busy"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("error Failed to resume after wake: busy"), std::string::npos);
}

}  // namespace
