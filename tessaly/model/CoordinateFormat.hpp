#pragma once

// How coordinates are shown to the operator. Stored by its text under
// "coordinate-format"; the texts are on disk, never change one.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

class LocalizedStrings;

enum class CoordinateFormat { decimal, dms, dm, utm, usng, maidenhead };

// Every format, in the order the preference windows list them.
inline constexpr std::array<CoordinateFormat, 6> allCoordinateFormats = {
    CoordinateFormat::decimal, CoordinateFormat::dms,  CoordinateFormat::dm,
    CoordinateFormat::utm,     CoordinateFormat::usng, CoordinateFormat::maidenhead,
};

constexpr std::string_view toString(CoordinateFormat format) {
    switch (format) {
        case CoordinateFormat::decimal: return "decimal";
        case CoordinateFormat::dms: return "dms";
        case CoordinateFormat::dm: return "dm";
        case CoordinateFormat::utm: return "utm";
        case CoordinateFormat::usng: return "usng";
        case CoordinateFormat::maidenhead: return "maidenhead";
    }
    return "dms";
}

// The format with exactly that text (case-sensitive); no value otherwise.
constexpr std::optional<CoordinateFormat> coordinateFormatFromString(std::string_view text) {
    for (CoordinateFormat format : allCoordinateFormats) {
        if (toString(format) == text) return format;
    }
    return std::nullopt;
}

// The short label of the format: "<text>.short" in the strings table
// "CoordinateFormat", or that key itself where the table lacks it.
std::string displayShort(CoordinateFormat format);
std::string displayShort(CoordinateFormat format, const LocalizedStrings& strings);

}  // namespace tessaly
