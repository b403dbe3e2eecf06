#include "tessaly/model/AX25PathPreset.hpp"

#include "tessaly/Errors.hpp"

namespace tessaly {

std::string joinedPath(const std::vector<Callsign>& path) {
    std::string text;
    for (const Callsign& callsign : path) {
        if (!text.empty()) text += ',';
        text += callsign.description();
    }
    return text;
}

AX25PathPreset AX25PathPreset::fromJSON(const nlohmann::json& json) {
    // at() and get<std::string>() throw for a missing key or a non-text value.
    std::string name = json.at("name").get<std::string>();
    const std::string joined = json.at("path").get<std::string>();
    return AX25PathPreset(std::move(name), pathFromJoined(joined));
}

std::vector<Callsign> pathFromJoined(std::string_view joined) {
    std::vector<Callsign> path;
    std::size_t start = 0;
    while (start <= joined.size()) {
        std::size_t end = joined.find(',', start);
        if (end == std::string::npos) end = joined.size();
        // An empty piece would put an empty address into every frame sent
        // with the preset.
        if (end > start) path.emplace_back(joined.substr(start, end - start));
        start = end + 1;
    }
    return path;
}

nlohmann::json AX25PathPreset::toJSON() const {
    return nlohmann::json{{"name", name.get()}, {"path", joined()}};
}

}  // namespace tessaly
