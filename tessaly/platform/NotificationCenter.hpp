#pragma once

// Named announcements between parts of the system that do not know each other.
//
//   auto token = center.observe("orvia.aprsPacketReceived", [](const Notification& n) {
//       if (auto packet = n.value<std::shared_ptr<APRSPacket>>("packet")) use(*packet);
//   });
//   center.post("orvia.aprsPacketReceived", connection, {{"packet", packet}});
//
// Delivery is synchronous: post() calls every matching observer on the posting
// thread, in registration order, and returns when the last one has returned.
// The observers are chosen when the post starts: one added meanwhile is not
// called for it.
//
// Removal is final. Once removeObserver() returns, the observer is never
// called again, and no call of it is running on another thread: removal waits
// for such calls to return. So an observer may use what its owner frees right
// after removing it. Consequences:
//   - removing an observer from inside its own callback (or from anything that
//     callback calls) does not wait for that call, so it cannot deadlock;
//   - an observer removed by an earlier observer of the same post is skipped;
//   - never remove an observer while holding a lock its callback may take.
//
// An observer that throws is logged and the remaining observers still run.
// Everything here is safe to call from any thread at once.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace tessaly {

using UserInfo = std::map<std::string, std::any>;

// The identity of an object as a sender: the address of its complete object,
// so that a pointer to a base class and to the derived class compare equal.
template <class T>
const void* senderIdentity(const T* object) {
    if constexpr (std::is_polymorphic_v<T>) {
        return object ? dynamic_cast<const void*>(object) : nullptr;
    } else {
        return object;
    }
}

struct Notification {
    std::string name;
    // Who posted it, as an identity for comparison (null: nobody in particular).
    const void* sender = nullptr;
    // The sender itself when it was posted as a std::shared_ptr<T>, held as that
    // same std::shared_ptr<T>; empty otherwise.
    std::any object;
    UserInfo userInfo;

    // The user-info value under `key` when it holds a T, else null.
    template <class T>
    const T* value(const std::string& key) const {
        auto found = userInfo.find(key);
        return found == userInfo.end() ? nullptr : std::any_cast<T>(&found->second);
    }

    // The sender when it was posted as a std::shared_ptr<T>, else null.
    template <class T>
    std::shared_ptr<T> objectAs() const {
        auto held = std::any_cast<std::shared_ptr<T>>(&object);
        return held ? *held : nullptr;
    }
};

namespace detail {
struct NotificationCenterState;
}

class ObserverToken;

class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;
    using ObserverId = std::uint64_t;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process-wide centre.
    static NotificationCenter& defaultCenter();

    void post(const Notification& notification) const;
    void post(std::string name, const void* sender = nullptr, UserInfo userInfo = {}) const {
        post(Notification{std::move(name), sender, {}, std::move(userInfo)});
    }
    template <class T>
    void post(std::string name, const T* sender, UserInfo userInfo = {}) const {
        post(Notification{std::move(name), senderIdentity(sender), {}, std::move(userInfo)});
    }
    template <class T>
    void post(std::string name, const std::shared_ptr<T>& sender, UserInfo userInfo = {}) const {
        post(Notification{std::move(name), senderIdentity(sender.get()), std::any(sender), std::move(userInfo)});
    }

    // Calls `callback` for every post of `name` (std::nullopt: of every name)
    // whose sender is `sender` (null: any sender). Returns the id to remove it by.
    ObserverId addObserver(std::optional<std::string> name, const void* sender, Callback callback);
    ObserverId addObserver(std::optional<std::string> name, Callback callback) {
        return addObserver(std::move(name), nullptr, std::move(callback));
    }
    template <class T>
    ObserverId addObserver(std::optional<std::string> name, const T* sender, Callback callback) {
        return addObserver(std::move(name), senderIdentity(sender), std::move(callback));
    }

    // Removes the observer (see the top of this file). Unknown ids are ignored.
    void removeObserver(ObserverId id);

    // As addObserver(), with a token that removes the observer when destroyed.
    [[nodiscard]] ObserverToken observe(std::optional<std::string> name, const void* sender, Callback callback);
    [[nodiscard]] ObserverToken observe(std::optional<std::string> name, Callback callback);

    std::size_t observerCount() const;

private:
    std::shared_ptr<detail::NotificationCenterState> state_;
};

// Removes its observer when destroyed or reset. Movable; it may outlive its
// centre, in which case it does nothing.
class ObserverToken {
public:
    ObserverToken() = default;
    ObserverToken(std::weak_ptr<detail::NotificationCenterState> center, NotificationCenter::ObserverId id);
    ~ObserverToken() { reset(); }
    ObserverToken(ObserverToken&& other) noexcept;
    ObserverToken& operator=(ObserverToken&& other) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;

    void reset();
    explicit operator bool() const { return id_ != 0; }

private:
    std::weak_ptr<detail::NotificationCenterState> center_;
    NotificationCenter::ObserverId id_ = 0;
};

}  // namespace tessaly
