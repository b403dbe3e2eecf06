/*
 * Tests PeetParser both directly and through packet decoding. It covers field scaling into the
 * report's units, "----" read as zero, and data-log records opened by "!!" or "=!". It also covers
 * failure on a non-hex field, the day and minute taken from the record, and how the report gets
 * its id.
 */
#include "tessaly/PeetParser.hpp"

#include "tessaly/APRSPacket.hpp"
#include "tessaly/BufferCursor.hpp"
#include "tessaly/Errors.hpp"
#include "tessaly/Symbol.hpp"
#include "tessaly/WeatherReport.hpp"
#include "tests/support/PacketPayloads.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using tessaly::APRSDataExtension;
using tessaly::APRSDataType;
using tessaly::BufferCursor;
using tessaly::ParsingError;
using tessaly::Date;
using tessaly::PeetParser;
using tessaly::Uuid;
using tessaly::testing::decodePayload;

// Wind speed is stored in miles per hour. Multiplying by km/h per mph gives back the field's
// tenths of km/h, so field 0x31 = 49 yields 4.9.
constexpr double kMph = tessaly::kKilometresPerHourPerMilePerHour;

TEST(PeetParser, PacketRecordFields) {
    // A '$' payload is typed RAW_GPS, and its fields follow the packet-record layout. Temperature
    // 0x02CE = 718 reads as 71.8, and rain 0x0069 = 105 reads as 1.05.
    const auto packet = decodePayload("$ULTW0031003702CE0069----000086A00001----011901CC00000005");
    EXPECT_EQ(packet->dataType, APRSDataType::RAW_GPS);
    ASSERT_TRUE(packet->weather());
    const auto& report = *packet->weather();
    EXPECT_NEAR(*report.windSpeed * kMph, 4.9, 1e-9);
    EXPECT_NEAR(*report.windDirection, 55.0 * 360 / 255, 1e-9);
    EXPECT_NEAR(*report.temperature, 71.8, 1e-9);
    EXPECT_NEAR(*report.rainfall24Hours, 1.05, 1e-9);
    // The pressure field, field 5, is "----" as well, so it also reads 0.
    EXPECT_EQ(report.barometricPressure, 0.0);
    EXPECT_EQ(report.humidity, 0.0);  // "----" is a reading of 0, not an absent one
    EXPECT_NEAR(*report.rainfallSinceMidnight, 0.05, 1e-9);
    // The report carries the packet's id, and the report's timestamp becomes the packet's.
    EXPECT_EQ(report.id, packet->id());
    EXPECT_EQ(packet->timestamp, report.timestamp);
    EXPECT_FALSE(packet->comment);
}

TEST(PeetParser, DataLogRecordSetsWeatherSymbolAndWind) {
    // Both openings decode the same data-log record. Direction 0x00FF is 255 steps, a full 360
    // degrees. Temperature 0xFFEC, read as signed -20, gives -2.0.
    for (const char* payload : {"!!003100FFFFEC006903F200000032000000010005001E00070000",
                                "=!003100FFFFEC006903F200000032000000010005001E00070000"}) {
        SCOPED_TRACE(payload);
        const auto packet = decodePayload(payload);
        ASSERT_TRUE(packet->weather());
        const auto& report = *packet->weather();
        EXPECT_NEAR(*report.windSpeed * kMph, 4.9, 1e-9);
        EXPECT_EQ(report.windDirection, 360.0);
        EXPECT_NEAR(*report.temperature, -2.0, 1e-9);
        EXPECT_NEAR(*report.rainfall24Hours, 1.05, 1e-9);
        EXPECT_EQ(report.barometricPressure, 1010.0);
        EXPECT_EQ(report.humidity, 50.0);
        EXPECT_NEAR(*report.rainfallSinceMidnight, 0.07, 1e-9);
        // A data-log record also gives the packet the weather-station symbol and a wind extension
        // that carries the same direction.
        ASSERT_TRUE(packet->symbol);
        EXPECT_TRUE(*packet->symbol == *tessaly::Symbol::weatherStation());
        ASSERT_EQ(packet->dataExtensions.size(), 1u);
        const auto* wind = packet->dataExtensions.front().as<APRSDataExtension::WindDirectionAndSpeed>();
        ASSERT_TRUE(wind);
        EXPECT_EQ(wind->direction, 360.0);
        EXPECT_EQ(packet->timestamp, report.timestamp);
        EXPECT_FALSE(packet->comment);
    }
}

TEST(PeetParser, FieldValues) {
    struct Row {
        const char* direction;
        double degrees;
    };
    // A direction of 0x0080 is 128 steps, giving 128 × 360 / 255, about 180.7 degrees.
    for (const Row& row : {Row{"00FF", 360}, Row{"0000", 0}, Row{"0080", 128.0 * 360 / 255}}) {
        SCOPED_TRACE(row.direction);
        BufferCursor cursor("ULTW0000" + std::string(row.direction) + "FFEC0");
        const auto report = PeetParser::parsePacketRecord(cursor);
        EXPECT_EQ(report->windDirection, row.degrees);
        EXPECT_EQ(report->temperature, -2.0);  // cut short: the fields past the end read the last "0" again
        EXPECT_EQ(report->humidity, 0.0);
    }
}

TEST(PeetParser, NonHexFieldFailsThePacket) {
    // A 'G' inside the first field makes the hex conversion fail, and the whole packet decode
    // throws for either record kind.
    for (const char* payload : {"$ULTW12G4003702CE0069----000086A00001----011901CC00000005",
                                "!!12G400FFFFEC006903F200000032000000010005001E00070000"}) {
        SCOPED_TRACE(payload);
        try {
            decodePayload(payload);
            ADD_FAILURE() << "decoded";
        } catch (const ParsingError& error) {
            EXPECT_EQ(error.what(), std::string(ParsingError::conversionError().what()));
        }
    }
}

TEST(PeetParser, DayAndMinuteComeFromTheRecord) {
    using namespace std::chrono;
    // Fields 10 (day), 11 (minute), 12 (day, the one kept).
    BufferCursor cursor("ULTW" + std::string(36, '0') + "0009" + "0019" + "0007" + "0000" + "0000");
    // The 36 zeros fill fields 1 to 9. Field 10 = 9 is ignored, field 12 = 7 sets the day and
    // field 11 = 0x19 = 25 sets the minute, with seconds at zero. The hour comes from the local
    // reading of `now`, so the test does not check it.
    const auto report = PeetParser::parsePacketRecord(cursor, sys_days(2026y / 3 / 20) + 15h);
    const auto day = floor<days>(report->timestamp);
    EXPECT_EQ(unsigned(year_month_day(day).day()), 7u);
    const auto time = hh_mm_ss(floor<seconds>(report->timestamp - day));
    EXPECT_EQ(time.minutes().count(), 25);
    EXPECT_EQ(time.seconds().count(), 0);
}

TEST(PeetParser, ReportTakesTheGivenIdElseANewOne) {
    // The 56 zeros make up fourteen fields of four characters each.
    const std::string fields(56, '0');
    const auto id = Uuid::fromString("6F1A4E2C-0B7D-4C59-9E3A-2D8B5C7F1E40");
    ASSERT_TRUE(id);
    BufferCursor given("ULTW" + fields);
    EXPECT_EQ(PeetParser::parsePacketRecord(given, Date::clock::now(), *id)->id, *id);
    BufferCursor first("!" + fields);
    BufferCursor second("!" + fields);
    // Without an id, each parse makes a new one, so the two reports differ from each other and
    // from the given id.
    const auto a = PeetParser::parseDataLogRecord(first);
    const auto b = PeetParser::parseDataLogRecord(second);
    EXPECT_NE(a->id, b->id);
    EXPECT_NE(a->id, *id);
}

}  // namespace
