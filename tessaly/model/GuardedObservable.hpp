#pragma once

// An observable property that several threads may read and assign: the
// properties of a connection, which its socket or serial queue, the packet
// hub's queue and the main thread all touch.
//
//   GuardedObservable<bool> transmitEnabled{false};
//   auto watch = transmitEnabled.observe([](const bool& on) { ... });
//   transmitEnabled.set(true);      // the observer runs now, on this thread
//
// Like Observable, every assignment (also of an equal value) is announced, on
// the assigning thread, after the value is stored, in registration order. The
// value and the observer list are guarded by a lock that is never held while
// an observer runs, so an observer may read or assign the property itself.
// The observer list is snapshotted before each announcement; an observer
// removed meanwhile is not called again. Two threads assigning at once each
// announce their own value; which one is stored last is up to them.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "tessaly/model/Observable.hpp"

namespace tessaly {

template <typename T>
class GuardedObservable {
public:
    using Observer = std::function<void(const T& newValue)>;

    GuardedObservable() = default;
    explicit GuardedObservable(T value) : value_(std::move(value)) {}
    GuardedObservable(const GuardedObservable&) = delete;
    GuardedObservable& operator=(const GuardedObservable&) = delete;

    // A copy of the current value.
    T get() const {
        std::lock_guard lock(state_->mutex);
        return value_;
    }

    void set(T value) {
        std::vector<std::shared_ptr<Registration>> snapshot;
        T announced;
        {
            std::lock_guard lock(state_->mutex);
            value_ = std::move(value);
            announced = value_;
            snapshot = state_->list;
        }
        for (const auto& registration : snapshot) {
            if (registration->live.load()) registration->observer(announced);
        }
    }

    // Stores the value without announcing it: for a constructor that reads its
    // stored configuration before anybody can observe it.
    void setQuietly(T value) {
        std::lock_guard lock(state_->mutex);
        value_ = std::move(value);
    }

    // The observer is not called for the current value, only for later ones.
    PropertyObservation observe(Observer observer) const {
        auto registration = std::make_shared<Registration>();
        registration->observer = std::move(observer);
        auto entry = std::make_shared<PropertyObservation::Entry>();
        std::weak_ptr<State> weakState = state_;
        std::weak_ptr<Registration> weakRegistration = registration;
        entry->detach = [weakState, weakRegistration] {
            auto state = weakState.lock();
            auto registration = weakRegistration.lock();
            if (!state || !registration) return;
            std::lock_guard lock(state->mutex);
            registration->live.store(false);
            std::erase(state->list, registration);
        };
        {
            std::lock_guard lock(state_->mutex);
            state_->list.push_back(std::move(registration));
        }
        return PropertyObservation(std::move(entry));
    }

private:
    struct Registration {
        Observer observer;
        std::atomic<bool> live{true};
    };
    struct State {
        std::mutex mutex;
        std::vector<std::shared_ptr<Registration>> list;
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
    T value_{};
};

}  // namespace tessaly
