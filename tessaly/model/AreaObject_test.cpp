/*
 * Tests every descriptor form of area objects, both written from fields and read from text: the
 * standard, multiline and own forms, their refusals of malformed text, round trips, when the
 * description is regenerated, equality, and the colour and dash-pattern mappings.
 */
#include "tessaly/model/AreaObject.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tessaly/APRSDataExtension.hpp"
#include "tessaly/Base64.hpp"

namespace tessaly {
namespace {

using Shape = AreaObject::Shape;
using AreaColor = AreaObject::Color;
using Dash = AreaObject::DashType;

// The corner 0.15/0.06 degrees gives packet offsets 15 and 9.
AreaObject box(AreaColor color, int64_t lineWidth) {
    return AreaObject(Shape::openBox, color, 1.0, lineWidth, Dash::solid, true, {{0.15, 0.06}});
}

TEST(AreaObject, GeneratesTheStandardForm) {
    const struct {
        const char* name;
        AreaObject area;
        std::string_view descriptor;
    } rows[] = {
        {"red box", box(AreaColor::redHigh, 1), "415/409"},
        {"two-digit colour, wide line", box(AreaColor::redLow, 3), "4151209{3}"},
        {"width 0", box(AreaColor::redLow, 0), "4151209"},
        {"signs dropped", AreaObject(Shape::filledCircle, AreaColor::blackHigh, 1, 1, Dash::solid, true, {{-0.15, -0.06}}),
         "515/009"},
        {"limited to 99", AreaObject(Shape::openCircle, AreaColor::grayLow, 1, 12, Dash::dashed, true, {{7, 0}}),
         "0991500{12}"},
        {"only the first offset", AreaObject(Shape::lineDownLeft, AreaColor::cyanHigh, 1, 1, Dash::solid, true,
                                             {{0.0006, 0.0004}, {5, 5}}),
         "601/301"},
        {"no offsets", AreaObject(Shape::openTriangle, AreaColor::redHigh, 1, 1, Dash::solid, true, {}), "??"},
    };
    // These areas are compliant and not polygons, so the constructor's description is the standard
    // form.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.area.description(), row.descriptor);
        EXPECT_EQ(row.area.generateStandardDescriptor(), row.descriptor);
    }
}

TEST(AreaObject, PacketOffsetsRoundHalfAwayAndLimit) {
    EXPECT_EQ(AreaObject::convertToPacketOffset(0.15), 15);
    EXPECT_EQ(AreaObject::convertToPacketOffset(-0.06), 9);
    EXPECT_EQ(AreaObject::convertToPacketOffset(7), 99);
    // sqrt(1.5^2) = 1.5 exactly: halves go away from zero.
    EXPECT_EQ(AreaObject::convertToPacketOffset(2.25 / 1500), 2);
    EXPECT_DOUBLE_EQ(AreaObject::convertFrom(15), 0.15);
    EXPECT_TRUE(std::isnan(AreaObject::convertToPacketOffset(NAN)));
    // The NaN latitude is written as 00 and the infinite longitude is capped at 99.
    EXPECT_EQ(AreaObject(Shape::openBox, AreaColor::redHigh, 1, 1, Dash::solid, true, {{NAN, INFINITY}}).description(),
              "400/499");
}

TEST(AreaObject, ParsesTheStandardForm) {
    const struct {
        std::string_view descriptor;
        Shape shape;
        AreaColor color;
        double latitude, longitude;
        std::optional<int64_t> lineWidth;
    } rows[] = {
        {"415/409", Shape::openBox, AreaColor::redHigh, 0.15, 81.0 / 1500, std::nullopt},
        {"4151209{3}", Shape::openBox, AreaColor::redLow, 0.15, 81.0 / 1500, 3},
        {"000//00", Shape::openCircle, AreaColor::blackHigh, 0, 0, std::nullopt},
        {"9991599{}", Shape::filledBox, AreaColor::grayLow, 99.0 * 99 / 1500, 99.0 * 99 / 1500, std::nullopt},
        {"9991599{x}", Shape::filledBox, AreaColor::grayLow, 99.0 * 99 / 1500, 99.0 * 99 / 1500, std::nullopt},
        {"101/101{12", Shape::lineDownRight, AreaColor::blueHigh, 1.0 / 1500, 1.0 / 1500, 12},
        {"101/101 {5}", Shape::lineDownRight, AreaColor::blueHigh, 1.0 / 1500, 1.0 / 1500, std::nullopt},
        {"21./1.5trailing", Shape::openEllipse, AreaColor::blueHigh, 1.0 / 1500, 0.25 / 1500, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.descriptor);
        const auto area = AreaObject::fromDescriptor(row.descriptor);
        ASSERT_TRUE(area);
        EXPECT_EQ(area->shape(), row.shape);
        EXPECT_EQ(area->color(), row.color);
        ASSERT_EQ(area->offsets().size(), 1u);
        EXPECT_DOUBLE_EQ(area->offsets()[0].latitudeDelta, row.latitude);
        EXPECT_DOUBLE_EQ(area->offsets()[0].longitudeDelta, row.longitude);
        EXPECT_EQ(area->lineWidth(), row.lineWidth);
        EXPECT_EQ(area->scale(), 1.0);
        EXPECT_EQ(area->dashed(), Dash::solid);
        EXPECT_FALSE(area->sequence());
        EXPECT_TRUE(area->aprsCompliant());
        EXPECT_EQ(area->description(), row.descriptor);
    }
}

TEST(AreaObject, RefusesMalformedStandardDescriptors) {
    // Refused for: non-digit or missing shapes, spaces inside fields, colours 55 and 16 above 15,
    // non-numeric or empty offset fields, and texts too short to hold every field.
    for (std::string_view descriptor : {"", "?15/409", "x15/409", "4 5/409", "41 /409", "415/ 09", "4x5/409",
                                        "4155/09", "4151609", "415/4x9", "415/", "4", "41",
                                        "415-109", "415/4-+"}) {
        SCOPED_TRACE(descriptor);
        EXPECT_FALSE(AreaObject::fromDescriptor(descriptor));
    }
}

TEST(AreaObject, MultilineFormWritesStyleScaleAndPoints) {
    // Blue and dashed give 'h'. Scale 0.0001 is step 1, written as '"'. The points 8.91, -8.91, 0
    // and 1.78 units truncate to 8, -8, 0 and 1, which give codes 86, 70, 78 and 79.
    AreaObject polygon(Shape::closedPolygon, AreaColor::blueHigh, 0.0001, 1, Dash::dashed, true,
                       {{0.001, -0.001}, {0, 0.0002}});
    // Step 1: a unit of 0.0001 x 10^0.05 degrees, about 0.000112.
    EXPECT_EQ(polygon.description(), "}h0\"VFNO{");

    const struct {
        AreaColor color;
        Dash dashed;
        Shape shape;
        std::string_view start;
    } styles[] = {
        {AreaColor::redHigh, Dash::solid, Shape::closedPolygon, "}a0"},
        {AreaColor::redHigh, Dash::doubleDashed, Shape::polyline, "}c1"},
        {AreaColor::yellowHigh, Dash::dashed, Shape::polyline, "}e1"},
        {AreaColor::blueHigh, Dash::solid, Shape::closedPolygon, "}g0"},
        {AreaColor::greenHigh, Dash::doubleDashed, Shape::closedPolygon, "}l0"},
        {AreaColor::violetLow, Dash::solid, Shape::polyline, "}?1"},
    };
    // violetLow is none of the four multiline colours, so its style is '?'.
    for (const auto& style : styles) {
        SCOPED_TRACE(style.start);
        const AreaObject area(style.shape, style.color, 1.0, 1, style.dashed, true, {});
        EXPECT_EQ(area.description().substr(0, 3), style.start);
    }

    // Scale 1.05 degrees: b = 80.4, so step 81 (character 114, "r").
    AreaObject coarse(Shape::polyline, AreaColor::redHigh, 1.05, 1, Dash::solid, true, {{1.5, -2.5}});
    EXPECT_EQ(coarse.description(), "}a1rOL{");
    coarse.setSequence("12");
    EXPECT_EQ(coarse.description(), "}a1rOL{") << "a new sequence does not regenerate";
    coarse.updateDescriptor();
    EXPECT_EQ(coarse.description(), "}a1rOL{12");

    // A scale that is itself a step of the ladder keeps that step: 1 degree
    // is step 80 (character 113, "q").
    const AreaObject exact(Shape::polyline, AreaColor::redHigh, 1.0, 1, Dash::solid, true, {{1.5, -2.5}});
    EXPECT_EQ(exact.description(), "}a1qOL{");
    // Scales beyond the ladder take its ends.
    EXPECT_EQ(AreaObject(Shape::polyline, AreaColor::redHigh, 1e-9, 1, Dash::solid, true, {}).description(), "}a1\"{");
    EXPECT_EQ(AreaObject(Shape::polyline, AreaColor::redHigh, 0, 1, Dash::solid, true, {}).description(), "}a1\"{");
    EXPECT_EQ(AreaObject(Shape::polyline, AreaColor::redHigh, 1e30, 1, Dash::solid, true, {}).description(),
              "}a1\xC3\xBF{");
}

TEST(AreaObject, ParsesTheMultilineForm) {
    // 'e' is index 4: colour 4 / 3 = 1 (yellow) and dash 4 % 3 = 1. '#' is step 2, and the points
    // N, O, M and P are 0, 1, -1 and 2 units.
    const auto area = AreaObject::fromDescriptor("}e1#NOMP{AB");
    ASSERT_TRUE(area);
    EXPECT_EQ(area->shape(), Shape::polyline);
    EXPECT_EQ(area->color(), AreaColor::yellowHigh);
    EXPECT_EQ(area->dashed(), Dash::dashed);
    const double unit = std::pow(10.0, 0.1) * 0.0001;
    EXPECT_DOUBLE_EQ(area->scale(), unit);
    ASSERT_EQ(area->offsets().size(), 2u);
    EXPECT_DOUBLE_EQ(area->offsets()[0].latitudeDelta, 0);
    EXPECT_DOUBLE_EQ(area->offsets()[0].longitudeDelta, unit);
    EXPECT_DOUBLE_EQ(area->offsets()[1].latitudeDelta, -unit);
    EXPECT_DOUBLE_EQ(area->offsets()[1].longitudeDelta, 2 * unit);
    EXPECT_EQ(area->lineWidth(), 1);
    EXPECT_EQ(area->sequence(), "AB");
    EXPECT_TRUE(area->aprsCompliant());

    // A last unpaired byte is dropped; no "{" gives an empty sequence, and
    // writing it again adds the "{".
    auto open = AreaObject::fromDescriptor("}a0\"NOP");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->offsets().size(), 1u);
    EXPECT_EQ(open->sequence(), "");
    EXPECT_EQ(open->generateDescriptor(), "}a0\"NO{");

    // A sequence that is not UTF-8 is read as ISO 8859-1.
    const auto latin = AreaObject::fromDescriptor("}a0!NN{\xE9");
    ASSERT_TRUE(latin);
    EXPECT_EQ(latin->sequence(), "\xC3\xA9");

    // Too short, kind '2', styles beyond 'l' or in upper case, and scale characters below code 33
    // (which would be a negative step) are all refused.
    for (std::string_view bad : {"}", "}a", "}a2!", "}m0!", "}A0!", "}a0", "}a0 ", "}a0\x1f"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(AreaObject::fromDescriptor(bad));
    }
}

TEST(AreaObject, MultilinePointsBeyondOneByteDoNotReadBack) {
    const double unit = std::pow(10.0, 0.05) * 0.0001;
    // 45 units is "{", which reads back as the start of the sequence.
    const AreaObject brace(Shape::polyline, AreaColor::redHigh, 0.0001, 1, Dash::solid, true, {{45.5 * unit, 0}});
    EXPECT_EQ(brace.description(), "}a1\"{N{");
    const auto read = AreaObject::fromDescriptor(brace.description());
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->offsets().empty());
    EXPECT_EQ(read->sequence(), "N{");

    // 50 units is code 128, two bytes in UTF-8.
    const AreaObject wide(Shape::polyline, AreaColor::redHigh, 0.0001, 1, Dash::solid, true, {{50 * unit, 0}});
    EXPECT_EQ(wide.description(), "}a1\"\xC2\x80N{");
    // Reading takes the bytes C2 and 80 as one latitude/longitude pair and drops the unpaired "N",
    // so the latitude is 116 units instead of 50.
    const auto wideRead = AreaObject::fromDescriptor(wide.description());
    ASSERT_TRUE(wideRead);
    ASSERT_EQ(wideRead->offsets().size(), 1u);
    EXPECT_NE(wideRead->offsets()[0].latitudeDelta, 50 * unit);
}

TEST(AreaObject, OwnFormKeepsFloatPoints) {
    const AreaObject area(Shape::closedPolygon, AreaColor::violetLow, 1.0, 4, Dash::doubleDashed, false,
                          {{0.125, -3.5}, {1e-6, 42.25}});
    const std::string& text = area.description();
    ASSERT_EQ(text.front(), '@');
    const auto bytes = base64Decode(std::string_view(text).substr(1));
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 4u + 16u);
    // Shape 10, colour 13, width 4, dash 2, then 0.125f as 00 00 00 3E.
    EXPECT_EQ((Bytes(bytes->begin(), bytes->begin() + 8)), (Bytes{10, 13, 4, 2, 0x00, 0x00, 0x00, 0x3E}));

    const auto read = AreaObject::fromDescriptor(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->shape(), Shape::closedPolygon);
    EXPECT_EQ(read->color(), AreaColor::violetLow);
    EXPECT_EQ(read->lineWidth(), 4);
    EXPECT_EQ(read->dashed(), Dash::doubleDashed);
    EXPECT_FALSE(read->aprsCompliant());
    EXPECT_FALSE(read->sequence());
    EXPECT_EQ(read->scale(), 1.0);
    ASSERT_EQ(read->offsets().size(), 2u);
    EXPECT_EQ(read->offsets()[0].longitudeDelta, -3.5);
    // 1e-6 was stored as a float, so it reads back at float precision.
    EXPECT_EQ(read->offsets()[1].latitudeDelta, static_cast<double>(1e-6f));
    // Equal because the shape matches and the description is the same text.
    EXPECT_EQ(*read, area);

    // Absent line width is written as 1; widths beyond a byte as the nearest end.
    AreaObject wide = area;
    wide.setLineWidth(std::nullopt);
    // The own form has no absent width, so it is written and read back as 1.
    EXPECT_EQ(AreaObject::fromDescriptor(wide.description())->lineWidth(), 1);
    wide.setLineWidth(300);
    EXPECT_EQ(AreaObject::fromDescriptor(wide.description())->lineWidth(), 255);
}

TEST(AreaObject, RefusesMalformedOwnDescriptors) {
    const auto own = [](Bytes bytes) { return "@" + base64Encode(bytes); };
    // Shape 4, colour 4, width 1 and solid: a valid header.
    const Bytes header{4, 4, 1, 0};
    Bytes twelveFloatBytes = header;
    twelveFloatBytes.resize(4 + 12);
    Bytes threeFloatBytes = header;
    threeFloatBytes.resize(4 + 3);
    const struct {
        const char* name;
        std::string descriptor;
    } rows[] = {
        {"empty", "@"},
        {"not base64", "@BAQBAA=!"},
        {"unpadded", "@BAQBAA"},
        {"three header bytes", own({4, 4, 1})},
        {"shape 12", own({12, 4, 1, 0})},
        {"colour 16", own({4, 16, 1, 0})},
        {"dash 3", own({4, 4, 1, 3})},
        {"second longitude missing", own(twelveFloatBytes)},
        {"short latitude", own(threeFloatBytes)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(AreaObject::fromDescriptor(row.descriptor));
    }
    // A header with no point bytes is accepted, with no offsets.
    const auto headerOnly = AreaObject::fromDescriptor(own(header));
    ASSERT_TRUE(headerOnly);
    EXPECT_TRUE(headerOnly->offsets().empty());
}

// Whatever form a descriptor is in, reading it and writing it again gives the
// same text, so a received object sent on unchanged stays the same.
TEST(AreaObject, DescriptorsRoundTripInEveryForm) {
    std::vector<std::string> descriptors = {
        "415/409", "4151209{3}", "0991500{12}", "915/909", "}h0\"VFNO{", "}a1rOL{12", "}l0#NNOPQRST{seq",
        "}d1" + std::string(1, char(33 + 60)) + "AZNN{",
    };
    // Every scale step and a spread of point values.
    for (int step = 1; step <= 94; step += 31) {
        std::string text = "}j0";
        text += char(33 + step);
        // Point codes 33 to 117 stay below "{" (123) and below 128, so each point is one byte; the
        // 13 codes plus the "0" below make 7 whole pairs.
        for (char point = 33; point < 123; point += 7) text += point;
        text += "0{";
        descriptors.push_back(text);
    }
    // Own-form text, including a NaN point and a longitude of 1e10, is expected to read and write
    // back to the same text.
    descriptors.push_back(AreaObject(Shape::polyline, AreaColor::blackLow, 1, 2, Dash::dashed, false,
                                     {{0.1, 0.2}, {-0.3, 1e10}, {NAN, 0}}).description());
    for (const auto& descriptor : descriptors) {
        SCOPED_TRACE(descriptor);
        const auto area = AreaObject::fromDescriptor(descriptor);
        ASSERT_TRUE(area);
        EXPECT_EQ(area->generateDescriptor(), descriptor);
        const auto again = AreaObject::fromDescriptor(area->generateDescriptor());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->offsets().size(), area->offsets().size());
    }
}

TEST(AreaObject, ChangingOffsetsOrLineWidthRegenerates) {
    AreaObject area = box(AreaColor::redHigh, 1);
    // Width 5 adds "{5}"; the new offsets 0.0006 degrees each become packet offset 1.
    area.setLineWidth(5);
    EXPECT_EQ(area.description(), "415/409{5}");
    area.setOffsets({{0.0006, 0.0006}});
    EXPECT_EQ(area.description(), "401/401{5}");

    // A parsed descriptor keeps its own text until something changes.
    auto parsed = AreaObject::fromDescriptor("415/409{1}");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->description(), "415/409{1}");
    parsed->setLineWidth(1);
    EXPECT_EQ(parsed->description(), "415/409");
}

TEST(AreaObject, EqualityIsShapeAndDescription) {
    auto a = AreaObject::fromDescriptor("}a0!NN{one");
    auto b = AreaObject::fromDescriptor("}a0!NN{one");
    ASSERT_TRUE(a && b);
    // A new sequence changes neither the description nor equality; only setDescription does.
    b->setSequence("two");
    EXPECT_EQ(*a, *b);
    b->setDescription("}a0!NN{two");
    EXPECT_NE(*a, *b);
    EXPECT_NE(box(AreaColor::redHigh, 1), box(AreaColor::redLow, 1));

    // Data extensions holding separate but equal area objects are equal.
    using Ext = APRSDataExtension;
    // Each extension holds its own copy made through make_shared, so these checks need equality to
    // compare the areas rather than the pointers.
    const auto extension = [](std::optional<AreaObject> area) {
        return Ext(Ext::Area{area ? std::make_shared<AreaObject>(*area) : nullptr});
    };
    EXPECT_EQ(extension(a), extension(AreaObject::fromDescriptor("}a0!NN{one")));
    EXPECT_NE(extension(a), extension(b));
    EXPECT_NE(extension(a), extension(std::nullopt));
    EXPECT_EQ(extension(std::nullopt), extension(std::nullopt));
}

TEST(AreaObject, ColoursAndDashPatterns) {
    const struct {
        AreaColor color;
        Color::Components rgb;
    } rows[] = {
        {AreaColor::blackHigh, {0, 0, 0, 1}},     {AreaColor::blueHigh, {0, 0, 1, 1}},
        {AreaColor::greenHigh, {0, 1, 0, 1}},     {AreaColor::cyanHigh, {0, 1, 1, 1}},
        {AreaColor::redHigh, {1, 0, 0, 1}},       {AreaColor::violetHigh, {0.5, 0, 0.5, 1}},
        {AreaColor::yellowHigh, {1, 1, 0, 1}},    {AreaColor::grayHigh, {0.5, 0.5, 0.5, 1}},
        {AreaColor::blackLow, {0.5, 0.5, 0.5, 1}}, {AreaColor::blueLow, {0.5, 0.5, 1, 1}},
        {AreaColor::greenLow, {0.5, 1, 0.5, 1}},  {AreaColor::cyanLow, {0.5, 1, 1, 1}},
        {AreaColor::redLow, {1, 0.5, 0.5, 1}},    {AreaColor::violetLow, {0.75, 0.5, 0.75, 1}},
        {AreaColor::yellowLow, {1, 1, 0.5, 1}},   {AreaColor::grayLow, {0.75, 0.75, 0.75, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.color));
        const Color color = AreaObject::nsColor(row.color);
        EXPECT_EQ(color.rgbComponents(), row.rgb);
        // blackLow and grayHigh have the same components, yet each maps back to itself, since
        // their drawing colours are in different colour spaces and so do not compare equal.
        EXPECT_EQ(AreaObject::colorFrom(color), row.color);
    }
    // An inexact red has no exact match and falls back to blackHigh; an RGB black also gives
    // blackHigh, whether by match or by fallback.
    EXPECT_EQ(AreaObject::colorFrom(Color::rgb(0.99, 0, 0)), AreaColor::blackHigh);
    EXPECT_EQ(AreaObject::colorFrom(Color::rgb(0, 0, 0)), AreaColor::blackHigh);

    EXPECT_FALSE(AreaObject::lineDashPattern(Dash::solid));
    EXPECT_EQ(AreaObject::lineDashPattern(Dash::dashed), (std::vector<double>{10, 10}));
    EXPECT_EQ(AreaObject::lineDashPattern(Dash::doubleDashed), (std::vector<double>{5, 1, 5, 7}));
    const struct {
        std::optional<std::vector<double>> pattern;
        Dash dashed;
    } patterns[] = {
        {std::nullopt, Dash::solid},           {std::vector<double>{}, Dash::solid},
        {std::vector<double>{4}, Dash::solid}, {std::vector<double>{3, 3}, Dash::dashed},
        {std::vector<double>{1, 2, 3}, Dash::doubleDashed},
    };
    for (const auto& row : patterns) {
        // 99 labels the row whose pattern is absent.
        SCOPED_TRACE(row.pattern ? row.pattern->size() : 99);
        EXPECT_EQ(AreaObject::dashTypeFrom(row.pattern), row.dashed);
    }
    // Each value is the first one outside its enumeration.
    EXPECT_FALSE(AreaObject::shapeFromRawValue(12));
    EXPECT_FALSE(AreaObject::colorFromRawValue(16));
    EXPECT_FALSE(AreaObject::dashTypeFromRawValue(3));
    EXPECT_EQ(AreaObject::dashTypeFromRawValue(2), Dash::doubleDashed);
}

}  // namespace
}  // namespace tessaly
