#pragma once

#include "tessaly/Coordinate.hpp"
#include "tessaly/Date.hpp"

namespace tessaly {

// A position fix as the platform's location services give it.
struct Location {
    Coordinate coordinate;
    double altitude = 0;             // metres
    double horizontalAccuracy = -1;  // metres; negative: unknown
    double verticalAccuracy = 10;    // metres
    double course = -1;              // degrees; negative: unknown
    double speed = -1;               // metres per second; negative: unknown
    Date timestamp;
};

}  // namespace tessaly
