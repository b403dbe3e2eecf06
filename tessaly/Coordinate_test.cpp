/*
 * Tests Coordinate's bearing, haversine distance, unwrapped offsets, component-wise ordering and
 * decimal text, plus the degree split, mostly as tables traced row by row. The last test sweeps
 * wire values to show that the split gives back the exact hundredths a decoder started from.
 */
#include "tessaly/Coordinate.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using tessaly::Coordinate;
using tessaly::DegreesMinutesHundredths;

TEST(Coordinate, CourseIsTheInitialBearing) {
    struct Row {
        Coordinate from, to;
        double expected;
    };
    // The four axis rows pin how atan2 maps onto [0, 360). The 0.05 tolerance admits the rounded
    // textbook bearing.
    const Row rows[] = {
        {{0, 0}, {0, 1}, 90},
        {{0, 0}, {1, 0}, 0},
        {{0, 0}, {0, -1}, 270},
        {{0, 0}, {-1, 0}, 180},
        {{49.5, -72.75}, {49.5, -72.75}, 0},
        // London to Paris, a well-known textbook bearing.
        {{51.5074, -0.1278}, {48.8566, 2.3522}, 148.1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.from.description() + " -> " + row.to.description());
        const double course = row.from.course(row.to);
        EXPECT_NEAR(course, row.expected, 0.05);
        EXPECT_GE(course, 0);
        EXPECT_LT(course, 360);
    }
}

TEST(Coordinate, DistanceInMetres) {
    EXPECT_DOUBLE_EQ((Coordinate{10, 20}.distanceTo(Coordinate{10, 20})), 0);
    // One degree of arc on the mean sphere.
    EXPECT_NEAR((Coordinate{0, 0}.distanceTo(Coordinate{0, 1})), 111195, 1);
    EXPECT_NEAR((Coordinate{51.5074, -0.1278}.distanceTo(Coordinate{48.8566, 2.3522})), 343500, 1000);
    // Antipodes must not produce NaN from rounding above 1.
    EXPECT_NEAR((Coordinate{0, 0}.distanceTo(Coordinate{0, 180})), 20015115, 10);
}

TEST(Coordinate, OffsetDoesNotWrap) {
    // Adding 1 and 1 carries past the pole and the antimeridian unchanged.
    const Coordinate moved = Coordinate{89.5, 179.5}.offset(1, 1);
    EXPECT_DOUBLE_EQ(moved.latitude, 90.5);
    EXPECT_DOUBLE_EQ(moved.longitude, 180.5);
    EXPECT_EQ((Coordinate{1, 2}.offset(tessaly::CoordinateSpan{0.5, -0.5})), (Coordinate{1.5, 1.5}));
}

TEST(Coordinate, OrderingNeedsOnlyOneSmallerComponent) {
    const Coordinate a{1, 5}, b{2, 3};
    EXPECT_TRUE(a < b);   // latitude smaller
    // a has the smaller latitude and b the smaller longitude, so both < hold. Since <= and >= are
    // built from <, both are false for this pair.
    EXPECT_TRUE(b < a);   // longitude smaller
    EXPECT_FALSE(a <= b);
    EXPECT_FALSE(a >= b);
    EXPECT_TRUE(a > b);
    EXPECT_TRUE(a == (Coordinate{1, 5}));
    EXPECT_TRUE(a <= a);
    EXPECT_TRUE(a >= a);
    EXPECT_FALSE(a < a);
}

TEST(Coordinate, DescriptionUsesShortestDoubleText) {
    EXPECT_EQ((Coordinate{49.5, -72.75}).description(), "lat: 49.5,lon: -72.75");
    struct Row {
        double value;
        const char* expected;
    };
    // 1 and 0 gain ".0". 1e-05 and 1e20 fall outside the fixed range and take an exponent. The
    // last value keeps only the digits needed to read back the same double.
    const Row rows[] = {{1, "1.0"},           {49.5, "49.5"},   {1e-05, "1e-05"},  {0, "0.0"},
                        {-0.0001, "-0.0001"}, {0.1, "0.1"},     {1e20, "1e+20"},   {-180, "-180.0"},
                        {49.058333333333333, "49.05833333333333"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(tessaly::doubleDescription(row.value), row.expected);
    }
}

TEST(Coordinate, DegreesMinutesHundredthsTruncates) {
    struct Row {
        double degrees;
        DegreesMinutesHundredths expected;
    };
    // 49.999999 × 6000 = 299999.994, floored to 299999: 49 degrees, 59 minutes, 99 hundredths. It
    // truncates rather than rounding up to 50 degrees.
    const Row rows[] = {
        {-33.5, {-33, 30, 0}},
        {49.999999, {49, 59, 99}},
        {0, {0, 0, 0}},
        {-0.5, {0, 30, 0}},
        {151.25, {151, 15, 0}},
        // Values that come from decoding the wire text must give the same text back.
        {49 + 3 / 60.0 + 50 / 6000.0, {49, 3, 50}},
        {-(72 + 1 / 60.0 + 75 / 6000.0), {-72, 1, 75}},
        {12 + 34 / 60.0 + 56 / 6000.0, {12, 34, 56}},
        {std::nan(""), {0, 0, 0}},
        {INFINITY, {0, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.degrees);
        EXPECT_EQ(tessaly::degreesMinutesHundredths(row.degrees), row.expected);
    }
}

TEST(Coordinate, EveryWireHundredthSurvivesTheSplit) {
    // Degrees step by 7 to keep the sweep short. Each hundredth of a minute is built as a decoder
    // would and negated. The split, recombined into signed hundredths, must equal the input
    // exactly.
    for (int degrees = 0; degrees <= 180; degrees += 7) {
        for (int hundredths = 0; hundredths < 6000; ++hundredths) {
            const double value = degrees + hundredths / 100 / 60.0 + hundredths % 100 / 6000.0;
            const auto split = tessaly::degreesMinutesHundredths(-value);
            ASSERT_EQ(split.degrees * 6000 - split.minutes * 100 - split.hundredths, -(degrees * 6000 + hundredths))
                << value;
        }
    }
}

}  // namespace
