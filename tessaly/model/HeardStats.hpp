#pragma once

#include <chrono>
#include <cstdint>

#include "tessaly/Date.hpp"

namespace tessaly {

// When a call sign was last heard and how many packets came from it; a
// connection keeps one per call sign it hears.
struct HeardStats {
    Date lastHeard = std::chrono::system_clock::now();
    int64_t count = 0;

    HeardStats() = default;
    explicit HeardStats(Date lastHeard, int64_t count = 0) : lastHeard(lastHeard), count(count) {}

    // One more packet heard at `now`.
    void heard(Date now) {
        lastHeard = now;
        ++count;
    }

    friend bool operator==(const HeardStats&, const HeardStats&) = default;
};

}  // namespace tessaly
