/*
 * Converts between bytes and padded Base64 text. Encoding packs each three bytes into 24 bits and
 * writes four alphabet characters, padding a last group of one or two bytes. Decoding maps
 * characters through a table built at compile time from the same alphabet, collecting six bits per
 * character and giving out a byte whenever eight are held.
 */
#include "tessaly/Base64.hpp"

#include <array>

namespace tessaly {

namespace {

// A character's position in this string is its six-bit value.
constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> makeDecodeTable() {
    std::array<int8_t, 256> table{};
    // Every byte not in the alphabet, "=" included, stays -1, so decoding rejects it wherever it
    // is not counted as padding.
    for (auto& entry : table) entry = -1;
    for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<uint8_t>(alphabet[i])] = static_cast<int8_t>(i);
    return table;
}

constexpr auto decodeTable = makeDecodeTable();

}  // namespace

std::string base64Encode(std::span<const uint8_t> bytes) {
    std::string out;
    // Four characters per started group of three bytes: 4 bytes give 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t group = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        out += alphabet[(group >> 6) & 63];
        out += alphabet[group & 63];
    }
    const std::size_t left = bytes.size() - i;
    if (left > 0) {
        uint32_t group = uint32_t(bytes[i]) << 16;
        if (left == 2) group |= uint32_t(bytes[i + 1]) << 8;
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        // One byte left ("f", 0x66) gives indices 25 and 32, "Zg", then two pads; two bytes give
        // three characters and one pad.
        out += left == 2 ? alphabet[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<Bytes> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // Only the last one or two characters count as padding; a "=" earlier is looked up as data and
    // rejected, as in "=Zg=" or "Zg==Zg==".
    if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    const std::size_t dataChars = text.size() - padding;

    Bytes out;
    out.reserve(text.size() / 4 * 3);
    uint32_t accumulator = 0;
    int bits = 0;
    for (std::size_t i = 0; i < dataChars; ++i) {
        const int8_t value = decodeTable[static_cast<uint8_t>(text[i])];
        if (value < 0) return std::nullopt;
        accumulator = (accumulator << 6) | static_cast<uint32_t>(value);
        bits += 6;
        // After a byte is given out the accumulator keeps only the bits not yet used, fewer than
        // eight, so shifting in six more never overflows.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(accumulator >> bits));
            accumulator &= (1u << bits) - 1;
        }
    }
    // A group of four with three pads ("A===") holds fewer than eight bits.
    if (padding > 0 && (dataChars % 4) + padding != 4) return std::nullopt;
    return out;
}

}  // namespace tessaly
