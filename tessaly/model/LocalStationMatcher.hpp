#pragma once

// Tells whether a call sign is one of the station's own: the operator's call
// and the own calls of the connections. Own messages are told from others'
// with it.
//
// A matcher never changes after it is made. When the own calls or the SSID
// rule change, the owner builds a new one (cheap: two hash sets) and swaps it
// in; hold it as std::shared_ptr<const LocalStationMatcher> so readers on other
// threads keep a consistent one while the swap happens.

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "tessaly/Callsign.hpp"

namespace tessaly {

class LocalStationMatcher {
public:
    // ignoreSSID: any SSID of an own call counts as own.
    LocalStationMatcher(std::unordered_set<Callsign> localCallsigns, bool ignoreSSID);

    // The station's call plus any further own calls (those of connections).
    static std::shared_ptr<const LocalStationMatcher> make(const Callsign& station, bool ignoreSSID,
                                                           std::span<const Callsign> more = {});

    const std::unordered_set<Callsign>& localCallsigns() const { return localCallsigns_; }
    bool ignoreSSID() const { return ignoreSSID_; }

    // True when an own call has the same call (exact case) and, unless SSIDs
    // are ignored, the same SSID, no SSID counting as "0". The used mark takes
    // no part. An empty set matches nothing.
    bool matches(const Callsign& callsign) const;
    // The text read as a call sign first; text that is no call sign (it holds a
    // control character) matches nothing.
    bool matches(std::string_view text) const;

    friend bool operator==(const Callsign& callsign, const LocalStationMatcher& matcher) {
        return matcher.matches(callsign);
    }
    friend bool operator==(std::string_view text, const LocalStationMatcher& matcher) {
        return matcher.matches(text);
    }

    // This matcher with `replaced` taken out of the set and `replacement` put
    // in, the SSID rule kept: how the station's own call follows a change of
    // call or SSID without losing the calls of the connections.
    LocalStationMatcher replacing(const Callsign& replaced, const Callsign& replacement) const;

    // Same rule and the same own calls.
    friend bool operator==(const LocalStationMatcher& a, const LocalStationMatcher& b) {
        return a.ignoreSSID_ == b.ignoreSSID_ && a.localCallsigns_ == b.localCallsigns_;
    }

private:
    std::unordered_set<Callsign> localCallsigns_;
    // The calls without SSID, for the SSID-blind rule.
    std::unordered_set<std::string> calls_;
    bool ignoreSSID_ = false;
};

}  // namespace tessaly
