/*
 * Validates UTF-8 in one pass and converts Latin-1 by encoding each byte as its own code point.
 * textFromUTF8OrLatin1 joins the two: it copies valid input unchanged and otherwise converts all
 * of it.
 */
#include "tessaly/UTF8.hpp"

#include <cstring>

namespace tessaly {

bool isValidUTF8(std::span<const uint8_t> bytes) {
    const uint8_t* p = bytes.data();
    const uint8_t* const end = p + bytes.size();
    while (p < end) {
        // Plain ASCII eight bytes at a time: most received text is ASCII.
        while (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            // The mask holds the high bit of each of the eight bytes, so any non-ASCII byte ends
            // the fast loop at its word, which is then checked byte by byte below.
            if (word & 0x8080808080808080ull) break;
            p += 8;
        }
        if (p == end) break;
        const uint8_t lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        int follow;
        uint8_t low = 0x80, high = 0xBF;  // range of the first continuation byte
        // Bytes 0x80 to 0xBF are continuations, and 0xC0 and 0xC1 could only start overlong forms.
        // These, and leads above 0xF4, fall to the final else and are rejected.
        if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            if (lead == 0xE0) low = 0xA0;        // overlong
            else if (lead == 0xED) high = 0x9F;  // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            if (lead == 0xF0) low = 0x90;        // overlong
            else if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
        } else {
            return false;
        }
        // There must be follow bytes after the lead. For 'x', 0xE2, 0x82 the lead 0xE2 has end - p
        // == 2, which is not more than its 2 followers, so the input is rejected.
        if (end - p <= follow) return false;
        // Only the first continuation byte has the narrowed range; the later ones are checked only
        // for the 10xxxxxx pattern.
        if (p[1] < low || p[1] > high) return false;
        for (int i = 2; i <= follow; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
        }
        p += follow + 1;
    }
    return true;
}

// The width follows from the size of the code point, and each continuation byte holds six bits;
// U+00E9 gives 0xC3 0xA9.
void appendUTF8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string latin1ToUTF8(std::span<const uint8_t> bytes) {
    std::string out;
    // Each byte becomes at most two UTF-8 bytes, since no code point here is above 0xFF.
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) appendUTF8(out, b);
    return out;
}

std::string textFromUTF8OrLatin1(std::span<const uint8_t> bytes) {
    if (isValidUTF8(bytes)) return std::string(bytes.begin(), bytes.end());
    return latin1ToUTF8(bytes);
}

}  // namespace tessaly
