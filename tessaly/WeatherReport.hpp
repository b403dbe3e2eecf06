#pragma once

// One weather observation. Packets, their copies and the application's stores
// share a report through std::shared_ptr, so it is never copied field by field.
//
// Quantities are kept in the units APRS weather stations report them in, so a
// report decoded and sent again writes the same digits:
//   wind direction  degrees (direction the wind blows from)
//   wind speeds     miles per hour
//   temperature     degrees Fahrenheit
//   rain and snow   inches
//   pressure        millibars
//   humidity        percent; luminosity in watts per square metre
// The constants below convert at the edges.

#include <optional>
#include <string_view>

#include "tessaly/Date.hpp"
#include "tessaly/platform/Uuid.hpp"

namespace tessaly {

inline constexpr double kKilometresPerHourPerMilePerHour = 1.609344;
inline constexpr double kMetresPerInch = 0.0254;

class WeatherReport {
public:
    WeatherReport(Uuid id, Date timestamp) : id(id), timestamp(timestamp) {}
    WeatherReport() = delete;
    WeatherReport(const WeatherReport&) = delete;
    WeatherReport& operator=(const WeatherReport&) = delete;

    Uuid id;
    Date timestamp;
    std::optional<double> windDirection;  // degrees
    std::optional<double> windSpeed;      // miles per hour, sustained
    std::optional<double> windGust;       // miles per hour, peak
    std::optional<double> temperature;    // degrees Fahrenheit
    std::optional<double> rainfallLastHour;       // inches
    std::optional<double> rainfall24Hours;        // inches
    std::optional<double> rainfallSinceMidnight;  // inches
    std::optional<double> rainfallRaw;            // raw counter, taken as inches
    std::optional<double> humidity;               // percent
    std::optional<double> barometricPressure;     // millibars
    std::optional<double> luminosity;             // watts per square metre
    std::optional<double> snowfall;               // inches in the last 24 hours
};

// The value of a fixed-width APRS field: digits are kept, blanks dropped, the
// first full stop kept and later ones dropped; any other character, or nothing
// but blanks and full stops, gives no value. Read in the C locale whatever the
// process locale is.
std::optional<double> parseFieldValue(std::string_view text);

}  // namespace tessaly
