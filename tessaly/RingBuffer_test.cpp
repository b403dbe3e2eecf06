/*
 * Fills rings of small capacities and compares the oldest-first walk, count and replete flag with
 * the last elements added.
 */
#include "tessaly/RingBuffer.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Building the vector from begin() and end() walks the iterators themselves.
std::vector<int> walk(const tessaly::RingBuffer<int>& ring) { return {ring.begin(), ring.end()}; }

TEST(RingBuffer, KeepsTheLatestElementsOldestFirst) {
    struct Case {
        int capacity;
        std::vector<int> added;
        std::vector<int> walked;
        bool replete;
    };
    // Nine adds into four slots: begin starts at slot (9 - 4) % 4 = 1, which holds 6, and wraps to
    // slot 0, which holds 9.
    const Case cases[] = {
        {3, {}, {}, false},
        {3, {1, 2}, {1, 2}, false},
        {3, {1, 2, 3}, {1, 2, 3}, true},
        {3, {1, 2, 3, 4, 5}, {3, 4, 5}, true},
        {1, {7, 8}, {8}, true},
        {4, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {6, 7, 8, 9}, true},
    };
    for (const auto& c : cases) {
        tessaly::RingBuffer<int> ring(c.capacity, 0);
        for (int v : c.added) ring.add(v);
        SCOPED_TRACE(::testing::Message() << "capacity " << c.capacity << ", " << c.added.size() << " added");
        EXPECT_EQ(walk(ring), c.walked);
        EXPECT_EQ(ring.count(), static_cast<int64_t>(c.walked.size()));
        EXPECT_EQ(ring.replete(), c.replete);
    }
}

TEST(RingBuffer, RefusesCapacityBelowOne) {
    EXPECT_THROW(tessaly::RingBuffer<float>(0, 0.0f), std::invalid_argument);
}

}  // namespace
