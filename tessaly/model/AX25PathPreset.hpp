#pragma once

// A named digipeater path the operator can pick. Stored as JSON, the path in
// its joined text form:
//
//   {"name": "Fill-in and wide", "path": "WIDE1-1,WIDE2-1"}
//   {"name": "None", "path": ""}

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaly/Callsign.hpp"
#include "tessaly/model/Observable.hpp"

namespace tessaly {

// The text form of a digipeater path: the call signs' text forms joined by
// ","; empty for an empty path.
std::string joinedPath(const std::vector<Callsign>& path);
// The path of such a text, split at ","; empty pieces are skipped (they would
// put an empty address into every frame sent with the path), and a piece
// holding a control character throws ParsingError.
std::vector<Callsign> pathFromJoined(std::string_view joined);

class AX25PathPreset {
public:
    AX25PathPreset(std::string name, std::vector<Callsign> digipeaterPath)
        : name(std::move(name)), path(std::move(digipeaterPath)) {}

    Observable<std::string> name;
    // In sending order.
    std::vector<Callsign> path;

    // The call signs' text forms joined by ","; empty for an empty path.
    std::string joined() const { return joinedPath(path); }

    // Reads "name" and "path"; a missing key or a value that is not a text
    // throws nlohmann::json::exception. The path text is split at ","; empty
    // pieces are skipped, and a piece holding a control character throws
    // ParsingError. Callers skip presets that throw.
    static AX25PathPreset fromJSON(const nlohmann::json& json);
    nlohmann::json toJSON() const;

    // Same length and, position by position, the same call and SSID (no SSID
    // counting as "0"); names and used marks take no part.
    friend bool operator==(const AX25PathPreset& a, const AX25PathPreset& b) { return a.path == b.path; }
};

}  // namespace tessaly

template <>
struct nlohmann::adl_serializer<tessaly::AX25PathPreset> {
    static tessaly::AX25PathPreset from_json(const nlohmann::json& json) {
        return tessaly::AX25PathPreset::fromJSON(json);
    }
    static void to_json(nlohmann::json& json, const tessaly::AX25PathPreset& preset) { json = preset.toJSON(); }
};
