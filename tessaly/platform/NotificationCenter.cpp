/*
 * Implements the centre over shared state that tokens reach through a weak pointer, so a token may
 * outlive its centre. post() copies the matching observers under the state mutex, then delivers to
 * each one with no state lock held, so callbacks may add or remove observers. Each Observer has
 * its own mutex. deliver() takes a reference to the callback and records the calling thread.
 * remove() drops the callback, then waits on the idle condition until only the remover's own
 * thread is recorded; this is what makes removal final while still allowing self-removal.
 */
#include "tessaly/platform/NotificationCenter.hpp"

#include "tessaly/platform/Log.hpp"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tessaly {

namespace detail {

struct Observer {
    NotificationCenter::ObserverId id;
    std::optional<std::string> name;
    const void* sender;

    std::mutex mutex;
    std::condition_variable idle;
    // Null once removed. Each call holds its own reference, so removal from
    // inside the callback never destroys the function while it runs.
    std::shared_ptr<const NotificationCenter::Callback> callback;
    // One entry per running call. A thread appears more than once when its callback reaches the
    // same observer again through a nested post.
    std::vector<std::thread::id> callingThreads;

    bool matches(const Notification& notification) const {
        // An observer for "x" with a null sender matches a post of "x" from any sender. One with
        // no name and sender S matches every post from S.
        return (!name || *name == notification.name) && (!sender || sender == notification.sender);
    }
};

struct NotificationCenterState {
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Observer>> observers;  // in registration order
    // Ids start at 1 because a token uses 0 to mean empty.
    NotificationCenter::ObserverId nextId = 1;

    void remove(NotificationCenter::ObserverId id) {
        std::shared_ptr<Observer> observer;
        {
            std::lock_guard lock(mutex);
            auto found = std::find_if(observers.begin(), observers.end(),
                                      [id](const auto& candidate) { return candidate->id == id; });
            if (found == observers.end()) return;
            // Taken out under the state lock, so no post that starts later picks it up. Posts that
            // already copied it are stopped by the null callback in deliver.
            observer = std::move(*found);
            observers.erase(found);
        }
        std::shared_ptr<const NotificationCenter::Callback> released;
        {
            std::unique_lock lock(observer->mutex);
            // Moving the callback out leaves it null, so any deliver that has not yet taken its
            // reference returns without calling.
            released = std::move(observer->callback);
            const auto self = std::this_thread::get_id();
            // The wait releases observer->mutex, so running calls can deregister. Entries for the
            // remover's own thread are ignored, which keeps removal from inside the callback from
            // deadlocking.
            observer->idle.wait(lock, [&] {
                return std::all_of(observer->callingThreads.begin(), observer->callingThreads.end(),
                                   [self](std::thread::id thread) { return thread == self; });
            });
        }
        // `released` goes here, with no lock held: its captures may do anything.
    }
};

}  // namespace detail

namespace {

void deliver(detail::Observer& observer, const Notification& notification) {
    const auto self = std::this_thread::get_id();
    std::shared_ptr<const NotificationCenter::Callback> callback;
    {
        std::lock_guard lock(observer.mutex);
        if (!observer.callback) return;  // removed since the post began
        callback = observer.callback;
        // Recorded under the same mutex that remove() checks, so a remover either sees this call
        // or has already nulled the callback.
        observer.callingThreads.push_back(self);
    }
    // Catching everything ensures the thread's entry is still erased below, so remove() is not
    // left waiting, and the rest of the post goes on.
    try {
        (*callback)(notification);
    } catch (const std::exception& error) {
        TLOG_ERROR("observer of {} threw: {}", notification.name, error.what());
    } catch (...) {
        TLOG_ERROR("observer of {} threw a non-standard exception", notification.name);
    }
    {
        std::lock_guard lock(observer.mutex);
        auto& threads = observer.callingThreads;
        // Erases a single occurrence of this thread's id, so an outer call on the same thread
        // stays recorded.
        threads.erase(std::find(threads.begin(), threads.end(), self));
    }
    observer.idle.notify_all();
}

}  // namespace

NotificationCenter::NotificationCenter() : state_(std::make_shared<detail::NotificationCenterState>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::post(const Notification& notification) const {
    std::vector<std::shared_ptr<detail::Observer>> chosen;
    {
        std::lock_guard lock(state_->mutex);
        for (const auto& observer : state_->observers) {
            if (observer->matches(notification)) chosen.push_back(observer);
        }
    }
    // chosen holds shared_ptrs, so each Observer stays alive even when it is removed during this
    // post.
    for (const auto& observer : chosen) deliver(*observer, notification);
}

NotificationCenter::ObserverId NotificationCenter::addObserver(std::optional<std::string> name, const void* sender,
                                                               Callback callback) {
    auto observer = std::make_shared<detail::Observer>();
    observer->name = std::move(name);
    observer->sender = sender;
    // Held through a shared_ptr so that deliver can keep its own reference while remove() releases
    // the observer's reference.
    observer->callback = std::make_shared<const Callback>(std::move(callback));
    std::lock_guard lock(state_->mutex);
    observer->id = state_->nextId++;
    state_->observers.push_back(observer);
    return observer->id;
}

void NotificationCenter::removeObserver(ObserverId id) { state_->remove(id); }

ObserverToken NotificationCenter::observe(std::optional<std::string> name, const void* sender, Callback callback) {
    return ObserverToken(state_, addObserver(std::move(name), sender, std::move(callback)));
}

ObserverToken NotificationCenter::observe(std::optional<std::string> name, Callback callback) {
    return observe(std::move(name), nullptr, std::move(callback));
}

std::size_t NotificationCenter::observerCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->observers.size();
}

ObserverToken::ObserverToken(std::weak_ptr<detail::NotificationCenterState> center, NotificationCenter::ObserverId id)
    : center_(std::move(center)), id_(id) {}

// The moved-from token is left with id 0, so its destructor does nothing.
ObserverToken::ObserverToken(ObserverToken&& other) noexcept
    : center_(std::move(other.center_)), id_(std::exchange(other.id_, 0)) {}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept {
    if (this != &other) {
        // Removes this token's own observer before taking over the other's.
        reset();
        center_ = std::move(other.center_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void ObserverToken::reset() {
    if (id_ == 0) return;
    // lock() fails once the centre's state is gone, and then there is nothing to remove.
    if (auto center = center_.lock()) center->remove(id_);
    center_.reset();
    id_ = 0;
}

}  // namespace tessaly
