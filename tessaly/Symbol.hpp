#pragma once

// An APRS symbol: a table character and a code character that together pick
// the icon a station, object or item is drawn with.
//
//   4903.50N/07201.75W>   table "/" (primary), code ">"   -> car
//   4903.50N\07201.75W#   table "\" (alternate), code "#" -> digipeater, green star
//   4903.50N307201.75W#   table "3": the alternate "#" with the overlay "3"
//
// Any table character other than "/" selects the alternate table; a letter or
// digit there is also drawn over the icon as an overlay. Known symbols come
// from the catalogue (SymbolCatalogue, built once per process from the
// "symbols.json" resource); a handful of well-known ones exist without it.
//
// Symbols are shared objects: catalogue entries and well-known symbols are one
// instance each for the whole process, an overlaid symbol is a new instance
// at each look-up. The few settable fields are guarded, so a change made on
// one thread is safely seen by every holder of the instance.
//
// No images here: a symbol addresses its icon as a cell of the sprite sheets
// installed beside the program (iconAddress), and the program slices them.

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tessaly {

// The sizes in which the sprite sheets exist (pixels per symbol edge).
enum class SymbolImageSize { px24 = 24, px48 = 48, px64 = 64 };

// Where an icon sits: a cell of a sprite sheet. `sheet` is the sheet's path
// relative to the resource folder ("symbols/aprs-symbols-24-1.png"); cells are
// `size` pixels square, 16 to a row.
struct SymbolImageAddress {
    std::string_view sheet;
    int row = 0;
    int column = 0;
    int size = 0;

    int x() const { return column * size; }
    int y() const { return row * size; }
    bool operator==(const SymbolImageAddress&) const = default;
};

class Symbol {
public:
    enum class SymbolType { invalid, regular, mobile, weather, areaObject, signpost };
    // Numbered as the map routing numbers its means of travel.
    enum class TransportType { automobile = 1, walking = 2, transit = 4 };
    enum class OverlayColor { black, white };

    static constexpr char32_t primaryTable = U'/';
    static constexpr char32_t alternateTable = U'\\';

    // A symbol from all its parts; combined is table followed by code.
    Symbol(char32_t table, char32_t code, SymbolType type, bool visible, std::optional<std::string> iconName,
           std::optional<std::string> tocall, std::string description, bool unused);
    // A plain visible symbol of the regular type from texts.
    Symbol(std::string table, std::string code, std::optional<std::string> tocall, std::string description);
    // The overlaid form of `baseSymbol`: table and overlay are `overlay`,
    // combined is `overlay` followed by the base's code.
    Symbol(const Symbol& baseSymbol, std::string overlay);

    Symbol(const Symbol&) = delete;
    Symbol& operator=(const Symbol&) = delete;

    // Looks up the symbol of a table character and a code character (pass
    // received bytes as their own code points, 0 to 255). Never fails:
    // unknown pairs give invalid().
    static std::shared_ptr<Symbol> lookupSymbol(char32_t table, char32_t code);
    // The first character of the text as table, the last as code; an empty
    // text gives invalid().
    static std::shared_ptr<Symbol> lookupSymbol(std::string_view combined);
    // Every catalogue symbol by its combined text.
    static const std::unordered_map<std::string, std::shared_ptr<Symbol>>& allSymbols();

    // "mobile", "weather", "invalid", "area", "signpost"; anything else regular.
    static SymbolType symbolTypeFrom(std::optional<std::string_view> text);

    // Well-known symbols, created once on first use.
    static const std::shared_ptr<Symbol>& weatherStation();
    static const std::shared_ptr<Symbol>& weatherSite();
    static const std::shared_ptr<Symbol>& areaObject();
    static const std::shared_ptr<Symbol>& signpost();
    static const std::shared_ptr<Symbol>& invalid();
    static const std::shared_ptr<Symbol>& openCircle();
    static const std::shared_ptr<Symbol>& filledCircle();
    static const std::shared_ptr<Symbol>& line();
    static const std::shared_ptr<Symbol>& filledBox();
    static const std::shared_ptr<Symbol>& openBox();
    static const std::shared_ptr<Symbol>& openTriangle();
    static const std::shared_ptr<Symbol>& filledTriangle();
    static const std::shared_ptr<Symbol>& polyline();

    // The catalogue entry form (keys "symbol", "tocall", "description",
    // "icon", "overlay", "garmin", "direction", "transport", "unused",
    // "type"). Throws nlohmann::json::exception when the record is malformed
    // or its "symbol" text is empty.
    static std::shared_ptr<Symbol> fromJSON(const nlohmann::json& record);
    // The stored form: "symbol", "tocall", "icon" and "overlay" when present,
    // "description", and "unused" 1 only for an unused symbol.
    nlohmann::json toJSON() const;

    const std::string& combined() const { return combined_; }
    const std::string& table() const { return table_; }
    const std::string& code() const { return code_; }
    const std::optional<std::string>& tocall() const { return facts_->tocall; }
    const std::string& symbolDescription() const { return facts_->description; }
    const std::optional<std::string>& iconName() const { return facts_->iconName; }
    bool visible() const { return visible_; }
    bool unused() const { return unused_; }
    // Degrees the icon image faces; the map turns it by a station's course.
    double direction() const { return direction_; }

    std::optional<std::string> overlay() const;
    void setOverlay(std::optional<std::string> overlay);
    SymbolType type() const { return type_.load(std::memory_order_acquire); }
    void setType(SymbolType type) { type_.store(type, std::memory_order_release); }
    std::optional<TransportType> transportType() const;
    void setTransportType(std::optional<TransportType> transport);
    std::optional<std::string> garmin() const;
    void setGarmin(std::optional<std::string> garmin);

    bool isValid() const { return type() != SymbolType::invalid; }
    bool isPrimary() const { return !table_.empty() && table_.front() == '/'; }
    // Dark text on the few light icons, white on the rest.
    OverlayColor overlayColor() const;
    // The sheet cell of the icon named iconName(); without an icon name, or
    // when no image of that name exists, the icon of invalid(); none when
    // that is missing too.
    std::optional<SymbolImageAddress> iconAddress(SymbolImageSize size) const;

    // Same table and code texts; nothing else is compared.
    friend bool operator==(const Symbol& a, const Symbol& b) { return a.table_ == b.table_ && a.code_ == b.code_; }

private:
    // The texts an overlaid symbol shares with its base, so that an overlay
    // look-up copies no strings.
    struct Facts {
        std::optional<std::string> tocall;
        std::string description;
        std::optional<std::string> iconName;
    };

    struct Parts {
        std::string combined, table, code;
        Facts facts;
        SymbolType type = SymbolType::regular;
        bool visible = true;
        bool unused = false;
        double direction = 90;
        std::optional<std::string> overlay, garmin;
        std::optional<TransportType> transport;
    };
    explicit Symbol(Parts parts);
    static Parts partsOf(std::string table, std::string code, std::optional<std::string> tocall,
                         std::string description);

    std::string combined_;
    std::string table_;
    std::string code_;
    std::shared_ptr<const Facts> facts_;
    bool visible_ = true;
    bool unused_ = false;
    double direction_ = 90;
    std::atomic<SymbolType> type_{SymbolType::regular};
    std::atomic<int> transport_{0};  // TransportType, 0 for none

    mutable std::mutex textMutex_;  // guards overlay_ and garmin_
    std::optional<std::string> overlay_;
    std::optional<std::string> garmin_;
};

void to_json(nlohmann::json& json, const Symbol& symbol);

}  // namespace tessaly

// Lets records embed a symbol: json["tacticalSymbol"].get<std::shared_ptr<Symbol>>().
// A null pointer is written as null, and null reads back as a null pointer.
namespace nlohmann {
template <>
struct adl_serializer<std::shared_ptr<tessaly::Symbol>> {
    static void to_json(json& j, const std::shared_ptr<tessaly::Symbol>& symbol);
    static void from_json(const json& j, std::shared_ptr<tessaly::Symbol>& symbol);
};
}  // namespace nlohmann
