/*
 * Exercises Observable with PropertyObservation. It covers announcement order and repeated equal
 * values, removal before and during an announcement, observations that outlive their property, and
 * copies that carry no observers.
 */
#include "tessaly/model/Observable.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tessaly {
namespace {

TEST(Observable, AnnouncesEveryAssignmentInOrderUntilRemoved) {
    Observable<int> value{1};
    std::vector<std::string> calls;
    auto first = value.observe([&](const int& v) { calls.push_back("first " + std::to_string(v)); });
    auto second = value.observe([&](const int& v) { calls.push_back("second " + std::to_string(v)); });
    value.set(2);
    value.set(2);  // equal values are announced too
    first.remove();
    value.set(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "second 2", "first 2", "second 2", "second 3"}));
    EXPECT_EQ(value.get(), 3);
    EXPECT_FALSE(first.active());
    EXPECT_TRUE(second.active());
}

TEST(Observable, ObserverRemovedDuringAnAnnouncementIsNotCalled) {
    Observable<std::optional<std::string>> value;
    PropertyObservation later;
    int laterCalls = 0;
    // remover is registered first, so the snapshot taken by set() still holds later. remover's
    // later.remove() marks that entry inactive, and the loop then skips it.
    auto remover = value.observe([&](const auto&) { later.remove(); });
    later = value.observe([&](const auto&) { ++laterCalls; });
    value.set("x");
    EXPECT_EQ(laterCalls, 0);
}

TEST(Observable, ObservationsMayOutliveThePropertyAndCopiesHaveNoObservers) {
    PropertyObservation keep;
    int calls = 0;
    {
        Observable<int> value;
        keep = value.observe([&](const int&) { ++calls; });
        // The copy takes the value but starts with an empty observer list, so copy.set(5) reaches
        // nobody.
        Observable<int> copy = value;
        copy.set(5);
        EXPECT_EQ(calls, 0);
        value.set(6);
        EXPECT_EQ(calls, 1);
    }
    // The property is gone, so detach's weak pointer cannot lock. remove() then only marks the
    // entry inactive and drops the handle.
    keep.remove();
    EXPECT_FALSE(keep.active());
}

}  // namespace
}  // namespace tessaly
