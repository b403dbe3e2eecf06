/*
 * Tests reading and writing a route's text, including the defaults kept for texts of fewer than
 * three parts. Tests matching that is anchored at the start and ignores case. Tests that a pattern
 * which does not compile warns at every call, and that a replaced pattern takes effect at once.
 * Tests turning endpoint objects into stored ids and back.
 */
#include "tessaly/model/DigipeaterRoute.hpp"

#include <gtest/gtest.h>

#include "tests/support/LogCapture.hpp"

namespace tessaly {
namespace {

// Counts occurrences that do not overlap: each search resumes after the end of the last hit, so
// "aaa" holds "aa" once.
std::size_t occurrences(const std::string& text, std::string_view what) {
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

TEST(DigipeaterRoute, ReadsAndWritesItsText) {
    const struct {
        std::string_view text;
        std::optional<std::string> from, to;
        std::string pattern;
        std::string written;
    } rows[] = {
        {";;WIDE1-1", std::nullopt, std::nullopt, "WIDE1-1", ";;WIDE1-1"},
        {";;", std::nullopt, std::nullopt, "", ";;"},
        {"kiss-1;aprs-is;WIDE[12]-[12]", "kiss-1", "aprs-is", "WIDE[12]-[12]", "kiss-1;aprs-is;WIDE[12]-[12]"},
        {"a;b;WIDE(1;2)-1", "a", "b", "WIDE(1", "a;b;WIDE(1"},  // a ";" in a pattern cuts it
        {";radio;", std::nullopt, "radio", "", ";radio;"},
        // Fewer than three parts keep the defaults of what is missing.
        {"a;b", "a", "b", "WIDE1-1", "a;b;WIDE1-1"},
        {"a", "a", std::nullopt, "WIDE1-1", "a;;WIDE1-1"},
        {"", std::nullopt, std::nullopt, "WIDE1-1", ";;WIDE1-1"},
    };
    // Each row is parsed, checked field by field, written, and then parsed and written again, so
    // the written text must survive a round trip unchanged.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const DigipeaterRoute route(row.text);
        EXPECT_EQ(route.fromEndpoint.get(), row.from);
        EXPECT_EQ(route.toEndpoint.get(), row.to);
        EXPECT_EQ(route.aliasPattern.get(), row.pattern);
        EXPECT_EQ(route.delimited(), row.written);
        EXPECT_EQ(DigipeaterRoute(route.delimited()).delimited(), row.written);
    }
    EXPECT_EQ(DigipeaterRoute().delimited(), ";;WIDE1-1");
}

TEST(DigipeaterRoute, MatchesAliasesFromTheStartIgnoringCase) {
    // Catches the warning that the pattern "(" logs.
    orvia::testing::LogCapture log;
    // An empty pattern matches any alias. "(" does not compile and matches nothing. A trailing "$"
    // anchors the end, so the "*" of a used alias makes it fail.
    const struct {
        std::string_view pattern;
        std::string_view alias;
        bool matches;
    } rows[] = {
        {"WIDE1-1", "WIDE1-1", true},
        {"WIDE1-1", "WIDE1-1*", true},
        {"WIDE1-1", "WIDE1-12", true},
        {"WIDE1-1", "WIDE1", false},
        {"WIDE1-1", "XWIDE1-1", false},
        {"wide[2]-[1]", "WIDE2-1", true},
        {"wide[2]-[1]", "WIDE2-1*", true},
        {"wide[2]-[1]", "WIDE2-2", false},
        {"WIDE[12]-[12]$", "WIDE2-1*", false},
        {"", "ANY", true},
        {"(", "WIDE1-1", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.pattern) + " / " + std::string(row.alias));
        DigipeaterRoute route;
        route.aliasPattern.set(std::string(row.pattern));
        EXPECT_EQ(route.matches(Callsign(row.alias)), row.matches);
    }
}

TEST(DigipeaterRoute, BadPatternsAreLoggedAtEveryCallAndNewPatternsTakeEffect) {
    orvia::testing::LogCapture log;
    DigipeaterRoute route;
    // The same bad pattern is compiled and logged at both calls, since a failed compile is not
    // cached.
    route.aliasPattern.set("(");
    EXPECT_FALSE(route.matches(Callsign("WIDE1-1")));
    EXPECT_FALSE(route.matches(Callsign("WIDE1-1")));
    EXPECT_EQ(occurrences(log.text(), "warning ( is not a valid regex"), 2u);

    // Each new pattern replaces the cached one at the next call; "wide2-1" shows that case is
    // ignored.
    route.aliasPattern.set("WIDE1-1");
    EXPECT_TRUE(route.matches(Callsign("WIDE1-1")));
    route.aliasPattern.set("WIDE2-1");
    EXPECT_FALSE(route.matches(Callsign("WIDE1-1")));
    EXPECT_TRUE(route.matches(Callsign("wide2-1")));
}

TEST(DigipeaterRoute, EndpointsAsObjects) {
    DigipeaterRoute route;
    EXPECT_FALSE(route.fromEndpointObject());
    route.setFromEndpointObject(DigipeaterRouteEndpoint("kiss-1", std::string("Kenwood")));
    route.setToEndpointObject(DigipeaterRouteEndpoint("agw"));
    EXPECT_EQ(route.fromEndpoint.get(), "kiss-1");
    ASSERT_TRUE(route.toEndpointObject());
    EXPECT_EQ(route.toEndpointObject()->id(), "agw");
    // Only the id is stored, so the "Kenwood" name does not come back.
    EXPECT_FALSE(route.fromEndpointObject()->name.get());  // only the id is kept
    // Equality looks at ids only, so the differing name "Other" still compares equal.
    EXPECT_EQ(*route.fromEndpointObject(), DigipeaterRouteEndpoint("kiss-1", std::string("Other")));
    EXPECT_FALSE(*route.fromEndpointObject() == DigipeaterRouteEndpoint("kiss-2"));
    route.setToEndpointObject(std::nullopt);
    // Clearing the to-endpoint writes its part empty.
    EXPECT_EQ(route.delimited(), "kiss-1;;WIDE1-1");
}

}  // namespace
}  // namespace tessaly
