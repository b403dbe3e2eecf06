/*
 * Checks matching under the exact rule and the SSID-blind rule, building a matcher from the
 * station plus further calls, and replacing one call while keeping the others and the rule. Each
 * row is tried both as text and as a Callsign, through the operator== overloads.
 */
#include "tessaly/model/LocalStationMatcher.hpp"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

TEST(LocalStationMatcher, MatchesOwnCallsByCallAndSSID) {
    const LocalStationMatcher exact({Callsign("N0CALL"), Callsign("W1AW-5")}, false);
    const LocalStationMatcher anySSID({Callsign("N0CALL"), Callsign("W1AW-5")}, true);
    // An empty set under the SSID-blind rule, which must match no row.
    const LocalStationMatcher none({}, true);
    const struct {
        std::string_view text;
        bool exact;
        bool anySSID;
    } rows[] = {
        {"N0CALL", true, true},
        {"N0CALL-0", true, true},  // SSID 0 is no SSID
        {"N0CALL-9", false, true},
        {"N0CALL*", true, true},  // the used mark takes no part
        {"n0call", false, false},  // case-sensitive
        {"W1AW-5", true, true},
        {"W1AW", false, true},
        {"W1AW-15", false, true},
        {"W1AWX-5", false, false},
        {"N0CAL", false, false},
        {"", false, false},
        {"N0CALL\r", false, false},  // no call sign at all
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.text == exact, row.exact);
        EXPECT_EQ(row.text == anySSID, row.anySSID);
        EXPECT_FALSE(row.text == none);
        // Rows holding a carriage return are no call sign, so they are tried only in text form.
        if (row.text.find('\r') == std::string_view::npos) {
            EXPECT_EQ(Callsign(row.text) == exact, row.exact);
            EXPECT_EQ(Callsign(row.text) == anySSID, row.anySSID);
        }
    }
}

TEST(LocalStationMatcher, MadeFromTheStationAndFurtherCalls) {
    const Callsign more[] = {Callsign("N0CALL-10"), Callsign("IGATE")};
    const auto matcher = LocalStationMatcher::make(Callsign("N0CALL-9"), false, more);
    // The station's N0CALL-9 plus the two further calls gives 3.
    EXPECT_EQ(matcher->localCallsigns().size(), 3u);
    EXPECT_TRUE(matcher->matches("N0CALL-9"));
    EXPECT_TRUE(matcher->matches("N0CALL-10"));
    EXPECT_TRUE(matcher->matches("IGATE"));
    // A bare N0CALL counts as SSID 0, which differs from -9 under the exact rule.
    EXPECT_FALSE(matcher->matches("N0CALL"));
    EXPECT_FALSE(matcher->ignoreSSID());

    // N0CALL and N0CALL-0 count as the same call sign, so the two sets, and therefore the
    // matchers, compare equal.
    EXPECT_EQ(*LocalStationMatcher::make(Callsign("N0CALL"), true), LocalStationMatcher({Callsign("N0CALL-0")}, true));
    // Same call but a different SSID rule, so the matchers are not equal.
    EXPECT_FALSE(*LocalStationMatcher::make(Callsign("N0CALL"), true) ==
                 LocalStationMatcher({Callsign("N0CALL")}, false));
}

TEST(LocalStationMatcher, ReplacingTheStationCallKeepsTheOthersAndTheRule) {
    const LocalStationMatcher before({Callsign("N0CALL-9"), Callsign("IGATE")}, true);
    const LocalStationMatcher after = before.replacing(Callsign("N0CALL-9"), Callsign("W1AW-7"));
    EXPECT_EQ(after, LocalStationMatcher({Callsign("W1AW-7"), Callsign("IGATE")}, true));
    // The bare W1AW, taken from W1AW-7, is in the SSID-blind set, so the SSID-less text matches.
    EXPECT_TRUE(after.matches("W1AW"));  // the SSID rule is kept, and so are the calls behind it
    EXPECT_FALSE(after.matches("N0CALL-9"));
    // IGATE stays in both sets, and under the SSID-blind rule any SSID of it matches.
    EXPECT_TRUE(after.matches("IGATE-3"));
    // A call that was not in the set is simply added.
    EXPECT_EQ(after.replacing(Callsign("K1ABC"), Callsign("K1ABC-1")).localCallsigns().size(), 3u);
}

}  // namespace
}  // namespace tessaly
