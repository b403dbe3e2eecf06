#pragma once

// The settings facade: typed accessors over the user defaults, plus the
// station's own call sign and the software's destination call. This holds the
// settings the packet codec reads; the station model adds the rest beside them.

#include <cstdint>
#include <optional>
#include <string_view>

#include "tessaly/Callsign.hpp"
#include "tessaly/model/SettingsEnumerations.hpp"
#include "tessaly/model/SettingsKeys.hpp"

namespace tessaly {

class Defaults;

class Config {
public:
    // "APORV1": the destination call of every packet this software makes.
    static const Callsign& softwareToCall();

    // The station's own current call sign; "NOCALL" until the application sets
    // it. Safe to read and set from any thread.
    static Callsign localStationCallsign();
    static void setLocalStationCallsign(const Callsign& callsign);

    // Registers the default of every setting this facade knows.
    static void registerDefaults();

    // The store the accessors read: the standard user defaults unless a test
    // points the facade at its own store (nullptr goes back to the standard one).
    static Defaults& store();
    static void useStore(Defaults* store);

    // "beacon-position-type" (registered default: micE); a stored number that is
    // no known case gives nothing.
    static std::optional<BeaconPositionType> beaconPositionType();
    static int64_t beaconPositionTypeRaw();
    // "station-clear-time", seconds (registered default 10800).
    static double stationClearTime();
};

}  // namespace tessaly
