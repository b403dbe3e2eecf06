#pragma once

// Reading received bytes as text: UTF-8 when they are valid UTF-8, otherwise
// ISO 8859-1 (each byte the character of the same code). Everything is
// written as UTF-8.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tessaly {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUTF8(std::span<const uint8_t> bytes);
inline bool isValidUTF8(std::string_view text) {
    return isValidUTF8(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Each byte as the character of the same code, written in UTF-8.
std::string latin1ToUTF8(std::span<const uint8_t> bytes);

// The bytes as UTF-8 text when valid, otherwise read as ISO 8859-1.
std::string textFromUTF8OrLatin1(std::span<const uint8_t> bytes);

// Byte length of the UTF-8 sequence that `lead` starts (1 for a byte that
// starts none).
constexpr std::size_t utf8SequenceLength(uint8_t lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// Appends the UTF-8 form of one code point (U+0000 to U+10FFFF).
void appendUTF8(std::string& out, char32_t codePoint);

}  // namespace tessaly
