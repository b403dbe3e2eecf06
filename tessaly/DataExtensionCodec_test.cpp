// The seven-character extensions after a position: what each decodes to,
// what stays in the comment, and how the writer puts them back.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/Measurement.hpp"
#include "tessaly/Symbol.hpp"
#include "tessaly/WeatherReport.hpp"
#include "tessaly/model/AreaObject.hpp"
#include "tests/support/PacketPayloads.hpp"

namespace {

using tessaly::APRSDataExtension;
using tessaly::APRSPacket;
using tessaly::kMetresPerFoot;
using tessaly::kMetresPerMile;
using tessaly::testing::decodePayload;
using tessaly::testing::encodedPayload;

// A plain position with symbol table "/", not the "\l" area symbol, so a course/speed-shaped field
// after it is not read as an area descriptor.
constexpr const char* kCar = "!4903.50N/07201.75W>";

// PHG range: sqrt(2 x feet x sqrt(gain ratio x power / 20)) miles.
double phgRange(double power, double feet, double decibels) {
    // Mirrors readPHG. For PHG5132, 25 W, 20 ft and 3 dB: 10^0.3 × 1.25 ≈ 2.49, its root ≈ 1.58, ×
    // 40 ≈ 63.2, whose root ≈ 7.95 miles.
    return std::sqrt(2 * feet * std::sqrt(std::pow(10.0, decibels / 10) * 0.5 * power / 10)) * kMetresPerMile;
}

TEST(DataExtensionCodec, DecodesEachExtension) {
    struct Row {
        std::string payload;
        std::vector<APRSDataExtension> extensions;
        std::optional<double> range;
        std::optional<double> directivity;
        std::optional<std::string> comment;
    };
    // 36 knots × 0.5144 ≈ 18.52 m/s rounds to 19; ".../..." has the course/speed shape but does
    // not read, so the cursor stays and it becomes comment; with or without a rate digit before
    // the slash PHG leaves "comment"; a byte above 0x7F refuses the field; neither "abcd" nor
    // "+inf" gives a finite range; DFS height digit 3 gives 10 × 2³ = 80 ft.
    const std::vector<Row> rows = {
        {std::string(kCar) + "088/036Moving", {APRSDataExtension::courseAndSpeed(88, 19)}, {}, {}, "Moving"},
        {std::string(kCar) + ".../...Unknown", {}, {}, {}, ".../...Unknown"},
        {"!4903.50N/07201.75W#PHG5132Digi",
         {APRSDataExtension::phg(25, 20 * kMetresPerFoot, 3, 90)},
         phgRange(25, 20, 3),
         90,
         "Digi"},
        {"!4903.50N/07201.75W#PHG5130", {APRSDataExtension::phg(25, 20 * kMetresPerFoot, 3, 0)}, phgRange(25, 20, 3),
         {}, std::nullopt},
        {"!4903.50N/07201.75W#PHG5132/comment", {APRSDataExtension::phg(25, 20 * kMetresPerFoot, 3, 90)},
         phgRange(25, 20, 3), 90, "comment"},
        {"!4903.50N/07201.75W#PHG51325/comment", {APRSDataExtension::phg(25, 20 * kMetresPerFoot, 3, 90)},
         phgRange(25, 20, 3), 90, "comment"},
        {"!4903.50N/07201.75W#PHG51\xC3\xA9" "2", {}, {}, {}, "PHG51\xC3\xA9" "2"},
        {std::string(kCar) + "RNG0050 Mobile", {APRSDataExtension::radioRange(50 * kMetresPerMile)}, {}, {},
         "Mobile"},
        {std::string(kCar) + "RNGabcd", {}, {}, {}, "RNGabcd"},
        {std::string(kCar) + "RNG+inf", {}, {}, {}, "RNG+inf"},
        {"!4903.50N\\07201.75W\\DFS2360Fox", {APRSDataExtension::dfs(2, 80 * kMetresPerFoot, 6, 0)}, {}, {}, "Fox"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.payload);
        const auto packet = decodePayload(row.payload);
        EXPECT_EQ(packet->dataExtensions, row.extensions);
        // Asserted, not expected, because the next lines dereference the decoded range whenever
        // the row has one.
        ASSERT_EQ(packet->range.has_value(), row.range.has_value());
        if (row.range) {
            EXPECT_NEAR(*packet->range, *row.range, 1e-6);
        }
        // Directivity is set only for a PHG directivity digit above 0, so "PHG5130" expects it
        // absent.
        EXPECT_EQ(packet->directivity, row.directivity);
        EXPECT_EQ(packet->comment, row.comment);
    }
    // A weather station's course/speed field is its wind.
    const auto weather = decodePayload("!4903.50N/07201.75W_220/004g005t077");
    ASSERT_TRUE(weather->weather());
    EXPECT_EQ(weather->weather()->windDirection, 220);
    // The field went to the weather report, so the packet's course keeps its zero.
    EXPECT_EQ(weather->course, 0);
    EXPECT_FALSE(weather->comment);

    // The worked figure: PHG5132 reaches about 7.95 miles.
    EXPECT_NEAR(*decodePayload("!4903.50N/07201.75W#PHG5132")->range, 12794, 5);
}

TEST(DataExtensionCodec, AreaObjects) {
    // "\l" makes "415/409" an area descriptor, and "{3}" right after it sets the line width of
    // every area read so far before the comment starts.
    const auto packet = decodePayload("!4903.50N\\07201.75Wl415/409{3}Flood zone");
    ASSERT_EQ(packet->dataExtensions.size(), 1u);
    const auto* area = packet->dataExtensions.front().as<APRSDataExtension::Area>();
    ASSERT_TRUE(area && area->areaObject);
    EXPECT_EQ(area->areaObject->shape(), tessaly::AreaObject::Shape::openBox);
    EXPECT_EQ(area->areaObject->lineWidth(), 3);
    EXPECT_EQ(area->areaObject->description(), area->areaObject->generateDescriptor());
    EXPECT_EQ(packet->comment, "Flood zone");

    // Not a descriptor: the characters start the comment.
    const auto notArea = decodePayload("!4903.50N\\07201.75Wl.../...text");
    EXPECT_TRUE(notArea->dataExtensions.empty());
    EXPECT_EQ(notArea->comment, ".../...text");
}

// A packet built here with the given first extension and a long comment.
std::string encodedWith(APRSDataExtension extension) {
    auto packet = APRSPacket::make("N0CALL");
    packet->dataType = tessaly::APRSDataType::POSITION;
    packet->latitude = 49.0583;
    packet->longitude = -72.0292;
    packet->symbol = tessaly::Symbol::lookupSymbol(U'/', U'#');
    packet->dataExtensions = {std::move(extension)};
    // More than fits, so the written comment is always cut to the same length.
    packet->comment = std::string(50, 'x');
    // Drops the 20-character position "!4903.50N/07201.75W#", leaving the extension and comment.
    return encodedPayload(*packet).substr(20);
}

TEST(DataExtensionCodec, WritesEachExtension) {
    struct Row {
        const char* name;
        APRSDataExtension extension;
        std::string field;
    };
    // codeCharacter clamps every code into 0 to 9, so huge values write 9 and a negative DFS gain
    // writes 0; a signpost keeps its first three characters in braces, "{55m}".
    const std::vector<Row> rows = {
        {"course and speed", APRSDataExtension::courseAndSpeed(88, 19), "088/037"},
        {"PHG", APRSDataExtension::phg(25, 20 * kMetresPerFoot, 3, 90), "PHG5132"},
        {"PHG codes out of range", APRSDataExtension::phg(1e9, 1e9, 42, 1e9), "PHG9998"},
        {"PHG gain not a number", APRSDataExtension::phg(0, 0, NAN, 0), "PHG0000"},
        {"range", APRSDataExtension::radioRange(50 * kMetresPerMile), "RNG0050"},
        {"DFS", APRSDataExtension::dfs(2, 80 * kMetresPerFoot, 6, 0), "DFS2360"},
        {"DFS strength out of range", APRSDataExtension::dfs(12, 0, -3, 0), "DFS9000"},
        {"signpost", APRSDataExtension::signpost("55mph"), "{55m}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string written = encodedWith(row.extension);
        // Callers cut the comment by 7 whatever the extension wrote, so even the five-character
        // signpost is followed by 36 x's. Course 19 m/s writes back as 36.93 knots, rounded to
        // "037".
        EXPECT_EQ(written, row.field + std::string(36, 'x'));
    }
}

TEST(DataExtensionCodec, DecodedExtensionsWriteBackUnchanged) {
    // Each digit must survive decode and encode; "PHG9998" is 81 W, 10 × 2⁹ = 5120 ft, gain digit
    // 9 and 8 × 45 = 360 degrees.
    for (const char* field : {"PHG5132", "PHG0000", "PHG9998", "PHG2360", "RNG0050", "DFS2360", "DFS9876"}) {
        SCOPED_TRACE(field);
        auto packet = decodePayload(std::string("!4903.50N/07201.75W#") + field);
        ASSERT_EQ(packet->dataExtensions.size(), 1u);
        packet->rawData.clear();
        packet->payloadRange.reset();
        EXPECT_EQ(encodedPayload(*packet), std::string("!4903.50N/07201.75W#") + field);
    }
}

}  // namespace
