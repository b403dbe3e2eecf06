/*
 * Reads voice-channel announcements out of free text with hand-written scanners and writes them
 * back in short or spelled-out form. readAnnouncement cuts the single frequency token first, then
 * runs the offset, standard-offset, squelch and range scanners in that order, each on the text
 * left by the earlier cuts, so every Token's bounds refer to the current text. A Token's views
 * point into that text and are parsed before the token is erased. Writing joins four independent
 * pieces, and the formatter's one field, unitStyle, shapes three of them.
 */
#include "tessaly/FrequencyInfoFormatter.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "tessaly/NumberText.hpp"
#include "tessaly/WholeNumber.hpp"

namespace tessaly {

namespace {

// The five token scanners below find exactly what these patterns find
// (case-insensitive unless noted), without a regular-expression engine:
//   frequency        (\d{1,}\.\d{2,5})\s*(?:MHZ)?\s*(\d+)?
//   offset           \s*([-+]\d*\.?\d+)\s*(MHZ|KHZ|HZ)?
//   standard offset  \(([+-])\)                          (case-sensitive)
//   squelch          \s*(T|D|C|PL|CTCSS)\:?\s*(([\d\.]+)(?:\s*HZ)?|OFF)
//   range            \s*R\s*([\d\.]+)(KM|K|MI|M)
// A leading \s* makes a match begin at the first blank of the run of blanks
// in front of the token; a trailing one makes it end after the blanks behind.

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool isDigitOrPoint(char c) { return isDigit(c) || c == '.'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// `word` (lower case) stands at `at`, in either letter case.
bool hasWordAt(std::string_view s, std::size_t at, std::string_view word) {
    // Testing `at` first keeps s.size() - at from wrapping around; at the very end only an empty
    // word matches.
    if (at > s.size() || s.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (lower(s[at + i]) != word[i]) return false;
    }
    return true;
}

std::size_t skipSpaces(std::string_view s, std::size_t at) {
    while (at < s.size() && isSpace(s[at])) ++at;
    return at;
}

std::size_t skipDigits(std::string_view s, std::size_t at) {
    while (at < s.size() && isDigit(s[at])) ++at;
    return at;
}

// Start of the run of blanks that ends at `at`.
std::size_t blanksBefore(std::string_view s, std::size_t at) {
    while (at > 0 && isSpace(s[at - 1])) --at;
    return at;
}

}  // namespace

struct FrequencyInfoFormatter::Token {
    // Half-open range [begin, end) in the text the scanner ran on, including the blanks the
    // pattern's \s* takes; removeToken erases exactly this range.
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string_view number;                 // group 1 (squelch: group 3)
    std::optional<std::string_view> second;  // group 2 when it took part
    std::string_view kind;                   // squelch: group 1
};

namespace {

using Token = FrequencyInfoFormatter::Token;

// Every frequency token holds a point with a digit before it and two after
// it: the scan goes from point to point (memchr), which rejects most comments
// at once. The token starts where the run of digits before its point starts
// (not before `from`); the first point that qualifies is the first run that
// would.
std::optional<Token> findFrequencyToken(std::string_view s, std::size_t from) {
    std::size_t at = from;
    while (at < s.size()) {
        const auto* found = static_cast<const char*>(std::memchr(s.data() + at, '.', s.size() - at));
        if (found == nullptr) return std::nullopt;
        const auto point = static_cast<std::size_t>(found - s.data());
        at = point + 1;
        // Checking point == from first keeps s[point - 1] inside the searched part, and inside the
        // string when from is 0. A point with no digit before it cannot end the \d{1,} run.
        if (point == from || !isDigit(s[point - 1])) continue;
        // Both point + 1 and point + 2 must exist and hold digits, so "146.5" at the end of the
        // text is passed over.
        if (point + 2 >= s.size() || !isDigit(s[point + 1]) || !isDigit(s[point + 2])) continue;
        std::size_t begin = point - 1;
        while (begin > from && isDigit(s[begin - 1])) --begin;
        std::size_t decimals = point + 3;
        while (decimals < s.size() && isDigit(s[decimals]) && decimals - point <= 5) ++decimals;
        Token token;
        token.begin = begin;
        token.number = s.substr(begin, decimals - begin);
        std::size_t next = skipSpaces(s, decimals);
        // Blanks, an optional "MHz" and more blanks are consumed even when no rate follows, so
        // they are cut with the token: "146.52 T100" leaves "T100".
        if (hasWordAt(s, next, "mhz")) next = skipSpaces(s, next + 3);
        const std::size_t rateEnd = skipDigits(s, next);
        // Any digit run counts as the rate, so "146.52 147.52" reads rate 147 and leaves ".52".
        if (rateEnd > next) token.second = s.substr(next, rateEnd - next);
        token.end = rateEnd;
        return token;
    }
    return std::nullopt;
}

std::optional<Token> findOffsetToken(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Each '+' or '-' is tried in turn; one with no digits after it is skipped, so "+ - sign
        // alone" gives no offset.
        if (s[i] != '+' && s[i] != '-') continue;
        const std::size_t whole = skipDigits(s, i + 1);
        std::size_t numberEnd;
        // A point counts only with a digit after it, as \.?\d+ requires: "+5." reads "+5" and
        // leaves the point.
        if (whole + 1 < s.size() && s[whole] == '.' && isDigit(s[whole + 1])) {
            numberEnd = skipDigits(s, whole + 1);
        } else if (whole > i + 1) {
            numberEnd = whole;
        } else {
            continue;
        }
        Token token;
        // Blanks on both sides go with the token; in "Net-2 rest" the blank after "-2" is taken,
        // leaving "Netrest".
        token.begin = blanksBefore(s, i);
        token.number = s.substr(i, numberEnd - i);
        std::size_t at = skipSpaces(s, numberEnd);
        static constexpr std::string_view kUnits[] = {"mhz", "khz", "hz"};
        for (std::string_view unit : kUnits) {
            if (hasWordAt(s, at, unit)) {
                token.second = s.substr(at, unit.size());
                at += unit.size();
                break;
            }
        }
        token.end = at;
        return token;
    }
    return std::nullopt;
}

std::optional<Token> findStandardOffsetToken(std::string_view s) {
    if (s.size() < 3) return std::nullopt;
    for (std::size_t i = 0; i + 2 < s.size(); ++i) {
        // The search length stops two characters short of the end, so any '(' found has two
        // characters after it and s[i + 2] stays in the text. The loop's ++i then moves past a '('
        // that failed.
        const auto* open = static_cast<const char*>(std::memchr(s.data() + i, '(', s.size() - 2 - i));
        if (open == nullptr) return std::nullopt;
        i = static_cast<std::size_t>(open - s.data());
        if ((s[i + 1] == '+' || s[i + 1] == '-') && s[i + 2] == ')') {
            Token token;
            token.begin = i;
            token.end = i + 3;
            token.number = s.substr(i + 1, 1);
            return token;
        }
    }
    return std::nullopt;
}

std::optional<Token> findSquelchToken(std::string_view s) {
    // Alternatives in the pattern's order: "C" is tried before "CTCSS".
    static constexpr std::string_view kKinds[] = {"t", "d", "c", "pl", "ctcss"};
    static constexpr auto kFirstLetters = [] {
        std::array<bool, 256> table{};
        for (char c : std::string_view("tdcpTDCP")) table[static_cast<unsigned char>(c)] = true;
        return table;
    }();
    for (std::size_t j = 0; j < s.size(); ++j) {
        if (!kFirstLetters[static_cast<unsigned char>(s[j])]) continue;
        // When a shorter kind fails at a position, the longer ones are still tried there. In
        // "ctcss100" the "c" is followed by "t", so "ctcss" matches, and its letter case is kept
        // in token.kind.
        for (std::string_view kind : kKinds) {
            if (!hasWordAt(s, j, kind)) continue;
            std::size_t at = j + kind.size();
            if (at < s.size() && s[at] == ':') ++at;
            at = skipSpaces(s, at);
            Token token;
            token.begin = blanksBefore(s, j);
            token.kind = s.substr(j, kind.size());
            if (at < s.size() && isDigitOrPoint(s[at])) {
                std::size_t numberEnd = at;
                while (numberEnd < s.size() && isDigitOrPoint(s[numberEnd])) ++numberEnd;
                token.number = s.substr(at, numberEnd - at);
                const std::size_t unit = skipSpaces(s, numberEnd);
                // A trailing "Hz", after optional blanks, joins the match only when present;
                // otherwise the match ends right after the number and leaves the blanks behind it.
                token.end = hasWordAt(s, unit, "hz") ? unit + 2 : numberEnd;
            } else if (hasWordAt(s, at, "off")) {
                token.end = at + 3;
            } else {
                // Neither a number nor OFF follows, so the next kind, then the next position, is
                // tried; "DCS023" yields no token at all.
                continue;
            }
            // Group 2 of the pattern: the number with its unit, or the word OFF. squelchFrom uses
            // it only to recognise OFF.
            token.second = s.substr(at, token.end - at);
            return token;
        }
    }
    return std::nullopt;
}

std::optional<Token> findRangeToken(std::string_view s) {
    for (std::size_t j = 0; j < s.size(); ++j) {
        // Any 'r' may start a range, even inside a word: "for 5km" reads 5 km and leaves "fo".
        if (s[j] != 'r' && s[j] != 'R') continue;
        const std::size_t start = skipSpaces(s, j + 1);
        std::size_t numberEnd = start;
        while (numberEnd < s.size() && isDigitOrPoint(s[numberEnd])) ++numberEnd;
        if (numberEnd == start) continue;
        std::size_t unitLength = 0;
        // Two-letter units are tried first so "km" and "mi" are not taken as "k" and "m" with a
        // letter left behind.
        if (hasWordAt(s, numberEnd, "km") || hasWordAt(s, numberEnd, "mi")) {
            unitLength = 2;
        } else if (hasWordAt(s, numberEnd, "k") || hasWordAt(s, numberEnd, "m")) {
            unitLength = 1;
        } else {
            // No blank may stand between number and unit, so "R 5 M" is left as it is.
            continue;
        }
        Token token;
        token.begin = blanksBefore(s, j);
        token.end = numberEnd + unitLength;
        token.number = s.substr(start, numberEnd - start);
        token.second = s.substr(numberEnd, unitLength);
        return token;
    }
    return std::nullopt;
}

void removeToken(std::string& text, const Token& token) { text.erase(token.begin, token.end - token.begin); }

// The whole text is `word` (lower case), in either letter case.
bool isWord(std::string_view text, std::string_view word) { return text.size() == word.size() && hasWordAt(text, 0, word); }

// A squelch tone from the text's number: the table tone under its
// whole-number part.
std::optional<Frequency> tableTone(std::string_view number) {
    // Only the whole-number part is looked up: "88", "88.5" and "88.9" all give 88.5 Hz, and "99"
    // gives none. A text that does not convert becomes 0, which has no entry.
    const auto key = truncatedInteger(parseDecimalNumber(number).value_or(0));
    if (!key) return std::nullopt;
    const auto& table = FrequencyInfoFormatter::toneTable();
    const auto found = table.find(*key);
    if (found == table.end()) return std::nullopt;
    return found->second;
}

std::optional<SquelchSystem> squelchFrom(const Token& token, bool& narrowband) {
    const std::string_view kind = token.kind;
    // token.kind keeps the text's letter case; the lower-case letters "t", "c" and "d" mark a
    // narrow channel.
    if (kind == "d" || kind == "D") {
        narrowband = narrowband || kind == "d";
        const auto code = parseWholeNumber(token.number);
        if (!code) return std::nullopt;
        // The code is not checked against dcsCodeTable; "023" gives 23.
        return SquelchSystem::dcs(*code);
    }
    // Only "c", "C" and upper-case "CTCSS" give CTCSS. "ctcss" or mixed case falls through to a
    // plain tone, as do "T" and "PL" in any case.
    if (kind == "c" || kind == "C" || kind == "CTCSS") {
        narrowband = narrowband || kind == "c";
        const auto tone = tableTone(token.number);
        if (!tone) return std::nullopt;
        return SquelchSystem::ctcss(*tone);
    }
    narrowband = narrowband || kind == "t";
    // OFF is checked only in this branch; "C OFF" reaches tableTone with an empty number and gets
    // no tone that way.
    if (isWord(token.second.value_or(""), "off")) return std::nullopt;
    const auto tone = tableTone(token.number);
    if (!tone) return std::nullopt;
    return SquelchSystem::tone(*tone);
}

void appendPaddedInteger(std::string& out, int64_t value, int width) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const std::string_view text(digits, static_cast<std::size_t>(end - digits));
    const std::size_t sign = value < 0 ? 1 : 0;
    out.append(text.substr(0, sign));
    // Zeros go between sign and digits, and the width counts the sign: 23 gives "023" and -5 gives
    // "-05". Longer numbers are left whole.
    for (auto length = static_cast<int>(text.size()); length < width; ++length) out += '0';
    out.append(text.substr(sign));
}

// At most three decimals, at least two; one to three integer digits (the
// leading digits of larger values are dropped); blanks after it up to seven
// characters.
std::string frequencyNumberText(double value) {
    std::string text = fixedText(value, 3);
    const std::size_t point = text.find('.');
    if (point != std::string::npos) {
        // Drops one trailing zero only: "146.940" becomes "146.94", while "50.000" becomes
        // "50.00", keeping two decimals.
        if (text.back() == '0') text.pop_back();
        const std::size_t sign = text.front() == '-' ? 1 : 0;
        // Keeps the last three integer digits after any sign: 1296 becomes "296.00".
        if (point - sign > 3) text.erase(sign, point - sign - 3);
    }
    // Pads to seven characters: "146.94" gets one blank and "147.105" none, so in short style its
    // unit follows directly ("147.105MHz").
    if (text.size() < 7) text.append(7 - text.size(), ' ');
    return text;
}

// The shortest text that reads back as the same value; whole values end in ".0".
std::string shortestText(double value) {
    char buffer[400];
    // Without a precision, fixed to_chars writes the shortest digits that read back exactly; 400
    // characters hold any finite double in this notation.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc()) return "0.0";
    std::string text(buffer, end);
    if (std::isfinite(value) && text.find('.') == std::string::npos) text += ".0";
    return text;
}

}  // namespace

const std::map<int64_t, Frequency>& FrequencyInfoFormatter::toneTable() {
    static const std::map<int64_t, Frequency> table = [] {
        constexpr double kTones[] = {
            67.0,  69.3,  71.9,  74.4,  77.0,  79.7,  82.5,  85.4,  88.5,  91.5,  94.8,  97.4,  100.0, 103.5,
            107.2, 110.9, 114.8, 118.8, 123.0, 127.3, 131.8, 136.5, 141.3, 146.2, 150.0, 151.4, 156.7, 159.8,
            162.2, 165.5, 167.9, 171.3, 173.8, 177.3, 179.9, 183.5, 186.2, 189.9, 192.8, 196.6, 199.5, 203.5,
            206.5, 210.7, 213.8, 218.1, 221.3, 225.7, 229.1, 233.6, 237.1, 241.8, 245.5, 250.3, 254.1};
        std::map<int64_t, Frequency> tones;
        // The key is the whole-number part, so 69.3 goes under 69. The 55 tones have distinct
        // whole parts, so no emplace is dropped.
        for (double tone : kTones) tones.emplace(static_cast<int64_t>(tone), hertz(tone));
        return tones;
    }();
    return table;
}

const std::vector<int64_t>& FrequencyInfoFormatter::dcsCodeTable() {
    static const std::vector<int64_t> table = [] {
        std::vector<int64_t> codes = {
            6, 7, 15, 17, 21, 23, 25, 26, 31, 32, 36, 43, 47, 50, 51, 53, 54, 65, 71,
            72, 73, 74, 114, 115, 116, 122, 125, 131, 132, 134, 141, 143, 145, 152, 155, 156, 162, 165,
            172, 174, 205, 212, 214, 223, 225, 226, 243, 244, 245, 246, 251, 252, 255, 261, 263, 265, 266,
            271, 274, 306, 311, 315, 325, 331, 332, 343, 346, 351, 356, 364, 365, 371, 411, 412, 413, 423,
            431, 432, 445, 446, 452, 454, 455, 462, 464, 465, 466, 503, 506, 516, 523, 526, 532, 546, 565,
            606, 612, 624, 627, 631, 632, 654, 662, 664, 703, 712, 723, 731, 732, 734, 743, 754};
        std::sort(codes.begin(), codes.end());
        return codes;
    }();
    return table;
}

std::optional<std::string_view> FrequencyInfoFormatter::firstFrequencyNumber(std::string_view text) {
    // Unlike extractFrequency, a second frequency does not matter here. The view points into
    // `text` and lives only as long as it.
    const auto token = findFrequencyToken(text, 0);
    if (!token) return std::nullopt;
    return token->number;
}

std::optional<FrequencyInfo> FrequencyInfoFormatter::extractFrequency(std::string& text) {
    const auto frequencyToken = findFrequencyToken(text, 0);
    // The second search starts at the first token's end. In "146.52 147.52" the first token
    // already took "147" as its rate, and ".52" has its point at `from`, so only one frequency is
    // found.
    if (!frequencyToken || findFrequencyToken(text, frequencyToken->end)) return std::nullopt;
    return readAnnouncement(text, *frequencyToken);
}

std::optional<FrequencyInfo> FrequencyInfoFormatter::extractFrequency(std::string_view text, std::string& rest) {
    const auto frequencyToken = findFrequencyToken(text, 0);
    if (!frequencyToken || findFrequencyToken(text, frequencyToken->end)) return std::nullopt;
    // A copy is cut so `text` stays as it is; on failure the copy, possibly already without its
    // frequency token, is dropped.
    std::string working(text);
    auto info = readAnnouncement(working, *frequencyToken);
    if (info) rest = std::move(working);
    return info;
}

std::optional<FrequencyInfo> FrequencyInfoFormatter::readAnnouncement(std::string& text, const Token& frequencyToken) {
    const auto megahertzValue = parseDecimalNumber(frequencyToken.number);
    std::optional<int64_t> baud;
    // A rate that does not convert, such as one too large, leaves baud unset without rejecting the
    // announcement.
    if (frequencyToken.second) baud = parseWholeNumber(*frequencyToken.second);
    removeToken(text, frequencyToken);
    if (!megahertzValue) return std::nullopt;

    FrequencyInfo info(megahertz(*megahertzValue), std::nullopt, std::nullopt, hertz(0), false, false, std::nullopt,
                       baud);

    // Written offsets are read before "(+)"/"(-)", so a standard-offset token that follows
    // replaces them.
    if (const auto token = findOffsetToken(text)) {
        if (const auto value = parseDecimalNumber(token->number)) {
            const std::string_view unit = token->second.value_or("");
            if (isWord(unit, "mhz")) {
                info.offset = megahertz(*value);
            } else if (isWord(unit, "khz")) {
                info.offset = kilohertz(*value);
            } else if (isWord(unit, "hz")) {
                info.offset = hertz(*value);
            } else {
                // Tens of kilohertz: "+060" is 600 kHz, "-500" 5 MHz.
                const double tens = *value * 10;
                // The switch to megahertz comes at 1000 kHz in either sign: "+100" gives 1 MHz,
                // and "+099" gives 990 kHz.
                info.offset = std::fabs(tens) >= 1000 ? megahertz(tens / 1000) : kilohertz(tens);
            }
            removeToken(text, *token);
        }
    }

    if (const auto token = findStandardOffsetToken(text)) {
        info.standardOffset = true;
        // "(+)" passes no sign, so the band's signed value stands: 29.62 MHz keeps -100 kHz. "(-)"
        // forces a negative magnitude. Outside every band the offset becomes 0 while
        // standardOffset stays set.
        info.offset = FrequencyInfo::lookupStandardOffset(
            info.txFrequency, token->number == "-" ? std::optional<int>(-1) : std::nullopt);
        removeToken(text, *token);
    }

    if (const auto token = findSquelchToken(text)) {
        // The token is cut even when it gives no squelch, as with "T 99" or "T OFF", and a
        // lower-case kind still sets narrowband.
        info.squelch = squelchFrom(*token, info.narrowband);
        removeToken(text, *token);
    }

    if (const auto token = findRangeToken(text)) {
        // A number that does not convert, such as "1.2.3", leaves the token in the text and the
        // range unset, whereas a squelch token is cut in any case.
        if (const auto value = parseDecimalNumber(token->number)) {
            const std::string_view unit = token->second.value_or("");
            const bool inMiles = !unit.empty() && lower(unit.front()) == 'm';
            info.range = inMiles ? miles(*value) : kilometres(*value);
            removeToken(text, *token);
        }
    }
    return info;
}

std::optional<FrequencyInfo> FrequencyInfoFormatter::frequency(std::string_view text) {
    std::string copy(text);
    return extractFrequency(copy);
}

const FrequencyInfoFormatter& FrequencyInfoFormatter::shared() {
    static const FrequencyInfoFormatter formatter;
    return formatter;
}

std::string FrequencyInfoFormatter::string(const FrequencyInfo& info) const {
    return frequencyText(info) + squelchText(info) + offsetText(info) + rangeText(info);
}

bool FrequencyInfoFormatter::getObjectValue(std::optional<FrequencyInfo>* result, std::string_view text) const {
    if (text.empty()) return true;
    auto info = frequency(text);
    if (!info) return false;
    if (result) *result = std::move(info);
    return true;
}

std::string FrequencyInfoFormatter::frequencyText(const FrequencyInfo& info) const {
    Frequency f = info.txFrequency;
    // MHz is used above 1 MHz and kHz above 1 kHz, so 0.5 MHz is written "500.00 kHz". Values of 1
    // kHz or less keep the unit they were given.
    if (f.baseValue() > megahertz(1).baseValue()) {
        f = f.converted(FrequencyUnit::megahertz);
    } else if (f.baseValue() > kilohertz(1).baseValue()) {
        f = f.converted(FrequencyUnit::kilohertz);
    }
    std::string text = frequencyNumberText(f.value);
    if (unitStyle != UnitStyle::short_) text += ' ';
    text += symbol(f.unit);
    return text;
}

std::string FrequencyInfoFormatter::squelchText(const FrequencyInfo& info) const {
    if (!info.squelch) return {};
    const SquelchSystem& squelch = *info.squelch;
    const bool shortStyle = unitStyle == UnitStyle::short_;
    std::string text = " ";
    int64_t number = 0;
    switch (squelch.kind()) {
        case SquelchSystem::Kind::tone:
            text += shortStyle ? (info.narrowband ? "t" : "T") : "Tone";
            break;
        case SquelchSystem::Kind::ctcss:
            text += shortStyle ? (info.narrowband ? "c" : "C") : "CTCSS";
            break;
        case SquelchSystem::Kind::dcs:
            text += shortStyle ? (info.narrowband ? "d" : "D") : "DCS";
            number = squelch.code();
            break;
    }
    // Tones are written by their whole-number part, so 88.5 Hz becomes "088", which reads back to
    // the same table tone.
    if (squelch.kind() != SquelchSystem::Kind::dcs) {
        // A tone too large for a whole number is written as 0.
        number = truncatedInteger(squelch.frequency().value).value_or(0);
    }
    appendPaddedInteger(text, number, 3);
    return text;
}

std::string FrequencyInfoFormatter::offsetText(const FrequencyInfo& info) const {
    const double value = info.offset.value;
    // A zero offset writes nothing, even when marked standard, as for 435 MHz, which lies in no
    // band.
    if (value == 0) return {};
    // Only the sign is written; the reader recomputes the amount from the band.
    if (info.standardOffset) return value > 0 ? " (+)" : " (-)";
    std::string text = " ";
    if (value > 0) text += '+';
    if (value < 0) text += '-';
    const Frequency magnitude{std::fabs(value), info.offset.unit};
    if (unitStyle == UnitStyle::short_) {
        // Written in tens of kilohertz, with no decimals and at least three digits: 600 kHz gives
        // "060", 1.6 MHz "160", 30 MHz "3000" and 12.5 kHz "001", while 605 kHz gives "060" by
        // rounding half to even.
        appendFixedText(text, magnitude.valueIn(FrequencyUnit::kilohertz) / 10, 0, 3);
        return text;
    }
    const bool belowOneMegahertz = info.offset.baseValue() < megahertz(1).baseValue();
    const Frequency shown = magnitude.converted(belowOneMegahertz ? FrequencyUnit::hertz : FrequencyUnit::kilohertz);
    text += shortestText(shown.value);
    text += ' ';
    text += symbol(shown.unit);
    return text;
}

std::string FrequencyInfoFormatter::rangeText(const FrequencyInfo& info) const {
    if (!info.range) return {};
    std::string text = " R";
    // Kilometres are written as given, and any other unit is converted to miles, so 10000 metres
    // becomes "R06m". No decimals are written, with at least two digits, so 2.5 mi rounds to "02".
    if (info.range->unit == DistanceUnit::kilometres) {
        appendFixedText(text, info.range->value, 0, 2);
        text += 'k';
    } else {
        appendFixedText(text, info.range->valueIn(DistanceUnit::miles), 0, 2);
        text += 'm';
    }
    return text;
}

}  // namespace tessaly
