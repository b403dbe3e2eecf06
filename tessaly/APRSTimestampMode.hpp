/*
 * Converts timestamp modes to and from their lower-case names, which also form the strings-table
 * keys used for descriptions.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaly {

// The form of an APRS timestamp: day-hour-minute ("092345z"), hour-minute-second
// ("234517h") or month-day-hour-minute ("10092345").
enum class APRSTimestampMode : uint8_t { dhm, hms, mdhm };

constexpr std::string_view toString(APRSTimestampMode mode) {
    switch (mode) {
        case APRSTimestampMode::dhm: return "dhm";
        case APRSTimestampMode::hms: return "hms";
        case APRSTimestampMode::mdhm: return "mdhm";
    }
    // Reached only for a value outside the three enumerators.
    return "hms";
}

// Case-sensitive; any other text, empty included, gives nothing.
constexpr std::optional<APRSTimestampMode> timestampModeFromString(std::string_view text) {
    if (text == "dhm") return APRSTimestampMode::dhm;
    if (text == "hms") return APRSTimestampMode::hms;
    if (text == "mdhm") return APRSTimestampMode::mdhm;
    return std::nullopt;
}

}  // namespace tessaly
