// The tail of a position, object or item payload: an optional seven-character
// data extension, then the comment, in which values hide.
//
//   | position | ccc/sss (course degrees / speed knots) | [/bbb/nrq] | comment /A=001234 !W5!|
//
// This holds the course/speed extension and the comment values of positions
// (altitude "/A=" and DAO "!DAO!"). PHG, RNG, DFS, area objects, signposts,
// comment telemetry and voice frequencies join here with their own modules;
// until then those stay part of the comment text.

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/APRSPosition.hpp"
#include "tessaly/BufferCursor.hpp"
#include "tessaly/Errors.hpp"
#include "tessaly/Symbol.hpp"
#include "tessaly/WeatherReport.hpp"

namespace tessaly {

namespace {

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool isSpacedDigit(uint8_t c) { return isDigit(c) || c == '.' || c == ' '; }

// "[0-9. ]{3}/[0-9. ]{3}" over exactly these seven bytes.
bool isCourseSpeedShape(std::string_view t) {
    if (t.size() != 7 || t[3] != '/') return false;
    for (std::size_t i : {0u, 1u, 2u, 4u, 5u, 6u}) {
        if (!isSpacedDigit(static_cast<uint8_t>(t[i]))) return false;
    }
    return true;
}

// "[0-9/]{7}" over exactly these seven bytes.
bool isDigitsAndSlashes(std::string_view t) {
    if (t.size() != 7) return false;
    for (char c : t) {
        if (!isDigit(static_cast<uint8_t>(c)) && c != '/') return false;
    }
    return true;
}

// The seven bytes at the cursor, without moving; empty when fewer remain.
std::string_view peekSeven(const BufferCursor& cursor) {
    const auto buffer = cursor.buffer();
    const auto position = cursor.position();
    if (position < 0 || position + 7 > cursor.count()) return {};
    return {reinterpret_cast<const char*>(buffer.data()) + position, 7};
}

// White space and line ends as Unicode knows them, at one end of UTF-8 text.
std::size_t whitespaceLengthAt(std::string_view s, std::size_t i) {
    const auto c = static_cast<uint8_t>(s[i]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    if (c == 0xC2 && i + 1 < s.size() && (uint8_t(s[i + 1]) == 0x85 || uint8_t(s[i + 1]) == 0xA0)) return 2;
    if (c == 0xE1 && i + 2 < s.size() && uint8_t(s[i + 1]) == 0x9A && uint8_t(s[i + 2]) == 0x80) return 3;
    if (c == 0xE2 && i + 2 < s.size()) {
        const auto b1 = uint8_t(s[i + 1]);
        const auto b2 = uint8_t(s[i + 2]);
        if (b1 == 0x80 && (b2 <= 0x8A || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) return 3;
        if (b1 == 0x81 && b2 == 0x9F) return 3;
    }
    if (c == 0xE3 && i + 2 < s.size() && uint8_t(s[i + 1]) == 0x80 && uint8_t(s[i + 2]) == 0x80) return 3;
    return 0;
}

std::string_view trimWhitespace(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        const std::size_t n = whitespaceLengthAt(s, begin);
        if (n == 0) break;
        begin += n;
    }
    std::size_t end = s.size();
    while (end > begin) {
        // Step back to the start of the last code point.
        std::size_t start = end - 1;
        while (start > begin && (uint8_t(s[start]) & 0xC0) == 0x80) --start;
        if (whitespaceLengthAt(s, start) != end - start) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

// Byte length of the UTF-8 sequence starting with `lead` (1 for stray bytes).
std::size_t sequenceLength(uint8_t lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// A character that "." of a regular expression matches: no line terminator.
bool isLineTerminatorAt(std::string_view s, std::size_t i) {
    const auto c = static_cast<uint8_t>(s[i]);
    if (c == '\n' || c == '\r' || c == 0x0B || c == 0x0C) return true;
    if (c == 0xC2 && i + 1 < s.size() && uint8_t(s[i + 1]) == 0x85) return true;
    return c == 0xE2 && i + 2 < s.size() && uint8_t(s[i + 1]) == 0x80 &&
           (uint8_t(s[i + 2]) == 0xA8 || uint8_t(s[i + 2]) == 0xA9);
}

// First "/A=" followed by six digits: its offset, or npos.
std::size_t findAltitude(std::string_view s) {
    for (std::size_t i = s.find("/A="); i != std::string_view::npos; i = s.find("/A=", i + 1)) {
        if (i + 9 > s.size()) return std::string_view::npos;
        bool digits = true;
        for (std::size_t k = i + 3; k < i + 9; ++k) digits = digits && isDigit(static_cast<uint8_t>(s[k]));
        if (digits) return i;
    }
    return std::string_view::npos;
}

// First "!", three characters (not line ends), "!": its byte range, or nothing.
std::optional<std::pair<std::size_t, std::size_t>> findDAO(std::string_view s) {
    for (std::size_t i = s.find('!'); i != std::string_view::npos; i = s.find('!', i + 1)) {
        std::size_t k = i + 1;
        bool ok = true;
        for (int n = 0; n < 3 && ok; ++n) {
            if (k >= s.size() || isLineTerminatorAt(s, k)) {
                ok = false;
            } else {
                k += sequenceLength(static_cast<uint8_t>(s[k]));
            }
        }
        if (ok && k < s.size() && s[k] == '!') return std::make_pair(i, k + 1 - i);
    }
    return std::nullopt;
}

void appendText(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// The first `limit` user-perceived characters of UTF-8 text.
std::string_view firstCharacters(std::string_view text, std::size_t limit) {
    // Count code points first: most comments are shorter than the limit.
    std::size_t codePoints = 0;
    for (char c : text) codePoints += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
    if (codePoints <= limit) return text;

    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    std::unique_ptr<icu::BreakIterator> characters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    std::size_t end = text.size();
    if (U_SUCCESS(status)) {
        characters->setText(utext, status);
        int32_t boundary = characters->first();
        for (std::size_t n = 0; n < limit && boundary != icu::BreakIterator::DONE; ++n) boundary = characters->next();
        if (U_SUCCESS(status) && boundary != icu::BreakIterator::DONE) end = static_cast<std::size_t>(boundary);
    } else {
        // Without ICU's rules, cut at a code point boundary.
        std::size_t n = 0;
        for (end = 0; end < text.size() && n < limit; ++n) end += sequenceLength(static_cast<uint8_t>(text[end]));
        end = std::min(end, text.size());
    }
    characters.reset();
    utext_close(utext);
    return text.substr(0, end);
}

}  // namespace

void APRSPacket::decodeDataExtension(BufferCursor& cursor) {
    // The extension is looked at in place; the cursor moves only past one that is read.
    const std::string_view text = peekSeven(cursor);
    if (!(isCourseSpeedShape(text) || isDigitsAndSlashes(text))) return;
    // Area-object descriptors have the same shape; they stay in the comment
    // until their module reads them.
    const bool isWind = dataType == APRSDataType::WEATHER_REPORT ||
                        (symbol && symbol->type() == Symbol::SymbolType::weather);
    const bool isArea = !isWind && symbol && symbol->table() == "\\" && symbol->code() == "l";
    if (isArea) return;
    if (isWind) {
        // A weather station's course/speed field is its wind.
        decodeWind(text);
        cursor.nextBytesView(7);
        skipBearing(cursor);
        return;
    }

    const std::size_t slash = text.find('/');
    const bool twoParts = slash != std::string_view::npos && text.find('/', slash + 1) == std::string_view::npos;
    std::optional<double> courseValue;
    std::optional<double> knots;
    if (twoParts) {
        courseValue = parseFieldValue(text.substr(0, slash));
        knots = parseFieldValue(text.substr(slash + 1));
    }
    if (!courseValue || !knots) return;
    cursor.nextBytesView(7);
    course = *courseValue;
    speed = std::nearbyint(*knots * kMetresPerSecondPerKnot);
    dataExtensions.push_back(APRSDataExtension::courseAndSpeed(course, speed));

    skipBearing(cursor);
}

void APRSPacket::skipBearing(BufferCursor& cursor) {
    // A direction-finding report follows with "/bbb/nrq": bearing and quality.
    if (cursor.peekNext() != uint8_t('/')) return;
    cursor.mark();
    cursor.next();
    if (isCourseSpeedShape(peekSeven(cursor))) {
        cursor.nextBytesView(7);
        cursor.clearMark();
    } else {
        cursor.rewind();
    }
}

void APRSPacket::decodeComment(std::string_view text) {
    std::string_view rest = trimWhitespace(text);
    // Most comments hold neither value: only then is a working copy made.
    std::string working;
    if (const std::size_t at = findAltitude(rest); at != std::string::npos) {
        decodeAltitude(rest.substr(at, 9));
        working.assign(rest);
        working.erase(at, 9);
        rest = working;
    }
    if (const auto dao = findDAO(rest)) {
        decodeDAO(rest.substr(dao->first, dao->second));
        if (working.empty()) working.assign(rest);
        working.erase(dao->first, dao->second);
        rest = working;
    }
    if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    comment.emplace(trimWhitespace(rest));
}

int APRSPacket::encodeDataExtension(Bytes& out) {
    char buffer[16];
    auto writeCourseSpeed = [&](double courseValue, double speedValue) {
        double knots = (speedValue > 0 ? speedValue : 0) / kMetresPerSecondPerKnot;
        if (weather_) {
            // A weather station sends its wind here, in miles per hour.
            courseValue = weather_->windDirection.value_or(0);
            knots = weather_->windSpeed.value_or(0);
        }
        std::snprintf(buffer, sizeof buffer, "%03.0f/%03.0f", courseValue, knots);
        appendText(out, buffer);
    };
    if (dataExtensions.empty()) {
        if (includeCourseSpeed && (speed > 0 || course > 0)) {
            writeCourseSpeed(course, speed);
            return 7;
        }
        return 0;
    }
    const APRSDataExtension& first = dataExtensions.front();
    if (const auto* cs = first.as<APRSDataExtension::CourseAndSpeed>()) {
        writeCourseSpeed(cs->course, cs->speed);
    } else if (const auto* wind = first.as<APRSDataExtension::WindDirectionAndSpeed>()) {
        if (includeCourseSpeed) writeCourseSpeed(wind->direction, wind->speed);
    }
    return 7;
}

void APRSPacket::encodeComment(Bytes& out, std::size_t limit) const {
    if (!comment) return;
    appendText(out, firstCharacters(*comment, limit));
}

}  // namespace tessaly
