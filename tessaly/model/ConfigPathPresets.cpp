// The stored digipeater path presets, and the first ones from the resource.

#include <exception>

#include "tessaly/UTF8.hpp"
#include "tessaly/model/Config.hpp"
#include "tessaly/platform/Defaults.hpp"
#include "tessaly/platform/Log.hpp"
#include "tessaly/platform/Resources.hpp"

namespace tessaly {

namespace {

// One preset from its JSON text; no value for text that is no preset.
std::optional<AX25PathPreset> decodePreset(std::string_view text) {
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) return std::nullopt;
    try {
        return AX25PathPreset::fromJSON(json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The JSON text of a preset; no value when it cannot be written (a name that
// is not UTF-8).
std::optional<std::string> encodePreset(const AX25PathPreset& preset) {
    try {
        return preset.toJSON().dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::vector<AX25PathPreset> Config::availablePathPresets() {
    std::vector<AX25PathPreset> presets;
    const auto stored = store().arrayForKey(kPrefAvailablePathPresets);
    if (!stored) return presets;
    for (const DefaultsValue& value : *stored) {
        const std::string* text = value.get<std::string>();
        if (!text) continue;
        if (auto preset = decodePreset(*text)) presets.push_back(std::move(*preset));
    }
    return presets;
}

void Config::setAvailablePathPresets(const std::vector<AX25PathPreset>& presets) {
    DefaultsArray texts;
    for (const AX25PathPreset& preset : presets) {
        if (auto text = encodePreset(preset)) texts.emplace_back(std::move(*text));
    }
    store().set(kPrefAvailablePathPresets, std::move(texts));
}

void Config::createInitialPathPresets(const Resources& resources) {
    if (!availablePathPresets().empty()) return;
    if (!resources.path("PathPresets", "txt")) {
        TLOG_ERROR("Could not find default path presets file");
        return;
    }
    const auto data = resources.data("PathPresets", "txt");
    if (!data || !isValidUTF8(*data)) {
        TLOG_ERROR("Could not read default path presets file");
        return;
    }
    const std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
    std::vector<AX25PathPreset> presets;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (auto preset = decodePreset(text.substr(start, end - start))) presets.push_back(std::move(*preset));
        start = end + 1;
    }
    setAvailablePathPresets(presets);
}

}  // namespace tessaly
