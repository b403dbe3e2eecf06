#pragma once

// The one source of time and of delayed work.
//
// Every delay, timer, retry and time-out in the framework goes through a Clock,
// so that tests can run a whole schedule (reconnect ladders, retry schedules,
// beacon and maintenance timers) in virtual time without sleeping:
//
//   auto clock = std::make_shared<tessaly::VirtualClock>();
//   tessaly::DispatchQueue queue("test", clock);
//   queue.asyncAfter(std::chrono::seconds(5), [&] { ... });
//   clock->advance(std::chrono::seconds(5));   // the work has run when this returns
//
// A clock has two readings: now(), the wall-clock date (which the user or NTP
// may move), and uptime(), monotonic time, on which all deadlines are set.
//
// schedule() hands work to an executor once a deadline is reached. The
// SystemClock does it from one timer thread of its own and the work then runs
// whenever the executor gets to it. The VirtualClock does it while a test
// advances it: due work runs in deadline order (ties in scheduling order), each
// item to completion on its executor's thread before the next is considered,
// with now() and uptime() set to the item's deadline. Work scheduled by due
// work is therefore placed exactly, and a chain of retries runs as it would in
// real time.

#include "tessaly/Date.hpp"
#include "tessaly/platform/Executor.hpp"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

namespace tessaly {

using Duration = std::chrono::nanoseconds;
using Instant = std::chrono::steady_clock::time_point;

// Seconds as a real number (the form delays take in settings) as a Duration.
inline Duration secondsToDuration(double seconds) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
}

class Clock {
public:
    virtual ~Clock() = default;

    virtual Date now() const = 0;
    virtual Instant uptime() const = 0;

    // Hands `work` to `executor` once uptime() reaches `deadline` (at once when it
    // has already passed). Work whose executor is gone by then is dropped.
    virtual void schedule(Instant deadline, std::weak_ptr<Executor> executor, Work work) = 0;
};

// The real clock. Its timer thread starts with the first scheduled work and is
// joined when the clock is destroyed.
class SystemClock final : public Clock {
public:
    SystemClock();
    ~SystemClock() override;
    SystemClock(const SystemClock&) = delete;
    SystemClock& operator=(const SystemClock&) = delete;

    Date now() const override;
    Instant uptime() const override;
    void schedule(Instant deadline, std::weak_ptr<Executor> executor, Work work) override;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// The process-wide real clock.
std::shared_ptr<Clock> systemClock();

// The clock new queues use unless given one: the system clock unless replaced.
std::shared_ptr<Clock> defaultClock();
// Replaces the default clock and returns the previous one. Meant for start-up
// or a test's set-up, before any queue that should use it is created.
std::shared_ptr<Clock> setDefaultClock(std::shared_ptr<Clock> clock);

// Time for tests: it stands still until advanced. Advancing runs the work that
// falls due, as described at the top of this file. One advance runs at a
// time: calling advance() while another is running (from the work it runs, or
// from a second thread) throws std::logic_error.
class VirtualClock final : public Clock {
public:
    // 2024-01-01 00:00:00 UTC, so that dates in tests are reproducible.
    static Date defaultStart();

    explicit VirtualClock(Date start = defaultStart());
    ~VirtualClock() override;

    Date now() const override;
    Instant uptime() const override;
    void schedule(Instant deadline, std::weak_ptr<Executor> executor, Work work) override;

    // Moves time forward by `duration` (a negative one counts as zero), running
    // due work on the way. Returns how many scheduled items were handed out.
    std::size_t advance(Duration duration);
    // Moves time forward to `date`; a date not after now() moves nothing but
    // still runs work that is already due.
    std::size_t advanceTo(Date date);
    // Runs work that is already due without moving time.
    std::size_t runDue() { return advance(Duration::zero()); }

    std::size_t pendingCount() const;
    std::optional<Instant> nextDeadline() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tessaly
