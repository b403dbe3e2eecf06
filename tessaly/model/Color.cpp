/*
 * Converts colours to and from hexadecimal text and blends them. fromHexString trims the text,
 * scans its digits with scanHex and splits the number into bytes by the trimmed length. The
 * writers turn each 0-to-1 component back into a byte through byteOf, so both directions meet at
 * the same 0-to-255 scale.
 */
#include "tessaly/model/Color.hpp"

#include <cmath>
#include <cstdio>

namespace tessaly {

namespace {

bool isAsciiAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Gives the value of one hexadecimal digit, or -1 for any other character; that -1 is what stops
// scanHex.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text's leading hexadecimal digits as a number; a number too long for 64
// bits keeps its low-order digits, which no length of interest needs.
uint64_t scanHex(std::string_view text) {
    uint64_t value = 0;
    for (char c : text) {
        const int digit = hexDigit(c);
        if (digit < 0) break;
        // Each digit shifts the earlier ones four bits up: "f80" gives 0xf, then 0xf8, then 0xf80.
        value = (value << 4) | static_cast<uint64_t>(digit);
    }
    return value;
}

int byteOf(double component) {
    if (!(component > 0)) return 0;  // NaN too
    if (component >= 1) return 255;
    // Truncates rather than rounds: 0.999 times 255 is 254.745, which is written as 254 (fe).
    return static_cast<int>(component * 255);
}

}  // namespace

Color Color::fromHexString(std::string_view text) {
    while (!text.empty() && !isAsciiAlphanumeric(text.front())) text.remove_prefix(1);
    while (!text.empty() && !isAsciiAlphanumeric(text.back())) text.remove_suffix(1);

    // The trimmed length, not the number of digits read, picks the layout below. So "ff00zz" is
    // scanned as 0xff00 but laid out as RRGGBB, which gives green 0xff.
    const uint64_t value = scanHex(text);
    uint64_t red = 255, green = 0, blue = 0, alpha = 0;
    switch (text.size()) {
        case 3:
            // Each single digit is widened to a byte by multiplying by 17: "f80" gives red 15*17 =
            // 255, green 8*17 = 136 and blue 0.
            red = (value >> 8 & 0xF) * 17;
            green = (value >> 4 & 0xF) * 17;
            blue = (value & 0xF) * 17;
            alpha = 255;
            break;
        case 6:
            red = value >> 16 & 0xFF;
            green = value >> 8 & 0xFF;
            blue = value & 0xFF;
            alpha = 255;
            break;
        case 8:
            red = value >> 24 & 0xFF;
            green = value >> 16 & 0xFF;
            blue = value >> 8 & 0xFF;
            alpha = value & 0xFF;
            break;
        // Any other length keeps the starting values (red 255, alpha 0), whatever was scanned.
        default:
            break;
    }
    return rgb(double(red) / 255, double(green) / 255, double(blue) / 255, double(alpha) / 255);
}

Color Color::blended(double fraction, const Color& other) const {
    // The fraction is not clamped. The result is built with rgb, so blending a grey always gives
    // an RGB colour.
    const auto mix = [fraction](double from, double to) { return from + (to - from) * fraction; };
    return rgb(mix(red_, other.red_), mix(green_, other.green_), mix(blue_, other.blue_), mix(alpha_, other.alpha_));
}

std::string Color::hexRGBColor() const {
    // Holds seven characters plus the terminator. byteOf keeps every component to two hex digits,
    // so the text always fits; the same holds for the nine-character buffer below.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byteOf(red_), byteOf(green_), byteOf(blue_));
    return text;
}

std::string Color::hexRGBaColor() const {
    char text[10];
    std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", byteOf(red_), byteOf(green_), byteOf(blue_),
                  byteOf(alpha_));
    return text;
}

bool Color::isLight() const { return 299 * red_ + 587 * green_ + 114 * blue_ >= 500; }

}  // namespace tessaly
