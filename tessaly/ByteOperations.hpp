#pragma once

// What a single byte means as a character or as packed decimal digits.

#include <cstdint>
#include <string>

#include "tessaly/UTF8.hpp"

namespace tessaly {

// The character whose code equals the byte (bytes above 0x7F are the
// ISO 8859-1 characters).
constexpr char32_t byteChar(uint8_t byte) { return byte; }

// byteChar() as one-character UTF-8 text (0xE9 gives "é").
inline std::string byteCharString(uint8_t byte) {
    std::string text;
    appendUTF8(text, byteChar(byte));
    return text;
}

// "0" to "9" and upper-case "A" to "F"; lower-case digits are not.
constexpr bool isPrintableHex(uint8_t byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'F');
}

// The byte as two binary-coded decimal digits: 0x59 gives 59.
constexpr int decodeBCD(uint8_t byte) { return (byte >> 4) * 10 + (byte & 0x0F); }

}  // namespace tessaly
