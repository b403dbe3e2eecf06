#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "tessaly/model/OptionSet.hpp"

namespace tessaly {

// Which geofence events an own object with an area object reports. `none` is
// a bit of its own (raw 1), not the empty set: a new entity holds `none`.
class GeofenceMode : public OptionSet<GeofenceMode> {
public:
    static constexpr std::string_view typeName = "GeofenceMode";

    constexpr GeofenceMode() = default;
    constexpr explicit GeofenceMode(uint8_t rawValue) : OptionSet(rawValue) {}

    static constexpr GeofenceMode none() { return GeofenceMode(1); }
    static constexpr GeofenceMode enter() { return GeofenceMode(2); }
    static constexpr GeofenceMode leave() { return GeofenceMode(4); }
    static constexpr GeofenceMode move() { return GeofenceMode(8); }
};

}  // namespace tessaly

template <>
struct std::hash<tessaly::GeofenceMode> {
    std::size_t operator()(tessaly::GeofenceMode mode) const noexcept { return mode.rawValue(); }
};
