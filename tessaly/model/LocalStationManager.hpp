#pragma once

// Whether the operating system's location services are available to the
// station. The application sets the flag from the location service's state
// and observes it (to start or stop location updates when the beacon position
// comes from there). Assigned on the main thread; observers run there.

#include <string_view>

#include "tessaly/model/Observable.hpp"

namespace tessaly {

// The name under which windows bind to the flag.
inline constexpr std::string_view kAppLocationServicesEnabled = "locationServicesEnabled";

class LocalStationManager {
public:
    // Created on first use; lives until the process ends.
    static LocalStationManager& shared();

    Observable<bool> locationServicesEnabled{false};
};

}  // namespace tessaly
