// Mic-E packets: what the destination and the information field say, and what
// the encoder writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/APRSPosition.hpp"
#include "tessaly/Base91.hpp"
#include "tessaly/Device.hpp"
#include "tessaly/Errors.hpp"
#include "tessaly/MicEStatus.hpp"
#include "tessaly/Symbol.hpp"
#include "tessaly/TelemetryReport.hpp"
#include "tests/support/PacketPayloads.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using tessaly::APRSDataType;
using tessaly::APRSPacket;
using tessaly::Bytes;
using tessaly::bytesOf;
using tessaly::Callsign;
using tessaly::MicEStatus;
using tessaly::PacketFormat;
using tessaly::ParsingError;
using tessaly::stringOf;
using tessaly::Symbol;
using tessaly::testing::encodeFailure;

// Packets hold speed in metres per second, so the tests turn knots into speeds with this factor
// and compare decoded speeds against it.
constexpr double kKnot = tessaly::kMetresPerSecondPerKnot;

// A received Mic-E packet: `info` follows the grave-accent identifier.
std::shared_ptr<APRSPacket> decodeMicE(const std::string& destination, const std::string& info,
                                       std::vector<Callsign> path = {}) {
    // The source is always N0CALL-9. The grave accent put in front of `info` is the data type
    // identifier, so `info` starts at the longitude degree byte.
    return APRSPacket::decode(std::nullopt, Callsign("N0CALL-9"), std::nullopt, Callsign(destination), std::move(path),
                              bytesOf("`" + info), std::nullopt);
}

// The information field of `info` with the longitude, speed, course and symbol
// of a car standing still at 112.25 degrees.
std::string withText(const std::string& text) { return std::string("(+\x1c") + "l\x20\x1c" + ">/" + text; }

// Builds a packet for the encoder with the "/>" symbol and no speed, course or path. Speed and
// course keep their defaults unless a test sets them.
std::shared_ptr<APRSPacket> micEPacket(double latitude, double longitude, std::optional<MicEStatus> status) {
    auto packet = APRSPacket::make(Callsign("N0CALL-9"));
    packet->dataType = APRSDataType::MIC_E;
    packet->latitude = latitude;
    packet->longitude = longitude;
    packet->micEStatus = status;
    packet->symbol = Symbol::lookupSymbol(U'/', U'>');
    return packet;
}

// Trace of the destination: 33.5 is 33 degrees 30.00 minutes, so the digits are 3 3 3 0 0 0.
// OFF_DUTY sets all three message bits, which puts places 1 to 3 in "P" to "Y" and gives "SSS".
// North, the longitude offset and west each add "P" to a 0, giving "PPP". SSID 2 comes from
// WIDE2-2.
TEST(MicECodec, EncodesTheNorthWestVector) {
    auto packet = micEPacket(33.5, -112.25, MicEStatus::OFF_DUTY);
    packet->path = {Callsign("WIDE2-2")};
    packet->speed = 20 * kKnot;
    packet->course = 251;
    const std::string line = stringOf(packet->toBytes(PacketFormat::TNC2));
    EXPECT_EQ(packet->destinationCallsign.description(), "SSSPPP-2");
    // Trace of the information field: 112 degrees is at least 110, so 112 - 72 = 40 "(". 15
    // minutes are 15 + 28 "+". 0 hundredths are 28. For 20 knots and 251 degrees, tens 2 + 108 =
    // "n", 0 * 10 + 2 + 32 = '"', and 51 + 28 = "O". The symbol code and then its table follow.
    EXPECT_EQ(line, "N0CALL-9>SSSPPP-2,WIDE2-2:`(+\x1cn\"O>/");
    // Only decodeMicE sets this flag; building the destination from the fields does not.
    EXPECT_FALSE(packet->destinationContainsMicEData) << "packing leaves the flag alone";

    // Decoding keeps whole metres per second: 20 knots come back as 10 m/s,
    // which go out again as 19 knots.
    auto decoded = APRSPacket::fromTNC2(line);
    // A TNC2 line whose information starts with a grave accent comes back as Mic-E, with its
    // destination read as position data.
    EXPECT_EQ(decoded->dataType, APRSDataType::MIC_E);
    EXPECT_TRUE(decoded->destinationContainsMicEData);
    EXPECT_DOUBLE_EQ(decoded->latitude, 33.5);
    EXPECT_DOUBLE_EQ(decoded->longitude, -112.25);
    EXPECT_EQ(decoded->micEStatus, MicEStatus::OFF_DUTY);
    EXPECT_EQ(decoded->speed, 10);
    EXPECT_EQ(decoded->course, 251);
    ASSERT_TRUE(decoded->symbol);
    EXPECT_EQ(decoded->symbol->combined(), "/>");
    EXPECT_FALSE(decoded->comment);

    auto again = micEPacket(decoded->latitude, decoded->longitude, decoded->micEStatus);
    again->speed = decoded->speed;
    again->course = decoded->course;
    const std::string resent = stringOf(again->toBytes(PacketFormat::TNC2));
    // 10 m/s is 19.44 knots, which rounds to 19. Tens 1 + 108 = "m" and 9 * 10 + 2 + 32 = "|",
    // while the course byte is unchanged.
    EXPECT_EQ(resent.substr(resent.find(':') + 1), "`(+\x1cm|O>/");
}

// EMERGENCY has no message bits, so places 1 to 3 are plain digits 1 2 4. South gives "5" and east
// gives "0". 5.5 degrees is below 10, so it takes the offset "P". SSID 1 comes from the first
// matching WIDE entry.
TEST(MicECodec, EncodesTheSouthEastVector) {
    auto packet = micEPacket(-12.75, 5.5, MicEStatus::EMERGENCY);
    packet->path = {Callsign("WIDE1-1"), Callsign("WIDE2-1")};
    const Bytes frame = packet->toBytes(PacketFormat::AX25);
    EXPECT_EQ(packet->destinationCallsign.description(), "1245P0-1");
    const std::string line = stringOf(packet->toBytes(PacketFormat::TNC2));
    const std::string info = line.substr(line.find(":`") + 2);
    ASSERT_GE(info.size(), 3u);
    // 5 degrees is below 10, so the byte is 5 + 118 = 123. On decoding, 123 - 28 + 100 = 195 falls
    // in 190 to 199 and loses 190, giving 5.
    EXPECT_EQ(uint8_t(info[0]), 123);
    // 30 minutes are above 9, so the byte is 30 + 28 = 58.
    EXPECT_EQ(uint8_t(info[1]), 58);
    EXPECT_EQ(uint8_t(info[2]), 28);

    // The AX.25 frame and the TNC2 text must carry the same destination and information, so both
    // decode to the same position and status.
    for (const auto& decoded : {APRSPacket::fromTNC2(line), APRSPacket::fromAX25(frame)}) {
        EXPECT_DOUBLE_EQ(decoded->latitude, -12.75);
        EXPECT_DOUBLE_EQ(decoded->longitude, 5.5);
        EXPECT_EQ(decoded->micEStatus, MicEStatus::EMERGENCY);
    }
}

// Every longitude band has its own degree byte and offset digit; every
// quarter of the globe its own hemisphere digits.
TEST(MicECodec, PositionsSurviveTheRoundTrip) {
    // The list has at least one longitude in each degree-byte band: below 10, 10 to 99, 100 to 109
    // and 110 and up. It also has both signs and the date line at plus and minus 180.
    const std::vector<double> longitudes = {0, 0.01, 5.5, -9.99, 10, 45.25, -99.99, 100, -105.5, 109.99,
                                            110, -112.25, 179.99, 180, -180};
    const std::vector<double> latitudes = {0, 33.5, -12.75, 89.99, -45.1234, 90, -90};
    // The date line cannot be written; it goes out as the nearest longitude that can.
    const double largestLongitude = 179 + 59.99 / 60;
    for (double latitude : latitudes) {
        for (double longitude : longitudes) {
            SCOPED_TRACE(std::to_string(latitude) + " " + std::to_string(longitude));
            auto packet = micEPacket(latitude, longitude, MicEStatus::IN_SERVICE);
            auto decoded = APRSPacket::fromTNC2(stringOf(packet->toBytes(PacketFormat::TNC2)));
            // Truncated to hundredths of a minute, never rounded.
            auto hundredths = [](double degrees) {
                // The 1e-6 keeps the floor from dropping a whole hundredth when a product lands
                // just below an integer, as 0.01 * 6000 can. For 45.1234, 270740.4 floors to
                // 270740 hundredths of a minute.
                return std::copysign(std::floor(std::fabs(degrees) * 6000 + 1e-6) / 6000, degrees);
            };
            EXPECT_NEAR(decoded->latitude, hundredths(latitude), 1e-9);
            EXPECT_NEAR(decoded->longitude, std::clamp(hundredths(longitude), -largestLongitude, largestLongitude),
                        1e-9);
            EXPECT_EQ(decoded->micEStatus, MicEStatus::IN_SERVICE);
        }
    }
}

// Every row decodes with the same longitude bytes from withText, which hold degree byte 40, 15
// minutes and 0 hundredths. Only the destination changes, and with it the latitude, the
// hemispheres and whether 100 degrees are added.
TEST(MicECodec, DestinationDigitsAndHemispheres) {
    struct Row {
        const char* destination;
        double latitude;
        double longitude;
    };
    // Each expected latitude is 33 degrees 31 minutes before the hundredths are added.
    const double minutes31 = 33 + 31 / 60.0;
    const std::vector<Row> rows = {
        {"SSSQRS", minutes31 + 23 / 6000.0, -(112 + 15 / 60.0)},
        {"SSS1RS", -(minutes31 + 23 / 6000.0), -(112 + 15 / 60.0)},
        {"SSSQ23", minutes31 + 23 / 6000.0, 12 + 15 / 60.0},  // no offset: degree byte 40 reads as 12
        {"SSSQRZ", minutes31 + 20 / 6000.0, -(112 + 15 / 60.0)},  // "Z" hides a digit
        {"SSSQZ0", minutes31, 112 + 15 / 60.0},
        {"SSSQLL", minutes31, 12 + 15 / 60.0},  // "L" hides a digit and means what "0" means
        {"SSSL0P", -(33 + 30 / 60.0), -(12 + 15 / 60.0)},
        {"SSSPPP-3", 33.5, -(112 + 15 / 60.0)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.destination);
        auto packet = decodeMicE(row.destination, withText(""));
        EXPECT_NEAR(packet->latitude, row.latitude, 1e-12);
        EXPECT_NEAR(packet->longitude, row.longitude, 1e-12);
    }
}

// The status comes from places 1 to 3, read as bits worth 4, 2 and 1. Any custom character adds 8.
// "AP0" gives 4 + 2 + 0 = 6, plus 8 is 14, which is CUSTOM1. "KKK" gives 7 + 8 = 15, which is
// CUSTOM0, like "AAA". "LLL" sets no bit, so it gives 0, EMERGENCY.
TEST(MicECodec, MessageBitsGiveTheStatus) {
    struct Row {
        const char* bits;
        MicEStatus status;
    };
    const std::vector<Row> rows = {
        {"PPP", MicEStatus::OFF_DUTY},   {"PP0", MicEStatus::EN_ROUTE}, {"P0P", MicEStatus::IN_SERVICE},
        {"P00", MicEStatus::RETURNING},  {"0PP", MicEStatus::COMMITTED}, {"0P0", MicEStatus::SPECIAL},
        {"00P", MicEStatus::PRIORITY},   {"000", MicEStatus::EMERGENCY}, {"ZZZ", MicEStatus::OFF_DUTY},
        {"LLL", MicEStatus::EMERGENCY},  {"AAA", MicEStatus::CUSTOM0},  {"KKK", MicEStatus::CUSTOM0},
        {"AA0", MicEStatus::CUSTOM1},    {"A0A", MicEStatus::CUSTOM2},  {"A00", MicEStatus::CUSTOM3},
        {"0AA", MicEStatus::CUSTOM4},    {"0A0", MicEStatus::CUSTOM5},  {"00A", MicEStatus::CUSTOM6},
        // A custom bit makes the whole message custom, whatever the others are.
        {"AP0", MicEStatus::CUSTOM1},    {"PPA", MicEStatus::CUSTOM0},  {"0PJ", MicEStatus::CUSTOM4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bits);
        // "5P0" fills places 4 to 6 so that every row is north, offset and east; only the first
        // three characters change.
        auto packet = decodeMicE(std::string(row.bits) + "5P0", withText(""));
        EXPECT_EQ(packet->micEStatus, row.status);
    }
}

TEST(MicECodec, StatusesGoOutAsTheyCameIn) {
    // Each sendable status, custom ones included, has to pick the same bits and the same "A" or
    // "P" characters on the way out that decoding reads on the way in.
    for (MicEStatus status : tessaly::allMicEStatuses()) {
        if (status == MicEStatus::UNUSED) continue;
        SCOPED_TRACE(std::string(toString(status)));
        auto packet = micEPacket(47.25, 8.5, status);
        auto decoded = APRSPacket::fromTNC2(stringOf(packet->toBytes(PacketFormat::TNC2)));
        EXPECT_EQ(decoded->micEStatus, status);
    }

    // Neither can be sent without putting an emergency on the air.
    auto unused = micEPacket(47.25, 8.5, MicEStatus::UNUSED);
    // The encoder throws before writing anything, and encodeFailure gives back the error text.
    EXPECT_EQ(encodeFailure(*unused), "The Mic-E status UNUSED cannot be sent");
    auto none = micEPacket(47.25, 8.5, std::nullopt);
    EXPECT_EQ(encodeFailure(*none), "Missing data for field micEStatus");
}

// Decoding subtracts 28 from each byte. Knots of 800 or more lose 800, and courses of 400 or more
// lose 400.
TEST(MicECodec, SpeedAndCourseWrap) {
    struct Row {
        const char* name;
        uint8_t sp, dc, se;
        int knots;
        int course;
    };
    // "l" is 80, so 10 * 80 = 800 knots wraps to 0. " " is 4, so 400 degrees wraps to 0. For
    // course 360, DC 7 gives 7 * 100 + 60 = 760, which wraps to 360. Bytes of 27 give -1 each.
    // Floor division splits DC into tens -1 and units 9, so the knots are -10 - 1 = -11 and the
    // course is 900 - 1 = 899, which wraps to 499.
    const std::vector<Row> rows = {
        {"20 knots, 251 degrees", 'n', '"', 'O', 20, 251},
        {"tens of knots 0 to 19 are written + 108", 'l', ' ', 28, 0, 0},
        {"799 knots, 359 degrees", 28 + 79, 28 + 93, 28 + 59, 799, 359},
        {"course 360", 28 + 0, 28 + 3 + 4, 28 + 60, 0, 360},
        {"course hundreds without the 4", 28 + 1, 28 + 52, 28 + 5, 15, 205},
        {"zero bytes", 28, 28, 28, 0, 0},
        {"control bytes below 28", 27, 27, 27, -11, 499},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string info = std::string("(+\x1c") + char(row.sp) + char(row.dc) + char(row.se) + ">/";
        auto packet = decodeMicE("SSSPPP", info);
        // Speed is compared in whole metres per second, rounded the way decodeMicE rounds. For the
        // negative row, -11 knots round to a negative speed.
        EXPECT_EQ(packet->speed, std::round(row.knots * kKnot));
        EXPECT_EQ(packet->course, row.course);
    }

    struct Out {
        double knots;
        double course;
        std::string bytes;
    };
    // 19.4 knots round to 19: "m" and 9 * 10 + 32 = "z". 799 knots give tens 79 + 28 = "k" and 9 *
    // 10 + 3 + 32 = "}". 5000 knots are held at 799, and 720 degrees fold to 0 by fmod. Negative
    // speed and course both go out as 0: "l", " " and 28.
    const std::vector<Out> out = {
        {20, 251, "n\"O"},
        {19.4, 0, "mz\x1c"},
        {0, 360, "l#\x58"},
        {799, 359, "k}W"},  // course hundreds + 4
        {5000, 720, "kz\x1c"},  // beyond the field: the largest speed, the course within a circle
        {-3, -10, "l \x1c"},
    };
    for (const auto& row : out) {
        SCOPED_TRACE(std::to_string(row.knots) + " kn " + std::to_string(row.course));
        auto packet = micEPacket(10, 10, MicEStatus::OFF_DUTY);
        packet->speed = row.knots * kKnot;
        packet->course = row.course;
        const std::string line = stringOf(packet->toBytes(PacketFormat::TNC2));
        // Skipping ":`" and the three longitude bytes leaves the three speed and course bytes.
        EXPECT_EQ(line.substr(line.find(":`") + 5, 3), row.bytes);
    }
}

// Each text follows the ">" type code. The first "xxx}" with no line break among its three
// characters is read as altitude + 10000 m in base 91 and is removed with its brace. What is left
// becomes the comment.
TEST(MicECodec, AltitudeInTheStatusText) {
    struct Row {
        const char* name;
        std::string text;
        std::optional<double> altitude;
        std::optional<std::string> comment;
    };
    // '"4{' holds 10100, so the altitude is 100. "!!!" holds 0, giving -10000. In "12}" the brace
    // has only two characters before it. In "ab\n4}x" the line break disqualifies the only brace.
    // In "Hello}" the digits are "llo", so removing them with the brace leaves "He".
    const std::vector<Row> rows = {
        {"leading altitude", "\"4{}On the hill", 100, "On the hill"},
        {"below sea level", "!!!}Diving", -10000, "Diving"},
        {"too short before the brace", "12}", std::nullopt, "12}"},
        {"anywhere in the text", "Hello}", tessaly::decodeBase91("llo") - 10000, "He"},
        {"a line break is no digit", "ab\n4}x", std::nullopt, "ab\n4}x"},
        {"first match only", "\"4{}\"4{}", 100, "\"4{}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto packet = decodeMicE("SSSPPP", withText(">" + row.text));
        if (row.altitude) {
            EXPECT_DOUBLE_EQ(packet->altitude, *row.altitude);
        } else {
            // No altitude found leaves the field at its default of 0.
            EXPECT_EQ(packet->altitude, 0);
        }
        EXPECT_EQ(packet->comment, row.comment);
    }

    auto packet = micEPacket(10, 10, MicEStatus::OFF_DUTY);
    packet->includeAltitude = true;
    packet->altitude = 100;
    packet->comment = std::string(70, 'x');
    const std::string line = stringOf(packet->toBytes(PacketFormat::TNC2));
    // The offset 10 skips ":`", three longitude bytes, three speed bytes and two symbol bytes. The
    // altitude takes 4 of the 60 characters the encoder gives the comment, so 56 of the 70 "x"
    // remain.
    EXPECT_EQ(line.substr(line.find(":`") + 10), "\"4{}" + std::string(56, 'x'));
    packet->includeAltitude = false;
    const std::string plain = stringOf(packet->toBytes(PacketFormat::TNC2));
    // Without the altitude the whole 60 characters go to the comment.
    EXPECT_EQ(plain.substr(plain.find(":`") + 10), std::string(60, 'x'));

    // Altitudes the three digits cannot hold are held at the ends of the field.
    for (auto [metres, digits] : std::vector<std::pair<double, std::string>>{
             {-20000, "!!!"}, {1e9, "{{{"}, {std::nan(""), "\"3r"}}) {
        // -20000 + 10000 is below 0 and is held at "!!!". 1e9 is held at 91^3 - 1, "{{{". NaN is
        // not finite, so it is sent as altitude 0, the offset alone.
        packet->includeAltitude = true;
        packet->altitude = metres;
        packet->comment.reset();
        const std::string text = stringOf(packet->toBytes(PacketFormat::TNC2));
        EXPECT_EQ(text.substr(text.find(":`") + 10), digits + "}") << metres;
    }
}

// The "`" type code reads two hexadecimal pairs into channels 0 and 2, and "'" reads five into
// channels 0 to 4. A report is made for either code even when no pair follows. Pairs are read only
// when the first character is 0 to 9 or A to F.
TEST(MicECodec, TelemetryAfterTheTypeCode) {
    struct Row {
        const char* name;
        std::string text;
        bool report;
        std::vector<std::pair<bool, double>> channels;  // analog, value
        std::optional<std::string> comment;
    };
    // "1A" is 26 and "2B" is 43. Setting channel 2 makes the report three channels long, and
    // channel 1 keeps its unset form. "1G" still uses up two characters but reads 0. A lone "2" is
    // a short pair and also reads 0. Other type codes leave the hexadecimal in the text.
    const std::vector<Row> rows = {
        {"two pairs", "`1A2B Hi", true, {{false, 26}, {true, 0}, {false, 43}}, "Hi"},
        {"five pairs", "'0102030405", true, {{false, 1}, {false, 2}, {false, 3}, {false, 4}, {false, 5}}, {}},
        {"no pairs", "`Hello", true, {}, "Hello"},
        {"lower case is no start", "`ab", true, {}, "ab"},
        {"bad pair reads 0", "`1G2B", true, {{false, 0}, {true, 0}, {false, 43}}, {}},
        {"short data", "`1A2", true, {{false, 26}, {true, 0}, {false, 0}}, {}},
        {"other type code", ">1A2B", false, {}, "1A2B"},
        {"no type code", "1A2B", false, {}, "1A2B"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto packet = decodeMicE("SSSPPP", withText(row.text));
        ASSERT_EQ(bool(packet->telemetry), row.report);
        if (packet->telemetry) {
            const auto& channels = packet->telemetry->channels;
            ASSERT_EQ(channels.size(), row.channels.size());
            for (std::size_t i = 0; i < channels.size(); ++i) {
                EXPECT_EQ(channels[i].analog, row.channels[i].first) << i;
                EXPECT_EQ(channels[i].value, row.channels[i].second) << i;
            }
        }
        EXPECT_EQ(packet->comment, row.comment);
    }
}

// The type code character and the status text go to the device catalogue, after the altitude has
// been removed and outer line breaks trimmed. A suffix the catalogue reports is cut from the end
// of the text, counted in characters, before the rest becomes the comment.
TEST(MicECodec, DeviceFromTheStatusText) {
    struct Row {
        const char* name;
        std::string text;
        std::optional<std::string> model;
        std::optional<std::string> comment;
    };
    // In the altitude row nothing is left after the suffix is cut, so no comment is decoded. In
    // "prefix alone" the catalogue names no suffix, so "^x" stays in the comment.
    const std::vector<Row> rows = {
        {"suffix whatever the type code", "`Hello_\"", "FTM-350", "Hello"},
        {"suffix without type code", "Hello_\"", "FTM-350", "Hello"},
        {"suffix after the altitude", "`\"4{}_\"", "FTM-350", std::nullopt},
        {"line breaks go before the suffix is read", "`Hello_\"\r\n", "FTM-350", "Hello"},
        {"prefix and suffix", ">Hello=", "TH-D72", "Hello"},
        {"prefix alone", ">Hello^x", "TH-D7A", "Hello^x"},
        {"legacy rig", "]Mobile=", "TM-D710", "Mobile"},
        {"nothing known", "`Hello", std::nullopt, "Hello"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto packet = decodeMicE("SSSPPP", withText(row.text));
        EXPECT_EQ(packet->device ? packet->device->model : std::nullopt, row.model);
        EXPECT_EQ(packet->comment, row.comment);
    }

    // Without a Mic-E match the device found from the destination stays.
    auto fromTocall = APRSPacket::fromTNC2("N0CALL>PSKAPR:`(+\x1cl \x1c>/`Hello");
    // A packet with no Mic-E match keeps the device found from the PSKAPR destination.
    ASSERT_TRUE(fromTocall->device);
    EXPECT_EQ(fromTocall->device->model, "PSKmail");
}

TEST(MicECodec, ShortOrOddInformationFields) {
    // Nothing, or one byte, after the symbol: no type code, text or device.
    for (const std::string tail : {"", "_"}) {
        SCOPED_TRACE("tail " + tail);
        // With no byte, or only one, after the symbol, decodeMicE returns before the type code.
        // The status from the destination is still set.
        auto packet = decodeMicE("SSSPPP", withText(tail));
        EXPECT_FALSE(packet->comment);
        EXPECT_FALSE(packet->telemetry);
        EXPECT_FALSE(packet->device);
        EXPECT_EQ(packet->micEStatus, MicEStatus::OFF_DUTY);
    }
    // Text that is not ASCII: the position stays, the rest is dropped.
    auto latin = decodeMicE("SSSPPP", withText(">\"4{}Gr\xC3\xBC\xC3\x9F" "e_\""));
    // A byte of 0x80 or more ends decoding after the symbol. Position and status stay, but
    // altitude, device and comment are never read.
    EXPECT_DOUBLE_EQ(latin->latitude, 33.5);
    EXPECT_FALSE(latin->comment);
    EXPECT_EQ(latin->altitude, 0);
    EXPECT_FALSE(latin->device);

    // Comment values are still read from the status text.
    auto withDAO = decodeMicE("SSSPPP", withText(">On the way !W52!"));
    // The status text still goes through decodeComment, which takes "!W52!" out of the comment and
    // uses it to change the latitude away from 33.5.
    EXPECT_EQ(withDAO->comment, "On the way");
    EXPECT_NE(withDAO->latitude, 33.5);

    // Each case runs out of bytes. A five-character destination has no sixth byte. The second
    // field stops before the symbol table. An empty field has no longitude bytes.
    for (const auto& [destination, info] : std::vector<std::pair<std::string, std::string>>{
             {"SSSPP", withText("")}, {"SSSPPP", "(+\x1cl \x1c>"}, {"SSSPPP", ""}}) {
        SCOPED_TRACE(destination + " / " + std::to_string(info.size()));
        try {
            decodeMicE(destination, info);
            ADD_FAILURE() << "no error";
        } catch (const ParsingError& error) {
            EXPECT_EQ(error.errorCase(), ParsingError::Case::noMoreBytes);
        }
    }
}

// The line's destination and information must come back byte for byte, and so must a copy made
// with APRSPacket::copy.
TEST(MicECodec, ReceivedPacketIsSentAsReceived) {
    const std::string line = "N0CALL-9>SSSPPP-2,WIDE2-2:`(+\x1cn\"O>/>Hello_\"";
    auto packet = APRSPacket::fromTNC2(line);
    packet->latitude = 1;  // a received destination is never packed again
    EXPECT_EQ(stringOf(packet->toBytes(PacketFormat::TNC2)), line);
    auto copy = APRSPacket::copy(*packet);
    EXPECT_EQ(stringOf(copy->toBytes(PacketFormat::TNC2)), line);
}

// The symbol is checked after the longitude, speed and course bytes are written, and its absence
// throws.
TEST(MicECodec, EncodingNeedsASymbol) {
    auto packet = micEPacket(10, 10, MicEStatus::OFF_DUTY);
    packet->symbol.reset();
    EXPECT_EQ(encodeFailure(*packet), "Missing data for field symbol");
}

// Only an entry of exactly the form WIDEn-n with n from 1 to 7 counts, and the first such entry
// wins. A mismatched n, n = 8, a missing "-n" or an entry marked with "*" gives 0, unless a later
// entry matches.
TEST(MicECodec, WidePathHops) {
    struct Row {
        std::vector<std::string> path;
        int hops;
    };
    const std::vector<Row> rows = {
        {{}, 0},
        {{"WIDE1-1"}, 1},
        {{"WIDE7-7"}, 7},
        {{"WIDE2-1"}, 0},
        {{"WIDE2-2*"}, 0},
        {{"WIDE2-2*", "WIDE3-3"}, 3},
        {{"N0CALL-2", "WIDE2-2"}, 2},
        {{"WIDE8-8"}, 0},
        {{"WIDE2"}, 0},
    };
    for (const auto& row : rows) {
        auto packet = micEPacket(10, 10, MicEStatus::OFF_DUTY);
        for (const auto& entry : row.path) packet->path.emplace_back(entry);
        SCOPED_TRACE(::testing::PrintToString(row.path));
        EXPECT_EQ(packet->widePathHops(), row.hops);
        packet->packMicEDataInDestination();
        // The hop count, 0 included, becomes the destination SSID when the destination is packed.
        EXPECT_EQ(packet->destinationCallsign.ssid(), std::to_string(row.hops));
    }
}

// There are 16 statuses, raw values 0 to 15, each at its own index in allMicEStatuses. No status
// has raw value 16.
TEST(MicEStatus, CasesAndTexts) {
    EXPECT_EQ(tessaly::allMicEStatuses().size(), 16u);
    for (unsigned raw = 0; raw < 16; ++raw) {
        ASSERT_TRUE(tessaly::micEStatusFromRawValue(raw));
        EXPECT_EQ(tessaly::rawValue(*tessaly::micEStatusFromRawValue(raw)), raw);
        EXPECT_EQ(tessaly::allMicEStatuses()[raw], *tessaly::micEStatusFromRawValue(raw));
    }
    EXPECT_FALSE(tessaly::micEStatusFromRawValue(16));
    EXPECT_EQ(toString(MicEStatus::IN_SERVICE), "IN_SERVICE");
    EXPECT_EQ(toString(MicEStatus::CUSTOM0), "CUSTOM0");

    orvia::testing::TempDir dir;
    // A table with only EN_ROUTE translated checks both paths. EN_ROUTE gets its text, and
    // OFF_DUTY falls back to its name.
    std::ofstream(dir / "MicEStatus.strings") << "\"EN_ROUTE\" = \"On the way\";\n";
    const tessaly::LocalizedStrings strings{tessaly::Resources(dir.path())};
    EXPECT_EQ(description(MicEStatus::EN_ROUTE, strings), "On the way");
    EXPECT_EQ(description(MicEStatus::OFF_DUTY, strings), "OFF_DUTY");
}

TEST(MicEStatus, ShippedTableNamesEveryStatus) {
    // The standard table must have a key for every status name.
    const auto keys = tessaly::LocalizedStrings::standard().keys("MicEStatus");
    ASSERT_TRUE(keys) << "MicEStatus.strings beside the program";
    for (MicEStatus status : tessaly::allMicEStatuses()) {
        EXPECT_NE(std::find(keys->begin(), keys->end(), toString(status)), keys->end()) << toString(status);
    }
    auto packet = decodeMicE("SSSPPP", withText(""));
    // The status of a decoded "SSSPPP" packet is the description of OFF_DUTY from the standard
    // strings.
    EXPECT_EQ(packet->status(), description(MicEStatus::OFF_DUTY));
}

}  // namespace
