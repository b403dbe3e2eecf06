/*
 * Reads and writes the position fields of APRS packets. readAPRSPosition looks at the first byte
 * to choose between the plain text form and the base-91 compressed form, and returns an
 * APRSPosition. The append functions write those same forms onto a byte buffer, along with
 * course/speed digits and altitude text. applyDAO and altitudeFromComment work on text already
 * matched in a comment, and readMaidenheadBeacon reads a locator beacon; the readers advance a
 * BufferCursor passed in by the caller.
 */
#include "tessaly/APRSPosition.hpp"

#include "tessaly/Base91.hpp"
#include "tessaly/BufferCursor.hpp"
#include "tessaly/Errors.hpp"
#include "tessaly/UTF8.hpp"
#include "tessaly/WholeNumber.hpp"

#include <charconv>
#include <cmath>

namespace tessaly {

namespace {

constexpr double kLatitudeScale = 380926;
constexpr double kLongitudeScale = 190463;
// The natural logarithm of 1.08, used to invert the speed formula 1.08^n - 1 knots.
constexpr double kLn108 = 0.0769610411361284;

// A digit group of a plain position: a group that is not a whole number
// (blanks of position ambiguity, "5 ") counts as 0.
double readGroup(BufferCursor& cursor, BufferCursor::Position width) {
    const auto bytes = cursor.nextCharsView(width);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return static_cast<double>(parseWholeNumber(text).value_or(0));
}

double readCoordinate(BufferCursor& cursor, BufferCursor::Position degreeDigits, uint8_t positiveHemisphere) {
    // Straight from the buffer when the whole field lies within it: the reads
    // below then take exactly these bytes and end just after them.
    const std::span<const uint8_t> buffer = cursor.buffer();
    const BufferCursor::Position at = cursor.position();
    // Degrees, two minute digits, the decimal point, two hundredths digits and the hemisphere
    // byte: 8 bytes for latitude, 9 for longitude.
    const BufferCursor::Position length = degreeDigits + 6;
    if (at >= 0 && at + length <= static_cast<BufferCursor::Position>(buffer.size())) {
        const auto* field = reinterpret_cast<const char*>(buffer.data()) + at;
        const auto width = static_cast<std::size_t>(degreeDigits);
        auto group = [&](std::size_t offset, std::size_t digits) {
            return static_cast<double>(parseWholeNumber(std::string_view(field + offset, digits)).value_or(0));
        };
        // For "4903.50N" this gives 49 + 3/60 + 50/6000 = 49.058333; the byte at width + 2 is
        // skipped, as in the cursor path below.
        const double degrees = group(0, width);
        const double minutes = group(width, 2);
        const double hundredths = group(width + 3, 2);
        // Only the exact positive letter counts as north or east; any other byte, lower-case
        // letters included, makes the value negative.
        const double sign = static_cast<uint8_t>(field[width + 5]) == positiveHemisphere ? 1.0 : -1.0;
        cursor.setPosition(at + length);
        return sign * (degrees + minutes / 60.0 + hundredths / 6000.0);
    }
    // Reached when the field runs past the end of the buffer; these cursor reads then throw on the
    // missing bytes instead of reading beyond them.
    const double degrees = readGroup(cursor, degreeDigits);
    const double minutes = readGroup(cursor, 2);
    cursor.nextByte();  // the decimal point, whatever it is
    const double hundredths = readGroup(cursor, 2);
    const double sign = cursor.nextByte() == positiveHemisphere ? 1.0 : -1.0;
    return sign * (degrees + minutes / 60.0 + hundredths / 6000.0);
}

double readBase91(BufferCursor& cursor) {
    uint8_t digits[4];
    for (auto& digit : digits) digit = cursor.nextByte();
    return decodeBase91(std::span<const uint8_t>(digits, 4));
}

void readCompressedExtension(BufferCursor& cursor, APRSPosition& position) {
    // Nothing after the symbol code means there is no extension; once it starts, all three bytes
    // must be present or nextByte throws.
    if (!cursor.hasMoreData()) return;
    const int c = cursor.nextByte();
    const int s = cursor.nextByte();
    cursor.nextByte();  // compression type, not interpreted
    if (c >= '!' && c <= 'z') {
        // A c of '7' (55) gives 4 x 22 = 88 degrees; the speed is rounded twice, first to whole
        // knots and then to whole metres per second.
        position.course = std::nearbyint(4.0 * (c - 33));
        const double knots = std::nearbyint(std::pow(1.08, s - 33) - 1);
        position.speed = std::nearbyint(knots * kMetresPerSecondPerKnot);
    } else if (c == '{') {
        // An s of '?' (63) gives 2 x 1.08^30 ≈ 20.1 miles, about 32400 metres. Any c outside
        // '!'..'{', such as a blank, sets nothing, though all three bytes have been consumed.
        position.range = 2 * std::pow(1.08, s - 33) * kMetresPerMile;
    }
}

void appendText(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

void appendDigits(Bytes& out, int64_t value, int width) {
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    // Zero-pads on the left up to width; a longer number is written whole, so width is a minimum.
    for (auto length = static_cast<int>(end - text); length < width; ++length) out.push_back('0');
    out.insert(out.end(), text, end);
}

void appendCoordinate(Bytes& out, double value, int degreeDigits, char positive, char negative) {
    const auto split = degreesMinutesHundredths(value);
    appendDigits(out, split.degrees < 0 ? -split.degrees : split.degrees, degreeDigits);
    appendDigits(out, split.minutes, 2);
    out.push_back('.');
    appendDigits(out, split.hundredths, 2);
    // Zero and negative zero both get the negative letter, since only value > 0 selects the
    // positive one.
    out.push_back(static_cast<uint8_t>(value > 0 ? positive : negative));
}

// One base-91 digit of the compressed course/speed bytes, kept within "!".."{"
// so that it can never turn into another field's marker.
uint8_t base91Digit(double value) {
    // NaN, infinities and negatives become digit 0; the cast then truncates, and the cap at 90
    // keeps the byte at most '{'.
    if (!std::isfinite(value) || value < 0) value = 0;
    return static_cast<uint8_t>(33 + std::min(value, 90.0));
}

// Applies one DAO digit: a tenth of the last written digit, away from zero.
double refine(double coordinate, uint8_t byte, bool humanReadable) {
    if (byte == ' ') return coordinate;
    double minutes = 0;
    if (humanReadable) {
        // Readable form: a digit adds thousandths of a minute, so '5' adds 0.005; any other byte
        // adds nothing.
        minutes = byte >= '0' && byte <= '9' ? (byte - '0') / 1000.0 : 0;
    } else {
        // Base-91 form: (byte - 33) / 91 of a hundredth of a minute, so '{' adds 90/91 x 0.01
        // minutes.
        minutes = (byte - 33) / 91.0 * 0.01;
    }
    const double degrees = minutes / 60.0;
    // Uses signbit rather than < 0 so that -0.0, written as 0000.00S, moves further south.
    return std::signbit(coordinate) ? coordinate - degrees : coordinate + degrees;
}


}  // namespace

APRSPosition readAPRSPosition(BufferCursor& cursor) {
    APRSPosition position;
    const auto next = cursor.peekNext();
    // A leading digit means the plain form; any other byte, or no byte at all, is read as a
    // compressed table byte, so empty input fails on the first read.
    position.compressed = !next || *next < '0' || *next > '9';
    if (!position.compressed) {
        position.latitude = readCoordinate(cursor, 2, 'N');
        position.symbolTable = cursor.nextByte();
        position.longitude = readCoordinate(cursor, 3, 'E');
        position.symbolCode = cursor.nextByte();
        return position;
    }
    position.symbolTable = cursor.nextByte();
    // YYYY counts down from the north pole and XXXX counts up from -180.
    position.latitude = 90 - readBase91(cursor) / kLatitudeScale;
    position.longitude = -180 + readBase91(cursor) / kLongitudeScale;
    position.symbolCode = cursor.nextByte();
    readCompressedExtension(cursor, position);
    return position;
}

void appendLatitude(Bytes& out, double latitude) { appendCoordinate(out, latitude, 2, 'N', 'S'); }

void appendLongitude(Bytes& out, double longitude) { appendCoordinate(out, longitude, 3, 'E', 'W'); }

void appendPlainPosition(Bytes& out, double latitude, double longitude, std::string_view table,
                         std::string_view code) {
    appendLatitude(out, latitude);
    appendText(out, table);
    appendLongitude(out, longitude);
    appendText(out, code);
}

void appendCompressedPosition(Bytes& out, double latitude, double longitude, std::string_view table,
                              std::string_view code) {
    appendText(out, table);
    // The inverse of the reader, truncated: 49.5 gives (90 - 49.5) x 380926 = 15427503 for YYYY.
    appendBase91(out, std::trunc((90 - latitude) * kLatitudeScale), 4);
    appendBase91(out, std::trunc((180 + longitude) * kLongitudeScale), 4);
    appendText(out, code);
}

void appendCompressedCourseSpeed(Bytes& out, double course, double speed) {
    // 360 degrees is north again; as digit 90 it would read as a radio range.
    const double courseDigit = std::nearbyint(course * 0.25);
    out.push_back(base91Digit(courseDigit >= 90 ? std::fmod(courseDigit, 90) : courseDigit));
    const double knots = std::max(speed, 0.0) / kMetresPerSecondPerKnot;
    // Inverts 1.08^n - 1: 36 knots gives ln 37 / ln 1.08 = 46.9, rounded to 47 and written as 'P'.
    out.push_back(base91Digit(std::nearbyint(std::log(knots + 1) / kLn108)));
    out.push_back('"');
}

int appendAltitude(Bytes& out, double metres) {
    appendText(out, "/A=");
    double feet = std::nearbyint(metres / kMetresPerFoot);
    // Non-finite feet and magnitudes beyond 1e15 become 0, so the int64 conversion below stays in
    // range.
    if (!std::isfinite(feet) || std::fabs(feet) > 1e15) feet = 0;
    const auto whole = static_cast<int64_t>(feet);
    // Negative values take '-' and five digits, keeping nine bytes for small altitudes: -10 m
    // gives -33 ft, written "-00033".
    if (whole < 0) {
        out.push_back('-');
        appendDigits(out, -whole, 5);
    } else {
        appendDigits(out, whole, 6);
    }
    return 9;
}

double altitudeFromComment(std::string_view match) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    while (!match.empty() && !isDigit(match.front())) match.remove_prefix(1);
    while (!match.empty() && !isDigit(match.back())) match.remove_suffix(1);
    // The loops above strip non-digit bytes from both ends, so "/A=001234" becomes "001234", which
    // is 1234 ft or 376.1232 m; a match with no digits throws.
    const auto feet = parseWholeNumber(match);
    if (!feet) throw ParsingError::couldNotParseNumber(std::string(match));
    return static_cast<double>(*feet) * kMetresPerFoot;
}

Coordinate applyDAO(std::string_view dao, Coordinate position) {
    // Drop the first and the last character, whatever their byte lengths.
    std::string_view inside = dao;
    if (!inside.empty()) {
        // The first character's length comes from its UTF-8 lead byte, clamped to the bytes
        // present.
        inside.remove_prefix(std::min(inside.size(), utf8SequenceLength(static_cast<uint8_t>(inside.front()))));
    }
    if (!inside.empty()) {
        size_t last = inside.size() - 1;
        while (last > 0 && (static_cast<uint8_t>(inside[last]) & 0xC0) == 0x80) --last;
        inside = inside.substr(0, last);
    }
    // Only three bytes pass: "!W5 !" leaves "W5 ", while a multi-byte character inside makes the
    // middle too long.
    if (inside.size() != 3) throw ParsingError::specViolation("Wrong number of characters in !DAO!");
    const auto datum = static_cast<uint8_t>(inside[0]);
    // An upper-case datum letter selects the digit form; anything else selects base-91.
    const bool humanReadable = datum >= 'A' && datum <= 'Z';
    position.latitude = refine(position.latitude, static_cast<uint8_t>(inside[1]), humanReadable);
    position.longitude = refine(position.longitude, static_cast<uint8_t>(inside[2]), humanReadable);
    return position;
}

MaidenheadBeacon readMaidenheadBeacon(BufferCursor& cursor) {
    MaidenheadBeacon beacon;
    // The first four locator bytes are taken together, and later bytes up to ']' are appended one
    // at a time, so six-character locators are accepted.
    beacon.locator = cursor.nextChars(4, false);
    while (cursor.hasMoreData()) {
        const auto next = cursor.peekNext();
        if (!next || *next == ']') break;
        appendUTF8(beacon.locator, *next);
        cursor.nextByte();
    }
    // The byte after the locator must be ']', or the beacon is refused.
    if (cursor.nextByte() != ']') throw ParsingError::specViolation("Malformed Maidenhead Locator Beacon");
    const auto rest = cursor.remainingView();
    // Everything after ']' is the comment: empty when nothing follows, and absent when it is not
    // valid UTF-8.
    if (isValidUTF8(rest)) beacon.comment = std::string(rest.begin(), rest.end());
    return beacon;
}

}  // namespace tessaly
