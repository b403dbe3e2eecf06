/*
 * Maps query types to wire words through a table indexed by enum value; both readers scan
 * allAPRSQueryTypes in order and return the first match, exact or by prefix.
 */
#include "tessaly/APRSQueryType.hpp"

#include "tessaly/TextFields.hpp"

namespace tessaly {

namespace {

// Order must follow the enum; APRS comes after the five-letter APRSx words, so the prefix scan
// reads "?APRSP" as stationPosition and not as allStations.
constexpr std::array<std::string_view, allAPRSQueryTypes.size()> kWords{
    "APRSD", "APRSH", "APRSM", "APRSO", "APRSP", "APRSS", "APRST", "ABOUT",
    "APRSV", "VER",   "PING",  "QUERIES", "UP", "APRS",  "IGATE", "WX",
};

}  // namespace

std::string_view rawValue(APRSQueryType type) { return kWords[static_cast<std::size_t>(type)]; }

std::optional<APRSQueryType> queryTypeFromRawValue(std::string_view word) {
    for (APRSQueryType type : allAPRSQueryTypes) {
        if (rawValue(type) == word) return type;
    }
    return std::nullopt;
}

std::optional<APRSQueryType> queryTypeFromMessageText(std::optional<std::string_view> text) {
    if (!text || characterCount(*text) < 3 || !text->starts_with('?')) return std::nullopt;
    const std::string_view asked = text->substr(1);
    for (APRSQueryType type : allAPRSQueryTypes) {
        if (asked.starts_with(rawValue(type))) return type;
    }
    return std::nullopt;
}

}  // namespace tessaly
