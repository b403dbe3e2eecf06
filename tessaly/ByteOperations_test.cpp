/*
 * Tests each byte helper against its expected value: the Latin-1 character of a byte, hex digits
 * checked over all 256 bytes, and packed decimal digits.
 */
#include "tessaly/ByteOperations.hpp"

#include <gtest/gtest.h>

namespace {

using namespace tessaly;

TEST(ByteOperations, CharacterOfAByteIsItsLatin1Character) {
    EXPECT_EQ(byteChar('A'), U'A');
    EXPECT_EQ(byteChar(0xE9), U'\u00e9');
    EXPECT_EQ(byteCharString(0xE9), "\u00e9");
    EXPECT_EQ(byteCharString('/'), "/");
    // The expected NUL is built as std::string(1, '\0'), because a "" literal would compare as
    // empty.
    EXPECT_EQ(byteCharString(0x00), std::string(1, '\0'));
}

TEST(ByteOperations, PrintableHexIsDigitsAndUpperCaseLetters) {
    for (int b = 0; b < 256; ++b) {
        const bool expected = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'F');
        EXPECT_EQ(isPrintableHex(static_cast<uint8_t>(b)), expected) << b;
    }
    EXPECT_TRUE(isPrintableHex('F'));
    EXPECT_FALSE(isPrintableHex('f'));
    EXPECT_FALSE(isPrintableHex('G'));
}

TEST(ByteOperations, DecodesBinaryCodedDecimal) {
    struct Row {
        uint8_t byte;
        int value;
    };
    // Nibbles above 9 are still weighted, so 0xFF gives 15 * 10 + 15 = 165.
    for (const Row row : {Row{0x59, 59}, Row{0x00, 0}, Row{0x99, 99}, Row{0x12, 12}, Row{0x0F, 15}, Row{0xFF, 165}}) {
        EXPECT_EQ(decodeBCD(row.byte), row.value) << int{row.byte};
    }
}

}  // namespace
