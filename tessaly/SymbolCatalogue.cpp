/*
 * Loads the symbol catalogue once per process from a JSON list and answers look-ups and icon-cell
 * queries from it. fromJSON turns each record into a Symbol, registers its icon cell and stores it
 * by combined text. Only after every record does it call buildIndex, so the ASCII arrays point at
 * the last record kept for each key. lookup uses those arrays for codes below 0x80 and the map for
 * other code points, making an overlaid copy when the table character is a letter or number. Any
 * load failure is logged and yields a catalogue holding only the constructor's well-known icons.
 */
#include "tessaly/SymbolCatalogue.hpp"

#include "tessaly/UTF8.hpp"
#include "tessaly/platform/Log.hpp"
#include "tessaly/platform/Resources.hpp"

#include <nlohmann/json.hpp>
#include <unicode/uchar.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tessaly {

namespace {

// Sheets start at code '!' (0x21) and hold 96 cells, 16 per row, so six rows cover codes 0x21
// through 0x80. Code '>' (0x3E) is cell 29, which is row 1, column 13.
constexpr char32_t firstSheetCode = U'!';
constexpr int sheetColumns = 16;
constexpr int sheetCells = 96;

// Letters and numbers of any script overlay the alternate table.
bool isLetterOrNumber(char32_t c) {
    // ASCII is decided without ICU; values past U+10FFFF are refused before the cast to UChar32.
    if (c < 0x80) return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
    if (c > 0x10FFFF) return false;
    const auto scalar = static_cast<UChar32>(c);
    return u_hasBinaryProperty(scalar, UCHAR_ALPHABETIC) ||
           u_getIntPropertyValue(scalar, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isScalarValue(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// The sheet of the primary (0) or alternate (1) table in one size.
std::string_view sheetFile(int sheet, SymbolImageSize size) {
    // The 48-pixel size uses the double-resolution 24-pixel sheets; a size outside the enum gives
    // an empty path.
    switch (size) {
        case SymbolImageSize::px24:
            return sheet == 0 ? "symbols/aprs-symbols-24-0.png" : "symbols/aprs-symbols-24-1.png";
        case SymbolImageSize::px48:
            return sheet == 0 ? "symbols/aprs-symbols-24-0@2x.png" : "symbols/aprs-symbols-24-1@2x.png";
        case SymbolImageSize::px64:
            return sheet == 0 ? "symbols/aprs-symbols-64-0.png" : "symbols/aprs-symbols-64-1.png";
    }
    return {};
}

}  // namespace

SymbolCatalogue::SymbolCatalogue() {
    // The well-known symbols drawn from the sheets keep their own cells even
    // when the catalogue is empty; "unknown" is the placeholder after "~".
    for (const auto* symbol : {&Symbol::invalid(), &Symbol::weatherStation(), &Symbol::weatherSite(),
                               &Symbol::signpost()}) {
        registerIcon(**symbol);
    }
}

// Throws on text that is not JSON, on a non-list and on any malformed record, so one bad record
// rejects the whole file. A later record with the same combined text replaces the earlier one in
// the map, but an icon name keeps the cell of the first symbol that registered it.
SymbolCatalogue SymbolCatalogue::fromJSON(std::string_view text) {
    const auto list = nlohmann::json::parse(text);
    if (!list.is_array()) {
        throw nlohmann::json::type_error::create(
            302, std::string("the symbol catalogue must be a list, not ") + list.type_name(), &list);
    }
    SymbolCatalogue catalogue;
    for (const auto& record : list) {
        auto symbol = Symbol::fromJSON(record);
        catalogue.registerIcon(*symbol);
        std::string key = symbol->combined();
        catalogue.symbols_.insert_or_assign(std::move(key), std::move(symbol));
    }
    catalogue.buildIndex();
    return catalogue;
}

// A missing path, a failed read or a failed parse each log an error and return the default
// catalogue, which holds the well-known icons but no symbols.
SymbolCatalogue SymbolCatalogue::load(const std::optional<std::filesystem::path>& file) {
    if (!file) {
        TLOG_ERROR("Could not find symbols json file");
        return {};
    }
    std::ifstream in(*file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // A file that failed to open is caught here too, since nothing was read from it.
    if (!in || in.bad()) {
        TLOG_ERROR("Could not read the symbols file {}: {}", file->string(), std::strerror(errno));
        return {};
    }
    try {
        return fromJSON(text.view());
    } catch (const std::exception& error) {
        TLOG_ERROR("Could not read the symbols file {}: {}", file->string(), error.what());
        return {};
    }
}

const SymbolCatalogue& SymbolCatalogue::shared() {
    // A function-local static: the first caller loads the file, concurrent first calls wait for
    // it, and a failed load is not retried for the rest of the process.
    static const SymbolCatalogue catalogue = load(Resources::standard().path("symbols", "json"));
    return catalogue;
}

// Any table other than '/' is treated as the alternate table, and code 'l' under any such table
// gives areaObject at once. Unknown codes and non-scalar values give invalid(). Example: table '3'
// with code '#' finds the \# entry and returns a new Symbol with overlay "3" and combined "3#".
// Table '&' with code '#' returns the shared \# instance itself, since '&' is not a letter or
// number.
std::shared_ptr<Symbol> SymbolCatalogue::lookup(char32_t table, char32_t code) const {
    const bool primary = table == Symbol::primaryTable;
    // The key "\l" is the area object's own, whatever overlay came with it.
    if (!primary && code == U'l') return Symbol::areaObject();

    const std::shared_ptr<Symbol>* entry = nullptr;
    if (code < 0x80) {
        const auto& slot = ascii_[primary ? 0 : 1][code];
        if (slot) entry = &slot;
    } else if (isScalarValue(code) && !symbols_.empty()) {
        std::string key(1, primary ? '/' : '\\');
        appendUTF8(key, code);
        if (const auto found = symbols_.find(key); found != symbols_.end()) entry = &found->second;
    }
    if (!entry) return Symbol::invalid();
    if (isLetterOrNumber(table)) {
        std::string overlay;
        appendUTF8(overlay, table);
        return std::make_shared<Symbol>(**entry, std::move(overlay));
    }
    return *entry;
}

std::optional<SymbolImageAddress> SymbolCatalogue::imageAddress(std::string_view iconName,
                                                                SymbolImageSize size) const {
    const auto found = icons_.find(std::string(iconName));
    if (found == icons_.end()) return std::nullopt;
    // Example: cell 29 at 24 pixels is row 1, column 13, placed at x 312, y 24.
    const Cell cell = found->second;
    return SymbolImageAddress{.sheet = sheetFile(cell.sheet, size),
                              .row = cell.index / sheetColumns,
                              .column = cell.index % sheetColumns,
                              .size = static_cast<int>(size)};
}

// Only symbols that have an icon name, a two-byte combined text, a one-byte code and a table of
// '/' or '\' get a cell; the code byte minus 0x21 is the cell index. Codes below '!' wrap around
// in the unsigned subtraction and fail the 96 check, as do codes above 0x80. 0x7F, the invalid
// symbol, becomes cell 94.
void SymbolCatalogue::registerIcon(const Symbol& symbol) {
    const auto& name = symbol.iconName();
    if (!name) return;
    const auto& table = symbol.table();
    const auto& code = symbol.code();
    if (symbol.combined().size() != 2 || code.size() != 1 || (table != "/" && table != "\\")) return;
    const auto index = static_cast<char32_t>(static_cast<uint8_t>(code.front())) - firstSheetCode;
    if (index >= sheetCells) return;
    // The first symbol that carries a name keeps it.
    icons_.try_emplace(*name, Cell{static_cast<uint8_t>(table == "/" ? 0 : 1), static_cast<uint8_t>(index)});
}

// Copies the pointers of two-byte '/' and '\' keys with an ASCII code into the arrays, so the
// arrays and the map share the same instances. It must run after every insert.
void SymbolCatalogue::buildIndex() {
    for (const auto& [key, symbol] : symbols_) {
        if (key.size() != 2 || (key[0] != '/' && key[0] != '\\')) continue;
        const auto code = static_cast<uint8_t>(key[1]);
        if (code < 0x80) ascii_[key[0] == '/' ? 0 : 1][code] = symbol;
    }
}

}  // namespace tessaly
