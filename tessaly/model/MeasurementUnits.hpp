#pragma once

// The units the operator chooses for showing lengths, speeds, pressures and
// temperatures, and the texts ("tags") the settings store them by. Values in
// the program are kept in base units (metres, metres per second, pascals,
// kelvins); a unit converts to and from its base unit.
//
//   unitTag(LengthUnit::kilometers)                  -> "kilometers"
//   unitFromTag<PressureUnit>("inchesOfMercury")     -> PressureUnit::inchesOfMercury
//   toBaseUnit(50.0, LengthUnit::miles)              -> 80467.2 (metres)
//
// The tags are on disk: never change one. Conversion factors are the
// standard definitions (international inch, foot and mile; standard
// atmosphere based inch and millimetre of mercury).

#include <optional>
#include <string_view>

namespace tessaly {

enum class LengthUnit {
    megameters, kilometers, hectometers, decameters, meters, decimeters, centimeters, millimeters,
    micrometers, nanometers, picometers, inches, feet, yards, miles,
    scandinavianMiles,  // 10 kilometres
    lightyears, nauticalMiles, fathoms, furlongs, astronomicalUnits, parsecs,
};

enum class SpeedUnit { metersPerSecond, kilometersPerHour, milesPerHour, knots };

enum class PressureUnit {
    newtonsPerMetersSquared,  // the pascal, the base unit; its tag is "pascals"
    gigapascals, megapascals, kilopascals, hectopascals, inchesOfMercury, bars, millibars,
    millimetersOfMercury, poundsForcePerSquareInch,
};

enum class TemperatureUnit { celsius, fahrenheit, kelvin };

std::string_view unitTag(LengthUnit unit);
std::string_view unitTag(SpeedUnit unit);
std::string_view unitTag(PressureUnit unit);

// The unit with exactly that tag (case-sensitive); no value otherwise.
template <class Unit>
std::optional<Unit> unitFromTag(std::string_view tag);
template <>
std::optional<LengthUnit> unitFromTag<LengthUnit>(std::string_view tag);
template <>
std::optional<SpeedUnit> unitFromTag<SpeedUnit>(std::string_view tag);
template <>
std::optional<PressureUnit> unitFromTag<PressureUnit>(std::string_view tag);

// Base units (metres, metres per second, pascals) in one of `unit`.
double baseUnitsPerUnit(LengthUnit unit);
double baseUnitsPerUnit(SpeedUnit unit);
double baseUnitsPerUnit(PressureUnit unit);

// A value in `unit` as a value in the base unit, and back.
double toBaseUnit(double value, LengthUnit unit);
double toBaseUnit(double value, SpeedUnit unit);
double toBaseUnit(double value, PressureUnit unit);
double toBaseUnit(double value, TemperatureUnit unit);  // kelvins
double fromBaseUnit(double value, LengthUnit unit);
double fromBaseUnit(double value, SpeedUnit unit);
double fromBaseUnit(double value, PressureUnit unit);
double fromBaseUnit(double value, TemperatureUnit unit);

}  // namespace tessaly
