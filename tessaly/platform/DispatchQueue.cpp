/*
 * Implements labelled serial queues. A DispatchQueue either owns a SerialThread, a worker that
 * drains a mutex-guarded deque in posting order, or forwards work to an injected Executor. Delayed
 * work and timer ticks go through the queue's Clock, which is handed the executor to post each
 * closure to when it falls due. Work items and timers keep their closure in a shared_ptr that
 * cancel() clears under a mutex; a run that has already copied the pointer still finishes. The
 * main queue lives in a slot that is never destroyed and is filled during static initialisation.
 */
#include "tessaly/platform/DispatchQueue.hpp"

#include "tessaly/platform/Log.hpp"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <thread>
#include <utility>

namespace tessaly {

// ---- DispatchWorkItem -------------------------------------------------------

DispatchWorkItem::DispatchWorkItem(Work work) : work_(std::make_shared<const Work>(std::move(work))) {}

// Copies the pointer under the lock and calls it outside the lock. A cancel() from another thread,
// or from the work itself, never waits for a run, and the copy keeps the closure alive until the
// call returns.
void DispatchWorkItem::perform() {
    std::shared_ptr<const Work> work;
    {
        std::lock_guard lock(mutex_);
        work = work_;
    }
    if (work && *work) (*work)();
}

void DispatchWorkItem::cancel() {
    std::shared_ptr<const Work> released;
    std::lock_guard lock(mutex_);
    released = std::move(work_);
    // `released` is destroyed after the lock: its captures may take locks of their own.
}

// The constructor always stores a non-null pointer, so this reads true only after cancel().
bool DispatchWorkItem::isCancelled() const {
    std::lock_guard lock(mutex_);
    return !work_;
}

// ---- the serial thread ------------------------------------------------------

namespace detail {

// The thread's lambda holds a shared_ptr to this object, so it stays alive while run() is
// executing, even after its DispatchQueue is gone.
class SerialThread final : public Executor, public std::enable_shared_from_this<SerialThread> {
public:
    explicit SerialThread(std::string label) : label_(std::move(label)) {}

    // Destroying a joinable std::thread calls std::terminate, so the thread is detached instead.
    ~SerialThread() override {
        if (thread_.joinable()) thread_.detach();  // only when shutdown() never ran
    }

    // Needs shared ownership already in place for shared_from_this(); DispatchQueue calls it
    // straight after make_shared.
    void start() {
        thread_ = std::thread([self = shared_from_this()] { self->run(); });
    }

    // Notifies after unlocking, so the woken worker does not block again at once on the mutex this
    // call still holds.
    void post(Work work) override {
        std::unique_lock lock(mutex_);
        if (stopping_) {
            lock.unlock();
            TLOG_DEBUG("work for queue \"{}\" dropped: the queue is shutting down", label_);
            return;  // `work` is destroyed here, unrun
        }
        queue_.push_back(std::move(work));
        lock.unlock();
        ready_.notify_one();
    }

    bool isCurrent() const override { return isActive(this); }

    // Sets stopping_, so post() drops new work and run() exits once the deque is empty. Then it
    // joins, or detaches when called on the worker itself, because a thread cannot join itself.
    void shutdown() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_one();
        if (!thread_.joinable()) return;
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }

private:
    // Runs each item with the mutex released, so work can post to this same queue. The wait
    // predicate lets a stop end the loop only once the deque is empty.
    void run() {
        // Linux limits thread names to 15 characters.
        pthread_setname_np(pthread_self(), label_.substr(0, 15).c_str());
        ActiveScope scope({this});
        std::unique_lock lock(mutex_);
        while (true) {
            ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) break;  // stopping, and everything queued has run
            Work work = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            runGuarded(work, label_);
            work = nullptr;  // its captures go before the lock is taken again
            lock.lock();
        }
    }

    const std::string label_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Work> queue_;
    // Guarded by mutex_; once set, it is never cleared.
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace detail

// ---- DispatchTimer ----------------------------------------------------------

struct DispatchTimer::Core {
    std::mutex mutex;
    std::shared_ptr<const Work> handler;  // null once cancelled
    Duration interval{};
    // Due time of the pending tick on the clock's uptime scale; advanced only by tick().
    Instant next{};
    std::weak_ptr<Executor> executor;
    // Weak: the pending tick sits in the clock, which must not be kept alive by it.
    std::weak_ptr<Clock> clock;
    std::string label;

    // Returns without scheduling when the clock is gone or the handler was cancelled, which is how
    // the tick chain ends. The scheduled lambda holds core strongly, so a pending tick keeps Core
    // alive after its handle is released.
    static void scheduleNext(const std::shared_ptr<Core>& core) {
        auto clock = core->clock.lock();
        if (!clock) return;
        Instant next;
        std::weak_ptr<Executor> executor;
        {
            std::lock_guard lock(core->mutex);
            if (!core->handler) return;
            next = core->next;
            executor = core->executor;
        }
        clock->schedule(next, std::move(executor), [core] { tick(core); });
    }

    // The handler runs with no lock held, so it may cancel its own timer; the following
    // scheduleNext() then sees the null handler and stops.
    static void tick(const std::shared_ptr<Core>& core) {
        std::shared_ptr<const Work> handler;
        {
            std::lock_guard lock(core->mutex);
            handler = core->handler;
        }
        if (!handler) return;
        detail::runGuarded(*handler, core->label + " timer");
        auto clock = core->clock.lock();
        if (!clock) return;
        const Instant now = clock->uptime();
        {
            std::lock_guard lock(core->mutex);
            core->next += core->interval;
            // Example: interval 5 s and next was 10 s, so after the += next is 15 s. If now is 27
            // s, (27-15)/5+1 = 3 and next becomes 30 s, skipping 15, 20 and 25 s. A due time
            // exactly equal to now is also pushed forward.
            if (core->next <= now) core->next += ((now - core->next) / core->interval + 1) * core->interval;
        }
        scheduleNext(core);
    }
};

DispatchTimer::DispatchTimer(std::shared_ptr<Core> core) : core_(std::move(core)) {}

// Cancelling here is what stops a timer whose last handle is released; Core survives until its
// pending tick runs and finds no handler.
DispatchTimer::~DispatchTimer() { cancel(); }

void DispatchTimer::cancel() {
    std::shared_ptr<const Work> released;
    std::lock_guard lock(core_->mutex);
    released = std::move(core_->handler);
}

bool DispatchTimer::isCancelled() const {
    std::lock_guard lock(core_->mutex);
    return !core_->handler;
}

// interval is written only before the handle exists, so it is read without the lock.
Duration DispatchTimer::interval() const { return core_->interval; }

// ---- DispatchQueue ----------------------------------------------------------

DispatchQueue::DispatchQueue(std::string label, std::shared_ptr<Clock> clock)
    : label_(std::move(label)),
      clock_(clock ? std::move(clock) : defaultClock()),
      thread_(std::make_shared<detail::SerialThread>(label_)),
      executor_(thread_) {
    // Started only once thread_ holds the shared_ptr that start() relies on.
    thread_->start();
}

// No thread is owned here: thread_ stays null and the destructor leaves the executor alone.
DispatchQueue::DispatchQueue(std::string label, std::shared_ptr<Executor> executor, std::shared_ptr<Clock> clock)
    : label_(std::move(label)), clock_(clock ? std::move(clock) : defaultClock()), executor_(std::move(executor)) {
    if (!executor_) throw std::invalid_argument("DispatchQueue needs an executor");
}

DispatchQueue::~DispatchQueue() {
    if (thread_) thread_->shutdown();
}

void DispatchQueue::async(Work work) { executor_->post(std::move(work)); }

// The item is captured by shared_ptr, so cancelling before the executor reaches it makes the
// queued run a no-op.
void DispatchQueue::async(const std::shared_ptr<DispatchWorkItem>& item) {
    executor_->post([item] { item->perform(); });
}

// Captures the caller's context on the posting thread and enters it around the work. This lets a
// nested sync() back onto a queue the caller is blocked on see isCurrent() and throw instead of
// hanging.
void DispatchQueue::postForCaller(Work work) {
    executor_->post([context = detail::callerContext(), work = std::move(work)] {
        detail::ActiveScope scope(context);
        work();
    });
}

void DispatchQueue::refuseDeadlock() const {
    throw DispatchDeadlockError("sync on queue \"" + label_ + "\" from work that queue is running would deadlock");
}

std::shared_ptr<DispatchWorkItem> DispatchQueue::asyncAfter(Duration delay, Work work) {
    auto item = std::make_shared<DispatchWorkItem>(std::move(work));
    asyncAfter(delay, item);
    return item;
}

// Example: a delay of 2 s at uptime 10 s schedules the item for uptime 12 s; a non-positive delay
// bypasses the clock.
void DispatchQueue::asyncAfter(Duration delay, const std::shared_ptr<DispatchWorkItem>& item) {
    if (delay <= Duration::zero()) {
        async(item);
        return;
    }
    clock_->schedule(clock_->uptime() + delay, executor_, [item] { item->perform(); });
}

std::shared_ptr<DispatchTimer> DispatchQueue::scheduleTimer(Duration interval, Work handler) {
    return scheduleTimer(interval, interval, std::move(handler));
}

// A negative initialDelay is clamped to zero, making the first tick due at once. scheduleNext()
// runs before the handle is returned, so a tick may already be pending when the caller receives
// the timer.
std::shared_ptr<DispatchTimer> DispatchQueue::scheduleTimer(Duration initialDelay, Duration interval, Work handler) {
    if (interval <= Duration::zero()) throw std::invalid_argument("timer interval must be positive");
    auto core = std::make_shared<DispatchTimer::Core>();
    core->handler = std::make_shared<const Work>(std::move(handler));
    core->interval = interval;
    core->next = clock_->uptime() + std::max(initialDelay, Duration::zero());
    core->executor = executor_;
    core->clock = clock_;
    core->label = label_;
    DispatchTimer::Core::scheduleNext(core);
    return std::make_shared<DispatchTimer>(std::move(core));
}

// ---- the main queue ---------------------------------------------------------

namespace {

// libtessaly is loaded, and its statics initialised, on the process's main thread.
const std::thread::id gMainThread = std::this_thread::get_id();

struct MainSlot {
    std::mutex mutex;
    std::shared_ptr<DispatchQueue> queue;

    // Never destroyed: the main queue must stay usable from other statics'
    // destructors at exit.
    static MainSlot& instance() {
        static auto* slot = new MainSlot;
        return *slot;
    }
};

// Created now, on the main thread, so that its loop exists before any thread waits on it.
[[maybe_unused]] const bool gMainQueueCreated = static_cast<bool>(DispatchQueue::main());

}  // namespace

// Creates the default queue lazily, on a RunLoop bound to the thread id recorded during static
// initialisation. After setMain(nullptr), the next call builds a fresh one.
std::shared_ptr<DispatchQueue> DispatchQueue::main() {
    auto& slot = MainSlot::instance();
    std::lock_guard lock(slot.mutex);
    if (!slot.queue) slot.queue = std::make_shared<DispatchQueue>("main", RunLoop::create(gMainThread));
    return slot.queue;
}

// Swaps under the slot mutex and returns the previous queue; ScopedMainQueue keeps that queue to
// put it back later.
std::shared_ptr<DispatchQueue> DispatchQueue::setMain(std::shared_ptr<DispatchQueue> queue) {
    auto& slot = MainSlot::instance();
    std::lock_guard lock(slot.mutex);
    return std::exchange(slot.queue, std::move(queue));
}

}  // namespace tessaly
