/*
 * Checks TelemetryReport's channel list and the conversions of TelemetryValue: growth with default
 * channels, which setter form makes a channel digital, bit-string parsing and the text of analog
 * and digital values.
 */
#include "tessaly/TelemetryReport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using tessaly::TelemetryReport;
using tessaly::TelemetryValue;

TEST(TelemetryReport, ChannelsGrowWithDefaults) {
    TelemetryReport report(tessaly::Date{});
    // Setting index 8 on an empty report grows the list to nine, and channels 0 to 7 equal a
    // default TelemetryValue.
    report.setChannelValue(8, 12.5);
    ASSERT_EQ(report.channels.size(), 9u);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(report.channels[i], TelemetryValue{}) << i;
    EXPECT_TRUE(report.channels[8].analog);
    EXPECT_EQ(report.channels[8].value, 12.5);

    report.setChannelValue(2, uint8_t{43});
    EXPECT_FALSE(report.channels[2].analog);
    EXPECT_EQ(report.channels[2].value, 43);
    report.setChannelValue(2, 7.0);  // the double form keeps the channel digital
    EXPECT_FALSE(report.channels[2].analog);

    // Reading past the end gives a default channel and leaves the list at nine.
    EXPECT_EQ(report.getChannelValue(20), TelemetryValue{});
    EXPECT_EQ(report.getChannelValue(8).value, 12.5);
}

TEST(TelemetryReport, BitStrings) {
    struct Row {
        std::string bits;
        double value;
    };
    const std::vector<Row> rows = {
        {"01101001", 105}, {"1", 1}, {"11111111", 255}, {"000000001", 1}, {"111111111", 0},
        {"", 0},           {"0120", 0}, {" 101", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bits);
        TelemetryReport report(tessaly::Date{});
        report.setChannelBits(5, row.bits);
        ASSERT_EQ(report.channels.size(), 6u);
        EXPECT_EQ(report.channels[5].value, row.value);
        EXPECT_FALSE(report.channels[5].analog);
    }
}

TEST(TelemetryValue, ValuesAndText) {
    TelemetryValue value;
    value.value = 100;
    // Coefficient C is still missing, so the raw 100 comes back unchanged.
    value.coefficientA = 0;
    value.coefficientB = 0.5;
    EXPECT_EQ(value.analogValue(), 100);
    value.coefficientC = -10;
    EXPECT_EQ(value.analogValue(), 40);

    TelemetryValue volts;
    volts.value = 12.345;
    // Two decimals round 12.345 to "12.35", and a unit follows after one blank.
    EXPECT_EQ(volts.description(), "12.35");
    volts.unit = "V";
    EXPECT_EQ(volts.description(), "12.35 V");

    TelemetryValue bits;
    bits.analog = false;
    for (auto [raw, text] : std::vector<std::pair<double, std::string>>{
             {6, "110"}, {0, "0"}, {5.9, "101"}, {255, "11111111"}, {300, "11111111"}, {-3, "0"},
             {std::numeric_limits<double>::quiet_NaN(), "0"}}) {
        bits.value = raw;
        EXPECT_EQ(bits.description(), text) << raw;
    }
}

}  // namespace
