/*
 * Implements both clocks over one deadline-ordered heap of work, each item tagged with a deadline
 * and a sequence number. The SystemClock drains the heap from a timer thread that starts on the
 * first schedule() and posts due work to its executor. The VirtualClock drains it only inside
 * advance(): it runs each item to completion and first moves its readings to that item's deadline.
 * Both release their mutex before handing work over, and both destroy the handed item outside the
 * lock. A process-wide default-clock slot with its own mutex lets start-up or tests swap in
 * another clock.
 */
#include "tessaly/platform/Clock.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace tessaly {

namespace {

struct Scheduled {
    Instant deadline;
    // Taken from a counter that only grows, so items with equal deadlines come out in the order
    // they were scheduled.
    std::uint64_t sequence;
    std::weak_ptr<Executor> executor;
    Work work;
};

// Orders a heap so that the earliest deadline (then the earliest scheduled) is on top.
bool later(const Scheduled& a, const Scheduled& b) {
    // The std heap functions keep the greatest element on top, so a "greater" comparison puts the
    // earliest item there. For items at 2s with sequences 5 and 6, sequence 5 comes out first.
    if (a.deadline != b.deadline) return a.deadline > b.deadline;
    return a.sequence > b.sequence;
}

// A deadline-ordered set of scheduled work.
class Schedule {
public:
    void add(Instant deadline, std::weak_ptr<Executor> executor, Work work) {
        items_.push_back(Scheduled{deadline, nextSequence_++, std::move(executor), std::move(work)});
        std::push_heap(items_.begin(), items_.end(), later);
    }

    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    Instant firstDeadline() const { return items_.front().deadline; }

    Scheduled takeFirst() {
        std::pop_heap(items_.begin(), items_.end(), later);
        Scheduled first = std::move(items_.back());
        items_.pop_back();
        return first;
    }

    // Empties the schedule in one step, so the caller can destroy the items after releasing its
    // lock.
    std::vector<Scheduled> takeAll() { return std::exchange(items_, {}); }

private:
    std::vector<Scheduled> items_;
    std::uint64_t nextSequence_ = 0;
};

}  // namespace

// ---- SystemClock ------------------------------------------------------------

struct SystemClock::State {
    std::mutex mutex;
    std::condition_variable changed;
    Schedule schedule;
    bool stopping = false;
    std::thread thread;

    void run() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (schedule.empty()) {
                changed.wait(lock);
                continue;
            }
            if (schedule.firstDeadline() > std::chrono::steady_clock::now()) {
                // After any wake-up the loop starts over, because an earlier deadline may have
                // been added or stopping set in the meantime.
                changed.wait_until(lock, schedule.firstDeadline());
                continue;
            }
            Scheduled due = schedule.takeFirst();
            // Unlocked while posting, so schedule() calls from other threads or from the executor
            // do not wait on the post.
            lock.unlock();
            if (auto executor = due.executor.lock()) executor->post(std::move(due.work));
            due = Scheduled{};  // destroy dropped work outside the lock
            lock.lock();
        }
    }
};

SystemClock::SystemClock() : state_(std::make_shared<State>()) {}

SystemClock::~SystemClock() {
    std::vector<Scheduled> dropped;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        // Pending work is moved out under the lock and destroyed when `dropped` goes out of scope,
        // after the thread has been joined, so its captures are released without the mutex held.
        dropped = state_->schedule.takeAll();
    }
    state_->changed.notify_all();
    if (state_->thread.joinable()) {
        // The last reference can go from work the timer thread itself drops.
        if (state_->thread.get_id() == std::this_thread::get_id()) {
            // Joining a thread from itself throws. Once detached, the thread finishes run() on its
            // own, and its own shared_ptr capture keeps State alive.
            state_->thread.detach();
        } else {
            state_->thread.join();
        }
    }
}

Date SystemClock::now() const { return std::chrono::system_clock::now(); }

Instant SystemClock::uptime() const { return std::chrono::steady_clock::now(); }

void SystemClock::schedule(Instant deadline, std::weak_ptr<Executor> executor, Work work) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) return;
        state_->schedule.add(deadline, std::move(executor), std::move(work));
        if (!state_->thread.joinable()) {
            // The thread holds its own copy of state_, so State can outlive the SystemClock when
            // the thread is detached.
            state_->thread = std::thread([state = state_] { state->run(); });
        }
    }
    state_->changed.notify_all();
}

std::shared_ptr<Clock> systemClock() {
    static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

namespace {

struct DefaultClockSlot {
    std::mutex mutex;
    std::shared_ptr<Clock> clock = systemClock();

    static DefaultClockSlot& instance() {
        static DefaultClockSlot slot;
        return slot;
    }
};

}  // namespace

std::shared_ptr<Clock> defaultClock() {
    auto& slot = DefaultClockSlot::instance();
    std::lock_guard lock(slot.mutex);
    return slot.clock;
}

std::shared_ptr<Clock> setDefaultClock(std::shared_ptr<Clock> clock) {
    auto& slot = DefaultClockSlot::instance();
    std::lock_guard lock(slot.mutex);
    // A null clock restores the system clock, so the default is never left empty.
    return std::exchange(slot.clock, clock ? std::move(clock) : systemClock());
}

// ---- VirtualClock -----------------------------------------------------------

struct VirtualClock::State {
    mutable std::mutex mutex;
    Date date;
    Instant uptime;  // starts at an arbitrary but fixed point
    Schedule schedule;
    bool advancing = false;
};

Date VirtualClock::defaultStart() { return dateFromSecondsSince1970(1704067200.0); }

VirtualClock::VirtualClock(Date start) : state_(std::make_unique<State>()) {
    state_->date = start;
    state_->uptime = Instant(std::chrono::hours(24));
}

VirtualClock::~VirtualClock() = default;

Date VirtualClock::now() const {
    std::lock_guard lock(state_->mutex);
    return state_->date;
}

Instant VirtualClock::uptime() const {
    std::lock_guard lock(state_->mutex);
    return state_->uptime;
}

void VirtualClock::schedule(Instant deadline, std::weak_ptr<Executor> executor, Work work) {
    std::lock_guard lock(state_->mutex);
    state_->schedule.add(deadline, std::move(executor), std::move(work));
}

std::size_t VirtualClock::advance(Duration duration) {
    std::unique_lock lock(state_->mutex);
    if (state_->advancing) {
        // Either work being run by an advance, or a second thread: both would
        // wait on each other or make the order of due work meaningless.
        throw std::logic_error("VirtualClock::advance called while another advance is running");
    }
    state_->advancing = true;
    // Done clears the flag on every exit, including an exception thrown out of work. It first
    // relocks, because the loop may be left with the mutex released and the flag is guarded by it.
    struct Done {
        State& state;
        std::unique_lock<std::mutex>& lock;
        ~Done() {
            if (!lock.owns_lock()) lock.lock();
            state.advancing = false;
        }
    } done{*state_, lock};
    // A negative duration is clamped to zero, so time never moves back; with zero this is
    // runDue().
    const Instant target = state_->uptime + std::max(duration, Duration::zero());
    std::size_t handed = 0;
    while (!state_->schedule.empty() && state_->schedule.firstDeadline() <= target) {
        Scheduled due = state_->schedule.takeFirst();
        // An item whose deadline is already behind the readings runs at the current reading; time
        // is not moved back, which is why the test's -1s item shows "@0.0".
        if (due.deadline > state_->uptime) {
            state_->date += due.deadline - state_->uptime;
            state_->uptime = due.deadline;
        }
        // Released so the work can call schedule(), now() and uptime(). Anything it schedules at
        // or before target is picked up by this same loop.
        lock.unlock();
        if (auto executor = due.executor.lock()) {
            ++handed;
            detail::runToCompletion(executor, std::move(due.work));
        }
        due = Scheduled{};
        lock.lock();
    }
    // Finishes the move to target after the last due item; for example advance(5s) with its last
    // item at 3s adds the remaining 2s.
    state_->date += target - state_->uptime;
    state_->uptime = target;
    return handed;
}

// A date before now() gives a negative duration, which advance() treats as zero, so only
// already-due work runs.
std::size_t VirtualClock::advanceTo(Date date) { return advance(date - now()); }

std::size_t VirtualClock::pendingCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->schedule.size();
}

std::optional<Instant> VirtualClock::nextDeadline() const {
    std::lock_guard lock(state_->mutex);
    if (state_->schedule.empty()) return std::nullopt;
    return state_->schedule.firstDeadline();
}

}  // namespace tessaly
