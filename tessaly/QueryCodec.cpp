// Payloads without a position of their own: general queries, station
// capabilities and raw NMEA sentences (status reports are read by the dispatch
// and the comment tail).
//
//   ?APRS? 34.02,-117.15,0200   query word, "?", optional footprint:
//                               latitude, longitude, radius in miles (4 digits)
//   <IGATE,MSG_CNT=10,LOC_CNT=5 capabilities: TOKEN or TOKEN=VALUE, by ","
//   $GPRMC,...                  one NMEA 0183 sentence, "$" included
//
// Numbers are written without any locale: "." as decimal separator, no
// grouping.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "tessaly/APRSMessage.hpp"
#include "tessaly/APRSMessageManagerConstants.hpp"
#include "tessaly/APRSPacket.hpp"
#include "tessaly/BufferCursor.hpp"
#include "tessaly/Errors.hpp"
#include "tessaly/NMEASentenceParser.hpp"
#include "tessaly/TextFields.hpp"
#include "tessaly/UTF8.hpp"

namespace tessaly {

namespace {

// Query radii are international miles.
constexpr double kMetresPerQueryMile = 1609.344;

void appendText(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// A decimal number filling the whole text: optional sign, digits with "."
// and an optional exponent. Infinities, NaN and hexadecimal forms are none.
std::optional<double> parseDecimal(std::string_view text) {
    const bool plus = text.starts_with('+');
    if (plus) text.remove_prefix(1);
    if (text.empty() || (plus && text.starts_with('-'))) return std::nullopt;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E') {
            return std::nullopt;
        }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// " 34.02", "-117.15": at most five decimals, trailing zeros dropped, a blank
// in front of a positive value.
void appendFootprintCoordinate(Bytes& out, double value) {
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                            std::chars_format::fixed, 5);
    std::string_view text(buffer, error == std::errc() ? static_cast<std::size_t>(end - buffer) : 0);
    if (text.find('.') != std::string_view::npos) {
        text = text.substr(0, text.find_last_not_of('0') + 1);
        if (text.ends_with('.')) text.remove_suffix(1);
    }
    out.push_back(value < 0 ? '-' : ' ');
    appendText(out, text);
}

// Four digits of the whole number of miles, ties to even; longer numbers keep
// their last four digits.
void appendFootprintRadius(Bytes& out, double metres) {
    double miles = std::nearbyint(metres / kMetresPerQueryMile);
    if (!std::isfinite(miles)) miles = 0;
    auto lastDigits = static_cast<int>(std::fmod(std::fabs(miles), 10000.0));
    char digits[4];
    for (int i = 3; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + lastDigits % 10);
        lastDigits /= 10;
    }
    appendText(out, std::string_view(digits, 4));
}

}  // namespace

void APRSPacket::decodeQuery(BufferCursor& cursor) {
    const std::span<const uint8_t> buffer = cursor.buffer();
    const auto start = static_cast<std::size_t>(std::max<BufferCursor::Position>(cursor.position(), 0));
    std::size_t mark = start;
    while (mark < buffer.size() && buffer[mark] != '?') ++mark;
    if (mark >= buffer.size() || mark == start || !isValidUTF8(buffer.subspan(start, mark - start))) {
        throw ParsingError::specViolation("Missing second question mark");
    }
    std::string word(reinterpret_cast<const char*>(buffer.data() + start), mark - start);
    cursor.setPosition(static_cast<BufferCursor::Position>(mark + 1));

    // The connection reaches the message through setConnectionId() later.
    message = std::make_shared<APRSMessage>(id_, sourceCallsign, std::nullopt, scope, std::move(word),
                                            APRSMessage::MsgType::group, APRSMessage::Direction::incoming,
                                            std::nullopt, std::nullopt, APRSMessage::Status::unacked, std::nullopt,
                                            timestamp, true, std::string(), APRSMessageManagerConstants::maxRetries);

    // The footprint; the cursor is left on the last byte, so no comment follows.
    const std::string footprint = textFromUTF8OrLatin1(cursor.remainingView());
    std::size_t index = 0;
    for (std::size_t from = 0; from <= footprint.size();) {
        std::size_t comma = footprint.find(',', from);
        if (comma == std::string::npos) comma = footprint.size();
        const std::string_view piece = std::string_view(footprint).substr(from, comma - from);
        from = comma + 1;
        if (piece.empty()) continue;
        const std::optional<double> number = parseDecimal(trimBlanksAndTabs(piece));
        if (index == 0) {
            latitude = number.value_or(0);
        } else if (index == 1) {
            longitude = number.value_or(0);
        } else if (index == 2) {
            // A radius too large for a finite distance is no radius.
            if (number && *number > 0 && std::isfinite(*number * kMetresPerQueryMile)) {
                dataExtensions = {APRSDataExtension(
                    APRSDataExtension::Value(APRSDataExtension::RadioRange{*number * kMetresPerQueryMile}))};
            }
        } else {
            break;
        }
        ++index;
    }
}

void APRSPacket::encodeQuery(Bytes& out) const {
    if (!message) throw EncodingError::missingData("message");
    appendText(out, message->addressee);
    out.push_back('?');
    if (latitude == 0 || longitude == 0) return;
    appendFootprintCoordinate(out, latitude);
    out.push_back(',');
    appendFootprintCoordinate(out, longitude);
    if (!dataExtensions.empty()) {
        if (const auto* radius = dataExtensions.back().as<APRSDataExtension::RadioRange>()) {
            out.push_back(',');
            appendFootprintRadius(out, radius->range);
        }
    }
}

void APRSPacket::decodeCapabilities(BufferCursor& cursor) {
    // The cursor is left on the last byte, so no comment follows.
    const std::string text = textFromUTF8OrLatin1(cursor.remainingView());
    const std::size_t first = text.find_first_not_of(" \t\r\n\v\f");
    const std::string_view list =
        first == std::string::npos
            ? std::string_view()
            : std::string_view(text).substr(first, text.find_last_not_of(" \t\r\n\v\f") - first + 1);

    std::map<std::string, std::string> entries;
    for (std::size_t from = 0; from <= list.size();) {
        std::size_t comma = list.find(',', from);
        if (comma == std::string_view::npos) comma = list.size();
        const std::string_view entry = list.substr(from, comma - from);
        from = comma + 1;
        const std::size_t equals = entry.find('=');
        std::string key(entry.substr(0, equals));
        std::string value;
        if (equals != std::string_view::npos) {
            const std::string_view rest = entry.substr(equals + 1);
            value = std::string(rest.substr(0, rest.find('=')));
        }
        entries.insert_or_assign(std::move(key), std::move(value));
    }
    capabilities = std::move(entries);
}

bool APRSPacket::decodeRawNMEA(BufferCursor& cursor) {
    const std::shared_ptr<const NMEASentenceParser> parser = NMEASentenceParser::installed();
    if (!parser) return false;
    // The cursor is left on the last byte, so no comment follows.
    const std::string sentence = "$" + textFromUTF8OrLatin1(cursor.remainingView());
    NMEAPositionFields fields = parser->parse(sentence);
    if (fields.name) objectName = std::move(fields.name);
    timestamp = fields.timestamp;
    latitude = fields.latitude;
    longitude = fields.longitude;
    speed = fields.speed;
    course = fields.course;
    altitude = fields.altitude;
    return true;
}

}  // namespace tessaly
