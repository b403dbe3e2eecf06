#pragma once

// Whether a host can be reached at all, and word when that changes.
//
// The kernel is the judge: a host is unavailable when no route leads off the
// machine (no unicast route over any interface but loopback), which is what a
// pulled cable, a dropped Wi-Fi or a downed VPN leaves behind. Loopback hosts
// are always reachable. When the kernel cannot be asked, the state is unknown,
// which counts as reachable: nothing is refused on a guess.
//
// The callbacks run on the given queue when the state changes while
// monitoring.

#include "tessaly/platform/DispatchQueue.hpp"

#include <functional>
#include <memory>
#include <string>

namespace tessaly {

class ReachabilityMonitor {
public:
    enum class State { unknown, reachable, unavailable };

    virtual ~ReachabilityMonitor() = default;

    // Starting again while monitoring does nothing. Throws ConnectionError
    // when the kernel's notifications cannot be had.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual State state() const = 0;
    bool isUnavailable() const { return state() == State::unavailable; }

    // Set before start().
    std::function<void()> onReachable;
    std::function<void()> onUnreachable;
};

// The monitor over the kernel's routes and links (netlink). Throws
// ConnectionError for an empty host name.
std::shared_ptr<ReachabilityMonitor> makeReachabilityMonitor(const std::string& host,
                                                             std::shared_ptr<DispatchQueue> queue);

}  // namespace tessaly
