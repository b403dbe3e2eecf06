/*
 * Checks encoding and decoding of the short standard strings and of high bytes, and that decoding
 * refuses any text that is not strictly padded Base64.
 */
#include "tessaly/Base64.hpp"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
    const struct {
        std::string_view bytes;
        std::string_view text;
    } rows[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(base64Encode(bytesOf(row.bytes)), row.text);
        const auto decoded = base64Decode(row.text);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(stringOf(*decoded), row.bytes);
    }
    // 0xFB and 0xFF produce indices 62 and 63, the characters "+" and "/".
    const Bytes high{0xFB, 0xFF, 0x00, 0x3E};
    EXPECT_EQ(base64Encode(high), "+/8APg==");
    EXPECT_EQ(base64Decode("+/8APg=="), high);
}

TEST(Base64, RefusesAnythingButStrictPaddedText) {
    // Each is refused by one of the rules: a length that is not a multiple of four, a line break
    // or space, a character outside the alphabet, or "=" in a data position.
    for (std::string_view text : {"Zg", "Zg=", "Zm9v\n", "Zm 9v", "Zm-v", "Zm_v", "Z===", "====", "Zg==Zg==", "=Zg="}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(base64Decode(text));
    }
}

}  // namespace
}  // namespace tessaly
