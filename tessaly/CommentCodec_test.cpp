/*
 * Checks, through whole decoded packets, what the comment decoder keeps as comment text and which
 * values it moves into packet fields. The first table parses TNC2 lines. The later tables hand a
 * payload to decodePayload, compare the comment, then run an optional check on the packet for each
 * row. Rows follow the order in which values are taken out. The last of them carries every value
 * at once, showing that each cut leaves the next value findable.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/FrequencyInfo.hpp"
#include "tessaly/TelemetryReport.hpp"
#include "tessaly/model/AreaObject.hpp"
#include "tests/support/PacketPayloads.hpp"

namespace {

using tessaly::APRSPacket;
using tessaly::APRSDataExtension;

// The tail runs after every decoder; a status text shows it without a position.
TEST(CommentCodec, CourseAndSpeedExtension) {
    struct Row {
        const char* name;
        std::string line;
        double course;
        double speed;
        std::vector<APRSDataExtension> extensions;
        std::string comment;
    };
    // A row expecting course and speed 0 is one that finds no extension. Elsewhere, speed 036
    // comes back as 19 and 5 comes back as 3. That is knots as metres per second, rounded to a
    // whole number (36 × 0.5144 ≈ 18.52).
    const std::vector<Row> rows = {
        {"course and speed", "N0CALL>APRS:>088/036Moving", 88, 19, {APRSDataExtension::courseAndSpeed(88, 19)},
         "Moving"},
        {"blanks in the numbers", "N0CALL>APRS:> 88/ 5 xy", 88, 3, {APRSDataExtension::courseAndSpeed(88, 3)}, "xy"},
        {"unknown course and speed stay in the comment", "N0CALL>APRS:>.../...Hello", 0, 0, {}, ".../...Hello"},
        {"three parts are no course and speed", "N0CALL>APRS:>12/34/5 text", 0, 0, {}, "12/34/5 text"},
        {"bearing and quality are skipped", "N0CALL>APRS:>088/036/270/729rest", 88, 19,
         {APRSDataExtension::courseAndSpeed(88, 19)}, "rest"},
        {"a leading slash of the comment goes", "N0CALL>APRS:>088/036/abc", 88, 19,
         {APRSDataExtension::courseAndSpeed(88, 19)}, "abc"},
        {"short text", "N0CALL>APRS:>088/03", 0, 0, {}, "088/03"},
    };
    for (const auto& row : rows) {
        // All rows share one test, so the trace names the row behind a failure.
        SCOPED_TRACE(row.name);
        auto packet = APRSPacket::fromTNC2(row.line);
        EXPECT_EQ(packet->course, row.course);
        EXPECT_EQ(packet->speed, row.speed);
        EXPECT_EQ(packet->dataExtensions, row.extensions);
        EXPECT_EQ(packet->comment, row.comment);
    }
}

TEST(CommentCodec, CommentIsTrimmedOfUnicodeWhiteSpace) {
    // The first byte is not visible ASCII, so trimming leaves its fast path. It must then step
    // over multi-byte white space at the front, and over a mix of it, tab and carriage return at
    // the back.
    auto packet = APRSPacket::fromTNC2("N0CALL>APRS:>\xC2\xA0 Hello\xE2\x80\x83\t\r");
    EXPECT_EQ(packet->comment, "Hello");
}

}  // namespace

namespace {

using tessaly::testing::decodePayload;

struct CommentRow {
    std::string payload;
    std::optional<std::string> comment;
    // May be empty, as in the last row; only the comment is then checked.
    std::function<void(const APRSPacket&)> check;
};

void runCommentRows(const std::vector<CommentRow>& rows) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.payload);
        const auto packet = decodePayload(row.payload);
        EXPECT_EQ(packet->comment, row.comment);
        if (row.check) row.check(*packet);
    }
}

// Each value the comment holds, in the order they are taken out.
TEST(CommentCodec, TakesValuesOutOfTheComment) {
    using E = APRSDataExtension;
    // In the signpost rows, "{55}" yields "55" and "{ 5!}" trims to "5". "{1234}" holds four
    // characters and stays. In "{}}x" the longest run ending on a brace, "{}}", is taken and trims
    // to an empty value. Under the '/' '>' symbol the braces are left alone.
    const std::vector<CommentRow> rows = {
        {"!4903.50N\\07201.75Wm{55}Road", "Road",
         [](const APRSPacket& p) { EXPECT_EQ(p.dataExtensions, std::vector<E>{E::signpost("55")}); }},
        {"!4903.50N\\07201.75Wm{ 5!} x", "x",
         [](const APRSPacket& p) { EXPECT_EQ(p.dataExtensions, std::vector<E>{E::signpost("5")}); }},
        {"!4903.50N\\07201.75Wm{}}x", "x",
         [](const APRSPacket& p) { EXPECT_EQ(p.dataExtensions, std::vector<E>{E::signpost("")}); }},
        {"!4903.50N\\07201.75Wm{1234}", "{1234}", [](const APRSPacket& p) { EXPECT_TRUE(p.dataExtensions.empty()); }},
        {"!4903.50N/07201.75W>{55}Road", "{55}Road",
         [](const APRSPacket& p) { EXPECT_TRUE(p.dataExtensions.empty()); }},
        {"!4903.50N\\07201.75Wl Zone }h0\"VFNO{seq", "Zone",
         [](const APRSPacket& p) {
             // The '}' opens a span to the end of the line because a '{' follows on that line. All
             // of it is the area descriptor, leaving "Zone".
             ASSERT_EQ(p.dataExtensions.size(), 1u);
             const auto* area = p.dataExtensions.front().as<E::Area>();
             ASSERT_TRUE(area && area->areaObject);
             EXPECT_EQ(area->areaObject->description(), "}h0\"VFNO{seq");
         }},
        // Not an area object, but cut out all the same.
        {"!4903.50N/07201.75W>Hello }x{y\nnext line", "Hello \nnext line",
         [](const APRSPacket& p) { EXPECT_TRUE(p.dataExtensions.empty()); }},
        {"!4903.50N/07201.75W>/A=001234 Going home", "Going home",
         [](const APRSPacket& p) { EXPECT_NEAR(p.altitude, 376.1232, 1e-9); }},
        {"!4903.50N/07201.75W>Hello |!#!$| bye", "Hello  bye",
         [](const APRSPacket& p) {
             // The pairs "!#" and "!$" give 2 and 3: sequence "2" and one analog channel of 3.
             // Both spaces around the cut stay, hence "Hello  bye".
             ASSERT_TRUE(p.telemetry);
             EXPECT_EQ(p.telemetry->sequence, "2");
             ASSERT_EQ(p.telemetry->channels.size(), 1u);
             EXPECT_EQ(p.telemetry->channels[0].value, 3);
             EXPECT_TRUE(p.telemetry->channels[0].analog);
         }},
        {"!4903.50N/07201.75W>|!!!\"!#!$!%!&!'|", "",
         [](const APRSPacket& p) {
             // Seven pairs: a sequence, five analog channels, and a seventh pair of value 6. That
             // last one fits a byte, so it becomes a sixth, digital channel.
             ASSERT_TRUE(p.telemetry);
             EXPECT_EQ(p.telemetry->sequence, "0");
             ASSERT_EQ(p.telemetry->channels.size(), 6u);
             for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(p.telemetry->channels[i].value, double(i + 1));
             EXPECT_EQ(p.telemetry->channels[5].value, 6);
             EXPECT_FALSE(p.telemetry->channels[5].analog);
         }},
        // Bits above one byte are not bits.
        {"!4903.50N/07201.75W>|!!!!!!!!!!!!{{|", "",
         [](const APRSPacket& p) {
             // The last pair "{{" is 90 × 91 + 90 = 8280, over 255, so no bits channel is added.
             // In the rows after it, a failed pair of bars moves the search on to its closing bar.
             // So " b " and " c " are passed over before "|!#!$|" is found. "|#$%|" (odd length)
             // and the 18 characters (over 14) never match.
             ASSERT_TRUE(p.telemetry);
             EXPECT_EQ(p.telemetry->channels.size(), 5u);
         }},
        // Bars around anything but base-91 pairs are the sender's text.
        {"!4903.50N/07201.75W>a | b | c |!#!$|", "a | b | c",
         [](const APRSPacket& p) { ASSERT_TRUE(p.telemetry); }},
        {"!4903.50N/07201.75W>x |#$%| |##################| y", "x |#$%| |##################| y",
         [](const APRSPacket& p) { EXPECT_FALSE(p.telemetry); }},
        {"!4903.50N/07201.75W>Home !W56! sweet", "Home  sweet",
         [](const APRSPacket& p) { EXPECT_NEAR(p.latitude, 49.0584167, 1e-7); }},
        {"!4903.50N/07201.75W>146.520MHz T100 +060 R25m Net nightly", "Net nightly",
         [](const APRSPacket& p) {
             ASSERT_TRUE(p.frequency);
             EXPECT_EQ(p.frequency->description(), "146.52 MHz T100 +060 R25m");
         }},
        {"!4903.50N/07201.75W>Batt 12.60V", "Batt V",
         [](const APRSPacket& p) { ASSERT_TRUE(p.frequency); }},
        {"!4903.50N/07201.75W>146.52 and 147.52", "146.52 and 147.52",
         [](const APRSPacket& p) { EXPECT_FALSE(p.frequency); }},
        // Every value at once, each cut out in turn.
        {"!4903.50N/07201.75W>/A=000100|!#!$|!W56! 146.940MHz T088 (-) Club rpt", "Club rpt",
         [](const APRSPacket& p) {
             // "/A=000100" is 100 feet, 30.48 m. Telemetry and DAO sit right against the altitude
             // and each other, and are still found because every value is cut before the next
             // search.
             EXPECT_NEAR(p.altitude, 30.48, 1e-9);
             EXPECT_TRUE(p.telemetry);
             ASSERT_TRUE(p.frequency);
             EXPECT_EQ(p.frequency->description(), "146.94 MHz T088 (-)");
         }},
        {"!4903.50N/07201.75W>/Hello", "Hello", nullptr},
    };
    runCommentRows(rows);
}

TEST(CommentCodec, ObjectNamesCarryFrequencies) {
    // The first frequency number of the object or item name is put in front of the comment before
    // the frequency search. So "T100 R25m" alone still yields a frequency and leaves an empty
    // comment.
    const std::vector<CommentRow> rows = {
        {";146.52-NY*092345z4903.50N/07201.75Wr T100 R25m", "",
         [](const APRSPacket& p) {
             ASSERT_TRUE(p.frequency);
             EXPECT_EQ(p.frequency->description(), "146.52 MHz T100 R25m");
         }},
        {")444.975!4903.50N/07201.75Wr D023 +500 Hospital net", "Hospital net",
         [](const APRSPacket& p) {
             ASSERT_TRUE(p.frequency);
             EXPECT_EQ(p.frequency->description(), "444.975MHz D023 +500");
         }},
        // Without an announcement the comment is kept as it was.
        {";LEADER   *092345z4903.50N/07201.75W>T100 club", "T100 club",
         [](const APRSPacket& p) { EXPECT_FALSE(p.frequency); }},
    };
    runCommentRows(rows);
}

}  // namespace
