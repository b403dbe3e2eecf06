#pragma once

// Small operations on the UTF-8 text of APRS fields. Lengths count characters
// (code points), as the field limits do; a byte that starts no valid sequence
// counts as one character.

#include <cstddef>
#include <string_view>

namespace tessaly {

// The text without blanks and tabs at either end; line breaks stay. APRS name
// fields (message addressee, object name) and message bodies are trimmed so.
constexpr std::string_view trimBlanksAndTabs(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

constexpr bool isUTF8Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

constexpr std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (char byte : text) {
        if (!isUTF8Continuation(byte)) ++count;
    }
    return count;
}

// The first `count` characters (all of the text when it is shorter).
constexpr std::string_view firstCharacters(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t seen = 0; at < text.size(); ++at) {
        if (!isUTF8Continuation(text[at]) && seen++ == count) break;
    }
    return text.substr(0, at);
}

}  // namespace tessaly
