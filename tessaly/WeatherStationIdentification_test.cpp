/*
 * Table test of identifyWeatherStation over whole remaining strings. Each row is read from a fresh
 * cursor with the standard localized tables, so the expected vendor and model texts are those
 * tables' entries.
 */
#include "tessaly/WeatherStationIdentification.hpp"

#include "tessaly/BufferCursor.hpp"

#include <gtest/gtest.h>

namespace {

using tessaly::BufferCursor;
using tessaly::WeatherStationIdentity;

TEST(WeatherStationIdentification, Signatures) {
    struct Row {
        const char* rest;
        std::optional<WeatherStationIdentity> expected;
    };
    // Negative rows: codes compare case-sensitively ("xrsw"), and two bytes after a software
    // character leave the short path ("dab"). Without a leading character, the skipped first
    // letter means the text no longer starts with weewx. An unknown type character fails, and an
    // empty buffer fails the position check.
    const Row rows[] = {
        {"wRSW", WeatherStationIdentity{"Radio Shack", "Radio Shack weather station", "wx"}},
        {"xU2k", WeatherStationIdentity{"Peet Bros", "Ultimeter 2000", "wx"}},
        {"xDvs\r\n", WeatherStationIdentity{"Davis", "Davis weather station", "wx"}},
        {"xweewx-4.10.2", WeatherStationIdentity{"WeeWX", "4.10.2", "software"}},
        {"xweewx", WeatherStationIdentity{"WeeWX", "weewx", "software"}},
        {"X", WeatherStationIdentity{"X-APRS", "X-APRS (Linux)", "software"}},
        {"X\n", WeatherStationIdentity{"X-APRS", "X-APRS (Linux)", "software"}},
        {"P", WeatherStationIdentity{"pocketAPRS", "pocketAPRS", "app"}},
        {"d", WeatherStationIdentity{"APRSdos", "APRSdos", "software"}},
        {"M", WeatherStationIdentity{"MacAPRS", "MacAPRS", "software"}},
        {"S\r", WeatherStationIdentity{"APRS+SA", "APRS+SA", "software"}},
        {"W", WeatherStationIdentity{"WinAPRS", "WinAPRS", "software"}},
        {"xrsw", std::nullopt},
        {"dab", std::nullopt},
        {"weewx-4.10.2", std::nullopt},
        {"q", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : rows) {
        // Labels any failing expectation with its input row.
        SCOPED_TRACE(row.rest);
        BufferCursor cursor{std::string_view(row.rest)};
        EXPECT_EQ(tessaly::identifyWeatherStation(cursor), row.expected);
    }
}

}  // namespace
