#include "tessaly/model/Station.hpp"

namespace tessaly {

Color Station::titleColor() const {
    // The platform's light grey is two thirds white.
    return supportsMessaging() ? Color::gray(1, 0.7) : Color::gray(2.0 / 3.0, 0.7);
}

}  // namespace tessaly
