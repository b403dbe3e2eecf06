#include "tessaly/Base91.hpp"

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

constexpr double kPowers[4] = {1, 91, 91 * 91, 91 * 91 * 91};

// The character of one digit. Callers keep digits within 0..90; a value out
// of range (negative, or 91^width and more) is held to what a byte can carry
// rather than wrapping or overflowing the conversion.
uint8_t digitCharacter(double digit) {
    if (std::isnan(digit)) digit = 0;
    return static_cast<uint8_t>(std::clamp(digit, -33.0, 222.0) + 33);
}

}  // namespace

void appendBase91(Bytes& out, double value, int width) {
    if (!std::isfinite(value)) value = 0;
    for (int place = width - 1; place >= 1; --place) {
        const double weight = place < 4 ? kPowers[place] : std::pow(91.0, place);
        out.push_back(digitCharacter(std::trunc(value / weight)));
        value = std::fmod(value, weight);
    }
    if (width >= 1) out.push_back(value == 0 ? uint8_t{33} : digitCharacter(std::trunc(value)));
}

Bytes encodeBase91(double value, int width) {
    Bytes out;
    out.reserve(width > 0 ? static_cast<size_t>(width) : 0);
    appendBase91(out, value, width);
    return out;
}

double decodeBase91(std::span<const uint8_t> characters) {
    double value = 0;
    for (uint8_t c : characters) value = value * 91 + (static_cast<double>(c) - 33);
    return value;
}

}  // namespace tessaly
