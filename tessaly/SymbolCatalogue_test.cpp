// Reading catalogues fed directly as text or files.
#include "tessaly/SymbolCatalogue.hpp"

#include "tessaly/platform/Resources.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using tessaly::Symbol;
using tessaly::SymbolCatalogue;
using Type = Symbol::SymbolType;

// Counts newline characters, so each finished log line counts once; the load tests use it to
// require exactly one logged line on failure and none on success.
size_t lineCount(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Each row is read as a one-record list. The expected fields show the defaults (regular type,
// direction 90, no transport) and how the members are read: "unused" of 1 or 1.0 makes the type
// invalid whatever "type" says, 2 leaves the type alone, and an unknown "type" or "transport" word
// falls back to regular or none.
TEST(SymbolCatalogue, ReadsRecords) {
    struct Row {
        const char* name;
        std::string record;
        std::string combined, table, code;
        Type type;
        bool unused;
        // Compared with EXPECT_DOUBLE_EQ, so the single-precision row expects 45.3 stored as a
        // float and widened back, not the double 45.3.
        double direction;
        std::optional<Symbol::TransportType> transport;
    };
    using T = Symbol::TransportType;
    const std::vector<Row> rows = {
        {"bare", R"({"symbol": "/>"})", "/>", "/", ">", Type::regular, false, 90, {}},
        {"mobile car", R"({"symbol": "/>", "type": "mobile", "transport": "automobile"})", "/>", "/", ">",
         Type::mobile, false, 90, T::automobile},
        {"walking", R"({"symbol": "/[", "transport": "walking"})", "/[", "/", "[", Type::regular, false, 90, T::walking},
        {"transit", R"({"symbol": "/U", "transport": "transit"})", "/U", "/", "U", Type::regular, false, 90, T::transit},
        {"unknown transport", R"({"symbol": "/U", "transport": "boat"})", "/U", "/", "U", Type::regular, false, 90, {}},
        {"area", R"({"symbol": "\\l", "type": "area"})", "\\l", "\\", "l", Type::areaObject, false, 90, {}},
        {"unknown type", R"({"symbol": "/a", "type": "vehicle"})", "/a", "/", "a", Type::regular, false, 90, {}},
        {"unused wins over type", R"({"symbol": "/_", "type": "weather", "unused": 1})", "/_", "/", "_",
         Type::invalid, true, 90, {}},
        {"unused other than 1", R"({"symbol": "/_", "type": "weather", "unused": 2})", "/_", "/", "_", Type::weather,
         false, 90, {}},
        {"unused as a whole real", R"({"symbol": "/D", "unused": 1.0})", "/D", "/", "D", Type::invalid, true, 90, {}},
        {"direction in single precision", R"({"symbol": "/'", "direction": 45.3})", "/'", "/", "'", Type::regular,
         false, static_cast<double>(45.3f), {}},
        {"null members are absent", R"({"symbol": "/a", "tocall": null, "direction": null, "unused": null})", "/a",
         "/", "a", Type::regular, false, 90, {}},
        {"one character", R"({"symbol": "/"})", "/", "/", "/", Type::regular, false, 90, {}},
        {"longer text", R"({"symbol": "ab>"})", "ab>", "a", ">", Type::regular, false, 90, {}},
        {"multi-byte characters", R"({"symbol": "\u00e9\u00b2"})", "\u00e9\u00b2", "\u00e9", "\u00b2", Type::regular,
         false, 90, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The map key is the whole "symbol" text, while table and code are its first and last
        // characters counted as UTF-8 characters, not bytes: "ab>" gives "a" and ">", and the
        // two-character multi-byte text splits at the character boundary.
        const auto catalogue = SymbolCatalogue::fromJSON("[" + row.record + "]");
        ASSERT_EQ(catalogue.symbols().size(), 1u);
        const auto& symbol = *catalogue.symbols().at(row.combined);
        EXPECT_EQ(symbol.table(), row.table);
        EXPECT_EQ(symbol.code(), row.code);
        EXPECT_EQ(symbol.type(), row.type);
        EXPECT_EQ(symbol.unused(), row.unused);
        EXPECT_DOUBLE_EQ(symbol.direction(), row.direction);
        EXPECT_EQ(symbol.transportType(), row.transport);
        // Every row expects visible(), including the invalid and area types, so visibility does
        // not follow from a record's type.
        EXPECT_TRUE(symbol.visible());
    }
}

// Absent text members read as empty optionals, except the description, which reads as an empty
// string.
TEST(SymbolCatalogue, ReadsTextMembers) {
    const auto catalogue = SymbolCatalogue::fromJSON(
        R"([{"symbol": "\\#", "tocall": "OD", "description": "Digipeater", "icon": "OD", "overlay": "D",
             "garmin": "g1"}, {"symbol": "/x"}])");
    const auto& full = *catalogue.symbols().at("\\#");
    EXPECT_EQ(full.tocall(), "OD");
    EXPECT_EQ(full.symbolDescription(), "Digipeater");
    EXPECT_EQ(full.iconName(), "OD");
    EXPECT_EQ(full.overlay(), "D");
    EXPECT_EQ(full.garmin(), "g1");
    const auto& bare = *catalogue.symbols().at("/x");
    EXPECT_FALSE(bare.tocall());
    EXPECT_EQ(bare.symbolDescription(), "");
    EXPECT_FALSE(bare.iconName());
    EXPECT_FALSE(bare.overlay());
    EXPECT_FALSE(bare.garmin());
}

// Both the map and the code-indexed table must hold the second record, as the same shared
// instance, so lookup and symbols() never disagree after a replacement.
TEST(SymbolCatalogue, LaterRecordReplacesEarlier) {
    const auto catalogue = SymbolCatalogue::fromJSON(
        R"([{"symbol": "/>", "description": "first"}, {"symbol": "/>", "description": "second"}])");
    EXPECT_EQ(catalogue.symbols().size(), 1u);
    EXPECT_EQ(catalogue.lookup(U'/', U'>')->symbolDescription(), "second");
    EXPECT_EQ(catalogue.lookup(U'/', U'>'), catalogue.symbols().at("/>"));
}

// lookup reaches only two-character keys whose first character is a table: the one-character key
// "/" is not found as ('/', '/'), and "D&" is unused because an overlay selects the alternate
// table. A code above ASCII is still found, and with overlay 'Z' gives a new symbol carrying the
// alternate entry's description under the combined text "Z" plus that code.
TEST(SymbolCatalogue, LooksUpOnlyTwoCharacterKeys) {
    const auto catalogue = SymbolCatalogue::fromJSON(
        R"([{"symbol": "/"}, {"symbol": "D&"}, {"symbol": "\\\u00e9", "description": "wide"}])");
    EXPECT_EQ(catalogue.lookup(U'/', U'/'), Symbol::invalid()) << "the key is \"//\", not \"/\"";
    EXPECT_EQ(catalogue.lookup(U'D', U'&'), Symbol::invalid()) << "an overlay selects the alternate table";
    EXPECT_EQ(catalogue.lookup(U'\\', U'\u00e9')->symbolDescription(), "wide");
    const auto overlaid = catalogue.lookup(U'Z', U'\u00e9');
    EXPECT_EQ(overlaid->combined(), "Z\u00e9");
    EXPECT_EQ(overlaid->symbolDescription(), "wide");
}

// Every row must raise nlohmann::json::exception: wrong shapes, a missing or empty "symbol" even
// after a good record, members of the wrong kind, and an "unused" given as text or as a non-whole
// number.
TEST(SymbolCatalogue, RejectsMalformedText) {
    const std::vector<std::pair<const char*, std::string>> rows = {
        {"not JSON", "[{"},
        {"empty text", ""},
        {"an object, not a list", R"({"symbol": "/>"})"},
        {"an entry that is no object", R"([["/>"]])"},
        {"no symbol", R"([{"description": "x"}])"},
        {"empty symbol", R"([{"symbol": "/>"}, {"symbol": ""}])"},
        {"symbol not a text", R"([{"symbol": 62}])"},
        {"tocall not a text", R"([{"symbol": "/>", "tocall": 1}])"},
        {"unused as text", R"([{"symbol": "/>", "unused": "1"}])"},
        {"unused not whole", R"([{"symbol": "/>", "unused": 1.5}])"},
        {"direction as text", R"([{"symbol": "/>", "direction": "north"}])"},
        {"type not a text", R"([{"symbol": "/>", "type": 3}])"},
    };
    for (const auto& [name, text] : rows) {
        SCOPED_TRACE(name);
        EXPECT_THROW(SymbolCatalogue::fromJSON(text), nlohmann::json::exception);
    }
}

// Each way of failing must log one line containing the given text and leave the catalogue empty,
// yet the area object and the icons of well-known symbols still come from the sheets, while an
// icon only a record would name ("MV") is absent.
TEST(SymbolCatalogue, MissingOrBrokenFileLeavesItEmptyAndLogsOnce) {
    orvia::testing::TempDir dir;
    std::ofstream(dir / "broken.json") << R"([{"symbol": "/>"}, {"symbol": ""}])";
    struct Row {
        const char* name;
        std::optional<std::filesystem::path> file;
        std::string logged;
    };
    // The first row passes whatever Resources returns for a name absent from the folder; the
    // expected message shows load treats it as not located rather than as an unreadable file.
    const std::vector<Row> rows = {
        {"not located", tessaly::Resources(dir.path()).path("symbols", "json"),
         "error Could not find symbols json file"},
        {"not there", dir / "absent.json", "absent.json"},
        {"a folder", dir.path(), "Could not read the symbols file"},
        {"malformed", dir / "broken.json", "must not be empty"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        orvia::testing::LogCapture log;
        const auto catalogue = SymbolCatalogue::load(row.file);
        EXPECT_EQ(lineCount(log.text()), 1u) << log.text();
        EXPECT_NE(log.text().find(row.logged), std::string::npos) << log.text();
        EXPECT_TRUE(catalogue.symbols().empty());
        // With nothing loaded, a primary code and an overlaid one both give the shared invalid
        // symbol, while 'l' still gives the area object.
        EXPECT_EQ(catalogue.lookup(U'/', U'>'), Symbol::invalid());
        EXPECT_EQ(catalogue.lookup(U'3', U'#'), Symbol::invalid());
        EXPECT_EQ(catalogue.lookup(U'\\', U'l'), Symbol::areaObject());
        // The well-known icons are still drawn from the sheets.
        EXPECT_TRUE(catalogue.imageAddress("HW", tessaly::SymbolImageSize::px24));
        // "HW" and "unknown" are icons of well-known symbols, so they resolve without any record.
        EXPECT_TRUE(catalogue.imageAddress("unknown", tessaly::SymbolImageSize::px24));
        EXPECT_FALSE(catalogue.imageAddress("MV", tessaly::SymbolImageSize::px24));
    }
}

// Both records name "car"; the address must be the primary record's sheet 0 because that record is
// read first and keeps the name.
TEST(SymbolCatalogue, LoadsAFile) {
    orvia::testing::TempDir dir;
    std::ofstream(dir / "symbols.json") << R"([{"symbol": "/>", "icon": "car"}, {"symbol": "\\>", "icon": "car"}])";
    orvia::testing::LogCapture log;
    const auto catalogue = SymbolCatalogue::load(tessaly::Resources(dir.path()).path("symbols", "json"));
    EXPECT_EQ(lineCount(log.text()), 0u) << log.text();
    EXPECT_EQ(catalogue.symbols().size(), 2u);
    const auto address = catalogue.imageAddress("car", tessaly::SymbolImageSize::px24);
    ASSERT_TRUE(address);
    EXPECT_EQ(address->sheet, "symbols/aprs-symbols-24-0.png") << "the first record that names an icon keeps it";
}

// Only a "/" or "\\" table with a one-character ASCII code from "!" to "~" registers an icon: a
// blank code, an overlay table, a code beyond ASCII and a three-character text all leave their
// icon unknown.
TEST(SymbolCatalogue, IconsOnlyFromSheetCells) {
    const auto catalogue = SymbolCatalogue::fromJSON(
        R"([{"symbol": "/ ", "icon": "blank"}, {"symbol": "D#", "icon": "overlaid"}, {"symbol": "/~", "icon": "tilde"},
            {"symbol": "\\\u00e9", "icon": "wide"}, {"symbol": "/>>", "icon": "long"}])");
    for (const char* name : {"blank", "overlaid", "wide", "long"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(catalogue.imageAddress(name, tessaly::SymbolImageSize::px24));
    }
    // "/~" is cell '~' minus '!' = 93, so row 93 / 16 = 5 and column 93 % 16 = 13 of sheet 0; at
    // px48 the address names the "@2x" file of the 24-pixel sheet with a size of 48.
    const auto tilde = catalogue.imageAddress("tilde", tessaly::SymbolImageSize::px48);
    ASSERT_TRUE(tilde);
    EXPECT_EQ(*tilde, (tessaly::SymbolImageAddress{"symbols/aprs-symbols-24-0@2x.png", 5, 13, 48}));
}

}  // namespace
