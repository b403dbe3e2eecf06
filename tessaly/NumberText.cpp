#include "tessaly/NumberText.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace tessaly {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// from_chars takes a "-" but not a "+".
std::optional<double> readDouble(std::string_view text, std::chars_format format) {
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || negative)) text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, format);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

std::optional<double> parseDecimalNumber(std::string_view text) {
    std::string_view body = text;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) body.remove_prefix(1);
    // One pass checks the form (digits with at most one point, at least one
    // digit) and gathers the digits; the value is only used when there are
    // at most 15 of them.
    std::size_t point = std::string_view::npos;
    uint64_t digits = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (isDigit(c)) {
            digits = digits * 10 + static_cast<uint64_t>(c - '0');
        } else if (c == '.' && point == std::string_view::npos) {
            point = i;
        } else {
            return std::nullopt;
        }
    }
    const bool hasPoint = point != std::string_view::npos;
    const std::size_t digitCount = body.size() - (hasPoint ? 1 : 0);
    if (digitCount == 0) return std::nullopt;
    // Up to 15 digits fit a double exactly, and so does a power of ten up to
    // 10^22: one division then rounds correctly, as from_chars would.
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (digitCount <= 15) {
        const std::size_t fractionDigits = hasPoint ? body.size() - point - 1 : 0;
        const double value = static_cast<double>(digits) / kPowersOfTen[fractionDigits];
        return text.front() == '-' ? -value : value;
    }
    return readDouble(text, std::chars_format::fixed);
}

std::optional<double> parseFloatingNumber(std::string_view text) {
    return readDouble(text, std::chars_format::general);
}

void appendFixedText(std::string& out, double value, int decimals, int width) {
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) {
        // Only values near the double range with many decimals get here.
        out += "0";
        return;
    }
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const bool finite = std::isfinite(value);
    const std::size_t signLength = text.front() == '-' ? 1 : 0;
    out.append(text.substr(0, signLength));
    if (finite) {
        for (auto length = static_cast<int>(text.size()); length < width; ++length) out += '0';
    }
    out.append(text.substr(signLength));
}

std::string fixedText(double value, int decimals, int width) {
    std::string out;
    appendFixedText(out, value, decimals, width);
    return out;
}

std::optional<long long> truncatedInteger(double value) {
    // 2^63 is exact as a double; every double below it in magnitude fits.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(value) || value >= kLimit || value < -kLimit) return std::nullopt;
    return static_cast<long long>(value);
}

}  // namespace tessaly
