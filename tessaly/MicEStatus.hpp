#pragma once

// The sixteen Mic-E position statuses, carried by the three message bits A, B
// and C of the destination address (see MicECodec.cpp): the standard statuses
// 0 to 7 and the custom ones 8 to 15, each group numbered by its bits ABC.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tessaly/platform/LocalizedStrings.hpp"

namespace tessaly {

enum class MicEStatus : uint8_t {
    EMERGENCY = 0,
    PRIORITY = 1,
    SPECIAL = 2,
    COMMITTED = 3,
    RETURNING = 4,
    IN_SERVICE = 5,
    EN_ROUTE = 6,
    OFF_DUTY = 7,
    UNUSED = 8,
    CUSTOM6 = 9,
    CUSTOM5 = 10,
    CUSTOM4 = 11,
    CUSTOM3 = 12,
    CUSTOM2 = 13,
    CUSTOM1 = 14,
    CUSTOM0 = 15,
};

constexpr uint8_t rawValue(MicEStatus status) { return static_cast<uint8_t>(status); }
// Nothing above 15.
constexpr std::optional<MicEStatus> micEStatusFromRawValue(unsigned raw) {
    if (raw > 15) return std::nullopt;
    return static_cast<MicEStatus>(raw);
}
// The sixteen statuses in raw-value order.
std::span<const MicEStatus> allMicEStatuses();
// The case name ("OFF_DUTY").
std::string_view toString(MicEStatus status);
// The text of the case name in the strings table "MicEStatus"; the name
// itself when the table lacks it.
std::string description(MicEStatus status, const LocalizedStrings& strings = LocalizedStrings::standard());

}  // namespace tessaly
