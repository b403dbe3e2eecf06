#pragma once

// Waiting, with a deadline, for what a connection does on its own threads:
// frames reaching the packet hub, the connection reaching a status, the link
// of a TCP connection coming up, and what it hands to a main queue the test
// runs itself.
//
//   auto hub = std::make_shared<orvia::testing::WaitingHub>();
//   orvia::testing::StatusWaiter waiter(connection);
//   ...
//   ASSERT_TRUE(hub->waitForFrames(1));
//   ASSERT_TRUE(waiter.waitFor({Connection::Status::stopped}));
//
//   auto tnc = std::make_shared<orvia::testing::LinkWatching<tessaly::KissTcpConnection>>("id", "name", hub);
//   tnc->start();
//   ASSERT_TRUE(tnc->waitForLinks(1));  // now it writes instead of refusing

#include "tests/support/FakeAPRSManager.hpp"

#include "tessaly/io/connections/Connection.hpp"
#include "tessaly/platform/Executor.hpp"
#include "tessaly/platform/NotificationCenter.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>

namespace orvia::testing {

inline constexpr std::chrono::seconds connectionWaitLimit{20};

// A packet hub that lets the test wait for the frames it is handed.
class WaitingHub : public FakeAPRSManager {
public:
    void receive(const tessaly::Bytes& data, tessaly::PacketFormat format,
                 const std::shared_ptr<tessaly::APRSConnection>& connection) override {
        FakeAPRSManager::receive(data, format, connection);
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }
    using FakeAPRSManager::receive;

    bool waitForFrames(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, connectionWaitLimit, [&] { return received().size() >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
};

// Wakes on every notification the connection posts (its status changes).
class StatusWaiter {
public:
    explicit StatusWaiter(const std::shared_ptr<tessaly::Connection>& connection) : connection_(connection) {
        token_ = tessaly::NotificationCenter::defaultCenter().observe(
            std::nullopt, tessaly::senderIdentity(connection.get()), [this](const tessaly::Notification&) {
                std::lock_guard lock(mutex_);
                changed_.notify_all();
            });
    }

    bool waitFor(std::initializer_list<tessaly::Connection::Status> statuses) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, connectionWaitLimit, [&] {
            return std::find(statuses.begin(), statuses.end(), connection_->status()) != statuses.end();
        });
    }

private:
    std::shared_ptr<tessaly::Connection> connection_;
    std::mutex mutex_;
    std::condition_variable changed_;
    tessaly::ObserverToken token_;
};

// A TCP connection (KISS over TCP, AGW, APRS-IS) that tells when its link is
// up. Its status is started as soon as the connect is issued, and until the
// socket reports the link a TCP connection refuses to write: a test that
// sends on the status alone loses what it sends whenever the connect is slow.
template <class C>
class LinkWatching : public C {
public:
    using C::C;

    void socketDidConnect(const std::string& host, uint16_t port) override {
        C::socketDidConnect(host, port);
        {
            std::lock_guard lock(linkMutex_);
            ++links_;
        }
        linkChanged_.notify_all();
    }

    // Whether `count` links in all have come up within the wait limit.
    bool waitForLinks(int count) {
        std::unique_lock lock(linkMutex_);
        return linkChanged_.wait_for(lock, connectionWaitLimit, [&] { return links_ >= count; });
    }

private:
    std::mutex linkMutex_;
    std::condition_variable linkChanged_;
    int links_ = 0;
};

// Runs the test's main loop until `done` holds or the wait limit has passed;
// whether `done` holds in the end.
inline bool runLoopUntil(tessaly::RunLoop& loop, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + connectionWaitLimit;
    loop.runUntil([&] { return done() || std::chrono::steady_clock::now() >= deadline; });
    return done();
}

}  // namespace orvia::testing
