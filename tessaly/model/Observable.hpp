#pragma once

// An observable property of a model object that windows bind to: every
// assignment (also of an equal value) is announced to the observers, on the
// assigning thread, after the value is stored, in registration order.
//
//   Observable<int64_t> unreadCount{0};
//   auto watch = unreadCount.observe([](const int64_t& count) { ... });
//   unreadCount.set(3);        // the observer runs now, with 3
//
// Not thread-safe: a property lives on its owner's thread or queue, like the
// owner. The observer list is snapshotted before each announcement; an
// observer removed meanwhile (also by another observer) is not called again.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tessaly {

// Keeps one observer registered while it lives; move-only. Outliving the
// property is harmless.
class [[nodiscard]] PropertyObservation {
public:
    struct Entry {
        std::function<void()> detach;
        bool active = true;
    };

    PropertyObservation() = default;
    explicit PropertyObservation(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
    PropertyObservation(PropertyObservation&&) noexcept = default;
    PropertyObservation& operator=(PropertyObservation&& other) noexcept {
        if (this != &other) {
            remove();
            entry_ = std::move(other.entry_);
        }
        return *this;
    }
    PropertyObservation(const PropertyObservation&) = delete;
    PropertyObservation& operator=(const PropertyObservation&) = delete;
    ~PropertyObservation() { remove(); }

    void remove() {
        if (!entry_) return;
        entry_->active = false;
        if (entry_->detach) entry_->detach();
        entry_.reset();
    }
    bool active() const { return entry_ && entry_->active; }

private:
    std::shared_ptr<Entry> entry_;
};

template <typename T>
class Observable {
public:
    using Observer = std::function<void(const T& newValue)>;

    Observable() = default;
    explicit Observable(T value) : value_(std::move(value)) {}
    // A copy holds the value, not the observers.
    Observable(const Observable& other) : value_(other.value_) {}
    Observable& operator=(const Observable& other) {
        set(other.value_);
        return *this;
    }

    const T& get() const { return value_; }
    operator const T&() const { return value_; }  // NOLINT: reads like the value

    void set(T value) {
        value_ = std::move(value);
        const auto snapshot = observers_->list;
        for (const auto& [entry, observer] : snapshot) {
            if (entry->active) observer(value_);
        }
    }

    // The observer is not called for the current value, only for later ones.
    PropertyObservation observe(Observer observer) const {
        auto entry = std::make_shared<PropertyObservation::Entry>();
        std::weak_ptr<Observers> weakList = observers_;
        PropertyObservation::Entry* raw = entry.get();
        entry->detach = [weakList, raw] {
            if (auto list = weakList.lock()) {
                std::erase_if(list->list, [raw](const auto& item) { return item.first.get() == raw; });
            }
        };
        observers_->list.emplace_back(entry, std::move(observer));
        return PropertyObservation(std::move(entry));
    }

private:
    struct Observers {
        std::vector<std::pair<std::shared_ptr<PropertyObservation::Entry>, Observer>> list;
    };

    T value_{};
    std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
};

}  // namespace tessaly
