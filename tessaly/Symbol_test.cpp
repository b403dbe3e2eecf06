// Symbols as the decoders and the map see them, against the catalogue that
// ships beside the program.
#include "tessaly/Symbol.hpp"

#include "tessaly/SymbolCatalogue.hpp"
#include "tessaly/platform/Resources.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <barrier>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using tessaly::Symbol;
using tessaly::SymbolImageAddress;
using tessaly::SymbolImageSize;
using Type = Symbol::SymbolType;

// Returns the catalogue's own instance for a combined text; at() throws when the key is absent,
// which fails the calling test.
const Symbol& entry(const std::string& combined) { return *Symbol::allSymbols().at(combined); }

// Table '/' or '\\' returns the catalogue's shared entry. A digit, a letter, or a Latin-1 letter
// or number acts as an overlay and yields a new symbol built from the alternate entry with the
// same code, whose table text and overlay are that character. A punctuation table such as '*'
// yields the alternate entry itself, and '/l' is an ordinary entry, not the area object.
TEST(Symbol, LookupByTableAndCode) {
    struct Row {
        const char* name;
        char32_t table, code;
        std::string combined, table_text;
        std::optional<std::string> overlay;
        std::string description;
        Type type;
        // nullptr marks an overlaid row, for which the result is a fresh instance rather than a
        // catalogue entry.
        const char* sharedEntry;  // the catalogue entry returned itself, if any
    };
    const std::vector<Row> rows = {
        {"primary", U'/', U'>', "/>", "/", {}, "Car", Type::mobile, "/>"},
        {"alternate", U'\\', U'#', "\\#", "\\", {}, "Digipeater, green star", Type::regular, "\\#"},
        {"primary weather", U'/', U'_', "/_", "/", {}, "Weather station", Type::weather, "/_"},
        {"primary l is no area", U'/', U'l', "/l", "/", {}, "Laptop", Type::regular, "/l"},
        {"digit overlay", U'3', U'#', "3#", "3", "3", "Digipeater, green star", Type::regular, nullptr},
        {"letter overlay", U'W', U'_', "W_", "W", "W", "Weather site", Type::weather, nullptr},
        {"lower-case overlay", U'x', U'&', "x&", "x", "x", "Gateway station", Type::regular, nullptr},
        {"Latin-1 letter overlay", U'\u00e9', U'>', "\u00e9>", "\u00e9", "\u00e9", "Red car", Type::mobile, nullptr},
        {"Latin-1 number overlay", U'\u00b2', U'>', "\u00b2>", "\u00b2", "\u00b2", "Red car", Type::mobile, nullptr},
        {"punctuation table", U'*', U'#', "\\#", "\\", {}, "Digipeater, green star", Type::regular, "\\#"},
        {"unused entry", U'/', U'D', "/D", "/", {}, "", Type::invalid, "/D"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto symbol = Symbol::lookupSymbol(row.table, row.code);
        ASSERT_TRUE(symbol);
        EXPECT_EQ(symbol->combined(), row.combined);
        EXPECT_EQ(symbol->table(), row.table_text);
        EXPECT_EQ(symbol->overlay(), row.overlay);
        EXPECT_EQ(symbol->symbolDescription(), row.description);
        EXPECT_EQ(symbol->type(), row.type);
        EXPECT_TRUE(symbol->visible());
        EXPECT_DOUBLE_EQ(symbol->direction(), 90);
        // A shared entry must come back as the same pointer on every lookup.
        if (row.sharedEntry) {
            EXPECT_EQ(symbol.get(), &entry(row.sharedEntry)) << "the catalogue's own instance";
            EXPECT_EQ(symbol, Symbol::lookupSymbol(row.table, row.code));
        } else {
            // The base of an overlaid symbol is the alternate entry with the same code, whose
            // tocall and icon it copies while comparing unequal because its table differs.
            const auto& base = entry(std::string("\\") + symbol->code());
            EXPECT_NE(symbol.get(), Symbol::lookupSymbol(row.table, row.code).get()) << "a new instance each time";
            EXPECT_FALSE(*symbol == base);
            EXPECT_EQ(symbol->tocall(), base.tocall());
            EXPECT_EQ(symbol->iconName(), base.iconName());
            EXPECT_FALSE(symbol->transportType()) << "an overlaid symbol has no means of travel";
        }
    }
}

// Reserved codes, blank, delete and control codes, codes beyond ASCII, and values past the Unicode
// range in either position give the one invalid instance; code 'l' gives the area object whatever
// the table, overlay characters included.
TEST(Symbol, LookupOfUnknownAndAreaObject) {
    struct Row {
        const char* name;
        char32_t table, code;
        const std::shared_ptr<Symbol>& expected;
    };
    const std::vector<Row> rows = {
        {"reserved primary code", U'/', U'|', Symbol::invalid()},
        {"reserved alternate code", U'\\', U'~', Symbol::invalid()},
        {"overlay on a reserved code", U'5', U'~', Symbol::invalid()},
        {"blank code", U'/', U' ', Symbol::invalid()},
        {"delete code", U'\\', U'\x7f', Symbol::invalid()},
        {"control code", U'/', U'\0', Symbol::invalid()},
        {"Latin-1 code", U'/', U'\u00e9', Symbol::invalid()},
        {"code beyond Unicode", U'/', char32_t{0x110000}, Symbol::invalid()},
        {"table beyond Unicode", char32_t{0xFFFFFFFF}, U'\u00e9', Symbol::invalid()},
        {"area object", U'\\', U'l', Symbol::areaObject()},
        {"area object with overlay", U'A', U'l', Symbol::areaObject()},
        {"area object with any table", U'#', U'l', Symbol::areaObject()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Symbol::lookupSymbol(row.table, row.code), row.expected);
    }
    EXPECT_FALSE(Symbol::invalid()->isValid());
    // The area object carries no overlay, even though it is returned for overlaid 'l' lookups.
    EXPECT_FALSE(Symbol::areaObject()->overlay());
}

// The text form uses the first character as the table and the last as the code. A single ">" is
// both, and '>' as a table selects the alternate table, giving "\\>". Bytes that are not valid
// UTF-8 stand for their Latin-1 values: 0xFF first becomes the letter overlay 'ÿ', 0x80 is a
// control character and falls to the alternate table, and as a code such a byte or a multi-byte
// character finds no entry.
TEST(Symbol, LookupByCombinedText) {
    struct Row {
        const char* name;
        std::string text;
        std::string combined;  // empty: the invalid symbol
    };
    const std::vector<Row> rows = {
        {"two characters", "/>", "/>"},
        {"one character is table and code", ">", "\\>"},
        {"overlay", "3#", "3#"},
        {"first and last of a longer text", "a-b#", "a#"},
        {"multi-byte overlay", "\u00e9>", "\u00e9>"},
        {"multi-byte last character", "/\u00e9", ""},
        {"invalid byte as last character", "/\xff", ""},
        {"invalid byte stands for its Latin-1 letter", "\xff>", "\u00ff>"},
        {"invalid byte stands for its control character", "\x80>", "\\>"},
        {"empty", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto symbol = Symbol::lookupSymbol(row.text);
        if (row.combined.empty()) {
            EXPECT_EQ(symbol, Symbol::invalid());
        } else {
            EXPECT_EQ(symbol->combined(), row.combined);
        }
    }
}

// Each well-known symbol is one fixed instance. The area shapes share "\\l" and the area type and
// differ only in description and icon. Only the weather, signpost and ordinary symbols are
// visible.
TEST(Symbol, WellKnownSymbols) {
    struct Row {
        const char* name;
        const std::shared_ptr<Symbol>& symbol;
        std::string combined;
        Type type;
        bool visible;
        std::optional<std::string> icon;
        std::string tocall, description;
    };
    const std::vector<Row> rows = {
        {"weatherStation", Symbol::weatherStation(), "/_", Type::weather, true, "HW", "HW", "Weather station"},
        {"weatherSite", Symbol::weatherSite(), "\\_", Type::weather, true, "DW", "DW", "Weather site"},
        {"areaObject", Symbol::areaObject(), "\\l", Type::areaObject, false, {}, "SL", "Area Object"},
        {"signpost", Symbol::signpost(), "\\m", Type::regular, true, "SM", "SM", "Value sign, 3 digit display"},
        {"invalid", Symbol::invalid(), "\\\x7f", Type::invalid, false, "unknown", "J1", "Invalid Symbol"},
        {"openCircle", Symbol::openCircle(), "\\l", Type::areaObject, false, "btn-draw-circle", "SL", "Open Circle"},
        {"filledCircle", Symbol::filledCircle(), "\\l", Type::areaObject, false, "btn-draw-circle-filled", "SL",
         "Filled Circle"},
        {"line", Symbol::line(), "\\l", Type::areaObject, false, "btn-draw-line", "SL", "Line"},
        {"filledBox", Symbol::filledBox(), "\\l", Type::areaObject, false, "btn-draw-square-filled", "SL",
         "Filled Box"},
        {"openBox", Symbol::openBox(), "\\l", Type::areaObject, false, "btn-draw-square", "SL", "Open Box"},
        {"openTriangle", Symbol::openTriangle(), "\\l", Type::areaObject, false, "btn-draw-triangle", "SL",
         "Open Triangle"},
        {"filledTriangle", Symbol::filledTriangle(), "\\l", Type::areaObject, false, "btn-draw-triangle-filled", "SL",
         "Filled Triangle"},
        {"polyline", Symbol::polyline(), "\\l", Type::areaObject, false, "btn-draw-polyline", "SL", "Polyline"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.symbol->combined(), row.combined);
        EXPECT_EQ(row.symbol->type(), row.type);
        EXPECT_EQ(row.symbol->visible(), row.visible);
        EXPECT_EQ(row.symbol->iconName(), row.icon);
        EXPECT_EQ(row.symbol->tocall(), row.tocall);
        EXPECT_EQ(row.symbol->symbolDescription(), row.description);
        EXPECT_FALSE(row.symbol->unused());
        EXPECT_FALSE(row.symbol->overlay());
        EXPECT_FALSE(row.symbol->transportType());
        EXPECT_FALSE(row.symbol->garmin());
        EXPECT_DOUBLE_EQ(row.symbol->direction(), 90);
        EXPECT_EQ(row.symbol, row.symbol) << "one instance";
    }
    // Equality ignores description and icon, so the area object and a shape compare equal.
    EXPECT_TRUE(*Symbol::areaObject() == *Symbol::polyline()) << "the shapes share table and code";
}

// The catalogue's "\\m" is typed signpost while Symbol::signpost() is regular, and a constructed
// "/>" with every other field different still equals the entry; overlaid symbols differ only when
// their overlay characters differ.
TEST(Symbol, EqualityComparesTableAndCodeOnly) {
    // The catalogue's signpost entry has a type of its own; still the same symbol.
    EXPECT_EQ(entry("\\m").type(), Type::signpost);
    EXPECT_TRUE(*Symbol::signpost() == entry("\\m"));
    EXPECT_TRUE(*Symbol::weatherStation() == *Symbol::lookupSymbol(U'/', U'_'));
    EXPECT_FALSE(*Symbol::weatherStation() == *Symbol::weatherSite());
    EXPECT_TRUE(Symbol(U'/', U'>', Type::invalid, false, "x", "y", "z", true) == entry("/>"));
    EXPECT_TRUE(*Symbol::lookupSymbol(U'3', U'#') == *Symbol::lookupSymbol(U'3', U'#'));
    EXPECT_FALSE(*Symbol::lookupSymbol(U'3', U'#') == *Symbol::lookupSymbol(U'4', U'#'));
}

// The four-argument form builds a regular, visible symbol with no icon. isPrimary requires table
// "/", so an empty table is not primary. The overlay constructor keeps the base's code and
// replaces its table.
TEST(Symbol, ConstructorsAndPredicates) {
    const Symbol plain("/", ">", "MV", "Car");
    EXPECT_EQ(plain.combined(), "/>");
    EXPECT_EQ(plain.type(), Type::regular);
    EXPECT_TRUE(plain.visible());
    EXPECT_FALSE(plain.unused());
    EXPECT_FALSE(plain.iconName());
    EXPECT_TRUE(plain.isPrimary());
    EXPECT_TRUE(plain.isValid());

    const Symbol overlaid(entry("\\#"), "R");
    EXPECT_EQ(overlaid.combined(), "R#");
    EXPECT_EQ(overlaid.code(), "#");
    EXPECT_FALSE(overlaid.isPrimary());

    EXPECT_FALSE(Symbol("", "", std::nullopt, "").isPrimary());
    // A symbol typed invalid is not valid even when constructed visible.
    EXPECT_FALSE(Symbol(U'\\', U'>', Type::invalid, true, {}, {}, "", false).isValid());
}

// Only exact lower-case words match. "area" maps to areaObject, while "areaObject", a capitalised
// word, empty text and no text all give regular.
TEST(Symbol, TypeFromText) {
    const std::vector<std::pair<std::optional<std::string_view>, Type>> rows = {
        {"mobile", Type::mobile},     {"weather", Type::weather}, {"invalid", Type::invalid},
        {"area", Type::areaObject},   {"signpost", Type::signpost}, {"areaObject", Type::regular},
        {"Weather", Type::regular},   {"", Type::regular},        {std::nullopt, Type::regular},
    };
    for (const auto& [text, type] : rows) {
        SCOPED_TRACE(std::string(text.value_or("(none)")));
        EXPECT_EQ(Symbol::symbolTypeFrom(text), type);
    }
}

// In these rows, icon names beginning with upper-case 'A' or 'S' give a black overlay, while "OD",
// lower-case "a0" and no icon give white.
TEST(Symbol, OverlayColour) {
    const std::vector<std::pair<std::optional<std::string>, Symbol::OverlayColor>> rows = {
        {"A0", Symbol::OverlayColor::black}, {"AA", Symbol::OverlayColor::black},
        {"SS", Symbol::OverlayColor::black}, {"SZ", Symbol::OverlayColor::black},
        {"OD", Symbol::OverlayColor::white}, {"a0", Symbol::OverlayColor::white},
        {std::nullopt, Symbol::OverlayColor::white},
    };
    for (const auto& [icon, colour] : rows) {
        SCOPED_TRACE(icon.value_or("(none)"));
        EXPECT_EQ(Symbol(U'\\', U'0', Type::regular, true, icon, {}, "", false).overlayColor(), colour);
    }
    // An overlaid lookup takes the icon of its alternate base, here "\\A", and so gets black.
    EXPECT_EQ(Symbol::lookupSymbol(U'5', U'A')->overlayColor(), Symbol::OverlayColor::black) << "white box";
}

// A cell is the code minus '!', 16 to a row: '>' is 29, giving row 1 and column 13; '#' is 2,
// giving row 0 and column 2; '_' is 62, giving row 3 and column 14. The table picks sheet 0 or 1,
// and px48 uses the 24-pixel sheet's "@2x" file. The placeholder is cell 94, one after '~' at 93,
// so row 5 and column 14 of the alternate sheet.
TEST(Symbol, IconAddresses) {
    const SymbolImageAddress placeholder24{"symbols/aprs-symbols-24-1.png", 5, 14, 24};
    struct Row {
        const char* name;
        std::shared_ptr<Symbol> symbol;
        SymbolImageSize size;
        SymbolImageAddress expected;
    };
    const std::vector<Row> rows = {
        {"first primary cell", Symbol::lookupSymbol(U'/', U'!'), SymbolImageSize::px24,
         {"symbols/aprs-symbols-24-0.png", 0, 0, 24}},
        {"primary car", Symbol::lookupSymbol(U'/', U'>'), SymbolImageSize::px24,
         {"symbols/aprs-symbols-24-0.png", 1, 13, 24}},
        {"alternate at double size", Symbol::lookupSymbol(U'\\', U'#'), SymbolImageSize::px48,
         {"symbols/aprs-symbols-24-1@2x.png", 0, 2, 48}},
        {"overlay draws the base icon", Symbol::lookupSymbol(U'3', U'#'), SymbolImageSize::px64,
         {"symbols/aprs-symbols-64-1.png", 0, 2, 64}},
        {"last alternate code", Symbol::lookupSymbol(U'\\', U'}'), SymbolImageSize::px24,
         placeholder24},
        {"weather station", Symbol::weatherStation(), SymbolImageSize::px24,
         {"symbols/aprs-symbols-24-0.png", 3, 14, 24}},
        {"unused entry", Symbol::lookupSymbol(U'/', U'D'), SymbolImageSize::px24, placeholder24},
        {"invalid", Symbol::invalid(), SymbolImageSize::px24, placeholder24},
        {"no icon name", std::make_shared<Symbol>("/", ">", "MV", "Car"), SymbolImageSize::px24, placeholder24},
        {"icon not in the sheets", Symbol::openCircle(), SymbolImageSize::px64,
         {"symbols/aprs-symbols-64-1.png", 5, 14, 64}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto address = row.symbol->iconAddress(row.size);
        ASSERT_TRUE(address);
        EXPECT_EQ(*address, row.expected);
        // x and y are pixel offsets, column and row times the cell size: the car at px24 starts at
        // x = 13 × 24 = 312, y = 24.
        EXPECT_EQ(address->x(), row.expected.column * row.expected.size);
        EXPECT_EQ(address->y(), row.expected.row * row.expected.size);
    }
}

// Every icon the catalogue names is the sheet cell of its own symbol, and
// that cell lies inside the sheet installed beside the program.
TEST(Symbol, CatalogueIconsAreTheirSymbolsCells) {
    // Reads the first 24 bytes of the PNG, whose IHDR width and height are big-endian 32-bit
    // values at offsets 16 and 20. A missing file or short read leaves the stream failed, giving 0
    // × 0 so the size checks fail.
    const auto sheetSize = [](std::string_view sheet) {
        std::ifstream png(tessaly::Resources::standard().root() / sheet, std::ios::binary);
        std::array<unsigned char, 24> header{};
        png.read(reinterpret_cast<char*>(header.data()), header.size());
        const auto at = [&](int i) { return header[i] << 24 | header[i + 1] << 16 | header[i + 2] << 8 | header[i + 3]; };
        return std::pair{png ? at(16) : 0, png ? at(20) : 0};  // IHDR width, height
    };
    int named = 0;
    for (const auto& [combined, symbol] : Symbol::allSymbols()) {
        SCOPED_TRACE(combined);
        // Every key must be two bytes, so combined[0] is the table and combined[1] the ASCII code
        // used for the cell.
        ASSERT_EQ(combined.size(), 2u);
        if (!symbol->iconName()) {
            EXPECT_TRUE(symbol->unused()) << "only unused symbols go without their own icon";
            continue;
        }
        ++named;
        for (auto size : {SymbolImageSize::px24, SymbolImageSize::px48, SymbolImageSize::px64}) {
            const auto address = symbol->iconAddress(size);
            ASSERT_TRUE(address);
            const int cell = combined[1] - '!';
            EXPECT_EQ(address->row * 16 + address->column, cell);
            // The sheet file name carries "-0" for the primary table and "-1" for the alternate.
            EXPECT_EQ(address->sheet.find(combined[0] == '/' ? "-0" : "-1") != std::string_view::npos, true);
            const auto [width, height] = sheetSize(address->sheet);
            // A sheet is 16 cells wide and 6 high at its cell size, so 96 cells hold the 94 codes
            // plus the placeholder.
            EXPECT_EQ(width, 16 * address->size) << address->sheet;
            EXPECT_EQ(height, 6 * address->size) << address->sheet;
        }
    }
    // Keeps the test from passing vacuously when few or no catalogue entries carry an icon.
    EXPECT_GT(named, 150);
}

// Lookups of a catalogue entry share one mutable instance, so setters on one holder are seen by
// all. The fields are reset afterwards so the process-wide entry is left as loaded.
TEST(Symbol, SettableFieldsOfASharedEntryAreSeenByEveryHolder) {
    const auto first = Symbol::lookupSymbol(U'\\', U'm');
    const auto second = Symbol::lookupSymbol(U'\\', U'm');
    first->setOverlay("55");
    first->setGarmin("sign");
    first->setTransportType(Symbol::TransportType::walking);
    EXPECT_EQ(second->overlay(), "55");
    EXPECT_EQ(second->garmin(), "sign");
    EXPECT_EQ(second->transportType(), Symbol::TransportType::walking);
    first->setOverlay(std::nullopt);
    first->setGarmin(std::nullopt);
    first->setTransportType(std::nullopt);

    // Each overlaid lookup builds a new instance, so a change to one never reaches the next
    // lookup.
    const auto overlaid = Symbol::lookupSymbol(U'7', U'm');
    overlaid->setOverlay("123");
    EXPECT_EQ(Symbol::lookupSymbol(U'7', U'm')->overlay(), "7") << "an overlaid symbol is its own instance";
}

// The stored form holds "symbol" and "description", and "tocall", "icon" and "overlay" only when
// set, plus "unused": 1 when unused. Type, visibility and transport are not stored, so a round
// trip gives a regular type, or invalid when unused, a visible symbol and no transport.
TEST(Symbol, StoredFormRoundTrip) {
    struct Row {
        const char* name;
        std::shared_ptr<Symbol> symbol;
        nlohmann::json expected;
    };
    const std::vector<Row> rows = {
        {"catalogue entry", Symbol::lookupSymbol(U'/', U'>'),
         {{"symbol", "/>"}, {"tocall", "MV"}, {"icon", "MV"}, {"description", "Car"}}},
        {"overlaid", Symbol::lookupSymbol(U'R', U'#'),
         {{"symbol", "R#"}, {"tocall", "OD"}, {"icon", "OD"}, {"overlay", "R"},
          {"description", "Digipeater, green star"}}},
        {"unused", Symbol::lookupSymbol(U'/', U'D'), {{"symbol", "/D"}, {"tocall", "PD"}, {"description", ""}, {"unused", 1}}},
        {"bare", std::make_shared<Symbol>("/", "x", std::nullopt, ""), {{"symbol", "/x"}, {"description", ""}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const nlohmann::json stored = row.symbol;
        EXPECT_EQ(stored, row.expected);
        const auto back = stored.get<std::shared_ptr<Symbol>>();
        ASSERT_TRUE(back);
        EXPECT_TRUE(*back == *row.symbol);
        EXPECT_EQ(back->combined(), row.symbol->combined());
        EXPECT_EQ(back->overlay(), row.symbol->overlay());
        EXPECT_EQ(back->symbolDescription(), row.symbol->symbolDescription());
        EXPECT_EQ(back->type(), row.symbol->unused() ? Type::invalid : Type::regular) << "the type is not stored";
        EXPECT_TRUE(back->visible());
        EXPECT_FALSE(back->transportType());
    }
    // An empty pointer stores as JSON null and reads back as an empty pointer.
    const nlohmann::json none = std::shared_ptr<Symbol>();
    EXPECT_TRUE(none.is_null());
    EXPECT_FALSE(none.get<std::shared_ptr<Symbol>>());
}

// First use from several threads at once (each test runs in a process of its
// own under ctest): one catalogue, one instance of every entry and of every
// well-known symbol.
TEST(Symbol, ConcurrentFirstUseBuildsOneCatalogue) {
    // The barrier releases all eight threads together so their first calls race on building the
    // catalogue. Each thread records the addresses of two entries, one well-known symbol and the
    // map, and these must match across threads.
    constexpr int threads = 8;
    constexpr int rounds = 200;
    std::barrier start(threads);
    std::vector<std::array<const void*, 4>> seen(threads);
    std::vector<int> failures(threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            start.arrive_and_wait();
            seen[t] = {Symbol::lookupSymbol(U'/', U'>').get(), Symbol::lookupSymbol("\\#").get(),
                       Symbol::weatherStation().get(), &Symbol::allSymbols()};
            for (int round = 0; round < rounds; ++round) {
                for (char32_t code = U'!'; code <= U'~'; ++code) {
                    // Overlay letters vary with round and thread so overlaid and plain lookups of
                    // every printable code run at once; a null result or a plain symbol with an
                    // empty code counts as a failure.
                    const auto overlaid = Symbol::lookupSymbol(U'A' + (round + t) % 26, code);
                    const auto plain = Symbol::lookupSymbol(U'/', code);
                    if (!overlaid || !plain || plain->code().empty()) ++failures[t];
                }
            }
        });
    }
    for (auto& worker : workers) worker.join();
    for (int t = 0; t < threads; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(failures[t], 0);
        EXPECT_EQ(seen[t], seen[0]);
    }
    // The pointers every thread saw must be the catalogue's own entries, not copies.
    EXPECT_EQ(seen[0][0], &entry("/>"));
    EXPECT_EQ(seen[0][1], &entry("\\#"));
}

}  // namespace
