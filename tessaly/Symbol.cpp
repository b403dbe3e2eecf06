/*
 * Builds APRS symbols and finds them through the shared catalogue. Catalogue records pass through
 * fromJSON into a Parts bundle, and the private Parts constructor moves that bundle into the
 * fields. Tocall, description and icon name go into one immutable Facts block that overlaid copies
 * share by pointer. Text look-ups split a combined symbol into its first and last characters,
 * decoding UTF-8 but letting any stray byte stand for itself. The fields that can change after
 * construction are guarded: overlay and garmin by a mutex, type and transport as atomics, so
 * readers on other threads see whole values.
 */
#include "tessaly/Symbol.hpp"

#include "tessaly/SymbolCatalogue.hpp"
#include "tessaly/UTF8.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace tessaly {

namespace {

using nlohmann::json;

// One character at the front or the back of a text: its code point and how
// many bytes it takes. A byte that starts no valid UTF-8 sequence stands for
// the character of its own value, as received bytes do.
struct Character {
    char32_t value;
    size_t length;
};

// Needs start < text.size(). Only well-formed sequences are decoded. A lead byte outside C2..F4, a
// sequence cut short by the end of the text, a bad continuation byte, an overlong form, a
// surrogate or a value past U+10FFFF all yield the lead byte alone. Example: E2 82 AC gives
// {U+20AC, 3}, while a lone E9 at the end of the text gives {U+00E9, 1}.
Character decodeAt(std::string_view text, size_t start) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[start + i]); };
    const uint8_t lead = byte(0);
    const Character single{lead, 1};
    size_t length;
    char32_t value;
    if (lead < 0x80) return single;
    // C0 and C1 are left out because any two-byte sequence they start is overlong.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return single;
    }
    if (text.size() - start < length) return single;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return single;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // Two-byte overlongs were already excluded by the lead range; three- and four-byte ones are
    // caught here by the smallest value each length may encode.
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (overlong || surrogate || value > 0x10FFFF) return single;
    return {value, length};
}

Character firstCharacter(std::string_view text) { return decodeAt(text, 0); }

// Needs a non-empty text.
Character lastCharacter(std::string_view text) {
    // A character is at most four bytes: find the lead byte of the last one.
    for (size_t back = 1; back <= 4 && back <= text.size(); ++back) {
        const auto byte = static_cast<uint8_t>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;
        const Character found = decodeAt(text, text.size() - back);
        // The lead must span exactly to the end; otherwise the trailing bytes are strays and the
        // last byte stands alone. Example: '/' followed by E2 82 AC finds the lead three back and
        // returns U+20AC. '/' followed by a lone 82 finds '/' two back with length 1, so 0x82
        // itself is returned.
        if (found.length == back) return found;
        break;
    }
    // Also reached when the last four bytes are all continuation bytes, so no lead is found.
    return {static_cast<uint8_t>(text.back()), 1};
}

std::string utf8(char32_t character) {
    std::string text;
    appendUTF8(text, character);
    return text;
}

// A text member that may be absent or null; any other kind of value is a
// malformed record.
std::optional<std::string> optionalText(const json& record, const char* key) {
    const auto it = record.find(key);
    if (it == record.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) {
        throw json::type_error::create(302, std::string("\"") + key + "\" must be a text, not " + it->type_name(),
                                       &record);
    }
    return it->get<std::string>();
}

// No text, like any word other than the three known ones, gives no transport.
std::optional<Symbol::TransportType> transportFrom(const std::optional<std::string>& text) {
    if (text == "automobile") return Symbol::TransportType::automobile;
    if (text == "walking") return Symbol::TransportType::walking;
    if (text == "transit") return Symbol::TransportType::transit;
    return std::nullopt;
}

// Absent or null means used. Any integral number is accepted, including a float with no fraction
// such as 1.0, but only the value 1 marks the symbol unused: 0 and 2 both give false. A fractional
// number or a non-number throws.
bool unusedFrom(const json& record) {
    const auto it = record.find("unused");
    if (it == record.end() || it->is_null()) return false;
    const bool integral = it->is_number_integer() ||
                          (it->is_number_float() && std::trunc(it->get<double>()) == it->get<double>());
    if (!integral) {
        throw json::type_error::create(302, std::string("\"unused\" must be an integer, not ") + it->type_name(),
                                       &record);
    }
    return it->get<double>() == 1;
}

// Absent or null gives 90 degrees, the same default that Parts and the fields hold. A number is
// rounded through float, so 0.1 comes back as the float nearest 0.1 rather than the double.
double directionFrom(const json& record) {
    const auto it = record.find("direction");
    if (it == record.end() || it->is_null()) return 90;
    if (!it->is_number()) {
        throw json::type_error::create(302, std::string("\"direction\" must be a number, not ") + it->type_name(),
                                       &record);
    }
    // Stored in single precision.
    return static_cast<float>(it->get<double>());
}

}  // namespace

// Combined is built before table and code are moved into the bundle, because after the moves their
// contents are unspecified.
Symbol::Parts Symbol::partsOf(std::string table, std::string code, std::optional<std::string> tocall,
                              std::string description) {
    Parts parts;
    parts.combined = table + code;
    parts.table = std::move(table);
    parts.code = std::move(code);
    parts.facts.tocall = std::move(tocall);
    parts.facts.description = std::move(description);
    return parts;
}

// Encodes both characters as UTF-8 and fills the bundle inside a lambda, because a delegating
// constructor can hold nothing but the one delegated call. Direction, transport, overlay and
// garmin keep their defaults of 90 and none.
Symbol::Symbol(char32_t table, char32_t code, SymbolType type, bool visible, std::optional<std::string> iconName,
               std::optional<std::string> tocall, std::string description, bool unused)
    : Symbol([&] {
          auto parts = partsOf(utf8(table), utf8(code), std::move(tocall), std::move(description));
          parts.facts.iconName = std::move(iconName);
          parts.type = type;
          parts.visible = visible;
          parts.unused = unused;
          return parts;
      }()) {}

// Keeps every Parts default: regular type, visible, used, no icon name, direction 90.
Symbol::Symbol(std::string table, std::string code, std::optional<std::string> tocall, std::string description)
    : Symbol(partsOf(std::move(table), std::move(code), std::move(tocall), std::move(description))) {}

// Shares the base's Facts pointer rather than copying its texts, and copies visibility, the unused
// flag and the current type. Direction, transport and garmin are not taken from the base, so they
// hold their defaults of 90 and none. For base \# and overlay "3": table "3", code "#", combined
// "3#".
Symbol::Symbol(const Symbol& baseSymbol, std::string overlay)
    : combined_(overlay + baseSymbol.code_),
      table_(overlay),
      code_(baseSymbol.code_),
      facts_(baseSymbol.facts_),
      visible_(baseSymbol.visible_),
      unused_(baseSymbol.unused_),
      type_(baseSymbol.type()),
      overlay_(std::move(overlay)) {}

// Facts becomes one shared immutable block. A missing transport is stored as 0, which no
// TransportType value (1, 2, 4) uses.
Symbol::Symbol(Parts parts)
    : combined_(std::move(parts.combined)),
      table_(std::move(parts.table)),
      code_(std::move(parts.code)),
      facts_(std::make_shared<const Facts>(std::move(parts.facts))),
      visible_(parts.visible),
      unused_(parts.unused),
      direction_(parts.direction),
      type_(parts.type),
      transport_(parts.transport ? static_cast<int>(*parts.transport) : 0),
      overlay_(std::move(parts.overlay)),
      garmin_(std::move(parts.garmin)) {}

std::shared_ptr<Symbol> Symbol::lookupSymbol(char32_t table, char32_t code) {
    return SymbolCatalogue::shared().lookup(table, code);
}

// Characters between the first and the last are ignored, and a one-character text uses that
// character as both table and code. "/>" looks up '/' with '>', and "x" looks up 'x' with 'x'. The
// empty check is needed because decoding reads the first byte.
std::shared_ptr<Symbol> Symbol::lookupSymbol(std::string_view combined) {
    if (combined.empty()) return invalid();
    return lookupSymbol(firstCharacter(combined).value, lastCharacter(combined).value);
}

const std::unordered_map<std::string, std::shared_ptr<Symbol>>& Symbol::allSymbols() {
    return SymbolCatalogue::shared().symbols();
}

// The text "area", not "areaObject", selects the area type. No text, like any unknown one, gives
// regular.
Symbol::SymbolType Symbol::symbolTypeFrom(std::optional<std::string_view> text) {
    if (!text) return SymbolType::regular;
    if (*text == "mobile") return SymbolType::mobile;
    if (*text == "weather") return SymbolType::weather;
    if (*text == "invalid") return SymbolType::invalid;
    if (*text == "area") return SymbolType::areaObject;
    if (*text == "signpost") return SymbolType::signpost;
    return SymbolType::regular;
}

// Well-known symbols: function-local statics, so first use on several threads
// at once still makes exactly one of each.
const std::shared_ptr<Symbol>& Symbol::weatherStation() {
    static const auto symbol =
        std::make_shared<Symbol>(primaryTable, U'_', SymbolType::weather, true, "HW", "HW", "Weather station", false);
    return symbol;
}

const std::shared_ptr<Symbol>& Symbol::weatherSite() {
    static const auto symbol =
        std::make_shared<Symbol>(alternateTable, U'_', SymbolType::weather, true, "DW", "DW", "Weather site", false);
    return symbol;
}

// The combined key \l is shared by this symbol and the drawing symbols below, which differ only in
// icon name and description. Because operator== compares table and code only, all of them compare
// equal to one another.
const std::shared_ptr<Symbol>& Symbol::areaObject() {
    static const auto symbol =
        std::make_shared<Symbol>(alternateTable, U'l', SymbolType::areaObject, false, std::nullopt, "SL", "Area Object", false);
    return symbol;
}

// Typed regular, not signpost, so isValid is true for it.
const std::shared_ptr<Symbol>& Symbol::signpost() {
    static const auto symbol =
        std::make_shared<Symbol>(alternateTable, U'm', SymbolType::regular, true, "SM", "SM", "Value sign, 3 digit display", false);
    return symbol;
}

// The fallback of look-ups and of iconAddress: code 0x7F, typed invalid so isValid is false, and
// not visible. Its icon name "unknown" is registered by every catalogue the SymbolCatalogue
// constructor makes.
const std::shared_ptr<Symbol>& Symbol::invalid() {
    static const auto symbol =
        std::make_shared<Symbol>(alternateTable, U'\x7f', SymbolType::invalid, false, "unknown", "J1", "Invalid Symbol", false);
    return symbol;
}

const std::shared_ptr<Symbol>& Symbol::openCircle() {
    static const auto symbol =
        std::make_shared<Symbol>(alternateTable, U'l', SymbolType::areaObject, false, "btn-draw-circle", "SL", "Open Circle", false);
    return symbol;
}

const std::shared_ptr<Symbol>& Symbol::filledCircle() {
    static const auto symbol =
        std::make_shared<Symbol>(alternateTable, U'l', SymbolType::areaObject, false, "btn-draw-circle-filled", "SL", "Filled Circle", false);
    return symbol;
}

const std::shared_ptr<Symbol>& Symbol::line() {
    static const auto symbol =
        std::make_shared<Symbol>(alternateTable, U'l', SymbolType::areaObject, false, "btn-draw-line", "SL", "Line", false);
    return symbol;
}

const std::shared_ptr<Symbol>& Symbol::filledBox() {
    static const auto symbol =
        std::make_shared<Symbol>(alternateTable, U'l', SymbolType::areaObject, false, "btn-draw-square-filled", "SL", "Filled Box", false);
    return symbol;
}

const std::shared_ptr<Symbol>& Symbol::openBox() {
    static const auto symbol =
        std::make_shared<Symbol>(alternateTable, U'l', SymbolType::areaObject, false, "btn-draw-square", "SL", "Open Box", false);
    return symbol;
}

const std::shared_ptr<Symbol>& Symbol::openTriangle() {
    static const auto symbol =
        std::make_shared<Symbol>(alternateTable, U'l', SymbolType::areaObject, false, "btn-draw-triangle", "SL", "Open Triangle", false);
    return symbol;
}

const std::shared_ptr<Symbol>& Symbol::filledTriangle() {
    static const auto symbol =
        std::make_shared<Symbol>(alternateTable, U'l', SymbolType::areaObject, false, "btn-draw-triangle-filled", "SL", "Filled Triangle", false);
    return symbol;
}

const std::shared_ptr<Symbol>& Symbol::polyline() {
    static const auto symbol =
        std::make_shared<Symbol>(alternateTable, U'l', SymbolType::areaObject, false, "btn-draw-polyline", "SL", "Polyline", false);
    return symbol;
}

std::shared_ptr<Symbol> Symbol::fromJSON(const json& record) {
    if (!record.is_object()) {
        throw json::type_error::create(302, std::string("a symbol must be an object, not ") + record.type_name(),
                                       &record);
    }
    auto combined = optionalText(record, "symbol");
    if (!combined) throw json::out_of_range::create(403, "key 'symbol' not found", &record);
    if (combined->empty()) throw json::other_error::create(501, "\"symbol\" must not be empty", &record);

    Parts parts;
    parts.table = combined->substr(0, firstCharacter(*combined).length);
    parts.code = combined->substr(combined->size() - lastCharacter(*combined).length);
    parts.combined = std::move(*combined);
    parts.facts.tocall = optionalText(record, "tocall");
    parts.facts.description = optionalText(record, "description").value_or("");
    parts.facts.iconName = optionalText(record, "icon");
    parts.overlay = optionalText(record, "overlay");
    parts.garmin = optionalText(record, "garmin");
    parts.direction = directionFrom(record);
    parts.transport = transportFrom(optionalText(record, "transport"));
    parts.unused = unusedFrom(record);
    const auto type = optionalText(record, "type");
    // An unused record is typed invalid whatever its "type" says.
    parts.type = parts.unused ? SymbolType::invalid : symbolTypeFrom(type);
    // Plain new, because make_shared cannot reach the private constructor.
    return std::shared_ptr<Symbol>(new Symbol(std::move(parts)));
}

// Garmin, direction, transport and type are not written. So fromJSON of the result gives direction
// 90, no transport or garmin, and type regular, or invalid when unused is 1.
json Symbol::toJSON() const {
    json record = json::object();
    record["symbol"] = combined_;
    if (tocall()) record["tocall"] = *tocall();
    if (iconName()) record["icon"] = *iconName();
    // The overlay is read once under the lock and moved out of that copy.
    if (auto current = overlay()) record["overlay"] = std::move(*current);
    record["description"] = symbolDescription();
    if (unused_) record["unused"] = 1;
    return record;
}

// Returns a copy, so the caller's value stays valid after the lock is released even if another
// thread changes the overlay.
std::optional<std::string> Symbol::overlay() const {
    std::lock_guard lock(textMutex_);
    return overlay_;
}

void Symbol::setOverlay(std::optional<std::string> overlay) {
    std::lock_guard lock(textMutex_);
    overlay_ = std::move(overlay);
}

// The acquire load pairs with the release store in setTransportType; 0 means none.
std::optional<Symbol::TransportType> Symbol::transportType() const {
    const int value = transport_.load(std::memory_order_acquire);
    if (value == 0) return std::nullopt;
    return static_cast<TransportType>(value);
}

void Symbol::setTransportType(std::optional<TransportType> transport) {
    transport_.store(transport ? static_cast<int>(*transport) : 0, std::memory_order_release);
}

std::optional<std::string> Symbol::garmin() const {
    std::lock_guard lock(textMutex_);
    return garmin_;
}

void Symbol::setGarmin(std::optional<std::string> garmin) {
    std::lock_guard lock(textMutex_);
    garmin_ = std::move(garmin);
}

// No icon name, or any name outside the list, gives white.
Symbol::OverlayColor Symbol::overlayColor() const {
    // The icons light enough to need dark overlay text.
    static constexpr std::array<std::string_view, 4> lightIcons{"A0", "AA", "SS", "SZ"};
    const auto& name = iconName();
    if (name && std::find(lightIcons.begin(), lightIcons.end(), *name) != lightIcons.end()) {
        return OverlayColor::black;
    }
    return OverlayColor::white;
}

// Tries the symbol's own icon first, then the invalid symbol's "unknown" icon; it gives none only
// when the catalogue has neither name.
std::optional<SymbolImageAddress> Symbol::iconAddress(SymbolImageSize size) const {
    const auto& catalogue = SymbolCatalogue::shared();
    if (const auto& name = iconName()) {
        if (auto address = catalogue.imageAddress(*name, size)) return address;
    }
    if (const auto& fallback = invalid()->iconName()) return catalogue.imageAddress(*fallback, size);
    return std::nullopt;
}

// Lets nlohmann convert a Symbol held by value, as in json j = symbol.
void to_json(json& j, const Symbol& symbol) { j = symbol.toJSON(); }

}  // namespace tessaly

// A null pointer becomes JSON null; any other pointer becomes the record from toJSON.
void nlohmann::adl_serializer<std::shared_ptr<tessaly::Symbol>>::to_json(json& j,
                                                                          const std::shared_ptr<tessaly::Symbol>& symbol) {
    if (symbol) {
        j = symbol->toJSON();
    } else {
        j = nullptr;
    }
}

void nlohmann::adl_serializer<std::shared_ptr<tessaly::Symbol>>::from_json(const json& j,
                                                                            std::shared_ptr<tessaly::Symbol>& symbol) {
    // Null reads back as a null pointer. Any other value goes through Symbol::fromJSON and throws
    // as that does on a malformed record.
    symbol = j.is_null() ? nullptr : tessaly::Symbol::fromJSON(j);
}
