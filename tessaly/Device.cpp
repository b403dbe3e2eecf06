/*
 * Implements Device: it converts class words to and from the enum, reads a device from the stored
 * semicolon line or from one catalogue JSON object, writes the stored line, and matches a device
 * against a destination call or a Mic-E type code and status text. The three build functions turn
 * a catalogue key into pattern source and pass it to withPattern, which compiles it and logs a
 * warning on failure. The known-device lists come from the shared catalogue, which builds each
 * device with these functions.
 */
#include "tessaly/Device.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <utility>

#include "tessaly/DeviceCatalogue.hpp"
#include "tessaly/platform/Log.hpp"

namespace tessaly {

namespace {

// One table serves both directions, so toString and the word lookups cannot disagree; a lookup is
// a linear scan over the nine pairs, and toString gives an empty view for a value not listed.
constexpr std::array<std::pair<Device::DeviceClass, std::string_view>, 9> classWords{{
    {Device::DeviceClass::digi, "digi"},
    {Device::DeviceClass::wx, "wx"},
    {Device::DeviceClass::rig, "rig"},
    {Device::DeviceClass::app, "app"},
    {Device::DeviceClass::dstar, "dstar"},
    {Device::DeviceClass::tracker, "tracker"},
    {Device::DeviceClass::satellite, "satellite"},
    {Device::DeviceClass::ht, "ht"},
    {Device::DeviceClass::software, "software"},
}};

// A text member; absent when missing or null; throws for any other type.
std::optional<std::string> optionalText(const nlohmann::json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) return std::nullopt;
    return it->get<std::string>();
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "_\"" counts 2, but a single
// two-byte character counts 1, so it stays below the two-character threshold in matches.
std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) count += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
    return count;
}

// Taken by value and returned, so on failure the caller gets the device back with whatever pattern
// it already had.
Device withPattern(Device device, const std::string& source) {
    std::string error;
    if (auto compiled = DevicePattern::compile(source, &error)) {
        device.pattern = std::move(compiled);
    } else {
        TLOG_WARNING("{}", error);
    }
    return device;
}

}  // namespace

std::string_view toString(Device::DeviceClass deviceClass) {
    for (const auto& [value, word] : classWords) {
        if (value == deviceClass) return word;
    }
    return {};
}

std::optional<Device::DeviceClass> deviceClassFromRawValue(std::string_view word) {
    for (const auto& [value, candidate] : classWords) {
        if (candidate == word) return value;
    }
    return std::nullopt;
}

std::optional<Device::DeviceClass> deviceClassFromValue(const nlohmann::json& value) {
    if (!value.is_string()) return std::nullopt;
    // get_ref reads the stored text in place; the is_string check above keeps it from throwing.
    return deviceClassFromRawValue(value.get_ref<const std::string&>());
}

Device::Device(std::string vendor, std::string model, std::optional<std::string_view> deviceClass)
    : model(std::move(model)), vendor(std::move(vendor)) {
    if (deviceClass) this->deviceClass = deviceClassFromRawValue(*deviceClass);
}

Device Device::withModel(std::string model) {
    Device device;
    device.model = std::move(model);
    return device;
}

// Splits on ";" into at most four fields: "Kenwood;TH-D72;ht;1" fills all four, "A;B" leaves class
// and messaging empty, and in "A;B;;1;x" everything after the fourth field is ignored.
Device Device::fromDelimited(std::string_view text) {
    std::array<std::string_view, 4> fields{};
    std::size_t index = 0;
    std::size_t start = 0;
    while (index < fields.size()) {
        const std::size_t end = text.find(';', start);
        fields[index++] = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    Device device;
    // Vendor and model are always set, to empty text when the field is empty, so an absent vendor
    // written by delimited() comes back as a present empty one.
    device.vendor = std::string(fields[0]);
    device.model = std::string(fields[1]);
    device.deviceClass = deviceClassFromRawValue(fields[2]);
    // Only exactly "1" turns messaging on; "0", "true" or an empty field leave it off.
    device.messaging = fields[3] == "1";
    return device;
}

// Any member of the wrong type throws from get, so a catalogue with one bad device fails as a
// whole.
Device Device::fromJSON(const nlohmann::json& object) {
    if (!object.is_object()) {
        throw nlohmann::json::type_error::create(302, std::string("a device must be an object, not ") +
                                                          object.type_name(), &object);
    }
    Device device;
    device.model = optionalText(object, "model");
    // An unknown class word is dropped silently rather than thrown.
    if (const auto word = optionalText(object, "class")) device.deviceClass = deviceClassFromRawValue(*word);
    device.vendor = optionalText(object, "vendor");
    device.prefix = optionalText(object, "prefix");
    device.suffix = optionalText(object, "suffix");
    if (const auto it = object.find("features"); it != object.end() && !it->is_null()) {
        // The features member must be an array of texts; only "messaging" has an effect, other
        // entries are ignored.
        for (const auto& feature : it->get<std::vector<std::string>>()) {
            if (feature == "messaging") device.messaging = true;
        }
    }
    return device;
}

std::string Device::delimited() const {
    std::string out = vendor.value_or("");
    out += ';';
    out += model.value_or("");
    out += ';';
    if (deviceClass) out += toString(*deviceClass);
    out += ';';
    // Written as '1' or '0', the only forms fromDelimited tells apart.
    out += messaging ? '1' : '0';
    return out;
}

std::string Device::description() const {
    if (model) return *model;
    if (vendor) return *vendor;
    return {};
}

bool Device::matches(std::string_view text) const { return pattern && pattern->matches(text); }

// Example with prefix ">" and suffix "=": type code ">" and text "hi=" match; type code "]" does
// not, since the one-character suffix alone is not enough.
bool Device::matches(std::optional<std::string_view> typeCode, std::string_view statusText) const {
    if (suffix && characterCount(*suffix) >= 2 && statusText.ends_with(*suffix)) return true;
    if (!prefix) return false;
    if (!typeCode || *typeCode != *prefix) return false;
    return !suffix || statusText.ends_with(*suffix);
}

// Both lists come from one catalogue built on the first call to DeviceCatalogue::shared(); the
// references stay valid for the rest of the program.
const std::vector<std::shared_ptr<const Device>>& Device::knownToCallDevices() {
    return DeviceCatalogue::shared().toCallDevices();
}

const std::vector<std::shared_ptr<const Device>>& Device::knownMicEDevices() {
    return DeviceCatalogue::shared().micEDevices();
}

Device Device::buildMicEPattern(std::string_view key, Device device) {
    device.suffix = std::string(key);
    // Escaping makes every character of the key literal; anchored only at the end, so the suffix
    // may follow any text.
    return withPattern(std::move(device), DevicePattern::escape(key) + "$");
}

// With neither prefix nor suffix the source is "^.*$", which accepts any text.
Device Device::buildLegacyMicEPattern(std::string_view /*key*/, Device device) {
    std::string source = "^";
    source += DevicePattern::escape(device.prefix.value_or(""));
    source += ".*";
    source += DevicePattern::escape(device.suffix.value_or(""));
    source += "$";
    return withPattern(std::move(device), source);
}

// Characters other than "?", "*" and "n" are copied unescaped, so a regex metacharacter in a key
// keeps its regex meaning, and a key cannot ask for a literal "n". "APK1nn" gives "^APK1\d\d".
Device Device::buildToCallPattern(std::string_view key, Device device) {
    std::string source = "^";
    for (char c : key) {
        switch (c) {
            case '?': source += '.'; break;
            case '*': source += ".*"; break;
            case 'n': source += "\\d"; break;
            default: source += c; break;
        }
    }
    return withPattern(std::move(device), source);
}

}  // namespace tessaly
