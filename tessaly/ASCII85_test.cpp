/*
 * Checks encoding against known texts and that decoding inverts it, round-trips lengths 0 to 40 in
 * four byte patterns, checks a 16-byte hash's length and pins the results of odd input.
 */
#include "tessaly/ASCII85.hpp"

#include <gtest/gtest.h>

namespace {

using tessaly::Bytes;

TEST(ASCII85, EncodesGroupsAndTheZeroRule) {
    struct Row {
        const char* name;
        Bytes bytes;
        std::string text;
    };
    const Row rows[] = {
        {"nothing", {}, ""},
        {"four zero bytes", {0, 0, 0, 0}, "z"},
        {"one zero byte", {0}, "!!"},
        {"three zero bytes: a partial group is never z", {0, 0, 0}, "!!!!"},
        {"four 0xFF", {0xFF, 0xFF, 0xFF, 0xFF}, "s8W-!"},
        {"zero group between others", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF}, "s8W-!zrr"},
        {"two zero groups", Bytes(8, 0), "zz"},
        {"a zero group then a partial zero group", Bytes(6, 0), "z!!!"},
        {"text", tessaly::bytesOf("Man "), "9jqo^"},
        {"text with a tail", tessaly::bytesOf("Man sure."), "9jqo^F*2M7/c"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(tessaly::encodeASCII85(row.bytes), row.text);
        EXPECT_EQ(tessaly::decodeASCII85(row.text), row.bytes);
    }
}

TEST(ASCII85, RoundTripsEveryLengthUpTo40) {
    for (size_t length = 0; length <= 40; ++length) {
        for (int pattern = 0; pattern < 4; ++pattern) {
            Bytes bytes(length);
            for (size_t i = 0; i < length; ++i) {
                switch (pattern) {
                    case 0: bytes[i] = static_cast<uint8_t>(i * 37 + 11); break;
                    case 1: bytes[i] = 0; break;
                    case 2: bytes[i] = 0xFF; break;
                    // Groups of four alternate between nonzero bytes and zeros, so z appears
                    // between digit groups and, for some lengths, before a partial zero group.
                    default: bytes[i] = (i / 4) % 2 ? 0 : static_cast<uint8_t>(0xA5 ^ i); break;
                }
            }
            SCOPED_TRACE(::testing::Message() << length << " bytes, pattern " << pattern);
            const std::string text = tessaly::encodeASCII85(bytes);
            // Digits reach only "u" (84 + 33), so these characters never appear; z is left out as
            // it marks zero groups.
            EXPECT_EQ(text.find_first_of("vwxy{|}~"), std::string::npos);
            EXPECT_EQ(tessaly::decodeASCII85(text), bytes);
        }
    }
}

TEST(ASCII85, SixteenByteHashGivesTwentyCharactersLessFourPerZeroGroup) {
    Bytes hash(16);
    for (size_t i = 0; i < hash.size(); ++i) hash[i] = static_cast<uint8_t>(0x10 + i);
    // Four groups of five characters; zeroing bytes 4 to 11 makes two groups a single z each: 2 ×
    // 5 + 2 = 12.
    EXPECT_EQ(tessaly::encodeASCII85(hash).size(), 20u);
    std::fill(hash.begin() + 4, hash.begin() + 12, 0);
    EXPECT_EQ(tessaly::encodeASCII85(hash).size(), 12u);
}

TEST(ASCII85, DecodesOddInputWithoutFailing) {
    struct Row {
        const char* name;
        std::string text;
        Bytes bytes;
    };
    // Traces: in "!!z!!" the z is digit 89, and 89 × 85^2 = 643025 = 0x09CFD1; "uuuuu" is 85^5 -
    // 1, whose low 32 bits are 0x08780EC4; in "! !!!" the blank is digit -1 wrapped, giving 2^32 -
    // 614125 = 0xFFF6A113.
    const Row rows[] = {
        {"non-ASCII letter", "s8W\xC3\xA9!", {}},
        {"lone final character", "s8W-!9", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"z before a partial group", "z!!", {0, 0, 0, 0, 0}},
        {"z inside a group counts as a digit", "!!z!!", {0x00, 0x09, 0xCF, 0xD1}},
        {"overflowing group keeps the low 32 bits", "uuuuu", {0x08, 0x78, 0x0E, 0xC4}},
        {"blank inside a group", "! !!!", {0xFF, 0xF6, 0xA1, 0x13}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(tessaly::decodeASCII85(row.text), row.bytes);
    }
}

}  // namespace
