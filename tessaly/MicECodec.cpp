// Mic-E: the latitude, the message bits and two longitude hints ride in the
// six characters of the destination address; the information field holds the
// rest.
//
//   destination   D1 D2 D3 D4 D5 D6 -SSID      latitude DD MM.hh, one digit each
//     D1 D2 D3    message bits A B C: "0"-"9" 0, "P"-"Y" 1, "A"-"J" custom 1
//     D4          "P"-"Y" north, "0"-"9" south
//     D5          "P"-"Y" longitude + 100 degrees
//     D6          "P"-"Y" west, "0"-"9" east
//     "K" custom 1 and "Z" standard 1 hide a digit; "L" hides a digit as "0"
//     does. SSID: n of the first WIDEn-n of the path.
//
//   information   ` d+28 m+28 h+28 SP+28 DC+28 SE+28 code table [type] [telemetry] text [xxx}] [suffix]
//     knots = 10 SP + DC / 10 (minus 800 from 800 on), course = 100 (DC mod 10) + SE
//     (minus 400 from 400 on); type: " " > ] ` '; telemetry after ` two and
//     after ' five hexadecimal pairs; xxx} altitude + 10000 m in base 91.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/APRSPosition.hpp"
#include "tessaly/Base91.hpp"
#include "tessaly/BufferCursor.hpp"
#include "tessaly/Coordinate.hpp"
#include "tessaly/Device.hpp"
#include "tessaly/DeviceCatalogue.hpp"
#include "tessaly/Errors.hpp"
#include "tessaly/MicEStatus.hpp"
#include "tessaly/Symbol.hpp"
#include "tessaly/TelemetryReport.hpp"

namespace tessaly {

namespace {

// One destination character: its digit and what it says in its place.
struct DestinationCharacter {
    int digit = 0;
    bool bit6 = false;      // message bit 1 (places 1-3), longitude + 100 degrees (place 5)
    bool upperHalf = false; // codes 0x40 to 0x7F: north (place 4), west (place 6)
    bool custom = false;    // a custom message bit (places 1-3)
};

DestinationCharacter readDestinationCharacter(uint8_t c) {
    // "L" hides a digit with the meanings of "0" to "9".
    if (c == 'L') return {};
    int digit = 0;
    if (c >= '0' && c <= '9') {
        digit = c - '0';
    } else if (c >= 'A' && c <= 'J') {
        digit = c - 'A';
    } else if (c >= 'P' && c <= 'Y') {
        digit = c - 'P';
    }
    // "K" (custom) and "Z" (standard) hide a digit; anything else reads as 0
    // with the meanings of its code.
    return {digit, (c & 0x40) != 0, (c & 0xC0) == 0x40, c >= 0x40 && c <= 0x4F};
}

constexpr bool isTypeCode(uint8_t c) { return c == ' ' || c == '>' || c == ']' || c == '`' || c == '\''; }

constexpr bool isUpperHexDigit(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

int hexValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Two hexadecimal digits; 0 for anything else (a short pair included).
uint8_t hexPair(std::span<const uint8_t> pair) {
    if (pair.size() != 2) return 0;
    const int high = hexValue(pair[0]);
    const int low = hexValue(pair[1]);
    return high < 0 || low < 0 ? 0 : static_cast<uint8_t>(high * 16 + low);
}

constexpr bool isLineBreak(char c) { return c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The first "...}" whose three characters hold no line break: the offset of
// its first character, or npos.
std::size_t findAltitude(std::string_view text) {
    for (std::size_t brace = text.find('}', 3); brace != std::string_view::npos; brace = text.find('}', brace + 1)) {
        const auto digits = text.substr(brace - 3, 3);
        if (std::none_of(digits.begin(), digits.end(), isLineBreak)) return brace - 3;
    }
    return std::string_view::npos;
}

std::string_view trimLineBreaks(std::string_view text) {
    while (!text.empty() && isLineBreak(text.front())) text.remove_prefix(1);
    while (!text.empty() && isLineBreak(text.back())) text.remove_suffix(1);
    return text;
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) count += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
    return count;
}

// The base-91 altitude holds 0 to 91^3 - 1 after the offset of 10000 m.
constexpr double kAltitudeOffset = 10000;
constexpr double kLargestAltitudeField = 91.0 * 91 * 91 - 1;

}  // namespace

void APRSPacket::decodeMicE(BufferCursor& cursor) {
    destinationContainsMicEData = true;

    BufferCursor destination = BufferCursor::borrowing(destinationCallsign.bytes());
    std::array<DestinationCharacter, 6> places;
    for (auto& place : places) place = readDestinationCharacter(destination.nextByte());

    latitude = (10 * places[0].digit + places[1].digit) + (10 * places[2].digit + places[3].digit) / 60.0 +
               (10 * places[4].digit + places[5].digit) / 6000.0;
    if (!places[3].upperHalf) latitude = -latitude;

    const unsigned bits = 4u * places[0].bit6 + 2u * places[1].bit6 + unsigned(places[2].bit6);
    const bool custom = places[0].custom || places[1].custom || places[2].custom;
    micEStatus = micEStatusFromRawValue(custom ? 8 + bits : bits);

    const int degreesByte = std::max<int>(cursor.nextByte(), 28);
    const int minutesByte = std::max<int>(cursor.nextByte(), 28);
    const int hundredthsByte = std::max<int>(cursor.nextByte(), 28);
    int degrees = degreesByte - 28 + (places[4].bit6 ? 100 : 0);
    if (degrees >= 180 && degrees <= 189) {
        degrees -= 80;
    } else if (degrees >= 190 && degrees <= 199) {
        degrees -= 190;
    }
    int minutes = minutesByte - 28;
    if (minutes >= 60) minutes -= 60;
    longitude = degrees + minutes / 60.0 + (hundredthsByte - 28) / 6000.0;
    if (places[5].upperHalf) longitude = -longitude;

    const int sp = cursor.nextByte() - 28;
    const int dc = cursor.nextByte() - 28;
    const int se = cursor.nextByte() - 28;
    // Floor division, so that DC = 10 * (DC / 10) + DC mod 10 holds for
    // control bytes below 28 too.
    const int dcTens = dc >= 0 ? dc / 10 : -((9 - dc) / 10);
    const int dcUnits = dc - 10 * dcTens;
    int knots = 10 * sp + dcTens;
    if (knots >= 800) knots -= 800;
    speed = std::round(knots * kMetresPerSecondPerKnot);
    int courseDegrees = dcUnits * 100 + se;
    if (courseDegrees >= 400) courseDegrees -= 400;
    course = courseDegrees;

    const uint8_t symbolCode = cursor.nextByte();
    const uint8_t symbolTable = cursor.nextByte();
    symbol = Symbol::lookupSymbol(symbolTable, symbolCode);

    // A single byte after the symbol is not read.
    if (!cursor.hasMoreData()) return;
    // The rest is read here, in place; the cursor is left on the last byte so
    // that the common tail finds nothing more to read.
    const std::span<const uint8_t> rest = cursor.remainingView();
    const uint8_t typeCode = rest[0];
    std::size_t at = isTypeCode(typeCode) ? 1 : 0;

    if (typeCode == '`' || typeCode == '\'' || typeCode == 0x1D) {
        auto report = std::make_shared<TelemetryReport>(timestamp);
        if (at < rest.size() && isUpperHexDigit(rest[at])) {
            static constexpr std::array<std::size_t, 2> twoChannels{0, 2};
            static constexpr std::array<std::size_t, 5> fiveChannels{0, 1, 2, 3, 4};
            const std::span<const std::size_t> channels =
                typeCode == '`' ? std::span<const std::size_t>(twoChannels) : std::span<const std::size_t>(fiveChannels);
            for (std::size_t channel : channels) {
                const auto pair = rest.subspan(at, std::min<std::size_t>(2, rest.size() - at));
                at += pair.size();
                report->setChannelValue(channel, hexPair(pair));
            }
        }
        telemetry = std::move(report);
    }

    const auto textBytes = rest.subspan(at);
    if (std::any_of(textBytes.begin(), textBytes.end(), [](uint8_t b) { return b >= 0x80; })) return;
    std::string text(reinterpret_cast<const char*>(textBytes.data()), textBytes.size());

    if (const std::size_t found = findAltitude(text); found != std::string::npos) {
        altitude = decodeBase91(std::string_view(text).substr(found, 3)) - kAltitudeOffset;
        text.erase(found, 4);
    }

    std::string_view status = trimLineBreaks(text);
    const char typeCharacter = static_cast<char>(typeCode);
    if (auto identified = DeviceCatalogue::shared().identifyMicE(std::string_view(&typeCharacter, 1), status)) {
        if (identified->suffix) status.remove_suffix(std::min(status.size(), characterCount(*identified->suffix)));
        device = std::move(identified);
    }
    if (!status.empty()) decodeComment(status);
}

std::optional<std::string> APRSPacket::micEStatusDescription() const {
    if (!micEStatus) return std::nullopt;
    return tessaly::description(*micEStatus);
}

int APRSPacket::widePathHops() const {
    for (const Callsign& entry : path) {
        const std::string text = entry.description();
        if (text.size() == 7 && text.starts_with("WIDE") && text[4] >= '1' && text[4] <= '7' && text[5] == '-' &&
            text[6] == text[4]) {
            return text[4] - '0';
        }
    }
    return 0;
}

void APRSPacket::packMicEDataInDestination() {
    if (!micEStatus) {
        // Sending no status as status 0 would put an emergency on the air.
        throw EncodingError::missingData("micEStatus");
    }
    if (*micEStatus == MicEStatus::UNUSED) {
        // Its bits are those of EMERGENCY: there is no way to send it.
        throw EncodingError::incorrectState("The Mic-E status UNUSED cannot be sent");
    }
    const unsigned status = rawValue(*micEStatus);
    // Custom statuses write their one bits as "A" to "J", standard ones as "P" to "Y".
    const char one = status >= 8 ? 'A' : 'P';
    const auto lat = degreesMinutesHundredths(latitude);
    const int64_t degrees = lat.degrees < 0 ? -lat.degrees : lat.degrees;
    const double absoluteLongitude = std::fabs(longitude);
    const bool offset = absoluteLongitude < 10 || absoluteLongitude >= 100;

    const std::array<char, 6> characters{
        static_cast<char>(((status & 4) ? one : '0') + degrees / 10 % 10),
        static_cast<char>(((status & 2) ? one : '0') + degrees % 10),
        static_cast<char>(((status & 1) ? one : '0') + lat.minutes / 10 % 10),
        static_cast<char>((latitude >= 0 ? 'P' : '0') + lat.minutes % 10),
        static_cast<char>((offset ? 'P' : '0') + lat.hundredths / 10 % 10),
        static_cast<char>((longitude >= 0 ? '0' : 'P') + lat.hundredths % 10),
    };
    Callsign::AX25Address address{};
    for (std::size_t i = 0; i < characters.size(); ++i) address[i] = static_cast<uint8_t>(characters[i] << 1);
    address[6] = static_cast<uint8_t>(widePathHops() << 1);
    destinationCallsign = Callsign::fromAX25bytes(address, false);
}

int APRSPacket::encodeMicEAltitude(Bytes& out) const {
    const double field = std::isfinite(altitude) ? altitude + kAltitudeOffset : kAltitudeOffset;
    appendBase91(out, std::clamp(field, 0.0, kLargestAltitudeField), 3);
    out.push_back('}');
    return 4;
}

void APRSPacket::encodeMicE(Bytes& out) {
    auto lon = degreesMinutesHundredths(longitude);
    // No degree byte means 180: the one it would take reads back as 100, so
    // the date line goes out as the nearest longitude Mic-E can carry.
    if (std::fabs(longitude) >= 180) lon = {179, 59, 99};
    const int64_t degrees = lon.degrees < 0 ? -lon.degrees : lon.degrees;
    int64_t degreesByte = 0;
    if (degrees < 10) {
        degreesByte = degrees + 118;
    } else if (degrees < 100) {
        degreesByte = degrees + 28;
    } else if (degrees < 110) {
        degreesByte = degrees + 8;
    } else {
        degreesByte = degrees - 72;
    }
    out.push_back(static_cast<uint8_t>(degreesByte));
    out.push_back(static_cast<uint8_t>(lon.minutes > 9 ? lon.minutes + 28 : lon.minutes + 88));
    out.push_back(static_cast<uint8_t>(lon.hundredths + 28));

    // The field holds up to 799 knots and courses up to 360 degrees.
    const double knots = speed > 0 ? std::round(speed / kMetresPerSecondPerKnot) : 0;
    const auto wholeKnots = static_cast<int>(std::min(knots, 799.0));
    double courseDegrees = course > 0 && std::isfinite(course) ? course : 0;
    if (courseDegrees > 360) courseDegrees = std::fmod(courseDegrees, 360);
    const auto wholeCourse = static_cast<int>(courseDegrees);
    const int tens = wholeKnots / 10;
    const int units = wholeKnots % 10;
    out.push_back(static_cast<uint8_t>(tens < 20 ? tens + 108 : tens + 28));
    out.push_back(static_cast<uint8_t>(units * 10 + wholeCourse / 100 + 32));
    out.push_back(static_cast<uint8_t>(wholeCourse % 100 + 28));

    if (!symbol) throw EncodingError::missingData("symbol");
    const std::string code = symbol->code();
    const std::string table = symbol->table();
    out.insert(out.end(), code.begin(), code.end());
    out.insert(out.end(), table.begin(), table.end());

    std::size_t limit = 60;
    if (includeAltitude) limit -= static_cast<std::size_t>(encodeMicEAltitude(out));
    encodeComment(out, limit);
}

}  // namespace tessaly
