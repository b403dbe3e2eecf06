// Mic-E packets we encode, read back by direwolf's decode_aprs: both readings
// must agree on position, speed, course, altitude and status.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/APRSPosition.hpp"
#include "tessaly/MicEStatus.hpp"
#include "tessaly/Symbol.hpp"
#include "tests/integration/DirewolfTools.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using tessaly::APRSPacket;
using tessaly::MicEStatus;

// What decode_aprs prints about one packet.
struct DirewolfReading {
    // Status is the last comma-separated field of the MIC-E line. Latitude and longitude are
    // signed decimal degrees. Speed and course stay 0 when decode_aprs omits them, and feet stays
    // empty when it prints no altitude.
    std::string status;
    double latitude = 0;
    double longitude = 0;
    double mph = 0;
    double course = 0;
    std::optional<double> feet;
};

// Writes the TNC2 line to a temporary file and runs decode_aprs on it. Returns nothing when the
// command fails or when either the MIC-E line or the position is missing from its output.
std::optional<DirewolfReading> readWithDirewolf(const std::string& line) {
    orvia::testing::TempDir dir;
    const auto file = dir / "packet.txt";
    std::ofstream(file, std::ios::binary) << line << "\n";
    const auto output = orvia::testing::runCommand("decode_aprs '" + file.string() + "'");
    if (!output) return std::nullopt;
    // Drop the terminal colour sequences.
    const std::string text = std::regex_replace(*output, std::regex("\x1b\\[[0-9;]*[A-Za-z]"), "");

    DirewolfReading reading;
    std::smatch match;
    // The greedy middle part makes the group the last field before the newline, so "MIC-E, ...,
    // Off Duty\n" gives "Off Duty".
    if (!std::regex_search(text, match, std::regex("MIC-E, [^\\n]*, ([^,\\n]+)\\n"))) return std::nullopt;
    reading.status = match[1];
    const std::regex position(
        "([NS]) (\\d+) ([\\d.]+), ([EW]) (\\d+) ([\\d.]+)(?:, (\\d+) MPH)?(?:, course (\\d+))?(?:, alt (-?\\d+) ft)?");
    if (!std::regex_search(text, match, position)) return std::nullopt;
    // For example "S 12 45.00" gives -(12 + 45/60) = -12.75.
    reading.latitude = (std::stod(match[2]) + std::stod(match[3]) / 60) * (match[1] == "S" ? -1 : 1);
    reading.longitude = (std::stod(match[5]) + std::stod(match[6]) / 60) * (match[4] == "W" ? -1 : 1);
    if (match[7].matched) reading.mph = std::stod(match[7]);
    if (match[8].matched) reading.course = std::stod(match[8]);
    if (match[9].matched) reading.feet = std::stod(match[9]);
    return reading;
}

// Raw values 0 to 7 map to the standard names in this order. From 8 on the text is "Custom-" plus
// 15 minus the raw value, so raw 15 gives Custom-0 and raw 12 gives Custom-3.
std::string direwolfStatusText(MicEStatus status) {
    static const char* const standard[] = {"Emergency", "Priority",   "Special",  "Committed",
                                           "Returning", "In Service", "En Route", "Off Duty"};
    const unsigned raw = tessaly::rawValue(status);
    if (raw < 8) return standard[raw];
    return "Custom-" + std::to_string(15 - raw);
}

TEST(MicEDirewolf, DecodeAprsAgreesWithOurReading) {
    ASSERT_TRUE(orvia::testing::haveTool("decode_aprs")) << "direwolf's decode_aprs is not installed (scripts/setup)";
    struct Row {
        double latitude, longitude;
        MicEStatus status;
        double knots, course;
        std::optional<double> altitude;
        const char* path;
    };
    // The rows cover all four hemispheres, points near the equator and near the pole, course 0,
    // 360 and 1, speeds from 0 to 799 knots, negative, zero and absent altitudes, every standard
    // status and three custom ones.
    const std::vector<Row> rows = {
        {33.5, -112.25, MicEStatus::OFF_DUTY, 20, 251, 100, "WIDE2-2"},
        {-12.75, 5.5, MicEStatus::EMERGENCY, 0, 0, std::nullopt, "WIDE1-1"},
        {49.0583, -72.0292, MicEStatus::EN_ROUTE, 55, 90, 1234, "WIDE1-1"},
        {-33.8688, 151.2093, MicEStatus::IN_SERVICE, 3, 359, -5, ""},
        {0.01, -0.01, MicEStatus::RETURNING, 120, 360, std::nullopt, ""},
        {89.99, 179.99, MicEStatus::COMMITTED, 799, 1, 8848, ""},
        {-45.5, -105.75, MicEStatus::SPECIAL, 9, 45, 0, ""},
        {12.34, 99.99, MicEStatus::PRIORITY, 10, 100, std::nullopt, ""},
        {51.4778, -0.0014, MicEStatus::CUSTOM0, 1, 180, 45, ""},
        {60.1699, 24.9384, MicEStatus::CUSTOM3, 33, 270, std::nullopt, ""},
        {35.6762, 139.6503, MicEStatus::CUSTOM6, 60, 10, 40, ""},
    };
    for (const auto& row : rows) {
        auto packet = APRSPacket::make(tessaly::Callsign("N0CALL-9"));
        packet->dataType = tessaly::APRSDataType::MIC_E;
        packet->latitude = row.latitude;
        packet->longitude = row.longitude;
        packet->micEStatus = row.status;
        // Knots from the row are stored as metres per second.
        packet->speed = row.knots * tessaly::kMetresPerSecondPerKnot;
        packet->course = row.course;
        packet->includeAltitude = row.altitude.has_value();
        // includeAltitude decides whether altitude is encoded; 0 stands in only so the field is
        // set.
        packet->altitude = row.altitude.value_or(0);
        packet->symbol = tessaly::Symbol::lookupSymbol(U'/', U'>');
        packet->comment = "Test";
        // An empty path string, tested by its first character, leaves the packet without a
        // digipeater path.
        if (*row.path) packet->path = {tessaly::Callsign(row.path)};
        const std::string line = packet->tnc2format();
        SCOPED_TRACE(line);
        ASSERT_FALSE(line.empty());

        // Direwolf's reading is compared with our own decode of the same line, not with the row,
        // since encoding rounds position, speed and altitude.
        const auto ours = APRSPacket::fromTNC2(line);
        const auto theirs = readWithDirewolf(line);
        ASSERT_TRUE(theirs) << "decode_aprs gave no Mic-E reading";

        EXPECT_NEAR(theirs->latitude, ours->latitude, 1e-6);
        EXPECT_NEAR(theirs->longitude, ours->longitude, 1e-6);
        ASSERT_TRUE(ours->micEStatus);
        EXPECT_EQ(theirs->status, direwolfStatusText(*ours->micEStatus));
        EXPECT_EQ(*ours->micEStatus, row.status);
        // We keep whole metres per second, direwolf whole miles per hour.
        EXPECT_NEAR(theirs->mph * 0.44704, ours->speed, 0.5 + 0.5 * 0.44704);
        // Direwolf shows north, 360, as 0.
        EXPECT_EQ(std::fmod(theirs->course, 360), std::fmod(ours->course, 360));
        if (row.altitude) {
            ASSERT_TRUE(theirs->feet) << "no altitude";
            // The gap allows half a foot from direwolf's rounding, and our decoded altitude must
            // be within half a metre of the row.
            EXPECT_NEAR(*theirs->feet * 0.3048, ours->altitude, 0.5 * 0.3048 + 1e-9);
            EXPECT_NEAR(ours->altitude, *row.altitude, 0.5);
        } else {
            // Without an altitude in the row, direwolf must print none.
            EXPECT_FALSE(theirs->feet);
        }
    }
}

}  // namespace
