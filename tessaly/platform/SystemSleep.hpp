#pragma once

// System sleep and wake, as the rest of the framework sees them.
//
// The program learns of sleep from the desktop (logind's PrepareForSleep
// signal, Qt D-Bus) and announces it here on the main thread; connections and
// other listeners register themselves and close their channels before the
// machine sleeps and open them again when it wakes:
//
//   SleepWakeMonitor::shared().add(connection);   // held weakly
//   ...
//   SleepWakeMonitor::shared().announceSleep();   // from PrepareForSleep(true)
//   SleepWakeMonitor::shared().announceWake();    // from PrepareForSleep(false)
//
// Listeners are called in registration order on the announcing thread; a
// listener that is gone is skipped and forgotten. A listener that throws is
// logged and the others are still called.

#include <cstddef>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace tessaly {

class SleepWakeListener {
public:
    virtual ~SleepWakeListener() = default;
    virtual void systemWillSleep() = 0;
    virtual void systemDidWake() = 0;
};

class SleepWakeMonitor {
public:
    SleepWakeMonitor() = default;
    SleepWakeMonitor(const SleepWakeMonitor&) = delete;
    SleepWakeMonitor& operator=(const SleepWakeMonitor&) = delete;

    // The monitor the program feeds.
    static SleepWakeMonitor& shared();

    // Adding a listener twice has no further effect.
    void add(const std::shared_ptr<SleepWakeListener>& listener);
    void remove(const std::shared_ptr<SleepWakeListener>& listener);

    void announceSleep();
    void announceWake();

    // Listeners still alive.
    std::size_t listenerCount() const;

private:
    std::vector<std::shared_ptr<SleepWakeListener>> liveListeners();
    void announce(void (SleepWakeListener::*event)(), std::string_view failure);

    mutable std::mutex mutex_;
    std::vector<std::weak_ptr<SleepWakeListener>> listeners_;
};

}  // namespace tessaly
