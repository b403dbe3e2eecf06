/*
 * Checks the CRC of known inputs, the byte order of the appended check sequence, detection of one
 * flipped bit, frames under three bytes, and the 330-byte size limit.
 */
#include "tessaly/AX25Packet.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using tessaly::AX25Packet;
using tessaly::Bytes;
using tessaly::bytesOf;

TEST(AX25Packet, CheckSequenceOfKnownInputs) {
    EXPECT_EQ(AX25Packet::calcCRC16CCITT(bytesOf("123456789")), 0x906E);
    // No bytes leave the register at 0xFFFF, which the final complement turns into 0x0000.
    EXPECT_EQ(AX25Packet::calcCRC16CCITT(Bytes{}), 0x0000);
}

TEST(AX25Packet, FrameWithCheckSequenceVerifiesAndGivesPayloadBack) {
    AX25Packet frame(bytesOf("123456789"));
    Bytes expected = bytesOf("123456789");
    // 0x906E is appended low byte first: 0x6E, then 0x90.
    expected.push_back(0x6E);
    expected.push_back(0x90);
    EXPECT_EQ(frame.bytes(), expected);
    EXPECT_TRUE(frame.verifyChecksum());
    EXPECT_EQ(frame.payload(), bytesOf("123456789"));
    EXPECT_EQ(frame.fcs(), 0x906E);
}

TEST(AX25Packet, CorruptedFrameFailsTheCheck) {
    AX25Packet frame;
    for (uint8_t b : AX25Packet::appendFCS(bytesOf("123456789"))) frame.append(b);
    ASSERT_TRUE(frame.verifyChecksum());
    AX25Packet corrupted;
    Bytes bytes = frame.bytes();
    // One bit flipped inside the body changes its CRC, so it no longer matches the stored FCS.
    bytes[3] ^= 0x01;
    for (uint8_t b : bytes) corrupted.append(b);
    EXPECT_FALSE(corrupted.verifyChecksum());
}

TEST(AX25Packet, ShortFrames) {
    AX25Packet empty;
    // Fewer than two bytes hold no FCS, and verifyChecksum is then false.
    EXPECT_FALSE(empty.fcs());
    EXPECT_FALSE(empty.verifyChecksum());

    AX25Packet one;
    one.append(0x12);
    EXPECT_FALSE(one.fcs());
    EXPECT_FALSE(one.verifyChecksum());

    // Two bytes: an FCS value, the payload is the same two bytes, and the
    // check compares the CRC of those two bytes with it.
    AX25Packet two;
    two.append(0x34);
    two.append(0x12);
    EXPECT_EQ(two.fcs(), 0x1234);
    EXPECT_EQ(two.payload(), (Bytes{0x34, 0x12}));
    EXPECT_EQ(two.verifyChecksum(), AX25Packet::calcCRC16CCITT(Bytes{0x34, 0x12}) == 0x1234);
}

TEST(AX25Packet, TooLargeAt330Bytes) {
    AX25Packet frame;
    // 329 bytes stay below MAX_FRAME_SIZE; the 330th reaches it.
    for (int i = 0; i < 329; ++i) frame.append(0x55);
    EXPECT_FALSE(frame.tooLarge());
    frame.append(0x55);
    EXPECT_TRUE(frame.tooLarge());
}

}  // namespace
