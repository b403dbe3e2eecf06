// Comment values against direwolf's decode_aprs: the PHG extension, the
// announced voice frequency and the telemetry we decode from a TNC2 line must
// be what decode_aprs reports for the same line.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/FrequencyInfo.hpp"
#include "tessaly/Measurement.hpp"
#include "tessaly/TelemetryReport.hpp"
#include "tests/integration/DirewolfTools.hpp"

namespace {

using tessaly::APRSDataExtension;
using tessaly::APRSPacket;
using tessaly::SquelchSystem;

// Returns the first match of pattern in text, or nothing. The smatch points into text, so text
// must outlive the result.
std::optional<std::smatch> find(const std::string& text, const std::string& pattern) {
    std::smatch match;
    if (!std::regex_search(text, match, std::regex(pattern))) return std::nullopt;
    return match;
}

void expectSamePHG(const APRSPacket& ours, const std::string& theirs) {
    // The PHG summary must appear in decode_aprs's output exactly when our first data extension is
    // a PHG. An empty extension list counts as no PHG.
    const auto match = find(theirs, R"((\d+) W height=(\d+) (\d+)dBi (\w+))");
    const APRSDataExtension::PHG* phg =
        ours.dataExtensions.empty() ? nullptr : ours.dataExtensions.front().as<APRSDataExtension::PHG>();
    ASSERT_EQ(match.has_value(), phg != nullptr);
    if (!phg) return;
    // North is 360 rather than 0, because 0 is how ours holds omni.
    static const std::map<std::string, double> kCompass = {{"omni", 0}, {"NE", 45},  {"E", 90},  {"SE", 135},
                                                           {"S", 180},  {"SW", 225}, {"W", 270}, {"NW", 315},
                                                           {"N", 360}};
    EXPECT_EQ(phg->power, std::stod((*match)[1]));
    // Ours holds height in metres. It is turned back into feet and rounded to compare with the
    // whole feet decode_aprs prints.
    EXPECT_EQ(std::round(phg->height / tessaly::kMetresPerFoot), std::stod((*match)[2]));
    EXPECT_EQ(phg->gain, std::stod((*match)[3]));
    ASSERT_TRUE(kCompass.count((*match)[4]));
    EXPECT_EQ(phg->directivity, kCompass.at((*match)[4]));
}

void expectSameFrequency(const APRSPacket& ours, const std::string& theirs) {
    const auto megahertz = find(theirs, R"(, (\d+\.\d+) MHz)");
    ASSERT_EQ(megahertz.has_value(), ours.frequency != nullptr);
    if (!ours.frequency) return;
    const tessaly::FrequencyInfo& info = *ours.frequency;
    EXPECT_NEAR(info.txFrequency.valueIn(tessaly::FrequencyUnit::megahertz), std::stod((*megahertz)[1]), 1e-9);

    // An offset matched as "+600k" or "-5M" is read as kilohertz or megahertz by its suffix. With
    // no offset printed, ours must be zero.
    if (const auto offset = find(theirs, R"(, ([+-]\d+)([kM]), )")) {
        const double value = std::stod((*offset)[1]);
        EXPECT_EQ(info.offset, (*offset)[2] == "k" ? tessaly::kilohertz(value) : tessaly::megahertz(value));
    } else {
        EXPECT_EQ(info.offset.value, 0);
    }

    // A PL tone needs a squelch on our side that is not DCS and has the same tone in hertz. A DCS
    // code must equal our DCS squelch built from that number. With neither printed, ours must have
    // no squelch.
    if (const auto tone = find(theirs, R"(, PL (\d+\.\d))")) {
        ASSERT_TRUE(info.squelch);
        EXPECT_NE(info.squelch->kind(), SquelchSystem::Kind::dcs);
        EXPECT_NEAR(info.squelch->frequency().valueIn(tessaly::FrequencyUnit::hertz), std::stod((*tone)[1]), 1e-9);
    } else if (const auto dcs = find(theirs, R"(, DCS (\d+))")) {
        EXPECT_EQ(info.squelch, SquelchSystem::dcs(std::stoll((*dcs)[1])));
    } else {
        EXPECT_FALSE(info.squelch);
    }

    // decode_aprs prints range to one decimal, hence the 0.05 mile tolerance. When it prints no
    // range, ours is not checked.
    if (const auto range = find(theirs, R"(range=(\d+\.\d))")) {
        ASSERT_TRUE(info.range);
        EXPECT_NEAR(info.range->valueIn(tessaly::DistanceUnit::miles), std::stod((*range)[1]), 0.05);
    }
}

// decode_aprs counts D1 to D8 from the first bit written in a "T#" report,
// and from the lowest bit of a base-91 one.
void expectSameTelemetry(const APRSPacket& ours, const std::string& theirs, bool base91) {
    // Captures the sequence, the run of "An=" analog values and the run of "Dn=" bits after it.
    const auto match = find(theirs, R"(Seq=(\d+)((?:, A\d=[-\d.]+)*)((?:, D\d=\d)*))");
    ASSERT_EQ(match.has_value(), ours.telemetry != nullptr);
    if (!match) return;
    const tessaly::TelemetryReport& report = *ours.telemetry;
    // A missing sequence becomes -1, which cannot equal the digits matched.
    EXPECT_EQ(std::stoi(report.sequence.value_or("-1")), std::stoi((*match)[1]));
    const std::string analog = (*match)[2];
    const std::regex value(R"(A(\d)=([-\d.]+))");
    for (auto it = std::sregex_iterator(analog.begin(), analog.end(), value); it != std::sregex_iterator(); ++it) {
        // decode_aprs numbers analog channels from A1, ours from 0.
        EXPECT_EQ(report.getChannelValue(std::stoul((*it)[1]) - 1).value, std::stod((*it)[2])) << (*it)[0];
    }
    const std::string bits = (*match)[3];
    const std::regex bit(R"(D(\d)=(\d))");
    // The eight digital bits are held as the value of channel 5, read here as a byte.
    const auto byte = static_cast<unsigned>(report.getChannelValue(5).value);
    for (auto it = std::sregex_iterator(bits.begin(), bits.end(), bit); it != std::sregex_iterator(); ++it) {
        const int index = std::stoi((*it)[1]) - 1;
        // For D1 in a "T#" report, index 0 gives shift 7, the first bit written. In base-91, D1 is
        // bit 0.
        const unsigned shift = base91 ? index : 7 - index;
        EXPECT_EQ((byte >> shift) & 1u, std::stoul((*it)[2])) << (*it)[0];
    }
}

TEST(DirewolfComment, DecodeAprsReadsTheSameValues) {
    if (!orvia::testing::haveTool("decode_aprs")) GTEST_SKIP() << "decode_aprs is not installed";
    // Covers PHG with and without a trailing comment, frequencies with tone, DCS, offset and
    // range, an object, base-91 comment telemetry and "T#" reports.
    const std::vector<std::string> lines = {
        "N0CALL>APRS:!4903.50N/07201.75W#PHG5132Digi",
        "N0CALL>APRS:!4903.50N/07201.75W#PHG5130",
        "N0CALL>APRS:!4903.50N/07201.75W#PHG9876",
        "N0CALL>APRS:!4903.50N/07201.75W#PHG2360/146.520MHz Toff",
        "N0CALL>APRS:!4903.50N/07201.75W#PHG7230 444.975MHz D023 +500",
        "N0CALL>APRS:!4903.50N/07201.75W#146.940MHz T100 -060 R25m Club",
        "N0CALL>APRS:!4903.50N/07201.75W#147.105MHz C088 +060 R40k",
        "N0CALL>APRS:!4903.50N/07201.75Wr224.940MHz T156 -160",
        "N0CALL>APRS:;146.52-NY*092345z4903.50N/07201.75Wr T100 R25m",
        "N0CALL>APRS:!4903.50N/07201.75W>Hello |!#!$| bye",
        "N0CALL>APRS:!4903.50N/07201.75W>|!!!\"!#!$!%!&!'|",
        "N0CALL>APRS:T#005,199,000,255,073,123,01101001 Hello",
        "N0CALL>APRS:T#MIC,1,2,3,4,5,00000001",
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line);
        const auto theirs = orvia::testing::decodeAprs(line);
        ASSERT_TRUE(theirs);
        SCOPED_TRACE(*theirs);
        const auto ours = APRSPacket::fromTNC2(line);
        expectSamePHG(*ours, *theirs);
        expectSameFrequency(*ours, *theirs);
        // "T#MIC" reports are checked for PHG and frequency only; their telemetry is not compared.
        if (line.find(":T#MIC") == std::string::npos) {
            // Telemetry outside a "T#" report is treated as base-91, which sets the bit order used
            // above.
            expectSameTelemetry(*ours, *theirs, line.find(":T#") == std::string::npos);
        }
    }
}

}  // namespace
