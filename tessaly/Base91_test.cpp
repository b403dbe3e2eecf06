/*
 * Checks fixed-width Base-91 encoding, appending after existing bytes, clamping of out-of-range
 * digits, decoding of characters outside "!".."{", and round trips of whole numbers for widths 1
 * to 5.
 */
#include "tessaly/Base91.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(Base91, EncodesFixedWidthNumbers) {
    struct Row {
        double value;
        int width;
        const char* expected;
    };
    // Worked row: 415225 / 91^3 gives digit 0 "!", 415225 / 8281 gives 50 "S", the remainder 1175
    // / 91 gives 12 "-", and 83 is left, the character "t"; trunc drops the .9.
    const Row rows[] = {
        {0, 4, "!!!!"},
        {90, 1, "{"},
        {91, 2, "\"!"},
        {12.7, 1, "-"},
        {45.0 * 91 * 91 * 91 + 45.0 * 91 * 91, 4, "NN!!"},
        {8280, 2, "{{"},
        {91.0 * 91 * 91 - 1, 3, "{{{"},
        {1, 3, "!!\""},
        {415225.9, 4, "!S-t"},  // fraction cut, not rounded
        {0.99, 1, "!"},
        {0, 0, ""},
        {5, -1, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.value << " in " << row.width);
        EXPECT_EQ(tessaly::stringOf(tessaly::encodeBase91(row.value, row.width)), row.expected);
    }
}

TEST(Base91, AppendsBehindWhatIsThere) {
    tessaly::Bytes out = tessaly::bytesOf("/");
    tessaly::appendBase91(out, 91, 2);
    tessaly::appendBase91(out, 90, 1);
    EXPECT_EQ(tessaly::stringOf(out), "/\"!{");
}

TEST(Base91, ValuesOutOfRangeStayWithinAByte) {
    struct Row {
        double value;
        int width;
        tessaly::Bytes expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Worked rows: 91 x 91 x 1000 gives a first digit of 91000, clamped to 222 and written as 255,
    // and fmod leaves 0, written as 33; -91000 gives -1000, clamped to -33 and written as 0. NaN
    // and infinity are replaced by 0 before any digit.
    const Row rows[] = {
        {91, 1, {124}},                       // digit 91: the character after "{"
        {91.0 * 91 * 1000, 2, {255, 33}},     // far too large: first digit held at 255
        {-5, 1, {28}},                        // a negative digit
        {-91.0 * 1000, 2, {0, 33}},
        {std::nan(""), 3, {33, 33, 33}},
        {inf, 2, {33, 33}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.value << " in " << row.width);
        EXPECT_EQ(tessaly::encodeBase91(row.value, row.width), row.expected);
    }
    // Extreme values still give exactly width characters, since every digit is clamped before its
    // conversion to a byte.
    for (double huge : {1e300, -1e300, std::numeric_limits<double>::max()}) {
        SCOPED_TRACE(huge);
        EXPECT_EQ(tessaly::encodeBase91(huge, 4).size(), 4u);
    }
}

TEST(Base91, DecodesWithoutValidation) {
    struct Row {
        tessaly::Bytes characters;
        double expected;
    };
    // " " (32) is the digit -1 and "|" (124) is 91; 0x00 and 0xFF give (0 - 33) x 91 + (255 - 33).
    const Row rows[] = {
        {tessaly::bytesOf("!!!!"), 0},
        {tessaly::bytesOf("{{"), 8280},
        {{}, 0},
        {tessaly::bytesOf(" "), -1},      // below "!": a negative digit
        {tessaly::bytesOf("|"), 91},      // above "{": a digit beyond 90
        {{0x00, 0xFF}, -33 * 91 + 222},
        {tessaly::bytesOf("!S-t"), 415225},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(tessaly::stringOf(row.characters));
        EXPECT_EQ(tessaly::decodeBase91(row.characters), row.expected);
    }
}

TEST(Base91, RoundTripsWholeNumbersOfEveryWidth) {
    for (int width = 1; width <= 5; ++width) {
        // The largest value of each width, e.g. 8280 for two characters; 91 exceeds width 1 and is
        // skipped. Whole numbers below 91^5 are held exactly by a double, so the round trip can
        // compare with EXPECT_EQ.
        const double top = std::pow(91.0, width) - 1;
        for (double value : {0.0, 1.0, 90.0, 91.0, std::floor(top / 3), top}) {
            if (value > top) continue;
            SCOPED_TRACE(::testing::Message() << value << " in " << width);
            const auto encoded = tessaly::encodeBase91(value, width);
            EXPECT_EQ(encoded.size(), static_cast<size_t>(width));
            EXPECT_EQ(tessaly::decodeBase91(encoded), value);
        }
    }
}

}  // namespace
