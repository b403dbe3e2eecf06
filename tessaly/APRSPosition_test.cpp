/*
 * Checks the position reader and writers against wire text. It covers plain and compressed reading
 * with course, speed or range, failure on truncated input, exact coordinate text, round trips of
 * both forms, compressed course/speed digits, altitude text, DAO refinement and Maidenhead
 * beacons. read() wraps a string in a fresh cursor, and failure() captures the case of the error
 * that reading throws.
 */
#include "tessaly/APRSPosition.hpp"

#include "tessaly/BufferCursor.hpp"
#include "tessaly/Errors.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using tessaly::APRSPosition;
using tessaly::BufferCursor;
using tessaly::Bytes;
using tessaly::ParsingError;

APRSPosition read(std::string_view wire) {
    BufferCursor cursor(wire);
    return tessaly::readAPRSPosition(cursor);
}

// Returns the ParsingError case thrown for the text, and records a test failure when the text is
// accepted.
ParsingError::Case failure(std::string_view wire) {
    try {
        read(wire);
    } catch (const ParsingError& error) {
        return error.errorCase();
    }
    ADD_FAILURE() << "no error for " << wire;
    return ParsingError::Case::invalidDataFound;
}

TEST(APRSPosition, ReadsPlainPositions) {
    struct Row {
        const char* wire;
        double latitude, longitude;
    };
    // In the ambiguity rows, "4903.  N" reads as 49 + 3/60 = 49.05 with the blank hundredths as 0.
    // In "490 .", the group "0 " is not a whole number, so the minutes are 0 too, leaving 49.
    const Row rows[] = {
        {"4903.50N/07201.75W-", 49 + 3.5 / 60, -(72 + 1.75 / 60)},
        // Position ambiguity: blank groups read as 0.
        {"4903.  N/07201.  W-", 49.05, -(72 + 1.0 / 60)},
        // A partly blank group is no number at all.
        {"490 .  N/07201.  W-", 49, -(72 + 1.0 / 60)},
        // Only upper-case N and E count as north and east.
        {"4903.50n/07201.75e-", -(49 + 3.5 / 60), -(72 + 1.75 / 60)},
        // Any byte stands for the decimal point.
        {"4903x50N/07201,75E-", 49 + 3.5 / 60, 72 + 1.75 / 60},
        {"0000.00N/00000.00E-", 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.wire);
        const auto position = read(row.wire);
        EXPECT_FALSE(position.compressed);
        EXPECT_NEAR(position.latitude, row.latitude, 1e-9);
        EXPECT_NEAR(position.longitude, row.longitude, 1e-9);
        EXPECT_EQ(position.symbolTable, '/');
        EXPECT_EQ(position.symbolCode, '-');
        EXPECT_FALSE(position.course || position.speed || position.range);
    }
}

TEST(APRSPosition, ReadsCompressedPositionsAndTheirCourseSpeedOrRange) {
    // YYYY "5L!!" and XXXX "<*e7" decode to 49.5 and -72.75; c '7' gives 88 degrees, and the final
    // '[' is the uninterpreted T byte.
    const auto moving = read("/5L!!<*e7>7P[");
    EXPECT_TRUE(moving.compressed);
    EXPECT_NEAR(moving.latitude, 49.5, 1e-5);
    EXPECT_NEAR(moving.longitude, -72.75, 1e-5);
    EXPECT_EQ(moving.symbolTable, '/');
    EXPECT_EQ(moving.symbolCode, '>');
    EXPECT_EQ(moving.course, 88);
    // 1.08^47 - 1 = 36.2 knots, rounded to 36 = 18.52 m/s, stored as 19.
    EXPECT_EQ(moving.speed, 19);
    EXPECT_FALSE(moving.range);

    // A c of '{' switches to radio range: s '?' is 30 above '!', giving 2 x 1.08^30 miles, about
    // 32400 m, with no course or speed.
    const auto ranged = read("/5L!!<*e7>{?!");
    EXPECT_FALSE(ranged.course || ranged.speed);
    ASSERT_TRUE(ranged.range);
    EXPECT_NEAR(*ranged.range, 2 * std::pow(1.08, 30) * 1609.34, 1e-6);
    EXPECT_NEAR(*ranged.range, 32400, 100);

    // No extension bytes, a blank c and a '|' c each leave all three optional values empty.
    for (const char* quiet : {"/5L!!<*e7>", "/5L!!<*e7> sT", "/5L!!<*e7>|sT"}) {
        SCOPED_TRACE(quiet);
        const auto position = read(quiet);
        EXPECT_FALSE(position.course || position.speed || position.range);
    }
}

TEST(APRSPosition, FailsWhenTheDataEndsEarly) {
    // Each text ends inside a field: the empty one has no table byte, and the last has c and s but
    // no T byte.
    for (const char* wire : {"", "4903.50N/072", "4903.50N/07201.75W", "/5L!!<*e7", "/5L!!<*e7>7P"}) {
        SCOPED_TRACE(wire);
        EXPECT_EQ(failure(wire), ParsingError::Case::noMoreBytes);
    }
}

TEST(APRSPosition, WritesTruncatedCoordinateText) {
    struct Row {
        double value;
        bool latitude;
        const char* expected;
    };
    // 49.999999 is 59.99994 minutes, which is truncated to 59.99 rather than rounded to 60; zero
    // writes S and W.
    const Row rows[] = {
        {-33.5, true, "3330.00S"},       {0, true, "0000.00S"},          {49.999999, true, "4959.99N"},
        {90, true, "9000.00N"},          {0, false, "00000.00W"},        {-72.75, false, "07245.00W"},
        {151.25, false, "15115.00E"},    {-180, false, "18000.00W"},     {-0.5, true, "0030.00S"},
        {49 + 3.5 / 60, true, "4903.50N"}, {-(72 + 1.75 / 60), false, "07201.75W"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        Bytes out;
        if (row.latitude) {
            tessaly::appendLatitude(out, row.value);
        } else {
            tessaly::appendLongitude(out, row.value);
        }
        EXPECT_EQ(tessaly::stringOf(out), row.expected);
    }
}

TEST(APRSPosition, PlainTextRoundTripsEveryHundredth) {
    Bytes out;
    // Eight minute values times a hundred hundredths give 800 texts, with the longitude mirrored
    // so both fields change. Writing back must reproduce every byte, so no hundredth may be lost
    // to floating-point truncation.
    for (int minutes = 0; minutes < 60; minutes += 7) {
        for (int hundredths = 0; hundredths < 100; ++hundredths) {
            char text[32];
            std::snprintf(text, sizeof text, "45%02d.%02dS/123%02d.%02dE-", minutes, hundredths, 59 - minutes,
                          99 - hundredths);
            const auto position = read(text);
            out.clear();
            tessaly::appendLatitude(out, position.latitude);
            out.push_back('/');
            tessaly::appendLongitude(out, position.longitude);
            out.push_back('-');
            ASSERT_EQ(tessaly::stringOf(out), text);
        }
    }
}

TEST(APRSPosition, WritesCompressedPositions) {
    Bytes out;
    tessaly::appendCompressedPosition(out, 49.5, -72.75, "/", ">");
    tessaly::appendCompressedCourseSpeed(out, 88, 36 * tessaly::kMetresPerSecondPerKnot);
    // The exact bytes are fixed. Reading them back gives speed 19 rather than 18.52 because the
    // reader rounds to whole metres per second.
    EXPECT_EQ(tessaly::stringOf(out), "/5L!!<*e7>7P\"");
    const auto back = read(tessaly::stringOf(out));
    EXPECT_NEAR(back.latitude, 49.5, 1e-5);
    EXPECT_NEAR(back.longitude, -72.75, 1e-5);
    EXPECT_EQ(back.course, 88);
    EXPECT_EQ(back.speed, 19);

    // The tolerance is one base-91 count, the most that truncation in the writer can lose, across
    // both poles, both ends of the longitude range and values near zero.
    for (double latitude : {-90.0, -33.8688, 0.0, 51.4778, 90.0}) {
        for (double longitude : {-180.0, -0.0014, 151.2093, 179.9999}) {
            out.clear();
            tessaly::appendCompressedPosition(out, latitude, longitude, "\\", "k");
            tessaly::appendCompressedCourseSpeed(out, 0, 0);
            const auto position = read(tessaly::stringOf(out));
            EXPECT_NEAR(position.latitude, latitude, 1.0 / 380926) << latitude;
            EXPECT_NEAR(position.longitude, longitude, 1.0 / 190463) << longitude;
            EXPECT_EQ(position.symbolTable, '\\');
            EXPECT_EQ(position.symbolCode, 'k');
        }
    }
}

TEST(APRSPosition, WritesCompressedCourseAndSpeedDigits) {
    struct Row {
        double course, speed;
        const char* expected;
    };
    // -5 degrees and -1 m/s clamp to digit 0. 5000 m/s is about 9720 knots, whose digit of about
    // 119 is capped at 90 and written as '{'.
    const Row rows[] = {
        {89, 0, "7!\""},   // 89 x 0.25 = 22.25 -> 22
        {0, 0, "!!\""},
        // 356 degrees is the largest digit; from 358 on the course is north
        // again rather than "{", which reads back as a radio range.
        {356, 0, "z!\""},
        {358, 0, "!!\""},
        {360, 0, "!!\""},
        {-5, -1, "!!\""},
        // Speeds past what one digit holds stay at the largest digit.
        {0, 5000, "!{\""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        Bytes out;
        tessaly::appendCompressedCourseSpeed(out, row.course, row.speed);
        EXPECT_EQ(tessaly::stringOf(out), row.expected);
    }
}

TEST(APRSPosition, AltitudeTextInFeet) {
    struct Row {
        double metres;
        const char* expected;
    };
    // 376.1232 m is exactly 1234 ft. 304800 m is a million feet and takes seven digits, since six
    // is a minimum. -10 m rounds to -33 ft, with five digits after the sign, and 0.4572 m is 1.5
    // ft, which rounds to 2.
    const Row rows[] = {{376.1232, "/A=001234"}, {0, "/A=000000"}, {-10, "/A=-00033"}, {304800, "/A=1000000"},
                        {0.1524, "/A=000000"} /* half a foot rounds to even */, {0.4572, "/A=000002"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        Bytes out;
        EXPECT_EQ(tessaly::appendAltitude(out, row.metres), 9);
        EXPECT_EQ(tessaly::stringOf(out), row.expected);
    }
    // Reading back strips "/A=" and the leading zeros, giving 1234 ft converted to metres.
    EXPECT_NEAR(tessaly::altitudeFromComment("/A=001234"), 376.1232, 1e-9);
    EXPECT_EQ(tessaly::altitudeFromComment("/A=000000"), 0);
}

TEST(APRSPosition, DAOAddsThousandthsOfAMinuteAwayFromZero) {
    const tessaly::Coordinate base{49 + 3.5 / 60, -(72 + 1.75 / 60)};
    struct Row {
        const char* dao;
        double latitudeMinutes, longitudeMinutes;  // added away from zero
    };
    // Offsets are minutes added away from zero, so the check subtracts them from the negative
    // longitude. Lower-case 'w' selects base-91, where '"' (34) adds 1/91 and '{' (123) adds 90/91
    // of a hundredth of a minute.
    const Row rows[] = {
        {"!W5 !", 0.005, 0},
        {"!W 9!", 0, 0.009},
        {"!WX7!", 0, 0.007},  // a letter where a digit belongs adds nothing
        {"!w\"{!", 1 / 91.0 * 0.01, 90 / 91.0 * 0.01},
        {"!w  !", 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dao);
        const auto refined = tessaly::applyDAO(row.dao, base);
        EXPECT_NEAR(refined.latitude, base.latitude + row.latitudeMinutes / 60, 1e-12);
        EXPECT_NEAR(refined.longitude, base.longitude - row.longitudeMinutes / 60, 1e-12);
    }
    // A southern position written as 0000.00S keeps moving south.
    EXPECT_LT(tessaly::applyDAO("!W5 !", {-0.0, 0}).latitude, 0);

    // These are rejected: "!W5!" leaves two bytes, the two-byte é with "ab" leaves four, "!!"
    // leaves none, and the empty string has nothing to strip.
    for (const char* bad : {"!W5!", "!\xC3\xA9" "ab!", "!!", ""}) {
        SCOPED_TRACE(bad);
        try {
            tessaly::applyDAO(bad, base);
            ADD_FAILURE() << "accepted";
        } catch (const ParsingError& error) {
            EXPECT_STREQ(error.what(), "Packet violated the APRS spec - Wrong number of characters in !DAO!");
        }
    }
}

TEST(APRSPosition, MaidenheadBeacon) {
    // A six-character locator is read past its first four bytes up to ']', and the rest becomes
    // the comment.
    BufferCursor cursor(std::string_view("IO91wm]Hello"));
    auto beacon = tessaly::readMaidenheadBeacon(cursor);
    EXPECT_EQ(beacon.locator, "IO91wm");
    EXPECT_EQ(beacon.comment, "Hello");

    BufferCursor bare(std::string_view("IO91]"));
    beacon = tessaly::readMaidenheadBeacon(bare);
    EXPECT_EQ(beacon.locator, "IO91");
    EXPECT_EQ(beacon.comment, "");

    // \xE9 alone is Latin-1 é and not valid UTF-8, so the comment is absent while the locator
    // still reads.
    BufferCursor latin(std::string_view("JO62qm] caf\xE9"));
    beacon = tessaly::readMaidenheadBeacon(latin);
    EXPECT_EQ(beacon.locator, "JO62qm");
    EXPECT_FALSE(beacon.comment);

    // Text with no ']' after the locator is refused with the malformed-beacon message, whether the
    // text ends there or runs on.
    for (const char* bad : {"IO91wm", "IO91wmHello"}) {
        SCOPED_TRACE(bad);
        BufferCursor open{std::string_view(bad)};
        try {
            tessaly::readMaidenheadBeacon(open);
            ADD_FAILURE() << "accepted";
        } catch (const ParsingError& error) {
            EXPECT_STREQ(error.what(), "Packet violated the APRS spec - Malformed Maidenhead Locator Beacon");
        }
    }
}

}  // namespace
