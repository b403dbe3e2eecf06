/*
 * Keeps a process-wide list of weakly held sleep and wake listeners and calls each live one when
 * the system is about to sleep or has woken. Listeners are copied out as strong pointers under the
 * mutex and called after it is released. A listener can therefore add or remove listeners during a
 * call, and it stays alive for that call.
 */
#include "tessaly/platform/SystemSleep.hpp"

#include <algorithm>
#include <exception>

#include "tessaly/platform/Log.hpp"

namespace tessaly {

namespace {

// Equal when both share one control block, which also holds for pointers aliasing different
// addresses of the same owner.
bool same(const std::weak_ptr<SleepWakeListener>& weak, const std::shared_ptr<SleepWakeListener>& listener) {
    return !weak.owner_before(listener) && !listener.owner_before(weak);
}

}  // namespace

SleepWakeMonitor& SleepWakeMonitor::shared() {
    static SleepWakeMonitor monitor;
    return monitor;
}

void SleepWakeMonitor::add(const std::shared_ptr<SleepWakeListener>& listener) {
    if (!listener) return;
    std::lock_guard lock(mutex_);
    // Expired entries are pruned first, and a listener already held is not added twice.
    std::erase_if(listeners_, [](const auto& weak) { return weak.expired(); });
    if (std::any_of(listeners_.begin(), listeners_.end(), [&](const auto& weak) { return same(weak, listener); })) {
        return;
    }
    listeners_.push_back(listener);
}

void SleepWakeMonitor::remove(const std::shared_ptr<SleepWakeListener>& listener) {
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [&](const auto& weak) { return weak.expired() || same(weak, listener); });
}

std::vector<std::shared_ptr<SleepWakeListener>> SleepWakeMonitor::liveListeners() {
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [](const auto& weak) { return weak.expired(); });
    std::vector<std::shared_ptr<SleepWakeListener>> live;
    for (const auto& weak : listeners_) {
        if (auto listener = weak.lock()) live.push_back(std::move(listener));
    }
    return live;
}

std::size_t SleepWakeMonitor::listenerCount() const {
    std::lock_guard lock(mutex_);
    return std::size_t(std::count_if(listeners_.begin(), listeners_.end(),
                                     [](const auto& weak) { return !weak.expired(); }));
}

// An exception derived from std::exception is logged with the given message, and the next listener
// is still called.
void SleepWakeMonitor::announce(void (SleepWakeListener::*event)(), std::string_view failure) {
    for (const auto& listener : liveListeners()) {
        try {
            ((*listener).*event)();
        } catch (const std::exception& error) {
            TLOG_ERROR("{}: {}", failure, error.what());
        }
    }
}

void SleepWakeMonitor::announceSleep() {
    announce(&SleepWakeListener::systemWillSleep, "Failed to prepare for sleep");
}

void SleepWakeMonitor::announceWake() { announce(&SleepWakeListener::systemDidWake, "Failed to resume after wake"); }

}  // namespace tessaly
