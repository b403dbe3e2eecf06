#pragma once

// Base-91 numbers of compressed APRS fields: a fixed number of characters,
// most significant digit first, each digit 0..90 written as the character
// digit + 33 ("!" is 0, "{" is 90). No sign, separator or terminator.

#include "tessaly/Bytes.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace tessaly {

// `width` characters for the integer part of `value`, padded with "!" on the
// left. The range is not checked: a value of 91^width or more gives a first
// digit above 90 (held at the character 255; a negative digit at 0).
Bytes encodeBase91(double value, int width);
void appendBase91(Bytes& out, double value, int width);

// The sum of (character - 33) x 91^place; characters are not validated and
// no characters give 0.
double decodeBase91(std::span<const uint8_t> characters);
inline double decodeBase91(std::string_view characters) {
    return decodeBase91(std::span(reinterpret_cast<const uint8_t*>(characters.data()), characters.size()));
}

}  // namespace tessaly
