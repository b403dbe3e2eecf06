/*
 * Checks OptionSet through two derived sets, Scope and GeofenceMode. It covers containment with
 * its subset and superset forms, the set operations and their in-place forms, unnamed bits carried
 * unchanged, and the description text.
 */
#include "tessaly/model/OptionSet.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tessaly/model/GeofenceMode.hpp"
#include "tessaly/model/Scope.hpp"

namespace {

using tessaly::GeofenceMode;
using tessaly::Scope;

TEST(OptionSet, ScopeContainment) {
    struct Row {
        Scope set;
        Scope member;
        bool contains;
    };
    // Scope(254) lacks bit 0, so 254 & 255 = 254 ≠ 255 and it does not contain all. private_ is
    // raw 0, so it is contained in every set, itself included.
    const std::vector<Row> rows = {
        {Scope::private_(), Scope::private_(), true},   {Scope::local(), Scope::private_(), true},
        {Scope::all(), Scope::private_(), true},        {Scope::all(), Scope::all(), true},
        {Scope(254), Scope::all(), false},              {Scope(3), Scope::all(), false},
        {Scope(3), Scope::local(), true},               {Scope(3), Scope::internet(), true},
        {Scope::private_(), Scope::local(), false},     {Scope::local(), Scope::internet(), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.set.description() + " contains " + row.member.description());
        EXPECT_EQ(row.set.contains(row.member), row.contains);
        EXPECT_EQ(row.member.isSubset(row.set), row.contains);
        EXPECT_EQ(row.set.isSuperset(row.member), row.contains);
    }
    EXPECT_EQ((Scope::local() | Scope::internet()).rawValue(), 3);
    // Local and internet together are raw 3, not 255, so they are not all.
    EXPECT_NE(Scope::local() | Scope::internet(), Scope::all());
    EXPECT_EQ(Scope::of({}), Scope::private_());
    EXPECT_EQ(Scope::of({Scope::local(), Scope::internet()}), Scope(3));
    EXPECT_EQ(Scope(200).rawValue(), 200) << "bits without a name are carried";
    EXPECT_EQ(Scope(3).description(), "Scope(rawValue: 3)");
}

TEST(OptionSet, SetOperations) {
    const Scope both(3);
    EXPECT_EQ(both.intersection(Scope::local()), Scope::local());
    // 3 ^ 6 = 5: bit 1 is in both sets and drops out, while bits 0 and 2 stay.
    EXPECT_EQ(both.symmetricDifference(Scope(6)), Scope(5));
    EXPECT_EQ(both.subtracting(Scope::local()), Scope::internet());
    EXPECT_TRUE(Scope::local().isDisjoint(Scope::internet()));
    EXPECT_FALSE(both.isDisjoint(Scope::internet()));

    // The raw value goes through these steps: insert local gives 1, update internet gives 3,
    // remove local gives 2, ^= 3 gives 1 (local), and &= internet gives 0.
    Scope edited;
    edited.insert(Scope::local());
    edited.update(Scope::internet());
    EXPECT_EQ(edited, both);
    edited.remove(Scope::local());
    EXPECT_EQ(edited, Scope::internet());
    edited ^= Scope(3);
    EXPECT_EQ(edited, Scope::local());
    edited &= Scope::internet();
    EXPECT_TRUE(edited.isEmpty());
}

TEST(OptionSet, GeofenceNoneIsAFlagOfItsOwn) {
    // none is bit 0, so it differs from the empty set (raw 0). The empty set does not contain
    // none, since 0 & 1 ≠ 1.
    EXPECT_EQ(GeofenceMode::none().rawValue(), 1);
    EXPECT_FALSE(GeofenceMode::none().isEmpty());
    EXPECT_TRUE(GeofenceMode().isEmpty());
    const GeofenceMode noneAndEnter = GeofenceMode::of({GeofenceMode::none(), GeofenceMode::enter()});
    EXPECT_EQ(noneAndEnter.rawValue(), 3);
    EXPECT_TRUE(noneAndEnter.contains(GeofenceMode::enter()));
    EXPECT_FALSE(noneAndEnter.contains(GeofenceMode::leave()));
    EXPECT_FALSE(GeofenceMode().contains(GeofenceMode::none()));
    // leave and move are separate bits that together make raw 12, with no overlap with none or
    // enter.
    EXPECT_EQ((GeofenceMode::leave() | GeofenceMode::move()).rawValue(), 12);
    EXPECT_EQ(GeofenceMode(255).description(), "GeofenceMode(rawValue: 255)");
}

}  // namespace
