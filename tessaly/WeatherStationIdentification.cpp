/*
 * Reads the trailer of a weather report as a station signature. A single character with at most
 * one byte after it is looked up as a software type. Otherwise the first character is skipped,
 * line breaks are trimmed from both ends of the rest, and that text is matched against the weewx
 * prefix or the fixed unit codes. For the table cases, the vendor and model texts come from the
 * localized tables under keys built from the type character or the code.
 */
#include "tessaly/WeatherStationIdentification.hpp"

#include <array>
#include <string_view>

#include "tessaly/BufferCursor.hpp"
#include "tessaly/platform/LocalizedStrings.hpp"

namespace tessaly {

namespace {

constexpr std::string_view kTable = "WeatherUnitType";

constexpr std::array<std::string_view, 10> kUnitTypes = {"Dvs", "HKT", "PIC", "RSW", "U-II",
                                                         "U2R", "U2k", "U2kr", "U5", "Upkm"};

std::string_view trimNewlines(std::string_view text) {
    auto isNewline = [](char c) { return c == '\n' || c == '\r'; };
    while (!text.empty() && isNewline(text.front())) text.remove_prefix(1);
    while (!text.empty() && isNewline(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<WeatherStationIdentity> identifyWeatherStation(BufferCursor& cursor, const LocalizedStrings* strings) {
    // An empty buffer, or a cursor already past the end, has no signature.
    if (cursor.position() < 0 || cursor.position() >= cursor.count()) return std::nullopt;
    const LocalizedStrings& table = strings ? *strings : LocalizedStrings::standard();
    auto texts = [&](const std::string& prefix, std::string deviceClass) {
        return WeatherStationIdentity{table.localizedString(prefix + ".vendor", kTable),
                                      table.localizedString(prefix + ".model", kTable), std::move(deviceClass)};
    };

    const std::string type = cursor.nextChars(1, false);
    // Position plus one at or past the count leaves at most one byte, such as the newline in
    // "X\n". Two or more bytes after the first character, as in "dab", take the code path instead.
    if (cursor.position() + 1 >= cursor.count()) {
        // A software type character alone (at most one byte after it).
        if (type.size() != 1) return std::nullopt;
        const std::string prefix = "software.type." + type;
        switch (type.front()) {
            case 'd':
            case 'M':
            case 'S':
            case 'W':
            case 'X':
                return texts(prefix, "software");
            case 'P':
                return texts(prefix, "app");
            default:
                return std::nullopt;
        }
    }

    const std::string rest = cursor.remainingString();
    const std::string_view code = trimNewlines(rest);
    // Matching is case-sensitive and exact. For weewx the model is the text after the last dash,
    // or the whole code when there is none, so "weewx" gives the model "weewx".
    if (code.starts_with("weewx")) {
        const std::size_t dash = code.rfind('-');
        const std::string_view model = dash == std::string_view::npos ? code : code.substr(dash + 1);
        return WeatherStationIdentity{"WeeWX", std::string(model), "software"};
    }
    for (std::string_view unit : kUnitTypes) {
        if (code == unit) return texts(std::string(unit), "wx");
    }
    return std::nullopt;
}

}  // namespace tessaly
