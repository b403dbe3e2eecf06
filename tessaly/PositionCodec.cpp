// The packet's position and timestamp fields on the wire; the byte layouts
// are in APRSPosition.hpp and APRSTimestamp.hpp.

#include <algorithm>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/APRSPosition.hpp"
#include "tessaly/APRSTimestamp.hpp"
#include "tessaly/BufferCursor.hpp"
#include "tessaly/Errors.hpp"
#include "tessaly/Location.hpp"
#include "tessaly/Symbol.hpp"
#include "tessaly/WeatherReport.hpp"

namespace tessaly {

namespace {

// The six characters of a timestamp; read in place when they are ASCII (as
// text they are then the same bytes).
std::string_view timestampDigits(BufferCursor& cursor, std::string& storage) {
    // When six bytes remain and all are ASCII, the returned view points straight into the cursor's
    // buffer and the cursor only skips them.
    const std::span<const uint8_t> buffer = cursor.buffer();
    const BufferCursor::Position at = cursor.position();
    // A negative position, or fewer than six bytes left, falls through to nextChars, which reads
    // the characters itself.
    if (at >= 0 && static_cast<std::size_t>(at) + 6 <= buffer.size()) {
        const auto digits = buffer.subspan(static_cast<std::size_t>(at), 6);
        if (std::all_of(digits.begin(), digits.end(), [](uint8_t c) { return c < 0x80; })) {
            cursor.nextCharsView(6);
            return {reinterpret_cast<const char*>(digits.data()), digits.size()};
        }
    }
    // The view returned here points into the caller's storage, so storage must outlive it.
    // decodeTimestamp keeps storage as a local for this reason.
    storage = cursor.nextChars(6, true);
    return storage;
}

}  // namespace

void APRSPacket::decodeTimestamp(BufferCursor& cursor) {
    std::string storage;
    const std::string_view digits = timestampDigits(cursor, storage);
    // The seventh byte is the form's indicator. When it is not a seven-character indicator, one
    // more byte is read for the eight-character month-day-hour-minute form.
    const uint8_t indicator = cursor.nextByte();
    const uint8_t minuteSecondByte = isSevenCharacterTimestamp(indicator) ? 0 : cursor.nextByte();
    // The packet's own time is the moment it was made, so "today" is the day
    // the packet arrived.
    const auto stamp = makeAPRSTimestamp(digits, indicator, minuteSecondByte, timestamp);
    // The mode is kept so that encodeTimestamp writes the same form back.
    timestampMode = stamp.mode;
    timestamp = stamp.date;
}

void APRSPacket::decodePosition(BufferCursor& cursor, bool hasTimestamp) {
    // The timestamp comes before the position on the wire, so it must be read first.
    if (hasTimestamp) decodeTimestamp(cursor);
    // Only the two _MSG position types mark the station as able to take messages.
    supportsMessaging = dataType == APRSDataType::POSITION_MSG || dataType == APRSDataType::POSITION_TSTAMP_MSG;
    const auto position = readAPRSPosition(cursor);
    compressedPosition = position.compressed;
    latitude = position.latitude;
    longitude = position.longitude;
    symbol = Symbol::lookupSymbol(position.symbolTable, position.symbolCode);
    // Course, speed and range are overwritten only when the position carries them; otherwise the
    // earlier values stay.
    if (position.course) course = *position.course;
    if (position.speed) speed = *position.speed;
    if (position.range) range = position.range;
}

void APRSPacket::decodeMaidenheadBeacon(BufferCursor& cursor) {
    auto beacon = readMaidenheadBeacon(cursor);
    maidenheadGrid = std::move(beacon.locator);
    comment = std::move(beacon.comment);
}

void APRSPacket::decodeAltitude(std::string_view text) { altitude = altitudeFromComment(text); }

void APRSPacket::decodeDAO(std::string_view text) {
    // applyDAO refines the coordinates already held, so this has meaning only after decodePosition
    // has set them.
    const auto refined = applyDAO(text, {latitude, longitude});
    latitude = refined.latitude;
    longitude = refined.longitude;
}

void APRSPacket::encodeTimestamp(Bytes& out) const { appendAPRSTimestamp(out, timestamp, timestampMode); }

void APRSPacket::encodeLatitude(Bytes& out) const { appendLatitude(out, latitude); }

void APRSPacket::encodeLongitude(Bytes& out) const { appendLongitude(out, longitude); }

void APRSPacket::encodeCompressedPosition(Bytes& out) const {
    // Without a symbol there is no table or code to write, so encoding fails with
    // missingData("symbol").
    if (!symbol) throw EncodingError::missingData("symbol");
    appendCompressedPosition(out, latitude, longitude, symbol->table(), symbol->code());
}

void APRSPacket::encodeCompressedExtension(Bytes& out) const {
    // Wind speed is held in mph and converted to m/s for the slot. A missing direction or speed
    // goes out as 0.
    if (weather_) {
        // A weather station sends its wind in the course/speed slot.
        appendCompressedCourseSpeed(out, weather_->windDirection.value_or(0),
                                    weather_->windSpeed.value_or(0) * kMetresPerSecondPerMilePerHour);
        return;
    }
    const auto here = location();
    appendCompressedCourseSpeed(out, here.course, here.speed);
}

int APRSPacket::encodeAltitude(Bytes& out) const { return appendAltitude(out, altitude); }

void APRSPacket::encodePosition(Bytes& out, bool withTimestamp) {
    if (withTimestamp) encodeTimestamp(out);
    // A compressed position leaves 40 bytes for the comment. A plain one leaves 43 minus what the
    // extension or altitude wrote, for example 43 − 7 = 36 after "088/036".
    std::size_t limit = 40;
    if (compressedPosition) {
        encodeCompressedPosition(out);
        encodeCompressedExtension(out);
    } else {
        if (!symbol) throw EncodingError::missingData("symbol");
        appendPlainPosition(out, latitude, longitude, symbol->table(), symbol->code());
        // Altitude and a data extension share the slot after the symbol, and includeAltitude
        // chooses which one is written.
        const int written = includeAltitude ? encodeAltitude(out) : encodeDataExtension(out);
        limit = static_cast<std::size_t>(43 - written);
    }
    if (weather_) {
        // The weather fields take the comment's place.
        encodeWeather(out, *weather_);
        return;
    }
    encodeComment(out, limit);
}

}  // namespace tessaly
