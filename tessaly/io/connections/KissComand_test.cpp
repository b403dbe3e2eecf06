/*
 * Checks three things about KISS commands. A missing data or value gives an empty payload that
 * reads as 0. value<T>() follows the requested byte order and stops at the end of short payloads.
 * description() shows text when the payload is UTF-8 and hex when it is not.
 */
#include "tessaly/io/connections/KissComand.hpp"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

TEST(KissComand, AbsentDataOrValueGivesEmptyPayload) {
    const KissComand noData(KissComand::Code::slot, std::nullopt, std::nullopt);
    const auto noValue = KissComand::withValue(KissComand::Code::txDelay, std::nullopt, std::nullopt);
    EXPECT_TRUE(noData.data.empty());
    EXPECT_TRUE(noValue.data.empty());
    EXPECT_EQ(noData.message(), std::optional<std::string>(""));
    EXPECT_EQ(noData.value(), 0);
    EXPECT_EQ(noData.value<uint16_t>(ByteOrder::bigEndian), 0);

    const auto txDelay = KissComand::withValue(KissComand::Code::txDelay, std::nullopt, 50);
    EXPECT_EQ(txDelay.data, Bytes{50});
    EXPECT_EQ(txDelay.value(), 50);
}

TEST(KissComand, ValueReadsInTheSourceByteOrder) {
    // The payload is 01 02 03. A uint16 read little-endian gives 0x0201, and read big-endian or
    // unknown gives 0x0102. A uint8 read takes only 01 in every order.
    const KissComand command(KissComand::Code::hardware, 40, Bytes{0x01, 0x02, 0x03});
    struct Row {
        ByteOrder order;
        uint16_t expected16;
        uint8_t expected8;
    };
    const Row rows[] = {
        {ByteOrder::littleEndian, 0x0201, 0x01},
        {ByteOrder::bigEndian, 0x0102, 0x01},
        {ByteOrder::unknown, 0x0102, 0x01},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(rawValue(row.order));
        EXPECT_EQ(command.value<uint16_t>(row.order), row.expected16);
        EXPECT_EQ(command.value<uint8_t>(row.order), row.expected8);
    }
    // A payload shorter than the type reads only what is there.
    const KissComand shortPayload(KissComand::Code::hardware, 40, Bytes{0x7F});
    // The single byte 0x7F fills the low byte, and the missing high bytes count as zero.
    EXPECT_EQ(shortPayload.value<uint32_t>(ByteOrder::bigEndian), 0x7Fu);
    EXPECT_EQ(shortPayload.value<int16_t>(ByteOrder::littleEndian), 0x7F);
}

TEST(KissComand, DescriptionShowsTextOrEveryByteInHex) {
    struct Row {
        KissComand command;
        std::string expected;
    };
    // 0x32 is the character '2', so it shows as text. 41 C0 is not valid UTF-8, so both bytes show
    // as hex.
    const Row rows[] = {
        {KissComand(1, std::nullopt, Bytes{0x32}), "KISS Command: 1 - 2"},
        {KissComand(6, 40, Bytes{0x01, 0xFF}), "KISS Command: 6:40 - 01 ff"},
        {KissComand(3, std::nullopt, Bytes{}), "KISS Command: 3 - "},
        {KissComand(0x16, std::nullopt, bytesOf("TNC")), "KISS Command: 22 - TNC"},
        {KissComand(6, 1, Bytes{0x41, 0xC0}), "KISS Command: 6:1 - 41 c0"},
        {KissComand(0xFF, std::nullopt, bytesOf("\xC3\xA9")), "KISS Command: 255 - \xC3\xA9"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(row.command.description(), row.expected);
    }
    // A lone 0xC0 is not valid UTF-8, so there is no message at all, not even an empty string.
    EXPECT_EQ(KissComand(6, 1, Bytes{0xC0}).message(), std::nullopt);
}

}  // namespace
}  // namespace tessaly
