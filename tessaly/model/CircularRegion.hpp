#pragma once

// A circle on the earth: a centre, a radius in metres and a name.

#include <string>

#include "tessaly/Coordinate.hpp"

namespace tessaly {

struct CircularRegion {
    Coordinate center;
    double radius = 0;  // metres
    std::string identifier;

    // The point lies on or inside the circle (great-circle distance).
    bool contains(const Coordinate& point) const { return center.distanceTo(point) <= radius; }

    friend bool operator==(const CircularRegion&, const CircularRegion&) = default;
};

}  // namespace tessaly
