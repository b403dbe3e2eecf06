/*
 * Tests the position and timestamp fields through whole payloads. It decodes plain, ambiguous and
 * compressed positions, compressed course, speed and range, and the timestamp forms. It also
 * covers Maidenhead beacons, altitude and DAO read from the comment, and errors on truncated
 * input. A fixture packet is then encoded in each form, checked against the comment length limits,
 * round-tripped through TNC2 text and refused when it has no symbol.
 */
#include "tessaly/APRSPacket.hpp"
#include "tessaly/Errors.hpp"
#include "tessaly/Symbol.hpp"
#include "tessaly/TimeZone.hpp"
#include "tests/support/PacketPayloads.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace {

using namespace std::chrono;
using tessaly::APRSDataExtension;
using tessaly::APRSDataType;
using tessaly::APRSPacket;
using tessaly::APRSTimestampMode;
using tessaly::EncodingError;
using tessaly::PacketFormat;
using tessaly::ParsingError;
using tessaly::Symbol;
using tessaly::testing::encodedPayload;
using tessaly::testing::encodeFailure;

// Decodes a payload under the shared test header.
std::shared_ptr<APRSPacket> decode(std::string_view payload) { return tessaly::testing::decodePayload(payload); }

// Returns the ParsingError message, or "no error" when the payload decodes, so failures compare as
// plain strings.
std::string decodeFailure(std::string_view payload) {
    try {
        decode(payload);
    } catch (const ParsingError& error) {
        return error.what();
    }
    return "no error";
}

// The UTC day, hour, minute and second of a date.
std::array<int, 4> dayHourMinuteSecond(tessaly::Date date) {
    // Flooring to whole seconds and then to days splits the date into the day of the month and the
    // time within that day. Both are in UTC, since system_clock counts UTC.
    const auto secs = floor<seconds>(date);
    const auto day = floor<days>(secs);
    const hh_mm_ss<seconds> t{secs - day};
    return {static_cast<int>(static_cast<unsigned>(year_month_day{day}.day())), static_cast<int>(t.hours().count()),
            static_cast<int>(t.minutes().count()), static_cast<int>(t.seconds().count())};
}

TEST(PositionCodec, DecodesPositionReports) {
    struct Row {
        const char* payload;
        APRSDataType type;
        bool messaging;
        bool compressed;
        double latitude, longitude;
        const char* symbol;
        std::optional<std::string> comment;
    };
    // Spaces in place of minute digits are read as zero, so "4903.  N" gives 49 + 3/60 = 49.05 and
    // "07201.  W" gives -(72 + 1/60). Symbols compare as the table character followed by the code.
    const Row rows[] = {
        {"!4903.50N/07201.75W-Test 001", APRSDataType::POSITION, false, false, 49.0583333, -72.0291667, "/-",
         "Test 001"},
        {"=4903.50N/07201.75W-", APRSDataType::POSITION_MSG, true, false, 49.0583333, -72.0291667, "/-",
         std::nullopt},
        {"/092345z4903.50N\\07201.75W#", APRSDataType::POSITION_TSTAMP, false, false, 49.0583333, -72.0291667,
         "\\#", std::nullopt},
        {"@092345z4903.  N/07201.  W>On the road", APRSDataType::POSITION_TSTAMP_MSG, true, false, 49.05,
         -72.0166667, "/>", "On the road"},
        {"=/5L!!<*e7>7P[Compressed", APRSDataType::POSITION_MSG, true, true, 49.5, -72.75, "/>", "Compressed"},
        {"!/5L!!<*e7> sT", APRSDataType::POSITION, false, true, 49.5, -72.75, "/>", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.payload);
        const auto packet = decode(row.payload);
        EXPECT_EQ(packet->dataType, row.type);
        EXPECT_EQ(packet->supportsMessaging, row.messaging);
        EXPECT_EQ(packet->compressedPosition, row.compressed);
        EXPECT_NEAR(packet->latitude, row.latitude, 1e-5);
        EXPECT_NEAR(packet->longitude, row.longitude, 1e-5);
        ASSERT_TRUE(packet->symbol);
        EXPECT_EQ(packet->symbol->combined(), row.symbol);
        EXPECT_EQ(packet->comment, row.comment);
    }
}

TEST(PositionCodec, CompressedCourseSpeedAndRange) {
    const auto moving = decode("!/5L!!<*e7>7P[");
    EXPECT_EQ(moving->course, 88);
    EXPECT_EQ(moving->speed, 19);
    EXPECT_FALSE(moving->range);
    EXPECT_TRUE(moving->dataExtensions.empty());

    // When the compressed bytes carry a range instead, course and speed stay 0 and range is in
    // metres: 2 × 1.08^30 miles times 1609.34 metres per mile.
    const auto ranged = decode("!/5L!!<*e7>{?!");
    EXPECT_EQ(ranged->course, 0);
    EXPECT_EQ(ranged->speed, 0);
    ASSERT_TRUE(ranged->range);
    EXPECT_NEAR(*ranged->range, 2 * std::pow(1.08, 30) * 1609.34, 1e-6);
}

TEST(PositionCodec, DecodesTheTimestampForms) {
    struct Row {
        const char* payload;
        APRSTimestampMode mode;
        std::array<int, 4> dayHourMinuteSecond;  // day 0: today
    };
    // The hms form has no day, so its expected day is today's local date at decode time. The
    // object payload uses the eight-character month-day-hour-minute form.
    const Row rows[] = {
        {"/092345z4903.50N/07201.75W>", APRSTimestampMode::dhm, {9, 23, 45, 0}},
        {"@234517h4903.50N/07201.75W>", APRSTimestampMode::hms, {0, 23, 45, 17}},
        {">092345zNet tonight", APRSTimestampMode::dhm, {9, 23, 45, 0}},
        {";LEADER   *10092345/5L!!<*e7>7P[", APRSTimestampMode::mdhm, {9, 23, 45, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.payload);
        const auto before = system_clock::now();
        const auto packet = decode(row.payload);
        EXPECT_EQ(packet->timestampMode, row.mode);
        auto expected = row.dayHourMinuteSecond;
        // The local day is taken from just before the decode, by adding the zone offset to the UTC
        // time.
        if (expected[0] == 0) expected[0] = static_cast<int>(static_cast<unsigned>(
                                  year_month_day{floor<days>(before + tessaly::TimeZone::current().offsetAt(before))}
                                      .day()));
        EXPECT_EQ(dayHourMinuteSecond(packet->timestamp), expected);
    }
    // A status with no timestamp reports the hms mode.
    EXPECT_EQ(decode(">Net tonight")->timestampMode, APRSTimestampMode::hms);
}

TEST(PositionCodec, MaidenheadBeacon) {
    const auto packet = decode("[IO91wm]Hello");
    EXPECT_EQ(packet->dataType, APRSDataType::MAIDENHEAD_BEACON);
    EXPECT_EQ(packet->maidenheadGrid, "IO91wm");
    EXPECT_EQ(packet->comment, "Hello");
    EXPECT_FALSE(packet->hasCoords());
    // Without the closing ']' the beacon is refused.
    EXPECT_EQ(decodeFailure("[IO91wm Hello"), "Packet violated the APRS spec - Malformed Maidenhead Locator Beacon");
}

TEST(PositionCodec, AltitudeAndDAOInTheComment) {
    // "/A=001234" is 1234 feet, and 1234 × 0.3048 = 376.1232 m. That text is taken out of the
    // comment.
    const auto high = decode("!4903.50N/07201.75W-/A=001234 Going home");
    EXPECT_NEAR(high->altitude, 376.1232, 1e-9);
    EXPECT_EQ(high->comment, "Going home");

    // The DAO digits add a third decimal to each minute value, so 3.50 becomes 3.505 and 1.75
    // becomes 1.759. The DAO text also leaves the comment.
    const auto precise = decode("!4903.50N/07201.75W-Precise !W59!");
    EXPECT_NEAR(precise->latitude, 49 + 3.505 / 60, 1e-10);
    EXPECT_NEAR(precise->longitude, -(72 + 1.759 / 60), 1e-10);
    EXPECT_EQ(precise->comment, "Precise");
}

TEST(PositionCodec, RefusesTruncatedPositions) {
    // Each payload ends inside the position, the timestamp, the symbol code or the compressed
    // extension.
    for (const char* payload : {"!4903.50N/072", "/0923", "/092345z4903.50N/07201.75W", "!/5L!!<*e7>7P"}) {
        SCOPED_TRACE(payload);
        EXPECT_EQ(decodeFailure(payload), "No more bytes available");
    }
}

class PositionEncoding : public ::testing::Test {
protected:
    // Each test gets its own packet, which SetUp resets to a plain POSITION with a symbol and a
    // timestamp.
    std::shared_ptr<APRSPacket> packet = APRSPacket::make("N0CALL-9");

    void SetUp() override {
        packet->dataType = APRSDataType::POSITION;
        packet->compressedPosition = false;
        packet->latitude = 49 + 3.5 / 60;
        packet->longitude = -(72 + 1.75 / 60);
        packet->symbol = Symbol::lookupSymbol(U'/', U'>');
        // The timestamp reaches the wire only for the two timestamped types.
        packet->timestamp = sys_days{2023y / 10 / 9} + 23h + 45min + 17s;
    }
};

TEST_F(PositionEncoding, WritesPlainPositions) {
    EXPECT_EQ(encodedPayload(*packet), "!4903.50N/07201.75W>");
    packet->comment = "Hello";
    packet->dataType = APRSDataType::POSITION_MSG;
    EXPECT_EQ(encodedPayload(*packet), "=4903.50N/07201.75W>Hello");
    packet->dataType = APRSDataType::POSITION_TSTAMP;
    // dhm writes day, hour, minute and 'z'; hms writes hour, minute, second and 'h'. mdhm writes
    // month, day, hour and minute with no indicator.
    packet->timestampMode = APRSTimestampMode::dhm;
    EXPECT_EQ(encodedPayload(*packet), "/092345z4903.50N/07201.75W>Hello");
    packet->dataType = APRSDataType::POSITION_TSTAMP_MSG;
    packet->timestampMode = APRSTimestampMode::hms;
    EXPECT_EQ(encodedPayload(*packet), "@234517h4903.50N/07201.75W>Hello");
    packet->timestampMode = APRSTimestampMode::mdhm;
    EXPECT_EQ(encodedPayload(*packet), "@100923454903.50N/07201.75W>Hello");
}

TEST_F(PositionEncoding, CourseSpeedAndAltitudeShortenTheComment) {
    // Sixty comment characters are set against the 43 left after a plain position.
    packet->comment = std::string(60, 'c');
    EXPECT_EQ(encodedPayload(*packet), "!4903.50N/07201.75W>" + std::string(43, 'c'));
    packet->course = 88;
    // This is 36 knots in m/s, at 0.514444 m/s per knot, written back as "036". The seven-byte
    // extension leaves 36 comment bytes.
    packet->speed = 36 * 0.514444;
    EXPECT_EQ(encodedPayload(*packet), "!4903.50N/07201.75W>088/036" + std::string(36, 'c'));
    // The altitude text takes nine bytes in place of the course/speed extension, leaving 34.
    packet->includeAltitude = true;
    packet->altitude = 376.1232;
    EXPECT_EQ(encodedPayload(*packet), "!4903.50N/07201.75W>/A=001234" + std::string(34, 'c'));
}

TEST_F(PositionEncoding, WritesCompressedPositions) {
    packet->compressedPosition = true;
    packet->latitude = 49.5;
    packet->longitude = -72.75;
    packet->course = 88;
    packet->speed = 36 * 0.514444;
    packet->includeAltitude = true;  // no part of the compressed form
    packet->comment = std::string(60, 'c');
    // A compressed position allows only 40 comment bytes, whatever its extension holds.
    EXPECT_EQ(encodedPayload(*packet), "!/5L!!<*e7>7P\"" + std::string(40, 'c'));
}

TEST_F(PositionEncoding, RoundTripsThroughTheWire) {
    struct Row {
        bool compressed;
        double latitude, longitude, course, speed;
        APRSDataType type;
    };
    // Plain positions keep hundredths of a minute, so the latitude and longitude tolerance is
    // 1/6000 degree. Course is checked within 4 and speed within 1.5.
    const Row rows[] = {
        {false, -33.8688, 151.2093, 0, 0, APRSDataType::POSITION},
        {false, 51.4778, -0.0014, 270, 10, APRSDataType::POSITION_MSG},
        {true, -33.8688, 151.2093, 0, 0, APRSDataType::POSITION_TSTAMP},
        {true, 64.1466, -21.9426, 180, 25, APRSDataType::POSITION_TSTAMP_MSG},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.latitude << "," << row.longitude << " compressed " << row.compressed);
        packet->dataType = row.type;
        packet->compressedPosition = row.compressed;
        packet->latitude = row.latitude;
        packet->longitude = row.longitude;
        packet->course = row.course;
        packet->speed = row.speed;
        packet->comment = "Round trip";
        packet->timestampMode = APRSTimestampMode::dhm;
        const auto back = APRSPacket::fromTNC2(packet->tnc2format());
        EXPECT_EQ(back->dataType, row.type);
        EXPECT_EQ(back->compressedPosition, row.compressed);
        EXPECT_NEAR(back->latitude, row.latitude, 1.0 / 6000);
        EXPECT_NEAR(back->longitude, row.longitude, 1.0 / 6000);
        EXPECT_NEAR(back->course, row.course, 4);
        EXPECT_NEAR(back->speed, row.speed, 1.5);
        EXPECT_EQ(back->symbol->combined(), "/>");
        EXPECT_EQ(back->comment, "Round trip");
        // Writing the decoded packet again gives the same position text.
        packet->latitude = back->latitude;
        packet->longitude = back->longitude;
        const auto again = APRSPacket::fromTNC2(packet->tnc2format());
        EXPECT_EQ(again->latitude, back->latitude);
        EXPECT_EQ(again->longitude, back->longitude);
    }
}

TEST_F(PositionEncoding, NeedsASymbol) {
    packet->symbol = nullptr;
    // Both forms need the symbol's table and code, and the message comes from
    // missingData("symbol").
    for (bool compressed : {false, true}) {
        packet->compressedPosition = compressed;
        EXPECT_EQ(encodeFailure(*packet), "Missing data for field symbol");
    }
}

}  // namespace
