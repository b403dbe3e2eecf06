#pragma once

// The APRS query words. Directed queries travel to one station inside a
// message whose text begins with "?" ("?APRSP", "?PING?"); the general ones go
// to every station as a "?" packet ("?APRS?", "?IGATE?", "?WX?").

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaly {

enum class APRSQueryType : uint8_t {
    stationsHeardDirect,  // APRSD
    heardStation,         // APRSH
    outstandingMessages,  // APRSM
    stationObjects,       // APRSO
    stationPosition,      // APRSP
    stationStatus,        // APRSS
    trace,                // APRST
    about,                // ABOUT
    aprsClientVersion,    // APRSV
    softwareVersion,      // VER
    ping,                 // PING
    supportedQueries,     // QUERIES
    uptime,               // UP
    allStations,          // APRS
    allIGates,            // IGATE
    allWX,                // WX
};

// Every query, in the order above.
inline constexpr std::array<APRSQueryType, 16> allAPRSQueryTypes{
    APRSQueryType::stationsHeardDirect, APRSQueryType::heardStation,      APRSQueryType::outstandingMessages,
    APRSQueryType::stationObjects,      APRSQueryType::stationPosition,   APRSQueryType::stationStatus,
    APRSQueryType::trace,               APRSQueryType::about,             APRSQueryType::aprsClientVersion,
    APRSQueryType::softwareVersion,     APRSQueryType::ping,              APRSQueryType::supportedQueries,
    APRSQueryType::uptime,              APRSQueryType::allStations,       APRSQueryType::allIGates,
    APRSQueryType::allWX,
};

// The query word.
std::string_view rawValue(APRSQueryType type);
// Exact, case-sensitive match of a query word.
std::optional<APRSQueryType> queryTypeFromRawValue(std::string_view word);
// The query a message text asks: "?" then a query word at its start, the
// first fitting word in the order above ("?APRSP" is stationPosition, "?APRS?"
// and "?APRSX" are allStations). Nothing for texts shorter than 3 characters.
std::optional<APRSQueryType> queryTypeFromMessageText(std::optional<std::string_view> text);

// Sent to one station inside a message (false for the general "?" queries).
constexpr bool isDirected(APRSQueryType type) {
    return type != APRSQueryType::allStations && type != APRSQueryType::allIGates && type != APRSQueryType::allWX;
}
// Answered by this station (and so named when it lists the queries it answers).
constexpr bool isAvailable(APRSQueryType type) {
    return type != APRSQueryType::allIGates && type != APRSQueryType::allWX;
}

}  // namespace tessaly
