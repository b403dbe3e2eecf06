/*
 * Implements the test RunLoop, a per-thread record of active executors, and the blocking hand-off
 * runToCompletion. Each RunLoop keeps a weak reference to itself in a process-wide registry under
 * its owner thread. current() searches that registry and the destructor prunes it. Queued work
 * runs only when a thread calls runOne(), drain() or runUntil(), and always inside an ActiveScope,
 * so nested calls see the loop as current. runToCompletion posts work wrapped with a completion
 * signal, then either keeps the waiting thread's own loop running or blocks on a condition
 * variable until the signal fires.
 */
#include "tessaly/platform/Executor.hpp"

#include "tessaly/platform/Log.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <map>

namespace tessaly {

namespace {

// Stack of executors marked current on this thread. ActiveScope pushes onto it and truncates it
// back, so scopes must end in the reverse order of their creation.
thread_local std::vector<const Executor*> tlsActive;

// Loops by owning thread, so a waiting thread can keep its own loop running.
struct LoopRegistry {
    std::mutex mutex;
    // One thread may own several loops. Weak references keep the registry from prolonging a loop's
    // life, and RunLoop destructors remove the expired entries.
    std::multimap<std::thread::id, std::weak_ptr<RunLoop>> loops;

    // Never destroyed: loops may be released by other statics' destructors at exit.
    static LoopRegistry& instance() {
        static auto* registry = new LoopRegistry;
        return *registry;
    }
};

}  // namespace

std::shared_ptr<RunLoop> RunLoop::create() { return create(std::this_thread::get_id()); }

std::shared_ptr<RunLoop> RunLoop::create(std::thread::id owner) {
    // Passkey is private, so only these create overloads can build a loop, and every loop they
    // build is registered.
    auto loop = std::make_shared<RunLoop>(Passkey{}, owner);
    auto& registry = LoopRegistry::instance();
    std::lock_guard lock(registry.mutex);
    // Registered before it is returned, so current() on the owner thread sees the new loop at
    // once.
    registry.loops.emplace(owner, loop);
    return loop;
}

RunLoop::RunLoop(Passkey, std::thread::id owner) : owner_(owner) {}

RunLoop::~RunLoop() {
    auto& registry = LoopRegistry::instance();
    std::lock_guard lock(registry.mutex);
    auto [first, last] = registry.loops.equal_range(owner_);
    // In the destructor this loop's own weak_ptr already fails to lock, so its entry is erased
    // here along with any other expired entry for the same owner; live loops stay.
    for (auto it = first; it != last;) {
        auto held = it->second.lock();
        if (!held) {  // this loop (its weak reference already expired) or another dead one
            it = registry.loops.erase(it);
        } else {
            ++it;
        }
    }
}

std::shared_ptr<RunLoop> RunLoop::current() {
    auto& registry = LoopRegistry::instance();
    std::lock_guard lock(registry.mutex);
    // A multimap keeps entries with equal keys in insertion order, so the last live one found is
    // the newest. For example, with loops A then B created on this thread and B released, the
    // result is A.
    auto [first, last] = registry.loops.equal_range(std::this_thread::get_id());
    std::shared_ptr<RunLoop> newest;
    for (auto it = first; it != last; ++it) {
        if (auto loop = it->second.lock()) newest = std::move(loop);
    }
    return newest;
}

void RunLoop::post(Work work) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    // Notified after the lock is released, so a woken waiter in takeOne() does not immediately
    // block on the mutex.
    wake_.notify_all();
}

bool RunLoop::isCurrent() const {
    // Also true on another thread while it runs a synchronous call for this loop under an
    // ActiveScope.
    return std::this_thread::get_id() == owner_ || detail::isActive(this);
}

Work RunLoop::takeOne(bool wait) {
    std::unique_lock lock(mutex_);
    // Bounded, so that a condition changed by another thread without wakeUp() is still seen.
    if (wait) wake_.wait_for(lock, std::chrono::milliseconds(10), [&] { return !queue_.empty() || woken_; });
    // Any take clears the flag, so one wakeUp() causes a single extra check of the runUntil()
    // condition.
    woken_ = false;
    // An empty Work means the wait timed out or was only a wakeUp(), and runUntil() simply
    // rechecks its condition.
    if (queue_.empty()) return {};
    Work work = std::move(queue_.front());
    queue_.pop_front();
    return work;
}

bool RunLoop::runOne() {
    Work work = takeOne(false);
    if (!work) return false;
    // Marks this loop current while the item runs, so work that calls runToCompletion() on this
    // loop runs inline instead of waiting on itself.
    detail::ActiveScope scope({this});
    detail::runGuarded(work, "main run loop");
    return true;
}

std::size_t RunLoop::drain() {
    std::size_t count = 0;
    while (runOne()) ++count;
    return count;
}

void RunLoop::runUntil(const std::function<bool()>& done) {
    // done is checked before the first wait, so a condition that is already true returns without
    // running any queued work.
    while (!done()) {
        Work work = takeOne(true);
        if (work) {
            detail::ActiveScope scope({this});
            detail::runGuarded(work, "main run loop");
        }
    }
}

void RunLoop::wakeUp() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wake_.notify_all();
}

std::size_t RunLoop::pendingCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

namespace detail {

// Records the stack size before pushing, so the destructor removes exactly what this scope added,
// even when entries repeat ones already present.
ActiveScope::ActiveScope(const std::vector<const Executor*>& executors) : restoreSize_(tlsActive.size()) {
    tlsActive.insert(tlsActive.end(), executors.begin(), executors.end());
}

ActiveScope::~ActiveScope() { tlsActive.resize(restoreSize_); }

bool isActive(const Executor* executor) {
    return std::find(tlsActive.begin(), tlsActive.end(), executor) != tlsActive.end();
}

std::vector<const Executor*> callerContext() {
    std::vector<const Executor*> context = tlsActive;
    // The owned loop may already be listed from tlsActive and then appears twice, which isActive()
    // does not mind.
    if (auto loop = RunLoop::current()) context.push_back(loop.get());
    return context;
}

void runGuarded(const Work& work, std::string_view where) noexcept {
    try {
        work();
    } catch (const std::exception& error) {
        TLOG_ERROR("work on {} threw: {}", where, error.what());
    } catch (...) {
        TLOG_ERROR("work on {} threw a non-standard exception", where);
    }
}

namespace {

// Shared between the waiting thread and the posted closure. done is only read and written under
// mutex.
struct Completion {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    std::shared_ptr<RunLoop> waiterLoop;

    bool isDone() {
        std::lock_guard lock(mutex);
        return done;
    }

    void signal() {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        cv.notify_all();
        // A waiter that runs its own loop sits in runUntil(), not on cv, so it has to be woken
        // through the loop to recheck isDone().
        if (waiterLoop) waiterLoop->wakeUp();
    }
};

// Signals when the last copy of the work closure is destroyed: after the work
// ran, or when the executor dropped it unrun.
struct CompletionSignal {
    explicit CompletionSignal(std::shared_ptr<Completion> completion) : completion(std::move(completion)) {}
    // Runs when the last shared_ptr to this object goes, that is, when the closure holding it is
    // destroyed, whether or not the work ran.
    ~CompletionSignal() { completion->signal(); }
    CompletionSignal(const CompletionSignal&) = delete;
    CompletionSignal& operator=(const CompletionSignal&) = delete;
    std::shared_ptr<Completion> completion;
};

}  // namespace

void runToCompletion(const std::shared_ptr<Executor>& executor, Work work) {
    // Runs inline when already on that executor, because waiting for its own queue from inside it
    // would never finish.
    if (executor->isCurrent()) {
        runGuarded(work, "the current executor");
        return;
    }
    auto completion = std::make_shared<Completion>();
    // Captured before posting, so signal() can reach the waiting loop even if the work finishes at
    // once.
    completion->waiterLoop = RunLoop::current();
    auto signal = std::make_shared<CompletionSignal>(completion);
    // The signal is moved into the closure, so only the closure and any copies the executor makes
    // hold it. Completion therefore fires when the executor lets go of the work.
    executor->post([work = std::move(work), signal = std::move(signal)] { runGuarded(work, "a due timer"); });
    if (completion->waiterLoop) {
        // Keeps serving this thread's loop, so work the target hops back here with synchronously
        // can still run while we wait.
        completion->waiterLoop->runUntil([&] { return completion->isDone(); });
    } else {
        std::unique_lock lock(completion->mutex);
        // A thread without a loop simply blocks. The predicate absorbs spurious wake-ups.
        completion->cv.wait(lock, [&] { return completion->done; });
    }
}

}  // namespace detail

}  // namespace tessaly
