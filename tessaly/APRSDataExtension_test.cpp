/*
 * Tests the case codes, the clamping of the code tables, the nearest-code search with its ties and
 * out-of-range inputs, the range estimate, building from a recipe, and equality.
 */
#include "tessaly/APRSDataExtension.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tessaly/Measurement.hpp"
#include "tessaly/model/AreaObject.hpp"

namespace {

using E = tessaly::APRSDataExtension;
using tessaly::kMetresPerFoot;
using tessaly::kMetresPerMile;

TEST(APRSDataExtension, CodesAndTables) {
    EXPECT_EQ(E::courseAndSpeed(1, 2).code(), E::codeCourseAndSpeed);
    EXPECT_EQ(E::windDirectionAndSpeed(1, 2).code(), E::codeWindDirectionAndSpeed);
    EXPECT_EQ(E::phg(0, 0, 0, 0).code(), E::codePHG);
    EXPECT_EQ(E::radioRange(0).code(), E::codeRadioRange);
    EXPECT_EQ(E::dfs(0, 0, 0, 0).code(), E::codeDFS);
    // A null area object still makes an Area case with its code.
    EXPECT_EQ(E::area(nullptr).code(), E::codeAreaObject);
    EXPECT_EQ(E::signpost("").code(), E::codeSignpost);

    EXPECT_EQ(E::powerFromCode(5), 25);
    EXPECT_EQ(E::powerFromCode(12), 81);
    // A negative code reads the entry at its absolute value, so -3 gives 9 W. INT_MIN clamps to
    // the last entry, 81 W.
    EXPECT_EQ(E::powerFromCode(-3), 9);
    EXPECT_EQ(E::powerFromCode(INT_MIN), 81);
    // Directivity has only nine entries, so code 9 clamps to the last one, 360.
    EXPECT_EQ(E::directivityFromCode(9), 360);
    EXPECT_DOUBLE_EQ(E::heightFromCode(1), 6.096);
    EXPECT_EQ(E::gainFromCode(7), 7);
}

TEST(APRSDataExtension, NearestCodes) {
    struct Row {
        const char* name;
        int code;
        int expected;
    };
    // Each code is computed as its row is built. Power 30 is 5 from 25 and 6 from 36, so it gives
    // 5. Power 31 is 6 from 25 and 5 from 36, so it gives 6. Directivity 22.5 ties between 0 and
    // 45 and gives 0. Values at or beyond either end give the end code. Gain is truncated, so 3.9
    // gives 3.
    const std::vector<Row> rows = {
        {"power 25", E::powerCode(25), 5},
        {"power 30", E::powerCode(30), 5},
        {"power 30.5 (tie)", E::powerCode(30.5), 5},
        {"power 31", E::powerCode(31), 6},
        {"power huge", E::powerCode(1e300), 9},
        {"power NaN", E::powerCode(NAN), 0},
        {"directivity 22.5 (tie)", E::directivityCode(22.5), 0},
        {"directivity 400", E::directivityCode(400), 8},
        {"height 6.1 m", E::heightCode(6.1), 1},
        {"height 4.6 m (tie)", E::heightCode(4.6), 0},
        {"height infinite", E::heightCode(INFINITY), 9},
        {"gain 3.9", E::gainCode(3.9), 3},
        {"gain -1.5", E::gainCode(-1.5), -1},
        {"gain NaN", E::gainCode(NAN), 0},
        {"gain 1e30", E::gainCode(1e30), 0},
    };
    for (const auto& row : rows) {
        // The row name labels any failing expectation, so one loop covers every row.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.code, row.expected);
    }
}

TEST(APRSDataExtension, Range) {
    // PHG5132: 25 W, 20 ft, 3 dB: about 7.95 miles.
    const double range = E::calculateRange(E::phg(25, 20 * kMetresPerFoot, 3, 90));
    EXPECT_NEAR(range / kMetresPerMile, 7.95, 0.01);
    EXPECT_EQ(E::calculateRange(E::radioRange(1000)), 1000);
    // DFS also carries height and gain but still gives a range of 0.
    EXPECT_EQ(E::calculateRange(E::dfs(2, 80, 6, 0)), 0);
    EXPECT_EQ(E::calculateRange(E::courseAndSpeed(1, 1)), 0);
}

// Fixed field values for building from a recipe. Course 90 and direction 180 differ, so the wind
// case shows which one it reads. The area object stays null until the test sets it.
struct Recipe : tessaly::APRSDataExtensionRecipe {
    double course() const override { return 90; }
    double direction() const override { return 180; }
    double speed() const override { return 5; }
    double power() const override { return 25; }
    int strength() const override { return 3; }
    double height() const override { return 6.096; }
    double gain() const override { return 3; }
    double directivity() const override { return 45; }
    double range() const override { return 20000; }
    std::shared_ptr<tessaly::AreaObject> areaObject() const override { return area; }
    std::string signpost() const override { return "55"; }
    std::shared_ptr<tessaly::AreaObject> area;
};

TEST(APRSDataExtension, FromRecipe) {
    Recipe recipe;
    EXPECT_EQ(E::from(1, recipe), E::courseAndSpeed(90, 5));
    EXPECT_EQ(E::from(2, recipe), E::windDirectionAndSpeed(90, 5));  // the course field, not the direction
    EXPECT_EQ(E::from(3, recipe), E::phg(25, 6.096, 3, 45));
    EXPECT_EQ(E::from(4, recipe), E::radioRange(20000));
    EXPECT_EQ(E::from(5, recipe), E::dfs(3, 6.096, 3, 45));
    // With the area still null, code 6 yields nothing.
    EXPECT_EQ(E::from(6, recipe), std::nullopt);
    EXPECT_EQ(E::from(7, recipe), E::signpost("55"));
    // Codes just outside 1 to 7 on both sides give nothing.
    EXPECT_EQ(E::from(0, recipe), std::nullopt);
    EXPECT_EQ(E::from(8, recipe), std::nullopt);

    recipe.area = std::make_shared<tessaly::AreaObject>(*tessaly::AreaObject::fromDescriptor("415/409"));
    const auto area = E::from(6, recipe);
    ASSERT_TRUE(area);
    // The extension holds the recipe's own pointer, not a copy of the object.
    EXPECT_EQ(area->as<E::Area>()->areaObject, recipe.area);
}

TEST(APRSDataExtension, Equality) {
    EXPECT_EQ(E::dfs(2, 1, 1, 1), E::dfs(2, 1, 1, 1));
    EXPECT_NE(E::dfs(2, 1, 1, 1), E::dfs(3, 1, 1, 1));
    // The same numbers in different cases are unequal.
    EXPECT_NE(E::courseAndSpeed(1, 2), E::windDirectionAndSpeed(1, 2));
    EXPECT_NE(E::signpost("a"), E::signpost("b"));
    const auto a = std::make_shared<tessaly::AreaObject>(*tessaly::AreaObject::fromDescriptor("415/409"));
    const auto b = std::make_shared<tessaly::AreaObject>(*tessaly::AreaObject::fromDescriptor("415/409"));
    // Two distinct objects from one descriptor compare equal through their contents, not their
    // pointers.
    EXPECT_EQ(E::area(a), E::area(b));
}

}  // namespace
