/*
 * Builds matchers from a set of own calls and answers whether a call is one of them. Under the
 * exact rule the full call sign is looked up. Under the SSID-blind rule the bare call is looked up
 * in a second set. Both make and replacing go through the constructor, so that second set is
 * always rebuilt from the current calls.
 */
#include "tessaly/model/LocalStationMatcher.hpp"

#include "tessaly/Errors.hpp"

namespace tessaly {

LocalStationMatcher::LocalStationMatcher(std::unordered_set<Callsign> localCallsigns, bool ignoreSSID)
    : localCallsigns_(std::move(localCallsigns)), ignoreSSID_(ignoreSSID) {
    if (ignoreSSID_) {
        // Filled only under the SSID-blind rule. For example, N0CALL-9 and N0CALL-10 both add the
        // single entry "N0CALL".
        for (const Callsign& callsign : localCallsigns_) calls_.emplace(callsign.callsign());
    }
}

std::shared_ptr<const LocalStationMatcher> LocalStationMatcher::make(const Callsign& station, bool ignoreSSID,
                                                                     std::span<const Callsign> more) {
    std::unordered_set<Callsign> callsigns(more.begin(), more.end());
    // The station's call goes into the same set, so a duplicate of it among the further calls
    // collapses into one entry.
    callsigns.insert(station);
    return std::make_shared<const LocalStationMatcher>(std::move(callsigns), ignoreSSID);
}

LocalStationMatcher LocalStationMatcher::replacing(const Callsign& replaced, const Callsign& replacement) const {
    std::unordered_set<Callsign> callsigns = localCallsigns_;
    callsigns.erase(replaced);
    callsigns.insert(replacement);
    return LocalStationMatcher(std::move(callsigns), ignoreSSID_);
}

bool LocalStationMatcher::matches(const Callsign& callsign) const {
    // Only the bare call is compared, so W1AW-15 matches when W1AW-5 is own.
    if (ignoreSSID_) return calls_.contains(std::string(callsign.callsign()));
    return localCallsigns_.contains(callsign);
}

bool LocalStationMatcher::matches(std::string_view text) const {
    try {
        return matches(Callsign(text));
    } catch (const ParsingError&) {
        return false;
    }
}

}  // namespace tessaly
