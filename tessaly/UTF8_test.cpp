/*
 * Tests strict UTF-8 validation on a table of named cases, the Latin-1 fallback, and the encoding
 * of code points of each width.
 */
#include "tessaly/UTF8.hpp"

#include <gtest/gtest.h>

#include "tessaly/Bytes.hpp"

namespace {

using namespace tessaly;

TEST(UTF8, ValidatesStrictly) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool valid;
    };
    // The ASCII packet and the emoji case exercise the eight-byte fast path; the second passes its
    // eight letters as one word, then checks the emoji byte by byte.
    const Case cases[] = {
        {"empty", {}, true},
        {"ASCII longer than a word", bytesOf("N0CALL>APRS,WIDE1-1:!4903.50N/07201.75W-"), true},
        {"two-byte e acute", {0xC3, 0xA9}, true},
        {"three-byte euro", {0xE2, 0x82, 0xAC}, true},
        {"four-byte emoji after ASCII", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xF0, 0x9F, 0x98, 0x80}, true},
        {"highest code point", {0xF4, 0x8F, 0xBF, 0xBF}, true},
        {"lone Latin-1 byte", {'a', 0xE9, 'b'}, false},
        {"lone continuation", {0x80}, false},
        {"overlong slash", {0xC0, 0xAF}, false},
        {"overlong three-byte", {0xE0, 0x80, 0xAF}, false},
        {"surrogate", {0xED, 0xA0, 0x80}, false},
        {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, false},
        {"truncated at the end", {'x', 0xE2, 0x82}, false},
        {"bad second continuation", {0xE2, 0x82, 0x41}, false},
        {"invalid lead 0xFF", {0xFF}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isValidUTF8(c.bytes), c.valid);
    }
}

TEST(UTF8, FallsBackToLatin1) {
    EXPECT_EQ(textFromUTF8OrLatin1(Bytes{'c', 'a', 'f', 0xC3, 0xA9}), "caf\u00e9");
    // A lone 0xE9 is not valid UTF-8, so the whole input is read as Latin-1 and gives the same
    // text as the line above.
    EXPECT_EQ(textFromUTF8OrLatin1(Bytes{'c', 'a', 'f', 0xE9}), "caf\u00e9");
    // The expected string is built with length 4 so its NUL byte counts: two bytes for U+00FF,
    // then 0x00 and 'A'.
    EXPECT_EQ(textFromUTF8OrLatin1(Bytes{0xFF, 0x00, 0x41}), std::string("\u00ff\0A", 4));
    EXPECT_EQ(latin1ToUTF8(Bytes{0x7F, 0x80, 0xA0}), "\x7f\u0080\u00a0");
}

TEST(UTF8, AppendsEveryWidth) {
    std::string out;
    for (char32_t c : {U'A', U'\u00e9', U'\u20ac', U'\U0001F600'}) appendUTF8(out, c);
    EXPECT_EQ(out, "A\u00e9\u20ac\U0001F600");
}

}  // namespace
