#pragma once

// Where queued work runs.
//
// An Executor is the small seam between the dispatch layer and whatever owns a
// thread: a DispatchQueue's own worker thread, the drainable RunLoop that plays
// the main thread in tests, or (in the program) the Qt event loop, which Orvia
// adapts without Tessaly ever including Qt:
//
//   class QtMainExecutor final : public tessaly::Executor {
//       void post(tessaly::Work work) override {
//           QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
//       }
//       bool isCurrent() const override {
//           return QThread::currentThread() == qApp->thread() || tessaly::detail::isActive(this);
//       }
//   };
//
// Work is a std::function: whatever it captures must stay valid until it runs,
// so capture std::shared_ptr or std::weak_ptr to objects, never raw pointers or
// references to things that may be gone by then.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <string_view>
#include <thread>
#include <vector>

namespace tessaly {

using Work = std::function<void()>;

class Executor {
public:
    virtual ~Executor() = default;

    // Queues `work` to run after everything posted before it. Callable from any
    // thread. Work handed to an executor that has stopped is destroyed unrun.
    virtual void post(Work work) = 0;

    // True when the calling thread is the one that runs this executor's work, or
    // is running a synchronous call on its behalf (see detail::ActiveScope).
    virtual bool isCurrent() const = 0;
};

// A loop that runs queued work only when a thread asks it to: the main queue
// of tests, drained by the test itself. It is owned by one thread (for
// isCurrent()); any thread may post.
class RunLoop final : public Executor {
    struct Passkey {};

public:
    // A loop owned by the calling thread, or by `owner`.
    static std::shared_ptr<RunLoop> create();
    static std::shared_ptr<RunLoop> create(std::thread::id owner);
    RunLoop(Passkey, std::thread::id owner);
    ~RunLoop() override;
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The most recently created live loop owned by the calling thread, or null.
    static std::shared_ptr<RunLoop> current();

    void post(Work work) override;
    bool isCurrent() const override;

    // Runs work on the calling thread until nothing is queued, including work
    // queued by the work it runs. Returns how many items ran.
    std::size_t drain();
    // Runs the oldest queued item, if any.
    bool runOne();
    // Runs work as it arrives until `done()` is true; `done` is checked before
    // waiting, after every item, on wakeUp() and at least every 10 ms.
    void runUntil(const std::function<bool()>& done);
    // Makes a runUntil() in progress check its condition again.
    void wakeUp();

    std::size_t pendingCount() const;
    std::thread::id owner() const { return owner_; }

private:
    Work takeOne(bool wait);

    const std::thread::id owner_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Work> queue_;
    bool woken_ = false;
};

namespace detail {

// Marks executors as current on this thread for its lifetime: a worker thread
// marks its own executor, and a synchronous call marks the caller's executors
// on the thread that runs it for the caller, so a nested call back to the
// caller's queue is recognised instead of deadlocking.
class ActiveScope {
public:
    explicit ActiveScope(const std::vector<const Executor*>& executors);
    ~ActiveScope();
    ActiveScope(const ActiveScope&) = delete;
    ActiveScope& operator=(const ActiveScope&) = delete;

private:
    std::size_t restoreSize_;
};

bool isActive(const Executor* executor);
// The executors current on this thread, including the loop it owns, if any.
std::vector<const Executor*> callerContext();

// Runs `work`, logging (never propagating) an exception it throws.
void runGuarded(const Work& work, std::string_view where) noexcept;

// Hands `work` to `executor` and blocks until it has run or been dropped. Runs
// it inline when the executor is current. While waiting, a thread that owns a
// RunLoop keeps running that loop's work, so work that hops synchronously to
// the waiting thread's loop still completes. Used by the virtual clock.
void runToCompletion(const std::shared_ptr<Executor>& executor, Work work);

}  // namespace detail

}  // namespace tessaly
