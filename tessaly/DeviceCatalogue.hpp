#pragma once

// The device catalogue, read from the JSON resource "tocalls.pretty":
//
//   { "mice":       { "_\"": {"vendor": "Yaesu", "model": "FTM-350", "class": "rig"}, ... },
//     "micelegacy": { ">=":  {"prefix": ">", "suffix": "=", "vendor": "Kenwood", ...}, ... },
//     "tocalls":    { "APK1nn": {"vendor": "Kenwood", "model": "TH-D7", ...}, ... },
//     ... }                                   (other members are ignored)
//
// Both lists are ordered so that identification never depends on the order of
// the keys in the file:
//   - tocalls: the most specific pattern first: the longest fixed prefix (the
//     literal characters before the first wildcard), then the fewest
//     wildcards, then the key in byte order;
//   - Mic-E: devices naming a suffix and a prefix, then a suffix only, then a
//     prefix only; within each, "mice" entries before "micelegacy" ones, each
//     in key order.
//
// Identification runs for every decoded packet, so it never walks the whole
// list: tocall patterns hang in a trie on their fixed prefix, and only the
// patterns on the destination's own path through the trie are tried, deepest
// first; Mic-E devices are filed under the last character of their suffix.
// The result is always the first matching device of the ordered list.
//
// Immutable once built; any thread may read it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/Device.hpp"

namespace tessaly {

class Resources;

class DeviceCatalogue {
public:
    using DeviceList = std::vector<std::shared_ptr<const Device>>;

    // No devices: nothing is ever identified.
    DeviceCatalogue();
    // Throws nlohmann::json::exception when the text is not JSON, lacks one of
    // "mice", "micelegacy" and "tocalls", or holds a member of the wrong type.
    static DeviceCatalogue fromJSON(std::string_view text);
    // The catalogue of the resource "tocalls.pretty.json". When it is missing
    // or cannot be read or decoded, the reason is logged as an error and the
    // catalogue is empty. Never throws.
    static DeviceCatalogue load(const Resources& resources);
    // The catalogue of this program, loaded once on first use (safe when
    // several threads get there at once).
    static const DeviceCatalogue& shared();

    const DeviceList& toCallDevices() const { return toCalls_; }
    const DeviceList& micEDevices() const { return micE_; }

    // The first device of toCallDevices() whose pattern matches the text form
    // of a destination call; null when none does.
    std::shared_ptr<const Device> identifyToCall(std::string_view destination) const;
    // The first device of micEDevices() for which Device::matches(typeCode,
    // statusText) holds; null when none does.
    std::shared_ptr<const Device> identifyMicE(std::optional<std::string_view> typeCode,
                                               std::string_view statusText) const;

private:
    struct TrieNode {
        // Children by the next byte of the fixed prefix, sorted by that byte.
        std::vector<std::pair<uint8_t, uint32_t>> children;
        // Indices into toCalls_ of the patterns whose fixed prefix ends here,
        // in list order.
        std::vector<uint32_t> devices;
        uint32_t parent = 0;
    };

    void buildIndex();

    DeviceList toCalls_;
    DeviceList micE_;
    std::vector<TrieNode> trie_;
    // Indices into micE_, in list order, of the devices that can match a text
    // ending in each byte; the last slot is for the empty text.
    std::array<std::vector<uint32_t>, 257> micEByLastByte_;
};

}  // namespace tessaly
