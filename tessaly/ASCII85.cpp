/*
 * Encodes bytes as ASCII85 four at a time and decodes the text back, padding a short final group
 * so its kept bytes come out as the encoder's input.
 */
#include "tessaly/ASCII85.hpp"

#include <algorithm>

namespace tessaly {

std::string encodeASCII85(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 3) / 4 * 5);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::size_t present = std::min<std::size_t>(4, bytes.size() - i);
        uint32_t value = 0;
        for (std::size_t k = 0; k < 4; ++k) value = (value << 8) | (k < present ? bytes[i + k] : 0u);
        if (present == 4 && value == 0) {
            out.push_back('z');
            continue;
        }
        char digits[5];
        for (int k = 4; k >= 0; --k) {
            digits[k] = static_cast<char>(value % 85 + 33);
            value /= 85;
        }
        // A partial group keeps one character more than it has bytes.
        out.append(digits, present == 4 ? 5 : present + 1);
    }
    return out;
}

Bytes decodeASCII85(std::string_view text) {
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        return {};
    }
    Bytes out;
    out.reserve(text.size() / 5 * 4 + 4);
    std::size_t i = 0;
    for (;;) {
        // z is expanded only between groups; inside a group it counts as digit 89.
        while (i < text.size() && text[i] == 'z') {
            out.insert(out.end(), 4, 0);
            ++i;
        }
        if (i == text.size()) break;
        const std::size_t length = std::min<std::size_t>(5, text.size() - i);
        // Unsigned arithmetic: a character below "!" wraps instead of failing.
        uint64_t value = 0;
        for (std::size_t k = 0; k < 5; ++k) {
            // Missing digits count as 84, the largest, rounding the group up so the kept high
            // bytes equal the encoder's: "!!" gives 614124, whose top byte is 0.
            const uint64_t digit = k < length ? static_cast<uint64_t>(static_cast<unsigned char>(text[i + k])) - 33 : 84;
            value = value * 85 + digit;
        }
        // A group of n characters yields n - 1 bytes from the low 32 bits; higher bits are
        // dropped.
        for (std::size_t k = 0; k + 1 < length; ++k) out.push_back(static_cast<uint8_t>(value >> (24 - 8 * k)));
        i += length;
    }
    return out;
}

}  // namespace tessaly
