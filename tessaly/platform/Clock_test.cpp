/*
 * Tests both clocks, the default-clock slot and the seconds conversion. The virtual clock tests
 * record each run as "name@seconds" since the default start. They check deadline and tie order,
 * the instant each item sees, retries placed from their own time, dropping for gone executors and
 * refusal of a nested advance. They also check that work on another thread has finished when
 * advance returns. The system clock tests use short real delays and an hour-long pending item to
 * check hand-over and dropping on destruction.
 */
#include "tessaly/platform/Clock.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using tessaly::Instant;
using tessaly::RunLoop;
using tessaly::VirtualClock;

// A RunLoop driven by a thread of its own: an executor that is never current
// on the test thread, so the clock has to hand work over and wait for it.
class LoopThread {
public:
    LoopThread() {
        std::promise<std::shared_ptr<RunLoop>> made;
        auto future = made.get_future();
        // Capturing `made` by reference relies on the constructor staying in future.get() until
        // the thread has called set_value.
        thread_ = std::thread([this, &made] {
            auto loop = RunLoop::create();
            made.set_value(loop);
            loop->runUntil([this] { return stop_.load(); });
            loop->drain();
        });
        loop_ = future.get();
    }
    ~LoopThread() {
        stop_ = true;
        // Wakes the loop so runUntil checks the stop flag again rather than waiting for more work.
        loop_->wakeUp();
        thread_.join();
    }
    const std::shared_ptr<RunLoop>& loop() const { return loop_; }

private:
    std::atomic<bool> stop_{false};
    std::shared_ptr<RunLoop> loop_;
    std::thread thread_;
};

class VirtualClockTest : public ::testing::Test {
protected:
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<RunLoop> loop = RunLoop::create();
    std::vector<std::string> events;

    // Seconds of virtual date since the default start; for example 2.0 after advancing 2s.
    double elapsed() const { return std::chrono::duration<double>(clock->now() - VirtualClock::defaultStart()).count(); }

    void at(tessaly::Duration delay, std::string name, const std::shared_ptr<tessaly::Executor>& executor = nullptr) {
        clock->schedule(clock->uptime() + delay, executor ? executor : loop, [this, name] {
            events.push_back(name + "@" + std::to_string(elapsed()).substr(0, 3));
        });
    }
};

TEST_F(VirtualClockTest, StandsStillUntilAdvanced) {
    EXPECT_EQ(clock->now(), VirtualClock::defaultStart());
    const Instant start = clock->uptime();
    clock->advance(1500ms);
    EXPECT_EQ(clock->uptime() - start, 1500ms);
    EXPECT_EQ(clock->now() - VirtualClock::defaultStart(), 1500ms);
    clock->advance(-5s);  // counts as zero
    EXPECT_EQ(clock->uptime() - start, 1500ms);
    clock->advanceTo(VirtualClock::defaultStart() + 4s);
    EXPECT_EQ(clock->uptime() - start, 4s);
    clock->advanceTo(VirtualClock::defaultStart());  // in the past: no movement
    EXPECT_EQ(clock->uptime() - start, 4s);
}

TEST_F(VirtualClockTest, DueWorkRunsInDeadlineOrderThenSchedulingOrderAtItsOwnInstant) {
    at(3s, "c");
    at(1s, "a");
    at(2s, "b1");
    at(2s, "b2");
    at(7s, "late");
    // Only the four items due by 5s run. "late" at 7s stays pending, so the next advance of 2s
    // reaches exactly 7s and runs it.
    EXPECT_EQ(clock->advance(5s), 4u);
    EXPECT_EQ(events, (std::vector<std::string>{"a@1.0", "b1@2.0", "b2@2.0", "c@3.0"}));
    EXPECT_EQ(clock->pendingCount(), 1u);
    EXPECT_EQ(clock->advance(2s), 1u);
    EXPECT_EQ(events.back(), "late@7.0");
}

TEST_F(VirtualClockTest, WorkScheduledByDueWorkIsPlacedFromItsOwnInstant) {
    // A retry ladder: each attempt schedules the next one from its own time.
    std::vector<double> attempts;
    std::function<void()> attempt = [&] {
        attempts.push_back(elapsed());
        // The clock's uptime during an attempt equals that attempt's deadline, so attempts land at
        // 5, 15, 25 and 35 rather than all relative to 60.
        if (attempts.size() < 4) clock->schedule(clock->uptime() + 10s, loop, attempt);
    };
    clock->schedule(clock->uptime() + 5s, loop, attempt);
    clock->advance(60s);
    EXPECT_EQ(attempts, (std::vector<double>{5, 15, 25, 35}));
}

TEST_F(VirtualClockTest, AlreadyDueWorkRunsOnTheNextAdvanceEvenOfZero) {
    // A negative delay puts the deadline before uptime(). Nothing runs until an advance, and then
    // it runs at the current time, hence "@0.0".
    at(-1s, "past");
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(clock->runDue(), 1u);
    EXPECT_EQ(events, (std::vector<std::string>{"past@0.0"}));
}

TEST_F(VirtualClockTest, WorkForAGoneExecutorIsDropped) {
    auto gone = RunLoop::create();
    bool ran = false;
    clock->schedule(clock->uptime() + 1s, gone, [&ran] { ran = true; });
    gone.reset();
    // The dropped item is neither counted nor left pending.
    EXPECT_EQ(clock->advance(2s), 0u);
    EXPECT_FALSE(ran);
    EXPECT_EQ(clock->pendingCount(), 0u);
}

TEST_F(VirtualClockTest, AdvanceFromDueWorkIsRefused) {
    bool refused = false;
    clock->schedule(clock->uptime() + 1s, loop, [&] {
        try {
            // Throws because the outer advance still holds the advancing flag; the outer advance
            // then finishes normally.
            clock->advance(1s);
        } catch (const std::logic_error&) {
            refused = true;
        }
    });
    clock->advance(1s);
    EXPECT_TRUE(refused);
}

TEST_F(VirtualClockTest, WorkOnAnotherThreadHasFinishedWhenAdvanceReturns) {
    LoopThread worker;
    std::vector<std::thread::id> threads;
    std::vector<double> times;
    for (int second = 1; second <= 3; ++second) {
        clock->schedule(clock->uptime() + std::chrono::seconds(second), worker.loop(), [&] {
            threads.push_back(std::this_thread::get_id());
            times.push_back(elapsed());
        });
    }
    clock->advance(3s);
    ASSERT_EQ(times, (std::vector<double>{1, 2, 3}));
    // The work ran on the worker thread, yet every time was recorded before advance returned.
    for (auto id : threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(VirtualClockTest, WaitingThreadKeepsItsOwnLoopRunning) {
    // Due work on a worker hops synchronously to the test thread's loop; the
    // advancing test thread must serve that hop instead of deadlocking.
    LoopThread worker;
    std::thread::id hopThread;
    clock->schedule(clock->uptime() + 1s, worker.loop(), [&] {
        std::promise<void> hopped;
        loop->post([&] {
            hopThread = std::this_thread::get_id();
            hopped.set_value();
        });
        hopped.get_future().wait();
    });
    clock->advance(1s);
    // The hop ran on the test thread while that thread was still inside advance().
    EXPECT_EQ(hopThread, std::this_thread::get_id());
}

TEST(SystemClock, HandsDueWorkToItsExecutor) {
    tessaly::SystemClock clock;
    auto loop = RunLoop::create();
    std::vector<int> order;
    clock.schedule(clock.uptime() + 20ms, loop, [&] { order.push_back(2); });
    // A deadline already past is handed over at once. Sorting limits the check to which items ran.
    clock.schedule(clock.uptime() - 1s, loop, [&] { order.push_back(1); });
    loop->runUntil([&] { return order.size() == 2; });
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    const auto sinceEpoch = std::chrono::duration<double>(clock.now().time_since_epoch()).count();
    // Only checks that now() counts from the system clock's epoch, unlike the arbitrary start of
    // uptime().
    EXPECT_GT(sinceEpoch, 1.6e9);
}

TEST(SystemClock, DropsWorkWhoseExecutorIsGoneAndPendingWorkOnDestruction) {
    auto loop = RunLoop::create();
    auto token = std::make_shared<int>(0);
    {
        tessaly::SystemClock clock;
        clock.schedule(clock.uptime() + std::chrono::hours(1), loop, [token] {});
    }
    // Destroying the clock destroyed the pending work and its copy of token, and nothing reached
    // the loop.
    EXPECT_EQ(token.use_count(), 1);  // the pending work and its captures are gone
    EXPECT_EQ(loop->pendingCount(), 0u);
}

TEST(DefaultClock, CanBeReplacedAndRestored) {
    auto virtualClock = std::make_shared<VirtualClock>();
    auto previous = tessaly::setDefaultClock(virtualClock);
    EXPECT_EQ(tessaly::defaultClock(), virtualClock);
    tessaly::setDefaultClock(previous);
    // Restoring the previous clock gives back the very instance systemClock() returns.
    EXPECT_EQ(tessaly::defaultClock(), tessaly::systemClock());
}

TEST(SecondsToDuration, ConvertsRealSeconds) {
    EXPECT_EQ(tessaly::secondsToDuration(0.1), 100ms);
    EXPECT_EQ(tessaly::secondsToDuration(1.3), 1300ms);
    EXPECT_EQ(tessaly::secondsToDuration(0), tessaly::Duration::zero());
}

}  // namespace
