/*
 * Tests MobilinkdReply::parse, which turns a reply code, its payload and the TNC's API version
 * into an outcome, the echoed subcommand and a typed value, together with inputLevelFromByte and
 * the code tables behind isHardwareCommand and isExtendedHardwareCommand. Each test walks a table
 * of rows under SCOPED_TRACE, so a failure names its row. Every parse call takes the API version
 * because some codes read their payload differently on the first API than on later ones.
 */
#include "tessaly/io/connections/device_extensions/MobilinkdReply.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace tessaly::mobilinkd {
namespace {

using Outcome = MobilinkdReply::Outcome;
// The API version a fresh MobilinkdSettings starts from; api2 serves as any later one.
constexpr uint16_t api1 = 0x0100;
constexpr uint16_t api2 = 0x0102;

// Pins the level bar at both ends (0 and 1 give 0, 255 gives 10) and at points between, and checks
// that parsing code 0x04 gives the same level as an int64_t.
TEST(MobilinkdReplyTest, InputLevelBytesMapOntoTheLevelBar) {
    const struct {
        uint8_t byte;
        int level;
    } rows[] = {{0, 0}, {1, 0}, {2, 1}, {16, 5}, {128, 9}, {255, 10}};
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.byte));
        EXPECT_EQ(inputLevelFromByte(row.byte), row.level);
        auto reply = MobilinkdReply::parse(0x04, Bytes{row.byte}, api1);
        ASSERT_EQ(reply.outcome, Outcome::value);
        EXPECT_EQ(std::get<int64_t>(reply.value), row.level);
    }
}

// Builds an expected clock value: the UTC start of the given day plus hours, minutes and seconds.
Date utc(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    using namespace std::chrono;
    return sys_days(year(y) / month(mo) / day(d)) + hours(h) + minutes(mi) + seconds(s);
}

TEST(MobilinkdReplyTest, ValuesOfEveryReplyKind) {
    using V = MobilinkdReply::Value;
    const struct {
        const char* name;
        // Code 0x80 takes a sub-code from its first byte: 0x01 is one modem type (a raw value
        // outside 1...6 comes back as AFSK1200), 0x03 a list with unknown raw values dropped, and
        // 0x08 an accepted reply with no value.
        uint8_t code;
        // Clock payloads are seven BCD bytes (year within the century, month, day, an ignored
        // byte, hour, minute, second), so 0x24 0x12 0x31 .. 0x23 0x59 0x58 is 2024-12-31 23:59:58.
        // An impossible date or a nibble above 9 still gives Outcome::value, with an empty
        // optional.
        Bytes payload;
        // On api1, 0x0C keeps only the first byte (0x01 0x2C gives 1) and 0x0D is an attenuation
        // flag; on later APIs both are signed BE16 (0x01 0x2C gives 300, 0xFF 0xFE gives -2).
        uint16_t api;
        // The variant comparison checks the held alternative as well as the value, so int64_t{1}
        // and true do not match.
        V expected;
    } rows[] = {
        {"battery", 0x06, {0x0F, 0xA0}, api1, int64_t{4000}},
        {"output gain api 1", 0x0C, {0x01, 0x2C}, api1, int64_t{1}},
        {"output gain later api", 0x0C, {0x01, 0x2C}, api2, int64_t{300}},
        {"output gain later api negative", 0x0C, {0xFF, 0xFE}, api2, int64_t{-2}},
        {"input attenuation api 1", 0x0D, {0x02}, api1, true},
        {"input attenuation off", 0x0D, {0x00}, api1, false},
        {"input gain later api", 0x0D, {0xFF, 0xFD}, api2, int64_t{-3}},
        {"squelch 0 is DCD on", 0x0E, {0x00}, api1, true},
        {"squelch 2 is DCD off", 0x0E, {0x02}, api1, false},
        {"verbosity", 0x11, {0x05}, api1, true},
        {"input twist", 0x19, {0xFA}, api1, int64_t{-6}},
        {"output twist", 0x1B, {0x7F}, api1, int64_t{127}},
        {"tx delay", 0x21, {0x32}, api1, int64_t{50}},
        {"persistence", 0x22, {0x3F}, api1, int64_t{63}},
        {"slot time", 0x23, {0x0A}, api1, int64_t{10}},
        {"tx tail", 0x24, {0x02}, api1, int64_t{2}},
        {"duplex, as the byte", 0x25, {0x05}, api1, int64_t{5}},
        {"firmware", 0x28, bytesOf("2.1.0"), api1, std::string("2.1.0")},
        {"hardware", 0x29, bytesOf("TNC3"), api1, std::string("TNC3")},
        {"serial", 0x2F, bytesOf("SN42"), api1, std::string("SN42")},
        {"empty text", 0x28, {}, api1, std::string()},
        {"mac", 0x30, {0x00, 0x1A, 0xFF}, api1, std::string("00:1A:FF")},
        {"clock", 0x31, {0x24, 0x12, 0x31, 0x02, 0x23, 0x59, 0x58}, api1,
         std::optional<Date>(utc(2024, 12, 31, 23, 59, 58))},
        {"clock ignores byte 3", 0x31, {0x24, 0x12, 0x31, 0xFF, 0x23, 0x59, 0x58}, api1,
         std::optional<Date>(utc(2024, 12, 31, 23, 59, 58))},
        {"clock month 13", 0x31, {0x24, 0x13, 0x01, 0x00, 0x00, 0x00, 0x00}, api1, std::optional<Date>()},
        {"clock day 32", 0x31, {0x24, 0x01, 0x32, 0x00, 0x00, 0x00, 0x00}, api1, std::optional<Date>()},
        {"clock 30 February", 0x31, {0x24, 0x02, 0x30, 0x00, 0x00, 0x00, 0x00}, api1, std::optional<Date>()},
        {"clock digit above 9", 0x31, {0x2A, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00}, api1, std::optional<Date>()},
        {"bluetooth name", 0x42, bytesOf("TNC3 Mobilinkd"), api1, std::string("TNC3 Mobilinkd")},
        {"bt connection tracking", 0x46, {0x01}, api1, true},
        {"usb power on", 0x4A, {0x00}, api1, false},
        {"usb power off", 0x4C, {0x01}, api1, true},
        {"ptt channel", 0x50, {0x01}, api1, int64_t{1}},
        {"min input twist", 0x79, {0xF6}, api1, int64_t{-10}},
        {"max input twist", 0x7A, {0x0A}, api1, int64_t{10}},
        {"api version", 0x7B, {0x01, 0x02}, api1, int64_t{0x0102}},
        {"min input gain", 0x7C, {0xFF, 0xFD}, api1, int64_t{-3}},
        {"max input gain", 0x7D, {0x00, 0x09}, api1, int64_t{9}},
        {"capabilities LE16", 0x7E, {0x01, 0x02}, api1, Capabilities(0x0201)},
        {"modem type", 0x80, {0x01, 0x03}, api1, ModemType::FSK9600},
        {"modem type not a type", 0x80, {0x01, 0x09}, api1, ModemType::AFSK1200},
        {"modem types", 0x80, {0x03, 0x01, 0x03, 0x07}, api1, std::set<ModemType>{ModemType::AFSK1200, ModemType::FSK9600}},
        {"modem types none", 0x80, {0x03}, api1, std::set<ModemType>{}},
        {"other extended code", 0x80, {0x08, 0x01}, api1, std::monostate{}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto reply = MobilinkdReply::parse(row.code, row.payload, row.api);
        // ASSERT ends the whole test at the first row with a wrong outcome.
        ASSERT_EQ(reply.outcome, Outcome::value);
        EXPECT_EQ(reply.subcommand, row.code);
        // Compared with == so that a failure reports the row name from the trace, not the values.
        EXPECT_TRUE(reply.value == row.expected);
    }
}

// Every row must leave the variant empty and name why: a code outside the table, a known code with
// nothing to read, text that is not UTF-8, an API version payload that is not exactly two bytes,
// an output twist above 127, an unknown extended sub-code, or too short a payload. Later APIs need
// two bytes for 0x0C and 0x0D where api1 needs one.
TEST(MobilinkdReplyTest, RepliesThatCarryNoValue) {
    const struct {
        const char* name;
        uint8_t code;
        Bytes payload;
        uint16_t api;
        Outcome outcome;
    } rows[] = {
        {"not a code 0x26", 0x26, {}, api1, Outcome::unknownHardwareCommand},
        {"not a code 0x53", 0x53, {0x01}, api1, Outcome::unknownHardwareCommand},
        {"above 0x80", 0x81, {}, api1, Outcome::unknownHardwareCommand},
        {"0x0F does nothing", 0x0F, {0x01}, api1, Outcome::ignored},
        {"0x2C does nothing", 0x2C, {0x01}, api1, Outcome::ignored},
        {"a setter echoed", 0x10, {0x00}, api1, Outcome::unhandled},
        {"a recognised code without a reply", 0x00, {}, api1, Outcome::unhandled},
        {"text not UTF-8", 0x29, {0xC0}, api1, Outcome::ignored},
        {"api version of three bytes", 0x7B, {0x01, 0x02, 0x03}, api1, Outcome::ignored},
        {"api version of one byte", 0x7B, {0x01}, api1, Outcome::ignored},
        {"output twist above 127", 0x1B, {0x80}, api1, Outcome::outOfRange},
        {"unknown extended code", 0x80, {0x04}, api1, Outcome::unknownExtended},
        {"empty level", 0x04, {}, api1, Outcome::truncated},
        {"one-byte battery", 0x06, {0x0F}, api1, Outcome::truncated},
        {"one-byte gain on a later api", 0x0C, {0x01}, api2, Outcome::truncated},
        {"empty attenuation", 0x0D, {}, api1, Outcome::truncated},
        {"one-byte input gain on a later api", 0x0D, {0x01}, api2, Outcome::truncated},
        {"empty squelch", 0x0E, {}, api1, Outcome::truncated},
        {"six clock bytes", 0x31, {0x24, 0x12, 0x31, 0x02, 0x23, 0x59}, api1, Outcome::truncated},
        {"one-byte min gain", 0x7C, {0xFF}, api1, Outcome::truncated},
        {"one-byte capabilities", 0x7E, {0x01}, api1, Outcome::truncated},
        {"empty extended", 0x80, {}, api1, Outcome::truncated},
        {"modem type without its byte", 0x80, {0x01}, api1, Outcome::truncated},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto reply = MobilinkdReply::parse(row.code, row.payload, row.api);
        EXPECT_EQ(reply.outcome, row.outcome);
        EXPECT_TRUE(std::holds_alternative<std::monostate>(reply.value));
    }
}

// Scans all 256 byte values, and the spot checks sit on both sides of gaps in the table, such as
// 0x25 in, 0x26 and 0x27 out, 0x28 in.
TEST(MobilinkdReplyTest, TheRecognisedCodesAreExactlySeventyEight) {
    int count = 0;
    for (int code = 0; code < 256; ++code) count += isHardwareCommand(static_cast<uint8_t>(code));
    EXPECT_EQ(count, 78);
    for (uint8_t code : {0x00, 0x25, 0x28, 0x33, 0x41, 0x52, 0x77, 0x80}) EXPECT_TRUE(isHardwareCommand(code)) << int(code);
    for (uint8_t code : {0x26, 0x27, 0x34, 0x40, 0x53, 0x76, 0x81, 0xFF}) EXPECT_FALSE(isHardwareCommand(code)) << int(code);
    int extended = 0;
    for (int code = 0; code < 256; ++code) extended += isExtendedHardwareCommand(static_cast<uint8_t>(code));
    EXPECT_EQ(extended, 10);
}

}  // namespace
}  // namespace tessaly::mobilinkd
