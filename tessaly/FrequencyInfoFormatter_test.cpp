/*
 * Checks the announcement reader and writer on hand-picked rows and compares the hand-written
 * scanners with the regular-expression patterns they stand for. Table tests feed texts through
 * extractFrequency and compare every field and the text left behind, so a change in which blanks a
 * token takes fails here. Writing tests pin exact short and medium texts, and a round trip writes
 * descriptions and reads them back. The reference namespace rebuilds the reader from ICU regular
 * expressions, and a seeded random test glues token pieces together and demands the same result
 * and leftover text from both readers.
 */
#include "tessaly/FrequencyInfoFormatter.hpp"

#include <gtest/gtest.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <limits>
#include <string>
#include <vector>

#include "tessaly/NumberText.hpp"
#include "tessaly/WholeNumber.hpp"

namespace {

using tessaly::FrequencyInfo;
using tessaly::FrequencyInfoFormatter;
using tessaly::hertz;
using tessaly::kilohertz;
using tessaly::kilometres;
using tessaly::megahertz;
using tessaly::miles;
using tessaly::SquelchSystem;

// An empty frequency means the text must yield no announcement; the other fields are then not
// checked.
struct Expected {
    std::optional<tessaly::Frequency> frequency;  // nothing: no announcement
    std::optional<SquelchSystem> squelch = std::nullopt;
    tessaly::Frequency offset = hertz(0);
    std::optional<tessaly::Length> range = std::nullopt;
    bool narrowband = false;
    bool standardOffset = false;
    std::optional<int64_t> baud = std::nullopt;
};

void expectReads(const std::string& input, const Expected& expected, const std::string& rest) {
    std::string text = input;
    const auto info = FrequencyInfoFormatter::extractFrequency(text);
    // The leftover is compared before the result, so rows without an announcement still prove
    // their text was left unchanged.
    EXPECT_EQ(text, rest);
    ASSERT_EQ(info.has_value(), expected.frequency.has_value());
    if (!info) return;
    EXPECT_EQ(info->txFrequency, *expected.frequency);
    // The reader builds megahertz, and the unit is pinned apart from the value.
    EXPECT_EQ(info->txFrequency.unit, tessaly::FrequencyUnit::megahertz);
    EXPECT_EQ(info->squelch, expected.squelch);
    EXPECT_EQ(info->offset, expected.offset) << info->offset.value;
    EXPECT_EQ(info->range, expected.range);
    EXPECT_EQ(info->narrowband, expected.narrowband);
    EXPECT_EQ(info->standardOffset, expected.standardOffset);
    EXPECT_EQ(info->baud, expected.baud);
}

TEST(FrequencyInfoFormatter, ReadsFrequencyTokens) {
    struct Row {
        std::string input;
        Expected expected;
        std::string rest;
    };
    // Only "MHz" is known after the number, so "500.00 kHz" reads 500 MHz and leaves "kHz". In
    // "1.2.34x" the first point lacks two digits after it, so the token starts at the "2" behind
    // the second point. The blank before a frequency stays, as in "Batt V".
    const std::vector<Row> rows = {
        {"146.520MHz T100 +060 R25m Net nightly",
         {megahertz(146.52), SquelchSystem::tone(hertz(100)), kilohertz(600), miles(25)},
         " Net nightly"},
        {"146.94 MHz T100 -060 R25m", {megahertz(146.94), SquelchSystem::tone(hertz(100)), kilohertz(-600), miles(25)},
         ""},
        {"146.52 and 147.52", {std::nullopt}, "146.52 and 147.52"},
        {"no frequency here", {std::nullopt}, "no frequency here"},
        {"Batt 12.60V", {megahertz(12.6)}, "Batt V"},
        {"145.825 1200", {megahertz(145.825), std::nullopt, hertz(0), std::nullopt, false, false, 1200}, ""},
        {"146.520000", {megahertz(146.52), std::nullopt, hertz(0), std::nullopt, false, false, 0}, ""},
        {"500.00 kHz", {megahertz(500)}, "kHz"},
        {"1.2.34x", {megahertz(2.34)}, "1.x"},
        {"146.5 only one decimal", {std::nullopt}, "146.5 only one decimal"},
        {"146.52 999999999999999999999 rate too large", {megahertz(146.52)}, " rate too large"},
        // Only the first of several squelch, offset or range tokens is read.
        // A number right after the frequency is its data rate.
        {"146.52 147.52", {megahertz(146.52), std::nullopt, hertz(0), std::nullopt, false, false, 147}, ".52"},
        {"146.52 T100 T88", {megahertz(146.52), SquelchSystem::tone(hertz(100))}, " T88"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.input);
        expectReads(row.input, row.expected, row.rest);
    }
}

TEST(FrequencyInfoFormatter, ReadsOffsets) {
    struct Row {
        std::string input;
        tessaly::Frequency offset;
        bool standard;
        std::string rest;
    };
    // Bare numbers are tens of kilohertz, so "+1" is 10 kHz. A standard-offset token replaces a
    // written offset and ignores its sign: "-060 (+)" gives +600 kHz. 29.62 MHz keeps its band's
    // -100 kHz under "(+)", and 435 MHz lies in no band, so it gets 0.
    const std::vector<Row> rows = {
        {"146.94 +060", kilohertz(600), false, ""},
        {"146.94 -500", megahertz(-5), false, ""},
        {"146.94 +1", kilohertz(10), false, ""},
        {"146.94 +0.6 MHz x", megahertz(0.6), false, " x"},
        {"146.94 +0.6 mhz", megahertz(0.6), false, ""},
        {"146.94 -600KHZ", kilohertz(-600), false, ""},
        {"146.94 +600 Hz", hertz(600), false, ""},
        {"146.94 +5.", kilohertz(50), false, "."},
        {"146.94 Net-2 rest", kilohertz(-20), false, "Netrest"},
        {"146.94 (-)", kilohertz(-600), true, ""},
        {"29.62 (+)", kilohertz(-100), true, ""},
        {"435.00 (+)", megahertz(0), true, ""},
        {"146.94 +060 (+)", kilohertz(600), true, ""},
        {"146.94 -060 (+)", kilohertz(600), true, ""},
        {"146.94 (-) x", kilohertz(-600), true, " x"},
        {"146.94 + - sign alone", hertz(0), false, "+ - sign alone"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.input);
        std::string text = row.input;
        const auto info = FrequencyInfoFormatter::extractFrequency(text);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->offset, row.offset) << info->offset.value;
        EXPECT_EQ(info->standardOffset, row.standard);
        EXPECT_EQ(text, row.rest);
    }
}

TEST(FrequencyInfoFormatter, ReadsSquelch) {
    struct Row {
        std::string token;
        std::optional<SquelchSystem> squelch;
        bool narrowband;
        std::string rest;
    };
    // Lower-case kinds mark narrowband. Lower-case "ctcss" gives a plain tone where "CTCSS" gives
    // CTCSS. Tones are found by their whole-number part: "T 100.9" is 100 Hz and "T 99" gives
    // none. A token is cut even without a squelch, and "DCS023" matches no alternative and stays.
    const std::vector<Row> rows = {
        {"T100", SquelchSystem::tone(hertz(100)), false, ""},
        {"t100", SquelchSystem::tone(hertz(100)), true, ""},
        {"PL 88.5", SquelchSystem::tone(hertz(88.5)), false, ""},
        {"pl88", SquelchSystem::tone(hertz(88.5)), false, ""},
        {"T 100.9", SquelchSystem::tone(hertz(100)), false, ""},
        {"C88", SquelchSystem::ctcss(hertz(88.5)), false, ""},
        {"c 88.5", SquelchSystem::ctcss(hertz(88.5)), true, ""},
        {"CTCSS: 100", SquelchSystem::ctcss(hertz(100)), false, ""},
        {"ctcss100", SquelchSystem::tone(hertz(100)), false, ""},
        {"D023", SquelchSystem::dcs(23), false, ""},
        {"d023", SquelchSystem::dcs(23), true, ""},
        {"D02.3", std::nullopt, false, ""},
        {"T OFF", std::nullopt, false, ""},
        {"C OFF", std::nullopt, false, ""},
        {"T 99", std::nullopt, false, ""},
        {"T100Hz x", SquelchSystem::tone(hertz(100)), false, " x"},
        {"T100 Hz", SquelchSystem::tone(hertz(100)), false, ""},
        {"T:67", SquelchSystem::tone(hertz(67)), false, ""},
        {"DCS023", std::nullopt, false, "DCS023"},
        {"T99999999999999999999999", std::nullopt, false, ""},
        {"D99999999999999999999999", std::nullopt, false, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.token);
        // A frequency comes first because nothing is read without one. Its trailing blank goes
        // with the frequency token, so the leftover is what the squelch scan left.
        std::string text = "146.52 " + row.token;
        const auto info = FrequencyInfoFormatter::extractFrequency(text);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->squelch, row.squelch);
        EXPECT_EQ(info->narrowband, row.narrowband);
        EXPECT_EQ(text, row.rest);
    }
}

TEST(FrequencyInfoFormatter, ReadsRanges) {
    struct Row {
        std::string token;
        std::optional<tessaly::Length> range;
        std::string rest;
    };
    // No blank may stand between number and unit ("R 5 M"), a number that does not convert leaves
    // the token in place ("R1.2.3k"), and an 'r' inside a word starts a range ("for 5km" leaves
    // "fo").
    const std::vector<Row> rows = {
        {"R25m", miles(25), ""},         {"r25mi", miles(25), ""},   {"R40k", kilometres(40), ""},
        {"R40km", kilometres(40), ""},   {"R 5 M", std::nullopt, "R 5 M"}, {"R1.2.3k", std::nullopt, "R1.2.3k"},
        {"R 7.5K", kilometres(7.5), ""}, {"for 5km", kilometres(5), "fo"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.token);
        std::string text = "146.52 " + row.token;
        const auto info = FrequencyInfoFormatter::extractFrequency(text);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->range, row.range);
        if (row.range) {
            // The unit is checked as well, so a range read in miles must stay in miles.
            EXPECT_EQ(info->range->unit, row.range->unit);
        }
        EXPECT_EQ(text, row.rest);
    }
}

// The argument order differs from the constructor's, which takes standardOffset before narrowband;
// receive frequency and rate stay unset.
FrequencyInfo announcement(tessaly::Frequency tx, std::optional<SquelchSystem> squelch = std::nullopt,
                           tessaly::Frequency offset = hertz(0), std::optional<tessaly::Length> range = std::nullopt,
                           bool narrowband = false, bool standardOffset = false) {
    return FrequencyInfo(tx, std::nullopt, squelch, offset, standardOffset, narrowband, range, std::nullopt);
}

TEST(FrequencyInfoFormatter, WritesShortText) {
    struct Row {
        const char* name;
        FrequencyInfo info;
        std::string text;
    };
    // Rows pin the layout: at most three decimals and at least two, padded to seven characters
    // ("50.00  MHz"). Only the last three integer digits are kept ("1296" gives "296.00"), and
    // kilohertz is used below 1 MHz. Tones are truncated to whole hertz, offsets are written in
    // tens of kilohertz rounded half to even, and ranges are in miles unless given in kilometres.
    const std::vector<Row> rows = {
        {"full", announcement(megahertz(146.94), SquelchSystem::tone(hertz(100)), kilohertz(-600), miles(25)),
         "146.94 MHz T100 -060 R25m"},
        {"zero", announcement(megahertz(0)), "0.00   MHz"},
        {"two decimals", announcement(megahertz(50)), "50.00  MHz"},
        {"three decimals", announcement(megahertz(147.105)), "147.105MHz"},
        {"rounded to three decimals", announcement(megahertz(147.10549)), "147.105MHz"},
        {"leading digit lost", announcement(megahertz(1296)), "296.00 MHz"},
        {"kilohertz", announcement(megahertz(0.5)), "500.00 kHz"},
        {"given in kilohertz", announcement(kilohertz(146940)), "146.94 MHz"},
        {"hertz", announcement(hertz(600)), "600.00 Hz"},
        {"narrow DCS", announcement(megahertz(146.52), SquelchSystem::dcs(23), hertz(0), std::nullopt, true),
         "146.52 MHz d023"},
        {"CTCSS", announcement(megahertz(146.52), SquelchSystem::ctcss(hertz(67))), "146.52 MHz C067"},
        {"tone truncated", announcement(megahertz(146.52), SquelchSystem::tone(hertz(88.5))), "146.52 MHz T088"},
        {"narrow without squelch", announcement(megahertz(146.52), std::nullopt, hertz(0), std::nullopt, true),
         "146.52 MHz"},
        {"zero standard offset", announcement(megahertz(435), std::nullopt, megahertz(0), std::nullopt, false, true),
         "435.00 MHz"},
        {"small offset", announcement(megahertz(146.52), std::nullopt, kilohertz(12.5)), "146.52 MHz +001"},
        {"offset half to even", announcement(megahertz(146.52), std::nullopt, kilohertz(605)), "146.52 MHz +060"},
        {"offset in megahertz", announcement(megahertz(146.52), std::nullopt, megahertz(-1.6)), "146.52 MHz -160"},
        {"large offset", announcement(megahertz(800), std::nullopt, megahertz(30)), "800.00 MHz +3000"},
        {"standard offset", announcement(megahertz(146.94), std::nullopt, kilohertz(-600), std::nullopt, false, true),
         "146.94 MHz (-)"},
        {"range in metres", announcement(megahertz(146.52), std::nullopt, hertz(0), tessaly::Length{10000}),
         "146.52 MHz R06m"},
        {"range half to even", announcement(megahertz(146.52), std::nullopt, hertz(0), miles(2.5)), "146.52 MHz R02m"},
        {"range in km", announcement(megahertz(146.52), std::nullopt, hertz(0), kilometres(40)), "146.52 MHz R40k"},
        {"huge tone", announcement(megahertz(146.52), SquelchSystem::tone(hertz(1e300))), "146.52 MHz T000"},
    };
    const FrequencyInfoFormatter formatter;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(formatter.string(row.info), row.text);
    }
}

TEST(FrequencyInfoFormatter, WritesLongText) {
    FrequencyInfoFormatter formatter;
    // Medium style puts a blank before the unit, spells the squelch kind out and writes the offset
    // with its unit; narrowband does not change "DCS".
    formatter.unitStyle = FrequencyInfoFormatter::UnitStyle::medium;
    EXPECT_EQ(formatter.string(announcement(megahertz(146.94), SquelchSystem::tone(hertz(100)), kilohertz(-600))),
              "146.94  MHz Tone100 -600000.0 Hz");
    EXPECT_EQ(formatter.string(announcement(megahertz(146.52), SquelchSystem::ctcss(hertz(100)), megahertz(5))),
              "146.52  MHz CTCSS100 +5000.0 kHz");
    EXPECT_EQ(formatter.string(announcement(megahertz(146.52), SquelchSystem::dcs(23), hertz(0), std::nullopt, true)),
              "146.52  MHz DCS023");
}

TEST(FrequencyInfoFormatter, WrittenTextReadsBack) {
    // Between them these cover every squelch kind, both range units, a standard offset and the 10
    // m band's negative offset.
    const std::vector<FrequencyInfo> infos = {
        announcement(megahertz(146.94), SquelchSystem::tone(hertz(100)), kilohertz(-600), miles(25)),
        announcement(megahertz(440.125), SquelchSystem::dcs(23), megahertz(5), kilometres(40), true),
        announcement(megahertz(146.52), SquelchSystem::ctcss(hertz(88.5)), kilohertz(600), std::nullopt, false, true),
        announcement(megahertz(29.62), std::nullopt, kilohertz(-100), miles(5)),
    };
    for (const auto& info : infos) {
        const std::string text = info.description();
        SCOPED_TRACE(text);
        std::string rest = text;
        const auto read = FrequencyInfoFormatter::extractFrequency(rest);
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->isEqual(&info));
        // isEqual ignores standardOffset, so it is compared on its own.
        EXPECT_EQ(read->standardOffset, info.standardOffset);
        // "(+)" takes no blanks with it.
        EXPECT_EQ(rest.find_first_not_of(' '), std::string::npos);
    }
}

TEST(FrequencyInfoFormatter, Tables) {
    const auto& tones = FrequencyInfoFormatter::toneTable();
    EXPECT_EQ(tones.size(), 55u);
    for (const auto& [key, tone] : tones) {
        // Each key must equal its tone's whole-number part, the rule tableTone looks tones up by.
        EXPECT_EQ(key, static_cast<int64_t>(tone.value));
        EXPECT_EQ(tone.unit, tessaly::FrequencyUnit::hertz);
    }
    EXPECT_EQ(tones.at(69), hertz(69.3));
    EXPECT_EQ(tones.at(254), hertz(254.1));

    const auto& codes = FrequencyInfoFormatter::dcsCodeTable();
    EXPECT_EQ(codes.size(), 112u);
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
    EXPECT_EQ(codes.front(), 6);
    EXPECT_EQ(codes.back(), 754);
}

TEST(FrequencyInfoFormatter, ObjectValue) {
    const FrequencyInfoFormatter formatter;
    std::optional<FrequencyInfo> result;
    // An empty text succeeds without setting the result.
    EXPECT_TRUE(formatter.getObjectValue(&result, ""));
    EXPECT_FALSE(result);
    EXPECT_FALSE(formatter.getObjectValue(&result, "nothing"));
    EXPECT_TRUE(formatter.getObjectValue(&result, "146.52 T100"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->squelch, SquelchSystem::tone(hertz(100)));
    // A null result is allowed when only success matters.
    EXPECT_TRUE(formatter.getObjectValue(nullptr, "146.52"));

    // Only the number is returned, without the blank and rate after it.
    EXPECT_EQ(FrequencyInfoFormatter::firstFrequencyNumber("Rpt 146.940 1200"), "146.940");
    EXPECT_FALSE(FrequencyInfoFormatter::firstFrequencyNumber("Rpt"));
}

}  // namespace

// The reader's scanners against the patterns they stand for, run by ICU's
// regular-expression engine on generated texts.
namespace reference {

// An absent group is an empty optional, kept apart from an empty string, as the scanners' Token
// does with `second`.
struct Match {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::vector<std::optional<std::string>> groups;  // groups[0] is group 1
};

class Pattern {
public:
    // extract keeps each Pattern as a static, so compiling happens on the first text only.
    Pattern(const char* pattern, bool caseless) {
        UErrorCode status = U_ZERO_ERROR;
        UParseError error;
        pattern_.reset(
            icu::RegexPattern::compile(icu::UnicodeString(pattern), caseless ? UREGEX_CASE_INSENSITIVE : 0, error, status));
        // A pattern that does not compile is reported as a test failure with its text.
        EXPECT_TRUE(U_SUCCESS(status)) << pattern;
    }

    std::vector<Match> findAll(const std::string& text) const {
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);  // ASCII: same indices
        std::unique_ptr<icu::RegexMatcher> matcher(pattern_->matcher(input, status));
        std::vector<Match> matches;
        // find() resumes after the previous match, so matches never overlap.
        while (matcher->find(status)) {
            Match match;
            match.begin = static_cast<std::size_t>(matcher->start(status));
            match.end = static_cast<std::size_t>(matcher->end(status));
            for (int32_t g = 1; g <= matcher->groupCount(); ++g) {
                // A negative start marks a group that took no part, such as an absent rate.
                if (matcher->start(g, status) < 0) {
                    match.groups.emplace_back();
                } else {
                    std::string group;
                    matcher->group(g, status).toUTF8String(group);
                    match.groups.emplace_back(group);
                }
            }
            matches.push_back(match);
        }
        return matches;
    }

    // Keeps the leftmost match, as each scanner returns its first token.
    std::optional<Match> first(const std::string& text) const {
        auto all = findAll(text);
        if (all.empty()) return std::nullopt;
        return all.front();
    }

private:
    std::unique_ptr<icu::RegexPattern> pattern_;
};

void remove(std::string& text, const Match& match) { text.erase(match.begin, match.end - match.begin); }

std::string upper(std::string text) {
    // Casting to unsigned char keeps toupper defined for bytes above 127.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Mirrors readAnnouncement step for step: the frequency pattern must match exactly once, and each
// later pattern runs once on the text left after the earlier cuts.
std::optional<FrequencyInfo> extract(std::string& text) {
    static const Pattern frequency(R"((\d{1,}\.\d{2,5})\s*(?:MHZ)?\s*(\d+)?)", true);
    static const Pattern offset(R"(\s*([-+]\d*\.?\d+)\s*(MHZ|KHZ|HZ)?)", true);
    static const Pattern standardOffset(R"(\(([+-])\))", false);
    static const Pattern tone(R"(\s*(T|D|C|PL|CTCSS)\:?\s*(([\d\.]+)(?:\s*HZ)?|OFF))", true);
    static const Pattern range(R"(\s*R\s*([\d\.]+)(KM|K|MI|M))", true);

    const auto frequencies = frequency.findAll(text);
    // Counting every match stands for the scanner's second search from the first token's end.
    if (frequencies.size() != 1) return std::nullopt;
    const Match& f = frequencies.front();
    const auto mhz = tessaly::parseDecimalNumber(*f.groups[0]);
    std::optional<int64_t> baud;
    if (f.groups[1] && !f.groups[1]->empty()) baud = tessaly::parseWholeNumber(*f.groups[1]);
    remove(text, f);
    // As in the scanner version, the frequency match is cut before its number is checked.
    if (!mhz) return std::nullopt;
    FrequencyInfo info(megahertz(*mhz), std::nullopt, std::nullopt, hertz(0), false, false, std::nullopt, baud);

    if (const auto m = offset.first(text)) {
        if (const auto v = tessaly::parseDecimalNumber(*m->groups[0])) {
            const std::string unit = upper(m->groups[1].value_or(""));
            if (unit == "MHZ") {
                info.offset = megahertz(*v);
            } else if (unit == "KHZ") {
                info.offset = kilohertz(*v);
            } else if (unit == "HZ") {
                info.offset = hertz(*v);
            } else {
                // The same tens-of-kilohertz rule as the reader uses.
                info.offset = std::fabs(*v * 10) >= 1000 ? megahertz(*v * 10 / 1000) : kilohertz(*v * 10);
            }
            remove(text, *m);
        }
    }
    if (const auto m = standardOffset.first(text)) {
        info.standardOffset = true;
        info.offset = FrequencyInfo::lookupStandardOffset(
            info.txFrequency, *m->groups[0] == "-" ? std::optional<int>(-1) : std::nullopt);
        remove(text, *m);
    }
    if (const auto m = tone.first(text)) {
        const std::string kind = *m->groups[0];
        const std::string number = m->groups[2].value_or("");
        // The same whole-number lookup as tableTone in the reader, including 0 for a number that
        // does not convert.
        auto tableTone = [&]() -> std::optional<tessaly::Frequency> {
            const auto key = tessaly::truncatedInteger(tessaly::parseDecimalNumber(number).value_or(0));
            const auto& table = FrequencyInfoFormatter::toneTable();
            if (!key || !table.count(*key)) return std::nullopt;
            return table.at(*key);
        };
        if (kind == "d" || kind == "D") {
            // narrowband is assigned outright here, where the scanner version only raises it; both
            // start false, so the results agree.
            info.narrowband = kind == "d";
            if (const auto code = tessaly::parseWholeNumber(number)) info.squelch = SquelchSystem::dcs(*code);
        } else if (kind == "c" || kind == "C" || kind == "CTCSS") {
            info.narrowband = kind == "c";
            if (const auto t = tableTone()) info.squelch = SquelchSystem::ctcss(*t);
        } else {
            info.narrowband = kind == "t";
            const auto t = tableTone();
            // OFF and a missing tone both leave the squelch empty.
            if (upper(*m->groups[1]) != "OFF" && t) info.squelch = SquelchSystem::tone(*t);
        }
        remove(text, *m);
    }
    if (const auto m = range.first(text)) {
        if (const auto v = tessaly::parseDecimalNumber(*m->groups[0])) {
            // The unit group always holds a letter, so front() has one to read; "M" and "MI" mean
            // miles.
            info.range = upper(*m->groups[1]).front() == 'M' ? miles(*v) : kilometres(*v);
            remove(text, *m);
        }
    }
    return info;
}

}  // namespace reference

TEST(FrequencyInfoFormatter, ScannersFindWhatThePatternsFind) {
    // Pieces that make and break tokens, glued at random.
    const std::vector<std::string> pieces = {
        "146.52", "147.105", "12.6",  "1.2345678", "1200", "0",    ".",   "..",  " ",   "  ",   "\t", "+",
        "-",      "+060",    "-0.6",  "+5.",       "MHz",  "mhz ", "kHz", "Hz",  "(+)", "(-)",  "(",  ")",
        "T",      "t",       "D",     "d",         "C",    "c",    "PL",  "pl",  "CTCSS", "ctcss", ":", "OFF",
        "off",    "100",     "88.5",  "023",       "R",    "r",    "K",   "km",  "M",   "mi",   "x",  "Net",
        "9",      "25",      "R25m",  "T100",      "hz",   "S",    "I",   "Z"};
    // A fixed seed and a linear congruential step give every run the same 20000 texts, so a
    // failure reproduces; the shift keeps the upper 24 bits.
    uint32_t state = 12345;
    auto nextRandom = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        // Each text has one to ten pieces.
        const int count = 1 + static_cast<int>(nextRandom() % 10);
        for (int i = 0; i < count; ++i) text += pieces[nextRandom() % pieces.size()];
        // Half the texts get a leading frequency so the later tokens are reached; the rest also
        // exercise the exactly-once rule.
        if (nextRandom() % 2) text.insert(0, "146.940 ");
        SCOPED_TRACE("\"" + text + "\"");

        std::string ours = text;
        std::string theirs = text;
        const auto got = FrequencyInfoFormatter::extractFrequency(ours);
        const auto expected = reference::extract(theirs);
        // The leftover is compared first, so a difference in the blanks a token takes shows even
        // when neither reader finds an announcement.
        ASSERT_EQ(ours, theirs);
        ASSERT_EQ(got.has_value(), expected.has_value());
        if (!got) continue;
        // Together with standardOffset and baud below, every field but rxFrequency is compared.
        ASSERT_TRUE(got->isEqual(&*expected));
        ASSERT_EQ(got->standardOffset, expected->standardOffset);
        ASSERT_EQ(got->baud, expected->baud);
    }
}
