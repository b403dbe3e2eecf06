/*
 * Maps each status to its case name by raw value and builds the sixteen-entry status list at
 * compile time; descriptions look that name up in the "MicEStatus" strings table.
 */
#include "tessaly/MicEStatus.hpp"

#include <array>

namespace tessaly {

namespace {

constexpr std::array<std::string_view, 16> names{
    "EMERGENCY", "PRIORITY", "SPECIAL", "COMMITTED", "RETURNING", "IN_SERVICE", "EN_ROUTE", "OFF_DUTY",
    "UNUSED",    "CUSTOM6",  "CUSTOM5", "CUSTOM4",   "CUSTOM3",   "CUSTOM2",    "CUSTOM1",  "CUSTOM0",
};

constexpr auto statuses = [] {
    std::array<MicEStatus, 16> all{};
    for (unsigned i = 0; i < all.size(); ++i) all[i] = static_cast<MicEStatus>(i);
    return all;
}();

}  // namespace

std::span<const MicEStatus> allMicEStatuses() { return statuses; }

// The mask keeps any cast value inside the sixteen names.
std::string_view toString(MicEStatus status) { return names[rawValue(status) & 15]; }

std::string description(MicEStatus status, const LocalizedStrings& strings) {
    return strings.localizedString(toString(status), "MicEStatus");
}

}  // namespace tessaly
