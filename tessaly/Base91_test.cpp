#include "tessaly/Base91.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Base91, EncodesFixedWidthNumbers) {
    struct Row {
        double value;
        int width;
        const char* expected;
    };
    const Row rows[] = {
        {0, 4, "!!!!"},
        {90, 1, "{"},
        {91, 2, "\"!"},
        {12.7, 1, "-"},
        {45.0 * 91 * 91 * 91 + 45.0 * 91 * 91, 4, "NN!!"},
        {8280, 2, "{{"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(tessaly::stringOf(tessaly::encodeBase91(row.value, row.width)), row.expected);
    }
}

TEST(Base91, DecodesWithoutValidation) {
    EXPECT_EQ(tessaly::decodeBase91("!!!!"), 0);
    EXPECT_EQ(tessaly::decodeBase91("{{"), 8280);
    EXPECT_EQ(tessaly::decodeBase91(""), 0);
    EXPECT_EQ(tessaly::decodeBase91(" "), -1);
    for (double value : {0.0, 1.0, 90.0, 91.0, 12345.0, 68574960.0}) {
        EXPECT_EQ(tessaly::decodeBase91(tessaly::stringOf(tessaly::encodeBase91(value, 4))), value);
    }
}

}  // namespace
