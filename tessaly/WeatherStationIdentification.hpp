#pragma once

// The signature weather stations put after their weather fields: one software
// type character ("...b10150X"), a unit type code after one leading character
// ("...wRSW"), or a weather program name and version ("...xweewx-4.10.2").

#include <optional>
#include <string>

namespace tessaly {

class BufferCursor;
class LocalizedStrings;

// Who sent a weather report; the device class is its catalogue word
// ("software", "app", "wx").
struct WeatherStationIdentity {
    std::string vendor;
    std::string model;
    std::string deviceClass;

    friend bool operator==(const WeatherStationIdentity&, const WeatherStationIdentity&) = default;
};

// Reads the signature at the cursor, standing where the weather fields ended.
// Moves the cursor whatever the result: callers mark it first and rewind when
// nothing results. Texts come from the "WeatherUnitType" table of `strings`
// (the standard tables when null).
std::optional<WeatherStationIdentity> identifyWeatherStation(BufferCursor& cursor,
                                                             const LocalizedStrings* strings = nullptr);

}  // namespace tessaly
