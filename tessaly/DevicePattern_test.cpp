/*
 * Tables of source patterns and texts check the matching, refusals, escaping and the reported
 * prefix and wildcard count of DevicePattern.
 */
#include "tessaly/DevicePattern.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tessaly::DevicePattern;

TEST(DevicePattern, FindsMatchesAsTheCatalogueNeedsThem) {
    struct Row {
        const char* pattern;
        std::string text;
        bool expected;
    };
    // In "^APnnn", "n" is an ordinary literal. "^A.B" matches "A\xFF" "B" because the stray byte
    // 0xFF is one character that "." takes; the literal is split so that \xFF does not absorb the
    // B. "^A.*B" fails on "A\r\nB" because ".*" cannot cross line breaks.
    const std::vector<Row> rows = {
        // Tocall forms: open at the end, anchored at the start.
        {"^AP4R..", "AP4R12", true},
        {"^AP4R..", "AP4R12-3", true},
        {"^AP4R..", "AP4R1", false},
        {"^AP4R..", "XAP4R12", false},
        {"^APK1\\d\\d", "APK102", true},
        {"^APK1\\d\\d", "APK1A2", false},
        {"^APZ.*", "APZ", true},
        {"^APZ.*", "APZMDR-15", true},
        {"^APZ.*", "APY", false},
        {"^APnnn", "APnnn", true},
        // Mic-E forms: escaped literal keys at the end.
        {"_\"$", "Hello_\"", true},
        {"_\"$", "_\" Hello", false},
        {"\\*v$", "text*v", true},
        {"\\[1$", "[1", true},
        {"^>.*=$", ">status=", true},
        {"^>.*=$", ">=", true},
        {"^>.*=$", "]status=", false},
        {"^>.*$", ">", true},
        // Unanchored: a match anywhere.
        {"D7", "APKD7X", true},
        {"a*b", "xxb", true},
        {"ab*c", "ac", true},
        {"ab*c", "abbbc", true},
        {"ab*c", "abxc", false},
        // "." is one character but never a line break.
        {"^A.B", "A\xC3\xA9" "B", true},
        {"^A.B", "A\nB", false},
        {"^A.*B", "A\r\nB", false},
        {"^A.B", "A\xFF" "B", true},
        {"\xC3\xA9$", "caf\xC3\xA9", true},
        {"$", "", true},
        {"^$", "x", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.pattern) + " on " + row.text);
        std::string error;
        const auto pattern = DevicePattern::compile(row.pattern, &error);
        ASSERT_TRUE(pattern) << error;
        EXPECT_EQ(pattern->matches(row.text), row.expected);
    }
}

TEST(DevicePattern, RefusesWhatItCannotMatch) {
    // Each source uses syntax that compile() refuses, and every error message must quote the
    // source.
    for (const char* source : {"AP+", "(AP)", "AP[0-9]", "A|B", "AP?", "\\", "*A", "A**", "^*", "\\w", "\\1",
                               "A{2}", "\xFF"}) {
        SCOPED_TRACE(source);
        std::string error;
        EXPECT_FALSE(DevicePattern::compile(source, &error));
        EXPECT_NE(error.find(source), std::string::npos) << error;
    }
    // 64 literals exceed the 63-token limit, while 63 still compile.
    const std::string tooLong(64, 'A');
    EXPECT_FALSE(DevicePattern::compile(tooLong));
    EXPECT_TRUE(DevicePattern::compile(tooLong.substr(1)));
}

TEST(DevicePattern, EscapedTextMatchesItself) {
    const std::string literal = "^.$*+?()[]{}|\\ x";
    // Escaping every metacharacter and appending "$" must give a pattern that matches the literal
    // only at the end of the text.
    const auto pattern = DevicePattern::compile(DevicePattern::escape(literal) + "$");
    ASSERT_TRUE(pattern);
    EXPECT_TRUE(pattern->matches("abc" + literal));
    EXPECT_FALSE(pattern->matches("abc" + literal + "!"));
}

TEST(DevicePattern, ReportsItsFixedPrefixAndWildcards) {
    struct Row {
        const char* pattern;
        std::string prefix;
        int wildcards;
    };
    // "^AB*C" keeps only "A" as prefix because the starred B ends it. "APK" has no "^" and so no
    // prefix. "^\*v" shows an escaped star counting as a literal, and a lone "^" gives an empty
    // prefix.
    const std::vector<Row> rows = {
        {"^APK003", "APK003", 0}, {"^APK0..", "APK0", 2}, {"^APZ.*", "APZ", 1}, {"^APK1\\d\\d", "APK1", 2},
        {"^AB*C", "A", 1},        {"APK", "", 0},         {"^\\*v", "*v", 0},   {"^", "", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pattern);
        const auto pattern = DevicePattern::compile(row.pattern);
        ASSERT_TRUE(pattern);
        EXPECT_EQ(pattern->fixedPrefix(), row.prefix);
        EXPECT_EQ(pattern->wildcardCount(), row.wildcards);
        EXPECT_EQ(pattern->source(), row.pattern);
    }
}

}  // namespace
