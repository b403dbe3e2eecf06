#pragma once

// The catalogue of known symbols, read from a JSON list of symbol records
// (the keys of Symbol::fromJSON):
//
//   [ {"symbol": "/>", "tocall": "MV", "description": "Car", "icon": "MV", "type": "mobile"}, ... ]
//
// A later record replaces an earlier one with the same "symbol" text. The
// process-wide catalogue (shared()) is built once, on first use, from the
// resource "symbols.json"; a missing or unreadable file is logged and leaves
// it empty, so every look-up but the area object then gives Symbol::invalid().
//
// Look-ups are on the packet decoder's path: the primary and alternate
// entries of ASCII codes sit in a table indexed by code, and a look-up
// allocates nothing except the new instance of an overlaid symbol.
//
// Icons: an icon name names the sprite-sheet cell of the first record that
// carries it (the cell of a symbol is its code minus "!", 16 cells to a row,
// sheet 0 for the primary table, 1 for the alternate), besides the icons of
// the well-known symbols that sit in the sheets (the placeholder "unknown" is
// the cell after "~" of the alternate sheet).

#include "tessaly/Symbol.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tessaly {

class SymbolCatalogue {
public:
    // An empty catalogue.
    SymbolCatalogue();

    // Throws nlohmann::json::exception when the text is not a list of valid
    // symbol records.
    static SymbolCatalogue fromJSON(std::string_view text);
    // Reads the file, or, without one or when reading or decoding fails,
    // logs why and returns an empty catalogue. Never throws.
    static SymbolCatalogue load(const std::optional<std::filesystem::path>& file);
    // The catalogue of the process, loaded from the "symbols.json" resource
    // on first use (safe when several threads get there at once).
    static const SymbolCatalogue& shared();

    // See Symbol::lookupSymbol(char32_t, char32_t).
    std::shared_ptr<Symbol> lookup(char32_t table, char32_t code) const;
    const std::unordered_map<std::string, std::shared_ptr<Symbol>>& symbols() const { return symbols_; }
    // The sheet cell of the image with this icon name, if there is one.
    std::optional<SymbolImageAddress> imageAddress(std::string_view iconName, SymbolImageSize size) const;

private:
    struct Cell {
        uint8_t sheet;  // 0 primary, 1 alternate
        uint8_t index;  // code - '!'
    };

    void registerIcon(const Symbol& symbol);
    void buildIndex();

    std::unordered_map<std::string, std::shared_ptr<Symbol>> symbols_;
    // [0][code] primary, [1][code] alternate, for codes below 0x80.
    std::array<std::array<std::shared_ptr<Symbol>, 128>, 2> ascii_{};
    std::unordered_map<std::string, Cell> icons_;
};

}  // namespace tessaly
