/*
 * Maps each length, speed and pressure unit to its stored tag and to its factor in base units.
 * There is one constexpr table per kind. row() walks a table to go from unit to row, and find()
 * walks it to go from tag to unit. unitTag, baseUnitsPerUnit, toBaseUnit and fromBaseUnit all go
 * through row(), while the unitFromTag specialisations go through find(). Temperature has no
 * table: it converts by a scale and an offset, because its zero is not the base unit's zero.
 */
#include "tessaly/model/MeasurementUnits.hpp"

#include <array>

namespace tessaly {

namespace {

// One table row. The same shape serves every unit kind, so row() and find() are written once for
// all tables.
template <class Unit>
struct UnitRow {
    Unit unit;
    std::string_view tag;
    double baseUnits;  // base units in one of `unit`
};

// In the order a unit is looked up by; each table holds every case once.
constexpr std::array<UnitRow<LengthUnit>, 22> lengthUnits{{
    {LengthUnit::megameters, "megameters", 1e6},
    {LengthUnit::kilometers, "kilometers", 1e3},
    {LengthUnit::hectometers, "hectometers", 1e2},
    {LengthUnit::decameters, "decameters", 1e1},
    {LengthUnit::meters, "meters", 1.0},
    {LengthUnit::decimeters, "decimeters", 1e-1},
    {LengthUnit::centimeters, "centimeters", 1e-2},
    {LengthUnit::millimeters, "millimeters", 1e-3},
    {LengthUnit::micrometers, "micrometers", 1e-6},
    {LengthUnit::nanometers, "nanometers", 1e-9},
    {LengthUnit::picometers, "picometers", 1e-12},
    {LengthUnit::inches, "inches", 0.0254},
    {LengthUnit::feet, "feet", 0.3048},
    {LengthUnit::yards, "yards", 0.9144},
    {LengthUnit::miles, "miles", 1609.344},
    {LengthUnit::scandinavianMiles, "scandinavianMiles", 1e4},
    {LengthUnit::lightyears, "lightyears", 9.4607304725808e15},
    {LengthUnit::nauticalMiles, "nauticalMiles", 1852.0},
    {LengthUnit::fathoms, "fathoms", 1.8288},
    {LengthUnit::furlongs, "furlongs", 201.168},
    {LengthUnit::astronomicalUnits, "astronomicalUnits", 1.495978707e11},
    {LengthUnit::parsecs, "parsecs", 3.0856775814913673e16},
}};

// Kilometres per hour and knots are written as quotients of their metre and second definitions and
// folded at compile time, e.g. one knot is 1852 / 3600 ≈ 0.5144 m/s.
constexpr std::array<UnitRow<SpeedUnit>, 4> speedUnits{{
    {SpeedUnit::metersPerSecond, "metersPerSecond", 1.0},
    {SpeedUnit::kilometersPerHour, "kilometersPerHour", 1000.0 / 3600.0},
    {SpeedUnit::milesPerHour, "milesPerHour", 0.44704},
    {SpeedUnit::knots, "knots", 1852.0 / 3600.0},
}};

// The base unit is looked up first.
constexpr std::array<UnitRow<PressureUnit>, 10> pressureUnits{{
    {PressureUnit::newtonsPerMetersSquared, "pascals", 1.0},
    {PressureUnit::gigapascals, "gigapascals", 1e9},
    {PressureUnit::megapascals, "megapascals", 1e6},
    {PressureUnit::kilopascals, "kilopascals", 1e3},
    {PressureUnit::hectopascals, "hectopascals", 1e2},
    {PressureUnit::inchesOfMercury, "inchesOfMercury", 3386.389},
    {PressureUnit::bars, "bars", 1e5},
    {PressureUnit::millibars, "millibars", 1e2},
    {PressureUnit::millimetersOfMercury, "millimetersOfMercury", 133.322387415},
    {PressureUnit::poundsForcePerSquareInch, "poundsForcePerSquareInch", 6894.757293168361},
}};

// Linear search by enum value, so a call walks at most 22 rows. The returned reference points into
// a constexpr table and stays valid for the whole run.
template <class Unit, std::size_t N>
const UnitRow<Unit>& row(const std::array<UnitRow<Unit>, N>& table, Unit unit) {
    for (const auto& entry : table) {
        if (entry.unit == unit) return entry;
    }
    return table.front();  // unreachable: every table holds every case
}

// Compares the whole tag exactly and case-sensitively, so "Kilometers" or "meters " give no value.
// Tags are distinct within a table, so row order does not change the result. The pascal is found
// only by "pascals", never by its enum name.
template <class Unit, std::size_t N>
std::optional<Unit> find(const std::array<UnitRow<Unit>, N>& table, std::string_view tag) {
    for (const auto& entry : table) {
        if (entry.tag == tag) return entry.unit;
    }
    return std::nullopt;
}

// Kelvins at 0 of the unit, and kelvins per degree.
constexpr double kelvinOffset(TemperatureUnit unit) {
    // Fahrenheit's offset is absolute zero in degrees Fahrenheit scaled to kelvins: 459.67 × 5/9 ≈
    // 255.372 K.
    switch (unit) {
        case TemperatureUnit::celsius: return 273.15;
        case TemperatureUnit::fahrenheit: return 459.67 * 5.0 / 9.0;
        case TemperatureUnit::kelvin: return 0.0;
    }
    // Reached only for a value outside the enum's named cases.
    return 0.0;
}

constexpr double kelvinsPerDegree(TemperatureUnit unit) {
    return unit == TemperatureUnit::fahrenheit ? 5.0 / 9.0 : 1.0;
}

}  // namespace

std::string_view unitTag(LengthUnit unit) { return row(lengthUnits, unit).tag; }
std::string_view unitTag(SpeedUnit unit) { return row(speedUnits, unit).tag; }
std::string_view unitTag(PressureUnit unit) { return row(pressureUnits, unit).tag; }

template <>
std::optional<LengthUnit> unitFromTag<LengthUnit>(std::string_view tag) {
    return find(lengthUnits, tag);
}
template <>
std::optional<SpeedUnit> unitFromTag<SpeedUnit>(std::string_view tag) {
    return find(speedUnits, tag);
}
template <>
std::optional<PressureUnit> unitFromTag<PressureUnit>(std::string_view tag) {
    return find(pressureUnits, tag);
}

double baseUnitsPerUnit(LengthUnit unit) { return row(lengthUnits, unit).baseUnits; }
double baseUnitsPerUnit(SpeedUnit unit) { return row(speedUnits, unit).baseUnits; }
double baseUnitsPerUnit(PressureUnit unit) { return row(pressureUnits, unit).baseUnits; }

// Plain multiplication, e.g. 50 miles × 1609.344 = 80467.2 metres.
double toBaseUnit(double value, LengthUnit unit) { return value * baseUnitsPerUnit(unit); }
double toBaseUnit(double value, SpeedUnit unit) { return value * baseUnitsPerUnit(unit); }
double toBaseUnit(double value, PressureUnit unit) { return value * baseUnitsPerUnit(unit); }
// Scales first, then shifts. For example, 32 °F gives 32 × 5/9 + 255.372 = 273.15 K, 0 °C gives
// 273.15 K, and kelvins pass through unchanged.
double toBaseUnit(double value, TemperatureUnit unit) {
    return value * kelvinsPerDegree(unit) + kelvinOffset(unit);
}

// Divides by the same factor, so a value sent to the base unit and back returns up to rounding.
double fromBaseUnit(double value, LengthUnit unit) { return value / baseUnitsPerUnit(unit); }
double fromBaseUnit(double value, SpeedUnit unit) { return value / baseUnitsPerUnit(unit); }
double fromBaseUnit(double value, PressureUnit unit) { return value / baseUnitsPerUnit(unit); }
// Reverses toBaseUnit: it shifts first, then scales. For example, 373.15 K gives (373.15 −
// 255.372) / (5/9) = 212 °F.
double fromBaseUnit(double value, TemperatureUnit unit) {
    return (value - kelvinOffset(unit)) / kelvinsPerDegree(unit);
}

}  // namespace tessaly
