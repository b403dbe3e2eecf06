#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessaly/APRSPacket.hpp"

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
        SCOPED_TRACE(row.name);
        auto packet = APRSPacket::fromTNC2(row.line);
        EXPECT_EQ(packet->course, row.course);
        EXPECT_EQ(packet->speed, row.speed);
        EXPECT_EQ(packet->dataExtensions, row.extensions);
        EXPECT_EQ(packet->comment, row.comment);
    }
}

TEST(CommentCodec, CommentIsTrimmedOfUnicodeWhiteSpace) {
    auto packet = APRSPacket::fromTNC2("N0CALL>APRS:>\xC2\xA0 Hello\xE2\x80\x83\t\r");
    EXPECT_EQ(packet->comment, "Hello");
}

}  // namespace
