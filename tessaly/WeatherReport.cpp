#include "tessaly/WeatherReport.hpp"

#include <cstdint>
#include <iterator>

namespace tessaly {

std::optional<double> parseFieldValue(std::string_view text) {
    // Fields are a few characters, so the digits fit an integer and one exact
    // division gives the correctly rounded value, whatever the locale.
    static constexpr double kPowersOfTen[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
                                              1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (text.size() >= std::size(kPowersOfTen)) return std::nullopt;
    uint64_t digits = 0;
    std::size_t fractionDigits = 0;
    bool sawPoint = false;
    bool sawDigit = false;
    for (char c : text) {
        if (c == ' ') continue;
        if (c == '.') {
            sawPoint = true;
        } else if (c >= '0' && c <= '9') {
            digits = digits * 10 + static_cast<uint64_t>(c - '0');
            fractionDigits += sawPoint;
            sawDigit = true;
        } else {
            return std::nullopt;
        }
    }
    if (!sawDigit) return std::nullopt;
    return static_cast<double>(digits) / kPowersOfTen[fractionDigits];
}

}  // namespace tessaly
