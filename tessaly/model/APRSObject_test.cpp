/*
 * Checks the object kinds: type codes, title colours, the comment room left by data extensions,
 * the signpost and area views of one data extension, name sanitizing, and the icon chosen for
 * areas. Each test uses default-constructed entities, and `area` builds a small drawn area of any
 * shape.
 */
#include "tessaly/model/APRSObject.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tessaly/model/APRSItem.hpp"
#include "tessaly/model/AreaObject.hpp"
#include "tessaly/model/Station.hpp"
#include "tests/support/ScopedConfig.hpp"

namespace {

using namespace tessaly;

using APRSObjectTest = orvia::testing::ConfigStoreTest;

// The shape is the only part the tests vary; colour, line and span are fixed.
std::shared_ptr<AreaObject> area(AreaObject::Shape shape) {
    return std::make_shared<AreaObject>(shape, AreaObject::Color::redHigh, 1, 0, AreaObject::DashType::solid, true,
                                        std::vector<CoordinateSpan>{{0.01, 0.01}});
}

TEST_F(APRSObjectTest, KindsHaveTheirTypeCodes) {
    const Station station;
    const APRSObject object;
    const APRSItem item;
    EXPECT_EQ(station.typeCode(), 0);
    EXPECT_EQ(object.typeCode(), 1);
    EXPECT_EQ(item.typeCode(), 2);
    const APRSObject& itemAsObject = item;
    // An item has no extension here, so it gets the full 43 characters.
    EXPECT_EQ(itemAsObject.availabableCommentLength(), 43) << "an item is an object too";
}

TEST_F(APRSObjectTest, TitleColoursByKindAndMessaging) {
    // Objects and items share one title colour whatever their messaging flag; only stations change
    // with messaging.
    const Color purpleBlend = Color::purple().blended(0.8, Color::white());
    Station station;
    // A station is a lighter gray when it supports messaging.
    EXPECT_EQ(station.titleColor(), Color::gray(2.0 / 3.0, 0.7));
    station.setSupportsMessaging(true);
    EXPECT_EQ(station.titleColor(), Color::gray(1, 0.7));
    for (bool messaging : {false, true}) {
        APRSObject object;
        APRSItem item;
        object.setSupportsMessaging(messaging);
        item.setSupportsMessaging(messaging);
        EXPECT_EQ(object.titleColor(), purpleBlend);
        EXPECT_EQ(item.titleColor(), purpleBlend);
    }
}

TEST_F(APRSObjectTest, CommentRoomShrinksWithAnyExtension) {
    // Every extension kind, area included, must shrink the room to 36.
    const std::vector<std::optional<APRSDataExtension>> extensions = {
        std::nullopt,
        APRSDataExtension::courseAndSpeed(90, 10),
        APRSDataExtension::phg(25, 100, 3, 0),
        APRSDataExtension::radioRange(1000),
        APRSDataExtension::dfs(3, 100, 3, 90),
        APRSDataExtension::signpost("55"),
        APRSDataExtension::area(area(AreaObject::Shape::openBox)),
    };
    for (const auto& extension : extensions) {
        SCOPED_TRACE(extension ? extension->code() : 0);
        APRSObject object;
        object.setDataExtension(extension);
        EXPECT_EQ(object.availabableCommentLength(), extension ? 36 : 43);
    }
}

TEST_F(APRSObjectTest, DisplayAndAreaAreViewsOfTheExtension) {
    APRSObject object;
    const auto box = area(AreaObject::Shape::filledBox);
    object.setAreaObject(box);
    EXPECT_TRUE(object.isAreaObject());
    EXPECT_EQ(object.areaObject(), box);
    EXPECT_FALSE(object.display()) << "an area object is no signpost";

    // Cleared so that the test shows setDisplay marking dirty by itself.
    object.setDirty(false);
    object.setDisplay("55");
    EXPECT_TRUE(object.dirty()) << "through the extension's change rule";
    EXPECT_EQ(object.display(), "55");
    // Display and area share the one extension slot, so setting either removes the other.
    EXPECT_FALSE(object.isAreaObject()) << "the signpost replaced the area";
    EXPECT_FALSE(object.areaObject());

    // A PHG extension is not a signpost, so display is empty.
    object.setDataExtension(APRSDataExtension::phg(25, 100, 3, 0));
    EXPECT_FALSE(object.display());
    // Clearing the display clears any extension, even one that is not a signpost.
    object.setDisplay(std::nullopt);
    EXPECT_FALSE(object.dataExtension()) << "setting no display removes any extension";

    object.setAreaObject(box);
    // Clearing the area also removes the extension.
    object.setAreaObject(nullptr);
    EXPECT_FALSE(object.dataExtension());
}

TEST_F(APRSObjectTest, SanitizedNamesArePrintableAsciiCutToNine) {
    struct Row {
        std::string name;
        std::string sanitized;
    };
    // Control characters, DEL and all multi-byte UTF-8 bytes are dropped; spaces, including
    // trailing ones, are kept; and the cut to nine happens after dropping.
    const std::vector<Row> rows = {
        {"LEADER", "LEADER"},
        {"AID #2", "AID #2"},
        {"NINE CHRS", "NINE CHRS"},
        {"TWELVE CHARS", "TWELVE CH"},
        {"TAB\tLF\nDEL\x7f", "TABLFDEL"},
        {"Z\xc3\xbcrich", "Zrich"},      // u with diaeresis
        {"e\xcc\x81t\xc3\xa9!", "et!"},  // combining accent, e acute
        {"\xf0\x9f\x93\xa1 base ", " base "},
        {" ~{}|", " ~{}|"},
        {"\x01\x02", ""},
        {"", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(APRSObject::sanitizeName(row.name), row.sanitized);
    }
    EXPECT_EQ(APRSObject::maxObjectNameLength, 9u);
}

TEST_F(APRSObjectTest, AreaObjectsShowTheImageOfTheirShape) {
    using Shape = AreaObject::Shape;
    struct Row {
        Shape shape;
        std::string image;
    };
    const std::vector<Row> rows = {
        {Shape::openCircle, "btn-draw-circle"},         {Shape::openEllipse, "btn-draw-circle"},
        {Shape::lineDownRight, "btn-draw-line"},        {Shape::lineDownLeft, "btn-draw-line"},
        {Shape::openTriangle, "btn-draw-triangle"},     {Shape::openBox, "btn-draw-square"},
        {Shape::filledCircle, "btn-draw-circle-filled"}, {Shape::filledEllipse, "btn-draw-circle-filled"},
        {Shape::filledTriangle, "btn-draw-triangle-filled"}, {Shape::filledBox, "btn-draw-square-filled"},
        {Shape::closedPolygon, "btn-draw-polyline"},    {Shape::polyline, "btn-draw-polyline"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.image);
        // Items are used here to show that the area icon also applies to items.
        APRSItem item;
        item.setAreaObject(area(row.shape));
        const auto icon = item.symbolIcon();
        ASSERT_TRUE(icon);
        // An area icon is the image name held as a string.
        ASSERT_TRUE(std::holds_alternative<std::string>(*icon));
        EXPECT_EQ(std::get<std::string>(*icon), row.image);
    }

    APRSObject object;
    object.setSymbol(Symbol::lookupSymbol("/>"));
    // A signpost is not an area, so the icon comes from the symbol at the requested size.
    object.setDisplay("55");
    const auto icon = object.symbolIcon(SymbolImageSize::px48);
    const auto expected = Symbol::lookupSymbol("/>")->iconAddress(SymbolImageSize::px48);
    // The symbol's icon address may be absent, so the test compares only whether each side is
    // present.
    ASSERT_TRUE(icon.has_value() == expected.has_value());
    if (expected) {
        EXPECT_EQ(std::get<SymbolImageAddress>(*icon), *expected) << "any other extension: the symbol";
    }
}

}  // namespace
