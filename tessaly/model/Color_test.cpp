/*
 * Tests Color against its header's promises: parsing of hexadecimal text, including trimming and
 * odd lengths, writing by truncation, round trips through both text forms, the brightness
 * threshold, and equality that compares the colour space as well as the components. Every case is
 * a table row traced by its text, so a failure names its row.
 */
#include "tessaly/model/Color.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tessaly {
namespace {

TEST(Color, ReadsHexadecimalText) {
    const struct {
        std::string_view text;
        // Expected components are given as bytes. The loop divides them by 255.0, the same
        // division fromHexString does, so exact equality holds.
        int red, green, blue, alpha;
    } rows[] = {
        {"#ff0000", 255, 0, 0, 255},
        {"ff0000", 255, 0, 0, 255},
        {"  #00FF7f;", 0, 255, 127, 255},
        {"f80", 255, 136, 0, 255},
        {"#ff000080", 255, 0, 0, 128},
        {"12345678", 0x12, 0x34, 0x56, 0x78},
        // Any other length is a fully transparent red.
        {"fffff", 255, 0, 0, 0},
        {"", 255, 0, 0, 0},
        {"#", 255, 0, 0, 0},
        {"ff00000000", 255, 0, 0, 0},
        // Only the leading hexadecimal digits count; none reads as 0.
        {"zzzzzz", 0, 0, 0, 255},
        {"ff00zz", 0, 0xFF, 0, 255},
        {"12 456", 0, 0, 0x12, 255},
    };
    // In "12 456" the space is inside the text, so it is not trimmed. The length is still 6, and
    // scanning stops at the space with 0x12, which lands in the blue byte.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const Color color = Color::fromHexString(row.text);
        const auto c = color.rgbComponents();
        EXPECT_EQ(c.red, row.red / 255.0);
        EXPECT_EQ(c.green, row.green / 255.0);
        EXPECT_EQ(c.blue, row.blue / 255.0);
        EXPECT_EQ(c.alpha, row.alpha / 255.0);
    }
}

TEST(Color, WritesHexadecimalTextByTruncation) {
    // The 0.004 and 0.0039 rows show truncation: 0.004*255 = 1.02 gives 01, while 0.0039*255 =
    // 0.9945 gives 00.
    const struct {
        Color color;
        std::string_view rgb;
        std::string_view rgba;
    } rows[] = {
        {Color::red(), "#ff0000", "#ff0000ff"},
        {Color::rgb(0.5, 0.5, 0.5), "#7f7f7f", "#7f7f7fff"},
        {Color::gray(0.5, 0.5), "#7f7f7f", "#7f7f7f7f"},
        {Color::rgb(1, 1, 1, 0), "#ffffff", "#ffffff00"},
        {Color::rgb(0.999, 0.004, 0.0039), "#fe0100", "#fe0100ff"},
        // Out of range components are written as the nearest end.
        {Color::rgb(1.5, -0.2, NAN, 2), "#ff0000", "#ff0000ff"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rgb);
        EXPECT_EQ(row.color.hexRGBColor(), row.rgb);
        EXPECT_EQ(row.color.hexRGBaColor(), row.rgba);
    }
}

// Only colours read from text are compared whole here. These are RGB, like everything
// fromHexString returns, whereas a grey would differ in space. The six-digit text written back by
// hexRGBaColor gains an "ff" alpha and still reads back as the same colour.
TEST(Color, TextFormsGiveBackTheSameColour) {
    for (std::string_view text : {"#ff0000", "#0a0b0c", "#123456", "#fefefe", "#000000"}) {
        SCOPED_TRACE(text);
        const Color color = Color::fromHexString(text);
        EXPECT_EQ(color.hexRGBColor(), text);
        EXPECT_EQ(Color::fromHexString(color.hexRGBColor()), color);
        EXPECT_EQ(Color::fromHexString(color.hexRGBaColor()), color);
    }
    const Color translucent = Color::fromHexString("#11223344");
    EXPECT_EQ(Color::fromHexString(translucent.hexRGBaColor()), translucent);
}

// In the 0.49 row, 146.51 + 293.5 + 57 = 497.01, which falls just under 500.
TEST(Color, IsLightAtBrightnessOfAtLeastHalf) {
    const struct {
        Color color;
        bool light;
    } rows[] = {
        {Color::white(), true},
        {Color::black(), false},
        {Color::rgb(0.5, 0.5, 0.5), true},  // exactly 500
        {Color::rgb(0.49, 0.5, 0.5), false},
        {Color::yellow(), true},
        {Color::green(), true},  // 587
        {Color::red(), false},   // 299
        {Color::blue(), false},
        {Color::cyan(), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.color.hexRGBColor());
        EXPECT_EQ(row.color.isLight(), row.light);
    }
}

// Blending black halfway to white gives RGB 0.5 components, the same numbers as grayColor, but in
// the other space, so the two colours compare unequal. Purple blended halfway gives 0.5 + 0.25 =
// 0.75 for red and blue, and 0.5 for green.
TEST(Color, GraysAndBlendsCompareBySpaceAndComponents) {
    const Color blackLow = Color::black().blended(0.5, Color::white());
    EXPECT_EQ(blackLow.rgbComponents(), Color::grayColor().rgbComponents());
    EXPECT_NE(blackLow, Color::grayColor());
    EXPECT_EQ(blackLow, Color::rgb(0.5, 0.5, 0.5));
    EXPECT_EQ(Color::purple().blended(0.5, Color::white()).rgbComponents(), (Color::Components{0.75, 0.5, 0.75, 1}));

    const auto clear = Color::rgb(0.25, 0.5, 0.75, 1).metalClear();
    EXPECT_EQ(clear, (std::array<double, 4>{0.25, 0.5, 0.75, 1}));
    // 0.25, 0.5 and 0.75 are exact in float, so converting them does not disturb the equality.
    EXPECT_EQ(Color::rgb(0.25, 0.5, 0.75, 1).vectorRGBA(), (std::array<float, 4>{0.25f, 0.5f, 0.75f, 1.f}));
}

}  // namespace
}  // namespace tessaly
