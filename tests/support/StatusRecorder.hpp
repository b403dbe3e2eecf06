/*
 * Subscribes, for this one connection as sender, to five status notifications in the default
 * center and keeps every observation token beside the entries. Each delivery appends its shortened
 * name and the connection's current error message under the mutex, and names, entries and clear
 * take the same lock, so a reader never sees a half-added entry.
 */
#pragma once

// Records the connection status notifications one connection posts, by name
// without the "orvia.connectionStatus" prefix ("Starting", "Started", ...),
// together with what the connection's errorMessage was when each arrived.
//
//   orvia::testing::StatusRecorder statuses(*connection);
//   connection->start();
//   EXPECT_EQ(statuses.names(), (std::vector<std::string>{"Starting", "Started"}));

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tessaly/io/connections/Connection.hpp"
#include "tessaly/model/Events.hpp"
#include "tessaly/platform/NotificationCenter.hpp"

namespace orvia::testing {

class StatusRecorder {
public:
    struct Entry {
        std::string name;
        std::optional<std::string> errorMessage;
    };

    explicit StatusRecorder(const tessaly::Connection& connection) {
        using namespace tessaly::events;
        for (const auto* name : {&connectionStatusError, &connectionStatusStopped, &connectionStatusStarting,
                                 &connectionStatusStopping, &connectionStatusStarted}) {
            tokens_.push_back(tessaly::NotificationCenter::defaultCenter().observe(
                *name, tessaly::senderIdentity(&connection), [this, &connection](const tessaly::Notification& n) {
                    std::lock_guard lock(mutex_);
                    entries_.push_back({shortName(n.name), connection.errorMessage().get()});
                }));
        }
    }

    std::vector<std::string> names() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> names;
        for (const auto& entry : entries_) names.push_back(entry.name);
        return names;
    }
    std::vector<Entry> entries() const {
        std::lock_guard lock(mutex_);
        // A copy made under the lock, so later deliveries do not change what the caller holds.
        return entries_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

private:
    static std::string shortName(const std::string& name) {
        const auto at = name.find("connectionStatus");
        // For "orvia.connectionStatusStarted" the match is at 6, so the kept part starts at 6 + 16
        // = 22: "Started"; a name without the marker stays whole.
        return at == std::string::npos ? name : name.substr(at + std::string("connectionStatus").size());
    }

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::vector<tessaly::ObserverToken> tokens_;
};

}  // namespace orvia::testing
