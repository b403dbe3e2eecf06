/*
 * Exercises GuardedObservable's announcement rules. Every set is announced after the value is
 * stored, and setQuietly announces nothing. An observer removed during an announcement is skipped,
 * and an observer may assign the property again. Several threads assigning at once each get their
 * announcement.
 */
#include "tessaly/model/GuardedObservable.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using tessaly::GuardedObservable;

TEST(GuardedObservable, AnnouncesEveryAssignmentAfterStoringIt) {
    GuardedObservable<int> value{1};
    std::vector<std::pair<int, int>> seen;  // announced, read back inside the observer
    // Reading get() inside the observer proves two things: the value is already stored, and the
    // lock is not held while observers run, or this call would block on it.
    auto watch = value.observe([&](const int& v) { seen.emplace_back(v, value.get()); });
    value.set(2);
    // Assigning an equal value is still announced, which gives the second {2, 2} pair.
    value.set(2);
    // The quiet store changes the value to 5 but adds no third entry to seen.
    value.setQuietly(5);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 2}, {2, 2}}));
    EXPECT_EQ(value.get(), 5);
}

TEST(GuardedObservable, RemovedObserversAreNotCalledAgain) {
    GuardedObservable<std::string> name;
    int first = 0, second = 0;
    tessaly::PropertyObservation secondWatch;
    auto firstWatch = name.observe([&](const std::string&) {
        ++first;
        // The second observer was in the snapshot for "a", but this clears its live flag before
        // the loop reaches it. That is why second stays 0.
        secondWatch.remove();  // removed by an earlier observer of the same assignment
    });
    secondWatch = name.observe([&](const std::string&) { ++second; });
    name.set("a");
    firstWatch.remove();
    name.set("b");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST(GuardedObservable, ObserverMayAssignThePropertyItself) {
    GuardedObservable<int> value;
    auto watch = value.observe([&](const int& v) {
        // set(0) announces 0, and the observer assigns 1. That announces 1, which assigns 2, and
        // so on until the announcement of 3 fails the v < 3 test. The nesting stops there with 3
        // stored.
        if (v < 3) value.set(v + 1);
    });
    value.set(0);
    EXPECT_EQ(value.get(), 3);
}

TEST(GuardedObservable, ThreadsReadAndAssignAtOnce) {
    GuardedObservable<std::string> text{std::string("start")};
    std::atomic<int> announced{0};
    auto watch = text.observe([&](const std::string& v) {
        if (!v.empty()) ++announced;
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                text.set(std::string(40, char('a' + t)));
                (void)text.get();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // 4 threads times 500 assignments gives 2000 announcements. Every one carries a non-empty
    // 40-character string.
    EXPECT_EQ(announced.load(), 2000);
    // Whichever thread stored last, the value is one of the full 40-character strings.
    EXPECT_EQ(text.get().size(), 40u);
}

}  // namespace
