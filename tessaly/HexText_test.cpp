/*
 * Checks hexEncoded on empty, one-byte and multi-byte input, including leading zero digits and
 * high bytes in lower case.
 */
#include "tessaly/HexText.hpp"

#include <gtest/gtest.h>

#include "tessaly/Bytes.hpp"

namespace {

TEST(HexText, LowerCasePairsSeparatedByOneBlank) {
    struct Row {
        tessaly::Bytes bytes;
        std::string text;
    };
    const Row rows[] = {
        {{}, ""},
        {{0x00}, "00"},
        {{0x0A, 0xFF}, "0a ff"},
        {{0x82, 0xA0, 0x9C, 0x01, 0x7E}, "82 a0 9c 01 7e"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(tessaly::hexEncoded(row.bytes), row.text);
    }
}

}  // namespace
