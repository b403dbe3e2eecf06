#pragma once

// Labelled serial queues, delayed work, cancellable work items and repeating
// timers, all timed through an injectable Clock.
//
//   auto queue = std::make_shared<tessaly::DispatchQueue>("APRSManager-background");
//   queue->async([weak = weak_from_this()] { if (auto self = weak.lock()) self->work(); });
//   auto retry = queue->asyncAfter(std::chrono::seconds(30), [...] { ... });
//   retry->cancel();
//   auto timer = queue->scheduleTimer(std::chrono::seconds(60), [...] { ... });
//   int count = queue->sync([&] { return pending.size(); });
//
// Lifetimes. Work runs later, on another thread: capture std::shared_ptr or
// std::weak_ptr to the objects it uses, never raw pointers or references to
// things that may be gone by then. A queue keeps work only through its thread
// and its clock; nothing keeps the queue itself alive.
//
// Order. Work posted with async() runs one item at a time, in posting order,
// on the queue's own thread (a queue built on an Executor runs where that
// executor runs it: the main queue runs on the main thread).
//
// sync() refuses to deadlock on itself: called from work running on the same
// queue, directly or through a chain of sync() calls that the queue is waiting
// on, it throws DispatchDeadlockError instead of hanging. Anything else that
// blocks the queue (work waiting for a second queue that waits for the first)
// is the caller's to avoid.
//
// Destruction. Destroying a queue lets its thread finish the work already
// queued and then joins it; work posted afterwards and delayed work not yet
// due are dropped (destroyed unrun). Destroying a queue from its own work
// (the last owner released there) is allowed: the thread is then detached and
// ends after the queued work.
//
// Time. asyncAfter() and timers schedule through the queue's clock. With a
// VirtualClock they run when the test advances the clock past their time, each
// to completion on the queue's thread before advance() goes on (see Clock.hpp).
//
// The main queue. DispatchQueue::main() is the queue of the main thread. In
// the program Orvia installs one built on an Executor over the Qt event loop
// (setMain at start-up). By default, and in tests, it is built on a RunLoop that
// the test drains itself; ScopedMainQueue installs a fresh one for one test:
//
//   auto loop = tessaly::RunLoop::create();
//   tessaly::ScopedMainQueue main(std::make_shared<tessaly::DispatchQueue>("main", loop, clock));
//   ...; loop->drain();

#include "tessaly/platform/Clock.hpp"
#include "tessaly/platform/Executor.hpp"

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace tessaly {

// Thrown by sync() when waiting would deadlock the calling queue.
class DispatchDeadlockError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A piece of work that can be cancelled until it starts. Cancelling releases
// the work (and what it captured) at once; a run already in progress finishes.
class DispatchWorkItem {
public:
    explicit DispatchWorkItem(Work work);

    // Runs the work on the calling thread unless the item was cancelled.
    void perform();
    void cancel();
    bool isCancelled() const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const Work> work_;
};

// A repeating timer. It fires at start + k x interval (k = 1, 2, ...); a tick
// that comes too late to keep up skips the instants already missed rather than
// firing in a burst. It stops when cancelled (also from inside its own
// handler) or when its last handle is released. A handler that throws is
// logged and the timer goes on.
class DispatchTimer {
public:
    struct Core;
    explicit DispatchTimer(std::shared_ptr<Core> core);
    ~DispatchTimer();
    DispatchTimer(const DispatchTimer&) = delete;
    DispatchTimer& operator=(const DispatchTimer&) = delete;

    void cancel();
    bool isCancelled() const;
    Duration interval() const;

private:
    std::shared_ptr<Core> core_;
};

namespace detail {
class SerialThread;
}

class DispatchQueue {
public:
    // A serial queue with a thread of its own, named after the label.
    explicit DispatchQueue(std::string label, std::shared_ptr<Clock> clock = defaultClock());
    // A queue whose work runs on `executor` (the main queue).
    DispatchQueue(std::string label, std::shared_ptr<Executor> executor, std::shared_ptr<Clock> clock = defaultClock());
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    // The queue of the main thread (see the top of this file).
    static std::shared_ptr<DispatchQueue> main();
    // Installs `queue` as the main queue (null: a fresh default one on next
    // use) and returns the previous one. For start-up and tests' set-up.
    static std::shared_ptr<DispatchQueue> setMain(std::shared_ptr<DispatchQueue> queue);

    // Runs `body` at once when called on the main thread, else on the main queue
    // while the caller waits; returns its result or rethrows its exception.
    template <class F>
    static std::invoke_result_t<F&> performOnMain(F&& body);

    const std::string& label() const { return label_; }
    const std::shared_ptr<Clock>& clock() const { return clock_; }
    const std::shared_ptr<Executor>& executor() const { return executor_; }
    // True on this queue's thread (and inside sync() calls it is waiting on).
    bool isCurrent() const { return executor_->isCurrent(); }

    void async(Work work);
    void async(const std::shared_ptr<DispatchWorkItem>& item);

    // Runs `body` on the queue after the work queued before it, waits for it and
    // returns its result or rethrows its exception. Throws DispatchDeadlockError
    // when called from this queue, std::future_error when the queue is shutting
    // down and drops the call.
    template <class F>
    std::invoke_result_t<F&> sync(F&& body);

    // Queues the work once `delay` has passed on the queue's clock; a delay of
    // zero or less queues it at once. The returned item cancels it.
    std::shared_ptr<DispatchWorkItem> asyncAfter(Duration delay, Work work);
    void asyncAfter(Duration delay, const std::shared_ptr<DispatchWorkItem>& item);

    // A repeating timer on this queue, first firing after `initialDelay`
    // (default: one interval). Keep the handle: releasing it stops the timer.
    // The interval must be positive (std::invalid_argument otherwise).
    [[nodiscard]] std::shared_ptr<DispatchTimer> scheduleTimer(Duration interval, Work handler);
    [[nodiscard]] std::shared_ptr<DispatchTimer> scheduleTimer(Duration initialDelay, Duration interval, Work handler);

private:
    // Posts work that runs with the caller's queues marked current (for sync).
    void postForCaller(Work work);
    [[noreturn]] void refuseDeadlock() const;

    std::string label_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<detail::SerialThread> thread_;
    std::shared_ptr<Executor> executor_;
};

// Makes `queue` the main queue for its lifetime, then puts the previous back.
class ScopedMainQueue {
public:
    explicit ScopedMainQueue(std::shared_ptr<DispatchQueue> queue) : previous_(DispatchQueue::setMain(std::move(queue))) {}
    ~ScopedMainQueue() { DispatchQueue::setMain(std::move(previous_)); }
    ScopedMainQueue(const ScopedMainQueue&) = delete;
    ScopedMainQueue& operator=(const ScopedMainQueue&) = delete;

private:
    std::shared_ptr<DispatchQueue> previous_;
};

template <class F>
std::invoke_result_t<F&> DispatchQueue::sync(F&& body) {
    using Result = std::invoke_result_t<F&>;
    if (isCurrent()) refuseDeadlock();
    auto task = std::make_shared<std::packaged_task<Result()>>([&body]() -> Result { return std::invoke(body); });
    auto result = task->get_future();
    postForCaller([task] { (*task)(); });
    return result.get();
}

template <class F>
std::invoke_result_t<F&> DispatchQueue::performOnMain(F&& body) {
    auto queue = main();
    if (queue->isCurrent()) return std::invoke(body);
    return queue->sync(std::forward<F>(body));
}

}  // namespace tessaly
