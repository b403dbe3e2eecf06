/*
 * Checks number reading and writing against the C library and against a decimal-comma locale. Each
 * text row is read by both parsers, and each parser has its own expected result. Written text is
 * compared with snprintf output, and integer truncation is tried at the 64-bit limit. A
 * pseudo-random test checks the short-decimal path against strtod.
 */
#include "tessaly/NumberText.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "tessaly/FrequencyInfo.hpp"
#include "tests/support/CommaLocale.hpp"

namespace {

using tessaly::fixedText;
using tessaly::parseDecimalNumber;
using tessaly::parseFloatingNumber;

TEST(NumberText, ReadsDecimalNumbers) {
    struct Row {
        std::string text;
        std::optional<double> decimal;
        std::optional<double> floating;
    };
    // NaN never equals itself, so rows holding it are checked with isnan below.
    const double nothing = std::numeric_limits<double>::quiet_NaN();
    // Four hundred nines exceed the double range, so both parsers give nothing; only the floating
    // parser reads "1e3", "inf" and "nan".
    const std::vector<Row> rows = {
        {"146.52", 146.52, 146.52}, {"+5", 5, 5},         {"-0.6", -0.6, -0.6}, {"5.", 5, 5},
        {".5", 0.5, 0.5},           {".", {}, {}},        {"1.2.3", {}, {}},    {"", {}, {}},
        {"+", {}, {}},              {"--5", {}, {}},      {"+-5", {}, {}},      {" 5", {}, {}},
        {"5 ", {}, {}},             {"1e3", {}, 1000},    {"inf", {}, std::numeric_limits<double>::infinity()},
        {"nan", {}, nothing},       {"0x10", {}, {}},     {"12a", {}, {}},
        {std::string(400, '9'), {}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parseDecimalNumber(row.text), row.decimal);
        const auto floating = parseFloatingNumber(row.text);
        // A mismatch here ends the whole test, so the dereferences below only ever see two present
        // values.
        ASSERT_EQ(floating.has_value(), row.floating.has_value());
        if (floating && std::isnan(*row.floating)) {
            EXPECT_TRUE(std::isnan(*floating));
        } else if (floating) {
            EXPECT_EQ(*floating, *row.floating);
        }
    }
}

TEST(NumberText, WritesLikePrintf) {
    struct Row {
        double value;
        int decimals;
        int width;
    };
    // Exact halves round to even (60.5 gives 060, 61.5 gives 062, 2.5 gives 02); -5 is filled
    // after its sign as -05, and 1234 passes the width unchanged.
    const std::vector<Row> rows = {{60.5, 0, 3}, {61.5, 0, 3}, {2.5, 0, 2},   {-5, 0, 3},     {0, 0, 3},
                                   {1234, 0, 3}, {146.94, 3, 0}, {0.125, 2, 0}, {-0.4, 0, 3}, {1e20, 0, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        char expected[64];
        // The stars take width and decimals from the arguments.
        std::snprintf(expected, sizeof expected, "%0*.*f", row.width, row.decimals, row.value);
        EXPECT_EQ(fixedText(row.value, row.decimals, row.width), expected);
    }
    EXPECT_EQ(fixedText(std::numeric_limits<double>::quiet_NaN(), 0, 3), "nan");
    EXPECT_EQ(fixedText(-std::numeric_limits<double>::infinity(), 0, 5), "-inf");
}

TEST(NumberText, TruncatedInteger) {
    EXPECT_EQ(tessaly::truncatedInteger(-7.9), -7);
    EXPECT_EQ(tessaly::truncatedInteger(9.2e18), 9200000000000000000LL);
    // 9.2e18 lies below 2^63 (about 9.223e18) and converts; 9.3e18 lies above it and gives
    // nothing.
    EXPECT_FALSE(tessaly::truncatedInteger(9.3e18));
    EXPECT_FALSE(tessaly::truncatedInteger(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(tessaly::truncatedInteger(std::numeric_limits<double>::quiet_NaN()));
}

// The program runs under the user's locale; air text must not follow it.
TEST(NumberText, IgnoresTheProcessLocale) {
    orvia::testing::CommaLocale comma;
    if (!comma.available()) GTEST_SKIP() << "localedef could not build a decimal-comma locale";
    char check[16];
    std::snprintf(check, sizeof check, "%.1f", 1.5);
    // Proves the comma is in force, so passing checks below show the functions ignore the locale.
    ASSERT_STREQ(check, "1,5");  // the locale is really in force

    EXPECT_EQ(parseDecimalNumber("146.52"), 146.52);
    EXPECT_EQ(parseFloatingNumber("12.5"), 12.5);
    EXPECT_EQ(fixedText(146.941, 2), "146.94");
    const tessaly::FrequencyInfo info(tessaly::megahertz(147.105), std::nullopt, std::nullopt,
                                      tessaly::kilohertz(600), false, false, tessaly::miles(2.5), std::nullopt);
    EXPECT_EQ(info.description(), "147.105MHz +060 R02m");
    EXPECT_EQ(tessaly::FrequencyInfo::fromDescriptor("146.520 +0.6MHz").offset, tessaly::megahertz(0.6));
}

}  // namespace

namespace {

// The short-number path must round exactly as the general reader does.
TEST(NumberText, ShortDecimalsRoundLikeTheGeneralReader) {
    uint32_t state = 7;
    for (int i = 0; i < 20000; ++i) {
        // A fixed seed and a linear congruential step give the same texts on each run: 1 to 15
        // digits, with the point inserted anywhere from first to last.
        state = state * 1664525u + 1013904223u;
        const int digits = 1 + static_cast<int>(state % 15);
        std::string text;
        for (int d = 0; d < digits; ++d) {
            state = state * 1664525u + 1013904223u;
            text += static_cast<char>('0' + (state >> 16) % 10);
        }
        const auto point = static_cast<std::size_t>((state >> 8) % (text.size() + 1));
        text.insert(point, ".");
        SCOPED_TRACE(text);
        EXPECT_EQ(tessaly::parseDecimalNumber(text), std::strtod(text.c_str(), nullptr));
        EXPECT_EQ(tessaly::parseDecimalNumber("-" + text), -std::strtod(text.c_str(), nullptr));
    }
    // Sixteen digits leave the fast path; 2^53+1 has no double and rounds to even, giving 2^53.
    EXPECT_EQ(tessaly::parseDecimalNumber("9007199254740993"), 9007199254740992.0);  // 16 digits: general path
    EXPECT_EQ(tessaly::parseDecimalNumber("0.1"), 0.1);
}

}  // namespace
