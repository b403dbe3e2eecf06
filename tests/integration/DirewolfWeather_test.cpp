// direwolf's decode_aprs reads the weather reports our codec writes.

#include <gtest/gtest.h>

#include <string>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/Symbol.hpp"
#include "tessaly/WeatherReport.hpp"
#include "tests/integration/DirewolfTools.hpp"

namespace {

using tessaly::APRSDataType;
using tessaly::APRSPacket;
using tessaly::WeatherReport;

TEST(DirewolfWeather, ReadsOurWeatherReport) {
    // Skips instead of failing when decode_aprs is absent, so the check only runs where direwolf
    // is installed.
    if (!orvia::testing::haveTool("decode_aprs")) GTEST_SKIP() << "direwolf's decode_aprs is not installed";
    auto packet = APRSPacket::make("N0CALL-13");
    packet->dataType = APRSDataType::POSITION;
    packet->latitude = 49.0583;
    packet->longitude = -72.0291;
    auto report = std::make_shared<WeatherReport>(packet->id(), packet->timestamp);
    report->windDirection = 220;
    report->windSpeed = 4;
    report->windGust = 5;
    report->temperature = 77;
    // The three rain totals are in inches; 0.01, 0.02 and 0.03 are written as hundredths, r001,
    // p002 and P003.
    report->rainfallLastHour = 0.01;
    report->rainfall24Hours = 0.02;
    report->rainfallSinceMidnight = 0.03;
    report->humidity = 50;
    // APRS carries pressure in tenths of millibars, so 990 becomes b09900, and decode_aprs shows
    // it in inches of mercury as about 29.2.
    report->barometricPressure = 990;
    packet->setWeather(report);
    const std::string line = packet->tnc2format();
    SCOPED_TRACE(line);
    // The position is truncated, not rounded, to hundredths of a minute: 0.0583 degrees is 3.498
    // minutes, written 03.49, and 0.0291 is 1.746, written 01.74.
    EXPECT_NE(line.find(":!4903.49N/07201.74W_220/004g005t077r001p002P003h50b09900"), std::string::npos);

    const auto out = orvia::testing::decodeAprs(line);
    ASSERT_TRUE(out);
    for (const char* expected : {"Weather Report", "direction 220", "gust 5", "temperature 77",
                                 "rain 0.01 in last hour", "rain 0.02 in last 24 hours", "rain 0.03 since midnight",
                                 "humidity 50", "barometer 29.2"}) {
        // The message names the missing phrase and prints the whole decode_aprs output.
        EXPECT_NE(out->find(expected), std::string::npos) << expected << " missing from:\n" << *out;
    }
}

}  // namespace
