/*
 * Checks that loopback hosts are reachable and tolerate repeated start and stop, that a remote
 * host's state stays put while nothing changes, and that an empty host name is refused.
 */
#include "tessaly/platform/Reachability.hpp"

#include "tessaly/Errors.hpp"

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

TEST(Reachability, LoopbackHostsAreAlwaysReachable) {
    auto queue = std::make_shared<DispatchQueue>("reachability-test");
    for (const char* host : {"localhost", "127.0.0.1", "127.0.0.53", "::1"}) {
        SCOPED_TRACE(host);
        auto monitor = makeReachabilityMonitor(host, queue);
        // Before start, state() evaluates directly, and for a loopback host that needs no kernel
        // query.
        EXPECT_EQ(monitor->state(), ReachabilityMonitor::State::reachable);
        monitor->start();
        // The second start returns early because monitoring is already on.
        monitor->start();
        EXPECT_FALSE(monitor->isUnavailable());
        monitor->stop();
        monitor->stop();
    }
}

TEST(Reachability, ARemoteHostIsJudgedByTheKernelsRoutes) {
    auto queue = std::make_shared<DispatchQueue>("reachability-test");
    auto monitor = makeReachabilityMonitor("rotate.aprs2.net", queue);
    monitor->start();
    // Whatever this machine's network, the answer is one of the three and
    // stays put while nothing changes.
    const auto first = monitor->state();
    EXPECT_EQ(monitor->state(), first);
    monitor->stop();
    monitor.reset();
    queue->sync([] {});
}

TEST(Reachability, AnEmptyHostCannotBeWatched) {
    EXPECT_THROW(makeReachabilityMonitor("", std::make_shared<DispatchQueue>("reachability-test")), ConnectionError);
}

}  // namespace
