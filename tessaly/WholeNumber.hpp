#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaly {

// The whole text as a decimal integer with an optional sign ("+5", "-12",
// "007"); nothing for anything else ("", "+", " 5", "5 ", "1.0") or when it
// does not fit 64 bits.
constexpr std::optional<int64_t> parseWholeNumber(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size() || text.size() - i > 18) return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

}  // namespace tessaly
