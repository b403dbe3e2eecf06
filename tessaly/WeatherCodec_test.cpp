/*
 * Tests APRS weather fields. It covers decoding positionless reports and fields after a weather
 * symbol, naming a station from its signature, and writing fields in place of the comment. It also
 * covers the rule that swaps in a weather symbol and adds a wind extension. Reports are compared
 * field by field through the member-pointer table kFields, which must stay in the order of Values
 * so indexes match. Packets for encoding come from weatherPacket, which fills a report through the
 * same table and attaches it with setWeather.
 */
#include "tessaly/APRSPacket.hpp"
#include "tessaly/Device.hpp"
#include "tessaly/Errors.hpp"
#include "tessaly/Symbol.hpp"
#include "tessaly/WeatherReport.hpp"
#include "tests/support/PacketPayloads.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using tessaly::APRSDataExtension;
using tessaly::APRSDataType;
using tessaly::APRSPacket;
using tessaly::Symbol;
using tessaly::WeatherReport;
using tessaly::testing::decodePayload;
using tessaly::testing::encodedPayload;
using Field = std::optional<double> WeatherReport::*;

// Every report field, in declaration order, with its name for messages.
constexpr std::array<std::pair<const char*, Field>, 12> kFields = {{
    {"windDirection", &WeatherReport::windDirection},
    {"windSpeed", &WeatherReport::windSpeed},
    {"windGust", &WeatherReport::windGust},
    {"temperature", &WeatherReport::temperature},
    {"rainfallLastHour", &WeatherReport::rainfallLastHour},
    {"rainfall24Hours", &WeatherReport::rainfall24Hours},
    {"rainfallSinceMidnight", &WeatherReport::rainfallSinceMidnight},
    {"rainfallRaw", &WeatherReport::rainfallRaw},
    {"humidity", &WeatherReport::humidity},
    {"barometricPressure", &WeatherReport::barometricPressure},
    {"luminosity", &WeatherReport::luminosity},
    {"snowfall", &WeatherReport::snowfall},
}};

// The field order must match kFields, because all() is paired with it by index and rows below fill
// Values by position. The order is direction, speed, gust, temperature, the three rains, raw rain,
// humidity, pressure, luminosity, snowfall.
struct Values {
    std::optional<double> windDirection{}, windSpeed{}, windGust{}, temperature{}, rainLastHour{}, rain24Hours{},
        rainSinceMidnight{}, rainRaw{}, humidity{}, pressure{}, luminosity{}, snowfall{};
    std::array<std::optional<double>, 12> all() const {
        return {windDirection, windSpeed,  windGust, temperature, rainLastHour, rain24Hours,
                rainSinceMidnight, rainRaw, humidity, pressure,   luminosity,   snowfall};
    }
};

// Presence is asserted first so a missing value stops the check before it is read. The tolerance
// allows for values divided while decoding, such as r001 giving 0.01.
void expectReport(const WeatherReport& report, const Values& expected) {
    const auto wanted = expected.all();
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        SCOPED_TRACE(kFields[i].first);
        const auto& actual = report.*(kFields[i].second);
        ASSERT_EQ(actual.has_value(), wanted[i].has_value());
        if (actual) {
            EXPECT_NEAR(*actual, *wanted[i], 1e-9);
        }
    }
}

// Dots, blanks, empty text, a sign, letters and commas give no value; the minus of a temperature
// is removed by the decoder before this is called.
TEST(WeatherFieldValue, ReadsDigitsBlanksAndPoints) {
    const std::pair<const char*, std::optional<double>> rows[] = {
        {"090", 90}, {" 5.", 5}, {"1.2.3", 1.23}, {"...", std::nullopt}, {"   ", std::nullopt}, {"", std::nullopt},
        {"-05", std::nullopt}, {"12a", std::nullopt}, {"1,5", std::nullopt}, {".5", 0.5},
    };
    for (const auto& [text, expected] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(tessaly::parseFieldValue(text), expected);
    }
}

TEST(WeatherDecoding, PositionlessFields) {
    struct Row {
        const char* payload;
        Values expected;
        std::optional<std::string> comment{};
    };
    // Each payload starts with "_" and an eight-character timestamp. In the first row b09900 gives
    // 9900 / 10 = 990.0 and r001 gives 0.01. h00 means 100, and h7 at the end reads only the one
    // character left. "r-01" is taken as the rain field but has no value, so reading goes on at
    // t050.
    const Row rows[] = {
        {"_10090556c220s004g005t077r001p002P003h50b09900",
         {.windDirection = 220, .windSpeed = 4, .windGust = 5, .temperature = 77, .rainLastHour = 0.01,
          .rain24Hours = 0.02, .rainSinceMidnight = 0.03, .humidity = 50, .pressure = 990.0}},
        {"_10090556c...s...g...t077", {.temperature = 77}},
        {"_10090556c   s   g   t077", {.temperature = 77}},
        {"_10090556t077h00", {.temperature = 77, .humidity = 100}},
        {"_10090556t077h7", {.temperature = 77, .humidity = 7}},
        {"_10090556t-05h10", {.temperature = -5, .humidity = 10}},
        {"_10090556t-..h10", {.humidity = 10}},
        {"_10090556r-01t050", {.temperature = 50}},
        {"_10090556L999", {.luminosity = 999}},
        {"_10090556l123", {.luminosity = 1123}},
        {"_10090556s010g000s002", {.windSpeed = 10, .windGust = 0, .snowfall = 2}},
        {"_10090556s...g000s002", {.windGust = 0, .snowfall = 2}},
        {"_10090556#123t050", {.temperature = 50, .rainRaw = 123}},
        {"_10090556t077t080", {.temperature = 77}, "t080"},
        {"_10090556g005 fine day", {.windGust = 5}, "fine day"},
        {"_10090556c220s004g005t077r001p002P003h50b09900wRSW", {220, 4, 5, 77, 0.01, 0.02, 0.03, {}, 50, 990.0},
         "wRSW"},
    };
    // A letter is removed once read, so a second t ends the fields and "t080" stays as comment. s
    // is listed twice, and the second s is snowfall even when the first gave no value.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.payload);
        const auto packet = decodePayload(row.payload);
        EXPECT_EQ(packet->dataType, APRSDataType::WEATHER_REPORT);
        ASSERT_TRUE(packet->weather());
        // The report carries its packet's id and timestamp.
        EXPECT_EQ(packet->weather()->id, packet->id());
        EXPECT_EQ(packet->weather()->timestamp, packet->timestamp);
        expectReport(*packet->weather(), row.expected);
        EXPECT_EQ(packet->comment, row.comment);
    }
}

// The signature names the device only when the destination call did not;
// an unknown signature stays in the comment.
TEST(WeatherDecoding, SignatureNamesTheStation) {
    using tessaly::Device;
    struct Row {
        const char* tocall;
        const char* payload;
        std::optional<std::string> vendor;
        std::optional<std::string> model;
        std::optional<Device::DeviceClass> deviceClass;
        std::optional<std::string> comment;
    };
    // In the first rows the signature after the fields names the device. P is removed once read,
    // so the last P of the pocketAPRS row ends the fields and is read as the signature. "xrsw"
    // names nothing, so the cursor goes back and it stays as comment. With APX219 a device is
    // already set, so no signature is looked for and "wRSW" stays.
    const Row rows[] = {
        {"BEACON", "_10090556c220s004g005t077wRSW", "Radio Shack", "Radio Shack weather station",
         Device::DeviceClass::wx, std::nullopt},
        {"BEACON", "_10090556t077xweewx-4.10.2", "WeeWX", "4.10.2", Device::DeviceClass::software, std::nullopt},
        {"BEACON", "_10090556t077X", "X-APRS", "X-APRS (Linux)", Device::DeviceClass::software, std::nullopt},
        {"BEACON", "_10090556P001t077P", "pocketAPRS", "pocketAPRS", Device::DeviceClass::app, std::nullopt},
        {"BEACON", "!4903.50N/07201.75W_220/004g005t077xU2k", "Peet Bros", "Ultimeter 2000", Device::DeviceClass::wx,
         std::nullopt},
        {"BEACON", "_10090556t077xrsw", std::nullopt, std::nullopt, std::nullopt, "xrsw"},
        {"APX219", "_10090556c220s004g005t077wRSW", "Open Source", "Xastir", Device::DeviceClass::software, "wRSW"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.tocall) + " " + row.payload);
        const auto packet = APRSPacket::decode(std::nullopt, tessaly::Callsign("N0CALL"), std::nullopt,
                                               tessaly::Callsign(row.tocall), {}, tessaly::bytesOf(row.payload),
                                               std::nullopt);
        ASSERT_TRUE(packet->weather());
        // A device is expected exactly when the row gives a model.
        ASSERT_EQ(packet->device != nullptr, row.model.has_value());
        if (packet->device) {
            EXPECT_EQ(packet->device->vendor, row.vendor);
            EXPECT_EQ(packet->device->model, row.model);
            EXPECT_EQ(packet->device->deviceClass, row.deviceClass);
        }
        EXPECT_EQ(packet->comment, row.comment);
    }
}

TEST(WeatherDecoding, PositionedFieldsAfterAWeatherSymbol) {
    struct Row {
        const char* payload;
        std::shared_ptr<Symbol> symbol;
        Values expected;
        std::optional<std::string> comment{};
    };
    // After the "_" symbol, "220/004" is the wind that decodeWind reads. The backslash table gives
    // the weather-site symbol, and the dots leave only the minus temperature of t-10. The third
    // row reads fields after a timestamped position and stops at the blank before the comment.
    const Row rows[] = {
        {"!4903.50N/07201.75W_220/004g005t077r000p000P000h50b09900wRSW", Symbol::weatherStation(),
         {220, 4, 5, 77, 0, 0, 0, {}, 50, 990.0}, "wRSW"},
        {"=4903.50N\\07201.75W_.../...g...t-10", Symbol::weatherSite(), {.temperature = -10}},
        {"@092345z4903.50N/07201.75W_090/010g015t050L500 Hilltop", Symbol::weatherStation(),
         {.windDirection = 90, .windSpeed = 10, .windGust = 15, .temperature = 50, .luminosity = 500}, "Hilltop"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.payload);
        const auto packet = decodePayload(row.payload);
        ASSERT_TRUE(packet->weather());
        ASSERT_TRUE(packet->symbol);
        EXPECT_TRUE(*packet->symbol == *row.symbol);
        expectReport(*packet->weather(), row.expected);
        EXPECT_EQ(packet->comment, row.comment);
        // Wind is the report's, not the station's course and speed.
        EXPECT_EQ(packet->speed, 0);
        EXPECT_TRUE(packet->dataExtensions.empty());
    }
}

// With a ">" symbol no weather fields are read and no report is made.
TEST(WeatherDecoding, OtherSymbolsKeepWeatherLettersInTheComment) {
    const auto packet = decodePayload("!4903.50N/07201.75W>g005t077");
    EXPECT_FALSE(packet->weather());
    EXPECT_EQ(packet->comment, "g005t077");
}

// A packet for sending with a weather report attached through the weather rule.
std::shared_ptr<APRSPacket> weatherPacket(bool compressed, const Values& values) {
    // The comment set here must not appear in the encoding, since the weather fields take its
    // place.
    auto packet = APRSPacket::make("N0CALL");
    packet->dataType = APRSDataType::POSITION;
    packet->latitude = 49.0583;
    packet->longitude = -72.0291;
    packet->compressedPosition = compressed;
    packet->comment = "never written";
    auto report = std::make_shared<WeatherReport>(packet->id(), packet->timestamp);
    const auto wanted = values.all();
    // The report is filled through kFields, so the positional order of Values decides each field.
    for (std::size_t i = 0; i < kFields.size(); ++i) (*report).*(kFields[i].second) = wanted[i];
    packet->setWeather(report);
    return packet;
}

TEST(WeatherEncoding, WritesFieldsInPlaceOfTheComment) {
    struct Row {
        const char* name;
        bool compressed;
        Values values;
        std::string expectedTail;  // after the position
    };
    // Worked values: -5 at width 3 is "t-05", because the sign counts in the width. Luminosity
    // 1500 is l500 and humidity 100 is h00. Rain of 0.125 inch is 12.5 hundredths, rounded to even
    // as r012. Pressure 990.0 is b09900 and 10500.5 is b105005, longer than five characters, and a
    // gust of 1234 keeps all four digits. Luminosity takes the place of P. Uncompressed wind comes
    // first as 220/004; compressed wind comes as c and s fields.
    const Row rows[] = {
        {"negative temperature, full humidity, high luminosity", false,
         {.temperature = -5, .humidity = 100, .luminosity = 1500}, "g...t-05l500h00"},
        {"rain rounded half to even", false, {.rainLastHour = 0.125}, "g...t...r012"},
        {"every field", false,
         {220, 4, 5, 77, 0.01, 0.02, 0.03, 123, 50, 990.0, {}, 2},
         "220/004g005t077r001p002P003h50b09900s002#123"},
        {"luminosity replaces rain since midnight", false, {.rainSinceMidnight = 0.03, .luminosity = 999},
         "g...t...L999"},
        {"wide values are never cut", false, {.windGust = 1234, .pressure = 10500.5}, "g1234t...b105005"},
        {"compressed: wind as fields", true, {.windDirection = 220, .windSpeed = 4, .temperature = 77},
         "c220s004g...t077"},
        {"compressed: no wind", true, {.humidity = 5}, "c...s...g...t...h05"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto packet = weatherPacket(row.compressed, row.values);
        const std::string payload = encodedPayload(*packet);
        // The tail starts after the data type character and the 13 characters of a compressed
        // position, or the 19 of an uncompressed one.
        const std::size_t positionSize = row.compressed ? 1 + 13 : 1 + 19;
        ASSERT_GE(payload.size(), positionSize);
        EXPECT_EQ(payload.substr(positionSize), row.expectedTail);
        EXPECT_EQ(payload.find("never"), std::string::npos);
    }
}

TEST(WeatherEncoding, CompressedCourseSpeedCarriesTheWind) {
    auto withWind = weatherPacket(true, {.windDirection = 220, .windSpeed = 4});
    // 220 degrees / 4 = 55, and 4 mph (3.48 knots) is step 19 of the 1.08 scale.
    EXPECT_EQ(encodedPayload(*withWind).substr(11, 3), "X4\"");
}

TEST(WeatherEncoding, RoundTripsThroughTheDecoder) {
    // Rain since midnight gives way to luminosity, and a snow "s" would read
    // back as wind speed after the "ddd/sss" wind, so neither is included.
    const Values values{220, 4, 5, 77, 0.01, 0.02, {}, 7, 50, 990.0, 1100, {}};
    // Luminosity 1100 goes out as l100 and comes back as 1100; raw rain 7 goes out as #007.
    auto packet = weatherPacket(false, values);
    const auto decoded = decodePayload(encodedPayload(*packet));
    ASSERT_TRUE(decoded->weather());
    expectReport(*decoded->weather(), values);
}

TEST(WeatherRule, SymbolAndWindExtension) {
    auto packet = APRSPacket::make("N0CALL");
    packet->dataType = APRSDataType::POSITION;
    // A backslash-table symbol becomes the weather-site symbol. 10 mph gives the 4.4704 m/s
    // checked in the wind extension.
    packet->symbol = Symbol::lookupSymbol(U'\\', U'>');
    auto report = std::make_shared<WeatherReport>(packet->id(), packet->timestamp);
    report->windDirection = 90;
    report->windSpeed = 10;
    packet->setWeather(report);
    EXPECT_TRUE(*packet->symbol == *Symbol::weatherSite());
    ASSERT_EQ(packet->dataExtensions.size(), 1u);
    const auto* wind = packet->dataExtensions.front().as<APRSDataExtension::WindDirectionAndSpeed>();
    ASSERT_TRUE(wind);
    EXPECT_EQ(wind->direction, 90);
    EXPECT_NEAR(wind->speed, 4.4704, 1e-9);

    // An object is not among the position types the rule changes, so its symbol stays.
    auto object = APRSPacket::make("N0CALL");
    object->dataType = APRSDataType::OBJECT;
    object->symbol = Symbol::lookupSymbol(U'/', U'>');
    object->setWeather(report);
    EXPECT_TRUE(*object->symbol == *Symbol::lookupSymbol(U'/', U'>'));

    // With no symbol the primary-table case applies and gives the weather-station symbol; with no
    // wind no extension is made.
    auto noSymbol = APRSPacket::make("N0CALL");
    noSymbol->dataType = APRSDataType::POSITION_TSTAMP;
    noSymbol->setWeather(std::make_shared<WeatherReport>(noSymbol->id(), noSymbol->timestamp));
    EXPECT_TRUE(*noSymbol->symbol == *Symbol::weatherStation());
    EXPECT_TRUE(noSymbol->dataExtensions.empty());
}

TEST(WeatherRule, CopySharesTheReportUnderItsOwnId) {
    const auto source = decodePayload("_10090556t077");
    // The copy shares the report object, and the report takes the copy's id, so the source's
    // report now carries that id as well.
    const auto copy = APRSPacket::copy(*source);
    EXPECT_EQ(copy->weather(), source->weather());
    EXPECT_EQ(source->weather()->id, copy->id());
    EXPECT_NE(copy->id(), source->id());
}

// Encoding a positionless weather-type packet is expected to fail, so the failure text must be
// something other than "no error".
TEST(WeatherEncoding, PositionlessReportIsNotEncoded) {
    const auto packet = decodePayload("_10090556t077");
    auto fresh = APRSPacket::make("N0CALL");
    fresh->dataType = APRSDataType::WEATHER_REPORT;
    fresh->setWeather(packet->weather());
    EXPECT_NE(tessaly::testing::encodeFailure(*fresh), "no error");
}

}  // namespace
