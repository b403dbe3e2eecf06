/*
 * Checks every query's word, flags and both readers against one table, then the prefix reading of
 * message texts, including missing, short, lower-case and spaced inputs.
 */
#include "tessaly/APRSQueryType.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tessaly {
namespace {

TEST(APRSQueryType, EveryWordReadsBackAsItsQuery) {
    struct Row {
        APRSQueryType type;
        std::string word;
        bool directed;
        bool available;
    };
    const Row rows[] = {
        {APRSQueryType::stationsHeardDirect, "APRSD", true, true},
        {APRSQueryType::heardStation, "APRSH", true, true},
        {APRSQueryType::outstandingMessages, "APRSM", true, true},
        {APRSQueryType::stationObjects, "APRSO", true, true},
        {APRSQueryType::stationPosition, "APRSP", true, true},
        {APRSQueryType::stationStatus, "APRSS", true, true},
        {APRSQueryType::trace, "APRST", true, true},
        {APRSQueryType::about, "ABOUT", true, true},
        {APRSQueryType::aprsClientVersion, "APRSV", true, true},
        {APRSQueryType::softwareVersion, "VER", true, true},
        {APRSQueryType::ping, "PING", true, true},
        {APRSQueryType::supportedQueries, "QUERIES", true, true},
        {APRSQueryType::uptime, "UP", true, true},
        {APRSQueryType::allStations, "APRS", false, true},
        {APRSQueryType::allIGates, "IGATE", false, false},
        {APRSQueryType::allWX, "WX", false, false},
    };
    // The row count must equal allAPRSQueryTypes so that index i compares the same query in both
    // lists and none goes untested.
    ASSERT_EQ(std::size(rows), allAPRSQueryTypes.size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.word);
        // This pins the order of allAPRSQueryTypes itself, not only the lookups.
        EXPECT_EQ(allAPRSQueryTypes[i], row.type);
        EXPECT_EQ(rawValue(row.type), row.word);
        EXPECT_EQ(queryTypeFromRawValue(row.word), row.type);
        EXPECT_EQ(isDirected(row.type), row.directed);
        EXPECT_EQ(isAvailable(row.type), row.available);
        // A query message names its query; the general ones end in "?".
        EXPECT_EQ(queryTypeFromMessageText("?" + row.word + (row.directed ? "" : "?")), row.type);
    }
    // Word lookup is exact: case matters and a trailing "?" is not dropped, unlike the prefix
    // reading of message texts.
    EXPECT_EQ(queryTypeFromRawValue("aprs"), std::nullopt);
    EXPECT_EQ(queryTypeFromRawValue("APRS?"), std::nullopt);
}

TEST(APRSQueryType, ReadsTheQueryAtTheStartOfAMessageText) {
    // "?A" has only two characters; "?APRSX" fits no five-letter word and falls back to APRS;
    // "?VERSION" begins with VER; "? PING" fails because the word must follow "?" directly;
    // "?aprsd" fails on case.
    const std::pair<std::optional<std::string>, std::optional<APRSQueryType>> rows[] = {
        {std::nullopt, std::nullopt},
        {"?", std::nullopt},
        {"?A", std::nullopt},
        {"?UP", APRSQueryType::uptime},
        {"APRSP", std::nullopt},
        {"?APRSP", APRSQueryType::stationPosition},
        {"?APRSP N0CALL", APRSQueryType::stationPosition},
        {"?APRS?", APRSQueryType::allStations},
        {"?APRSX", APRSQueryType::allStations},
        {"?PING?", APRSQueryType::ping},
        {"?aprsd", std::nullopt},
        {"?VERSION", APRSQueryType::softwareVersion},
        {"? PING", std::nullopt},
    };
    for (const auto& [text, expected] : rows) {
        // value_or gives the missing text a printable trace name.
        SCOPED_TRACE(text.value_or("<none>"));
        EXPECT_EQ(queryTypeFromMessageText(text), expected);
    }
}

}  // namespace
}  // namespace tessaly
