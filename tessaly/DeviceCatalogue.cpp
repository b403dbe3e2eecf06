/*
 * Turns the device catalogue JSON into two ordered lists, Mic-E devices and tocall devices, plus
 * an index for each so lookups test only likely candidates. fromJSON reads the three members,
 * builds each device's pattern, sorts each list from most to least specific, and then buildIndex
 * records positions into the finished lists: a byte trie over the tocall patterns' fixed prefixes
 * and Mic-E buckets keyed by the suffix's last byte. The identify functions return the first
 * candidate, in list order, whose matches accepts. buildIndex must run after any change to the
 * lists.
 */
#include "tessaly/DeviceCatalogue.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <tuple>

#include "tessaly/Errors.hpp"
#include "tessaly/platform/Log.hpp"
#include "tessaly/platform/Resources.hpp"

namespace tessaly {

namespace {

// The entries of one member, in key order (the file's own order carries no
// meaning).
std::map<std::string, Device> readEntries(const nlohmann::json& root, const char* member) {
    // at throws when the member is missing; that exception, like the type error, reaches load,
    // which falls back to an empty catalogue.
    const nlohmann::json& entries = root.at(member);
    if (!entries.is_object()) {
        throw nlohmann::json::type_error::create(
            302, std::string("the member \"") + member + "\" must be an object, not " + entries.type_name(), &entries);
    }
    std::map<std::string, Device> out;
    for (const auto& [key, value] : entries.items()) out.emplace(key, Device::fromJSON(value));
    return out;
}

// Trie children are kept sorted by their byte.
bool byteBefore(const std::pair<uint8_t, uint32_t>& child, uint8_t byte) { return child.first < byte; }

// A suffix weighs more than a prefix: both give 3, suffix only 2, prefix only 1, neither 0.
int micEScore(const Device& device) { return (device.suffix ? 2 : 0) + (device.prefix ? 1 : 0); }

}  // namespace

DeviceCatalogue::DeviceCatalogue() { buildIndex(); }

DeviceCatalogue DeviceCatalogue::fromJSON(std::string_view text) {
    const auto root = nlohmann::json::parse(text);
    if (!root.is_object()) {
        throw nlohmann::json::type_error::create(
            302, std::string("the device catalogue must be an object, not ") + root.type_name(), &root);
    }
    const auto mice = readEntries(root, "mice");
    const auto legacy = readEntries(root, "micelegacy");
    const auto tocalls = readEntries(root, "tocalls");

    DeviceCatalogue catalogue;
    for (const auto& [key, device] : mice) {
        catalogue.micE_.push_back(std::make_shared<const Device>(Device::buildMicEPattern(key, device)));
    }
    for (const auto& [key, device] : legacy) {
        catalogue.micE_.push_back(std::make_shared<const Device>(Device::buildLegacyMicEPattern(key, device)));
    }
    // Stable, so within one score mice entries stay ahead of legacy ones and each keeps key order.
    std::stable_sort(catalogue.micE_.begin(), catalogue.micE_.end(),
                     [](const auto& a, const auto& b) { return micEScore(*a) > micEScore(*b); });

    // The sort keys are computed once per device so the comparator does not query the pattern on
    // every comparison.
    struct Ranked {
        std::shared_ptr<const Device> device;
        std::size_t prefixLength;
        int wildcards;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(tocalls.size());
    for (const auto& [key, device] : tocalls) {
        auto built = std::make_shared<const Device>(Device::buildToCallPattern(key, device));
        // A key whose pattern did not compile ranks with prefix length 0 and is later left out of
        // the trie.
        const std::size_t prefixLength = built->pattern ? built->pattern->fixedPrefix().size() : 0;
        const int wildcards = built->pattern ? built->pattern->wildcardCount() : 0;
        ranked.push_back({std::move(built), prefixLength, wildcards});
    }
    // Keys arrive in byte order, so a stable sort keeps it as the last tie-break.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        // a comes first when its fixed prefix is longer, or when lengths tie and it has fewer
        // wildcards: length 6 before 4, and at equal length 1 wildcard before 2.
        return std::tie(b.prefixLength, a.wildcards) < std::tie(a.prefixLength, b.wildcards);
    });
    for (auto& entry : ranked) catalogue.toCalls_.push_back(std::move(entry.device));

    catalogue.buildIndex();
    return catalogue;
}

// The path lookup only supplies the text of the not-found error; any exception, from reading or
// parsing, leaves a default catalogue whose lookups find nothing.
DeviceCatalogue DeviceCatalogue::load(const Resources& resources) {
    try {
        const auto file = resources.path("tocalls.pretty", "json");
        if (!file) throw IOError::pathNotFound("Could not find devices json file");
        const auto text = resources.data("tocalls.pretty", "json");
        if (!text) throw IOError::pathNotFound(file->string());
        return fromJSON(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
    } catch (const std::exception& error) {
        TLOG_ERROR("The device catalogue could not be read, so no device will be identified: {}", error.what());
        return {};
    }
}

const DeviceCatalogue& DeviceCatalogue::shared() {
    // A function-local static, initialised once on first use even with concurrent callers.
    static const DeviceCatalogue catalogue = load(Resources::standard());
    return catalogue;
}

void DeviceCatalogue::buildIndex() {
    // Node 0 is the root; each node's children are a vector of (byte, node index) pairs kept
    // sorted for lower_bound, and each node stores its parent for the climb back in
    // identifyToCall.
    trie_.assign(1, TrieNode{});
    for (uint32_t index = 0; index < toCalls_.size(); ++index) {
        const Device& device = *toCalls_[index];
        if (!device.pattern) continue;  // never chosen
        uint32_t node = 0;
        for (char c : device.pattern->fixedPrefix()) {
            const auto byte = static_cast<uint8_t>(c);
            auto& children = trie_[node].children;
            const auto child = std::lower_bound(children.begin(), children.end(), byte, byteBefore);
            if (child != children.end() && child->first == byte) {
                node = child->second;
            } else {
                const auto created = static_cast<uint32_t>(trie_.size());
                // The child is linked before the push_back because children is a reference into
                // trie_, and growing trie_ may move it.
                children.emplace(child, byte, created);
                trie_.push_back(TrieNode{{}, {}, node});
                node = created;
            }
        }
        // Indices are appended in list order, so within a node the more specific devices come
        // first.
        trie_[node].devices.push_back(index);
    }

    for (auto& bucket : micEByLastByte_) bucket.clear();
    for (uint32_t index = 0; index < micE_.size(); ++index) {
        const auto& suffix = micE_[index]->suffix;
        if (suffix && !suffix->empty()) {
            // Bucketing by last byte loses no match, because every accepting path through
            // Device::matches requires the status text to end in a present suffix.
            micEByLastByte_[static_cast<uint8_t>(suffix->back())].push_back(index);
        } else {
            // Only a prefix to go by: a candidate whatever the text ends in.
            for (auto& bucket : micEByLastByte_) bucket.push_back(index);
        }
    }
}

// For "APK102-1" the walk follows bytes while a child exists, say A, P, K, 1, and stops at the
// first byte with none.
std::shared_ptr<const Device> DeviceCatalogue::identifyToCall(std::string_view destination) const {
    uint32_t node = 0;
    for (char c : destination) {
        const auto byte = static_cast<uint8_t>(c);
        const auto& children = trie_[node].children;
        const auto child = std::lower_bound(children.begin(), children.end(), byte, byteBefore);
        if (child == children.end() || child->first != byte) break;
        node = child->second;
    }
    // Longer fixed prefixes come first in the list, so the deepest node on the
    // destination's path holds the earliest candidates; then up to the root.
    for (;;) {
        for (uint32_t index : trie_[node].devices) {
            if (toCalls_[index]->matches(destination)) return toCalls_[index];
        }
        // Stops at the root explicitly rather than reading the root's parent field.
        if (node == 0) break;
        node = trie_[node].parent;
    }
    return nullptr;
}

std::shared_ptr<const Device> DeviceCatalogue::identifyMicE(std::optional<std::string_view> typeCode,
                                                            std::string_view statusText) const {
    // Index 256 is the bucket for empty text; it holds only devices with no or an empty suffix,
    // the only ones that can accept empty text.
    const auto& bucket =
        micEByLastByte_[statusText.empty() ? 256 : static_cast<uint8_t>(statusText.back())];
    for (uint32_t index : bucket) {
        // Bucket order follows the sorted list, so devices with both suffix and prefix are tried
        // before less specific ones.
        if (micE_[index]->matches(typeCode, statusText)) return micE_[index];
    }
    return nullptr;
}

}  // namespace tessaly
