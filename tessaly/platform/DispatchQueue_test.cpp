/*
 * Tests DispatchQueue with gtest in three settings. Real-thread queues cover ordering, sync
 * results and exceptions, deadlock refusal and destruction. A VirtualClock fixture covers delayed
 * work, cancellation, retry chains and timers, where advance() runs due items before returning. A
 * main-queue fixture installs a RunLoop-backed queue through ScopedMainQueue, so main work runs
 * only while the test drains the loop, runs it, or advances the clock. State captured by reference
 * is read only after a sync() barrier or after advance(), drain() or runUntil() returns.
 */
#include "tessaly/platform/DispatchQueue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using tessaly::DispatchDeadlockError;
using tessaly::DispatchQueue;
using tessaly::RunLoop;
using tessaly::VirtualClock;

TEST(DispatchQueue, RunsAsyncWorkInOrderOnItsOwnThread) {
    DispatchQueue queue("orvia.test.order");
    EXPECT_EQ(queue.label(), "orvia.test.order");
    EXPECT_FALSE(queue.isCurrent());
    std::vector<int> order;  // touched only on the queue, read after the barrier
    std::atomic<int> offThread{0};
    for (int i = 0; i < 200; ++i) {
        queue.async([&, i] {
            order.push_back(i);
            if (!queue.isCurrent()) ++offThread;
        });
    }
    const auto seen = queue.sync([&] { return order; });  // a barrier: everything before it has run
    ASSERT_EQ(seen.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(seen[i], i);
    EXPECT_EQ(offThread.load(), 0);
    // Work returns its thread id, which must differ from the test thread's.
    EXPECT_NE(queue.sync([] { return std::this_thread::get_id(); }), std::this_thread::get_id());
}

TEST(DispatchQueue, SyncReturnsTheResultOrRethrows) {
    DispatchQueue queue("orvia.test.sync");
    EXPECT_EQ(queue.sync([] { return 42; }), 42);
    queue.sync([] {});
    // The exception thrown on the worker reaches the caller through the packaged_task's future.
    EXPECT_THROW(queue.sync([]() -> int { throw std::runtime_error("failed on the queue"); }), std::runtime_error);
    EXPECT_EQ(queue.sync([] { return 1; }), 1);  // the queue carries on
}

TEST(DispatchQueue, SyncThatWouldDeadlockIsRefused) {
    auto a = std::make_shared<DispatchQueue>("orvia.test.a");
    auto b = std::make_shared<DispatchQueue>("orvia.test.b");
    struct Row {
        const char* name;
        std::function<void()> attempt;  // runs on the test thread
    };
    const std::vector<Row> rows = {
        {"sync on a from a's async work",
         [&] {
             std::promise<void> done;
             // A promise carries the outcome back, since an exception thrown in async work would
             // otherwise never reach the test thread.
             a->async([&] {
                 try {
                     a->sync([] {});
                     done.set_value();
                 } catch (...) {
                     done.set_exception(std::current_exception());
                 }
             });
             done.get_future().get();
         }},
        {"sync on a from a's sync work", [&] { a->sync([&] { a->sync([] {}); }); }},
        {"sync on a from b's work that a waits on", [&] { a->sync([&] { b->sync([&] { a->sync([] {}); }); }); }},
    };
    // Each row must throw rather than hang; the nested rows depend on postForCaller marking
    // waiting queues current.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_THROW(row.attempt(), DispatchDeadlockError);
    }
    // Waiting on another queue from inside one is fine.
    EXPECT_EQ(a->sync([&] { return b->sync([] { return 7; }); }), 7);
}

TEST(DispatchQueue, DestructionRunsQueuedWorkThenStops) {
    auto count = std::make_shared<std::atomic<int>>(0);
    {
        DispatchQueue queue("orvia.test.end");
        // Each closure holds a copy of count, so use_count falling back to 1 shows every closure
        // was destroyed.
        for (int i = 0; i < 50; ++i) queue.async([count] { ++*count; });
    }
    EXPECT_EQ(count->load(), 50);
    EXPECT_EQ(count.use_count(), 1);  // no work, and none of its captures, survive
}

TEST(DispatchQueue, MayBeDestroyedByItsOwnWork) {
    // The last owner of the queue is released inside the queue's own work.
    struct LastOwner {
        LastOwner(std::shared_ptr<DispatchQueue> queue, std::promise<void>* released)
            : queue(std::move(queue)), released(released) {}
        LastOwner(const LastOwner&) = delete;
        std::shared_ptr<DispatchQueue> queue;
        std::promise<void>* released;
        ~LastOwner() {
            queue.reset();
            released->set_value();
        }
    };
    std::promise<void> released;
    auto queue = std::make_shared<DispatchQueue>("orvia.test.self");
    // After queue.reset(), owner holds the only queue reference. Moving owner into the closure
    // makes that closure the last owner, so ~DispatchQueue runs on the worker and takes
    // shutdown()'s detach path.
    auto owner = std::make_shared<LastOwner>(queue, &released);
    queue.reset();
    owner->queue->async([owner = std::move(owner)] {});
    // ~LastOwner sets this after dropping the queue, so the wait ends only once the queue is gone.
    released.get_future().wait();
}

TEST(DispatchQueue, TimerIntervalMustBePositive) {
    DispatchQueue queue("orvia.test.badtimer");
    // The one-argument overload passes 0 s as both initial delay and interval.
    EXPECT_THROW((void)queue.scheduleTimer(0s, [] {}), std::invalid_argument);
}

// ---- virtual time -----------------------------------------------------------

class VirtualTimeQueue : public ::testing::Test {
protected:
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<DispatchQueue> queue = std::make_shared<DispatchQueue>("orvia.test.virtual", clock);
    std::vector<std::string> events;  // written on the queue; read after advance() returned

    // Measured from VirtualClock::defaultStart(); record() truncates it to whole seconds.
    double elapsed() const { return std::chrono::duration<double>(clock->now() - VirtualClock::defaultStart()).count(); }

    tessaly::Work record(std::string name) {
        return [this, name] {
            // Work run off the queue gets a suffix, so the expected strings match only work run on
            // the queue's thread.
            std::string where = queue->isCurrent() ? "" : " off the queue";
            events.push_back(name + "@" + std::to_string(static_cast<int>(elapsed())) + where);
        };
    }
};

TEST_F(VirtualTimeQueue, DelayedWorkRunsInTimeOrderOnTheQueueWhenDue) {
    queue->asyncAfter(3s, record("c"));
    queue->asyncAfter(1s, record("a"));
    queue->asyncAfter(2s, record("b1"));
    queue->asyncAfter(2s, record("b2"));
    queue->asyncAfter(10s, record("later"));
    // Stops 1 ms short of c. b1 and b2, both due at 2 s, keep the order they were scheduled in.
    clock->advance(2999ms);
    EXPECT_EQ(events, (std::vector<std::string>{"a@1", "b1@2", "b2@2"}));
    clock->advance(1ms);
    EXPECT_EQ(events.back(), "c@3");
    clock->advance(7s);
    EXPECT_EQ(events.back(), "later@10");
    EXPECT_EQ(clock->pendingCount(), 0u);
}

TEST_F(VirtualTimeQueue, CancelledWorkNeverRuns) {
    auto cancelledEarly = queue->asyncAfter(1s, record("cancelled early"));
    std::shared_ptr<tessaly::DispatchWorkItem> victim;
    // Scheduled before victim for the same instant, so it runs first and cancels victim. victim is
    // assigned before advance(), so the lambda finds it non-null.
    queue->asyncAfter(2s, [&] { victim->cancel(); });
    victim = queue->asyncAfter(2s, record("cancelled by earlier work"));
    queue->asyncAfter(2s, record("kept"));
    cancelledEarly->cancel();
    EXPECT_TRUE(cancelledEarly->isCancelled());
    clock->advance(5s);
    EXPECT_EQ(events, (std::vector<std::string>{"kept@2"}));
    EXPECT_TRUE(victim->isCancelled());
}

TEST_F(VirtualTimeQueue, RetryScheduleChainsFromEachAttempt) {
    // A retry ladder as message delivery uses it: 30 s, then 60 s, then 120 s.
    const std::vector<tessaly::Duration> ladder = {30s, 60s, 120s};
    std::vector<int> attempts;
    std::function<void(std::size_t)> attempt = [&](std::size_t step) {
        attempts.push_back(static_cast<int>(elapsed()));
        if (step < ladder.size()) queue->asyncAfter(ladder[step], [&, step] { attempt(step + 1); });
    };
    queue->async([&] { attempt(0); });
    // Ensures attempt(0) ran and scheduled its first retry at time 0 before the clock moves.
    queue->sync([] {});
    clock->advance(1h);
    // Each delay counts from the attempt that scheduled it: 0, 0+30, 30+60, 90+120.
    EXPECT_EQ(attempts, (std::vector<int>{0, 30, 90, 210}));
}

TEST_F(VirtualTimeQueue, TimerTicksAtItsInstantsUntilCancelled) {
    struct Row {
        const char* name;
        tessaly::Duration initialDelay, interval, advanceBy;
        std::vector<int> expected;
    };
    const std::vector<Row> rows = {
        {"first tick after one interval", 5s, 5s, 17s, {5, 10, 15}},
        {"initial delay of its own", 1s, 60s, 200s, {1, 61, 121, 181}},
        {"immediate first tick", 0s, 100ms, 250ms, {0, 0, 0}},  // 0, 0.1, 0.2 s as whole seconds
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<int> ticks;
        // Each row starts where the previous row's advances left the clock, so tick times are
        // measured from this start.
        const auto start = clock->now();
        auto timer = queue->scheduleTimer(row.initialDelay, row.interval, [&] {
            ticks.push_back(static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(clock->now() - start).count()));
        });
        clock->advance(row.advanceBy);
        EXPECT_EQ(ticks, row.expected);
        timer->cancel();
        EXPECT_TRUE(timer->isCancelled());
        const auto count = ticks.size();
        // A second advance of the same length must add no ticks after cancel().
        clock->advance(row.advanceBy);
        EXPECT_EQ(ticks.size(), count);
    }
}

TEST_F(VirtualTimeQueue, TimerCancelledFromItsOwnHandlerStops) {
    int ticks = 0;
    std::shared_ptr<tessaly::DispatchTimer> timer;
    timer = queue->scheduleTimer(1s, [&] {
        if (++ticks == 3) timer->cancel();
    });
    clock->advance(10s);
    EXPECT_EQ(ticks, 3);
    // Zero pending shows the third tick's rescheduling found the handler cleared and queued
    // nothing.
    EXPECT_EQ(clock->pendingCount(), 0u);
}

TEST_F(VirtualTimeQueue, ReleasingTheTimerHandleStopsIt) {
    int ticks = 0;
    auto timer = queue->scheduleTimer(1s, [&] { ++ticks; });
    clock->advance(2s);
    // Releasing the only handle runs ~DispatchTimer, which cancels; only the ticks at 1 s and 2 s
    // were counted.
    timer.reset();
    clock->advance(5s);
    EXPECT_EQ(ticks, 2);
}

TEST_F(VirtualTimeQueue, ThrowingTimerHandlerKeepsTicking) {
    int ticks = 0;
    auto timer = queue->scheduleTimer(1s, [&] {
        ++ticks;
        throw std::runtime_error("tick failed");
    });
    clock->advance(3s);
    // The handler throws at 1, 2 and 3 s and is still called each time.
    EXPECT_EQ(ticks, 3);
}

TEST_F(VirtualTimeQueue, DelayedWorkOfADestroyedQueueIsDropped) {
    auto captured = std::make_shared<int>(0);
    queue->asyncAfter(1s, [captured] { ++*captured; });
    // The queue is destroyed before its 1 s item is due; the assertions expect advance() to run
    // nothing and the capture to be released.
    queue.reset();
    EXPECT_EQ(clock->advance(2s), 0u);
    EXPECT_EQ(*captured, 0);
    EXPECT_EQ(captured.use_count(), 1);
}

// ---- the main queue ---------------------------------------------------------

class MainQueueTest : public ::testing::Test {
protected:
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<RunLoop> loop = RunLoop::create();
    // Members initialise in declaration order, so main below reads the queue this line installs.
    tessaly::ScopedMainQueue scoped{std::make_shared<DispatchQueue>("main", loop, clock)};
    std::shared_ptr<DispatchQueue> main = DispatchQueue::main();
};

TEST_F(MainQueueTest, RunsOnlyWhenDrainedInPostingOrder) {
    EXPECT_TRUE(main->isCurrent());
    std::vector<int> order;
    DispatchQueue background("orvia.test.background");
    std::atomic<bool> mainWasCurrent{true};
    background.async([&] {
        mainWasCurrent = DispatchQueue::main()->isCurrent();
        for (int i = 0; i < 3; ++i) DispatchQueue::main()->async([&order, i] { order.push_back(i); });
    });
    background.sync([] {});
    EXPECT_FALSE(mainWasCurrent.load());
    main->async([&] { main->async([&] { order.push_back(4); }); });
    main->async([&] { order.push_back(3); });
    EXPECT_TRUE(order.empty());
    // Six runs: three from background, the two outer posts, and the inner post made while
    // draining. drain() keeps going until the queue is empty, so 4 lands after 3.
    EXPECT_EQ(loop->drain(), 6u);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    // The test thread is the main thread, where the main queue is current, so sync is refused.
    EXPECT_THROW(main->sync([] {}), DispatchDeadlockError);
}

TEST_F(MainQueueTest, PerformOnMainRunsAtOnceOnTheMainThreadOrHopsThere) {
    EXPECT_EQ(DispatchQueue::performOnMain([] { return std::this_thread::get_id(); }), std::this_thread::get_id());

    DispatchQueue background("orvia.test.hop");
    std::atomic<bool> hopped{false};
    std::thread::id ranOn;
    background.async([&] {
        ranOn = DispatchQueue::performOnMain([] { return std::this_thread::get_id(); });
        hopped = true;
    });
    // Pumping the main loop serves the sync that performOnMain issued from the background thread.
    loop->runUntil([&] { return hopped.load(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    // Inside a sync call the main thread is waiting on, "on main" holds.
    EXPECT_EQ(background.sync([] { return DispatchQueue::performOnMain([] { return 5; }); }), 5);
    // An exception from the direct, on-main path propagates as well.
    EXPECT_THROW(DispatchQueue::performOnMain([]() -> int { throw std::runtime_error("no"); }), std::runtime_error);
}

TEST_F(MainQueueTest, DelayedMainWorkRunsWhileTheClockAdvances) {
    std::vector<int> order;
    main->asyncAfter(2s, [&] { order.push_back(2); });
    main->asyncAfter(1s, [&] { order.push_back(1); });
    // Due main work runs during advance(), in due order, without the test draining the loop.
    clock->advance(2s);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(MainQueueTest, QueueTimerThatHopsToMainIsServedDuringAdvance) {
    // A reconnect timer on a connection's queue sets a status on the main
    // thread synchronously; advancing from the main thread must not deadlock.
    DispatchQueue connection("orvia.test.connection", clock);
    std::vector<int> statusChanges;
    auto timer = connection.scheduleTimer(10s, [&] {
        DispatchQueue::performOnMain([&] { statusChanges.push_back(static_cast<int>(statusChanges.size())); });
    });
    // Ticks at 10, 20 and 30 s each block in sync on main while the main thread is inside
    // advance(); three entries show those calls were served.
    clock->advance(30s);
    EXPECT_EQ(statusChanges, (std::vector<int>{0, 1, 2}));
}

TEST(MainQueueDefault, IsOneQueueBoundToTheMainThread) {
    auto main = DispatchQueue::main();
    // Repeated calls return the same shared_ptr.
    EXPECT_EQ(main, DispatchQueue::main());
    EXPECT_EQ(main->label(), "main");
    EXPECT_TRUE(main->isCurrent());  // gtest runs tests on the process's main thread
}

TEST(DispatchQueueSystemClock, TimerTicksInRealTimeAndStops) {
    // Real time, but no timing assertion: only that ticks arrive and then stop.
    auto loop = RunLoop::create();
    DispatchQueue queue("orvia.test.real", loop, tessaly::systemClock());
    int ticks = 0;
    auto timer = queue.scheduleTimer(1ms, [&] { ++ticks; });
    // A real 1 ms timer on a RunLoop; runUntil() pumps the loop until three ticks have run.
    loop->runUntil([&] { return ticks >= 3; });
    timer->cancel();
    // Runs any tick already posted before cancel(), so atCancel includes it.
    loop->drain();
    const int atCancel = ticks;
    bool finished = false;
    // Waiting another 5 ms of real time through a delayed item gives any stray tick a chance to
    // appear.
    queue.asyncAfter(5ms, [&] { finished = true; });
    loop->runUntil([&] { return finished; });
    EXPECT_EQ(ticks, atCancel);
}

}  // namespace
