/*
 * Checks the unit tables against fixed expectations. Each tag must map to its unit and back,
 * near-miss tags and tags of another kind must give no unit, and conversions must match the
 * standard definitions within 0.01 base units. The tags are written out literally rather than read
 * from the tables, so editing a stored tag fails here.
 */
#include "tessaly/model/MeasurementUnits.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tessaly;

// Every tag of a kind, in table order; the tag of each unit must give the unit back.
template <class Unit>
void expectTagsRoundTrip(const std::vector<std::pair<Unit, std::string>>& rows) {
    // Checks both directions for each pair. Comparing unitTag with the literal catches an edited
    // tag. unitFromTag catches two rows sharing a tag, because find() returns the first and the
    // second unit would not come back.
    for (const auto& [unit, tag] : rows) {
        // Puts the tag into any failure message, so the failing row is identified.
        SCOPED_TRACE(tag);
        EXPECT_EQ(unitTag(unit), tag);
        EXPECT_EQ(unitFromTag<Unit>(tag), unit);
    }
}

TEST(MeasurementUnits, EveryUnitHasItsTagAndTheTagGivesItBack) {
    expectTagsRoundTrip<LengthUnit>({
        {LengthUnit::megameters, "megameters"},   {LengthUnit::kilometers, "kilometers"},
        {LengthUnit::hectometers, "hectometers"}, {LengthUnit::decameters, "decameters"},
        {LengthUnit::meters, "meters"},           {LengthUnit::decimeters, "decimeters"},
        {LengthUnit::centimeters, "centimeters"}, {LengthUnit::millimeters, "millimeters"},
        {LengthUnit::micrometers, "micrometers"}, {LengthUnit::nanometers, "nanometers"},
        {LengthUnit::picometers, "picometers"},   {LengthUnit::inches, "inches"},
        {LengthUnit::feet, "feet"},               {LengthUnit::yards, "yards"},
        {LengthUnit::miles, "miles"},             {LengthUnit::scandinavianMiles, "scandinavianMiles"},
        {LengthUnit::lightyears, "lightyears"},   {LengthUnit::nauticalMiles, "nauticalMiles"},
        {LengthUnit::fathoms, "fathoms"},         {LengthUnit::furlongs, "furlongs"},
        {LengthUnit::astronomicalUnits, "astronomicalUnits"}, {LengthUnit::parsecs, "parsecs"},
    });
    expectTagsRoundTrip<SpeedUnit>({
        {SpeedUnit::metersPerSecond, "metersPerSecond"},
        {SpeedUnit::kilometersPerHour, "kilometersPerHour"},
        {SpeedUnit::milesPerHour, "milesPerHour"},
        {SpeedUnit::knots, "knots"},
    });
    // The pascal's tag is "pascals", not its enum name; the unknown-tag test below checks that the
    // enum name is rejected.
    expectTagsRoundTrip<PressureUnit>({
        {PressureUnit::newtonsPerMetersSquared, "pascals"},
        {PressureUnit::gigapascals, "gigapascals"},
        {PressureUnit::megapascals, "megapascals"},
        {PressureUnit::kilopascals, "kilopascals"},
        {PressureUnit::hectopascals, "hectopascals"},
        {PressureUnit::inchesOfMercury, "inchesOfMercury"},
        {PressureUnit::bars, "bars"},
        {PressureUnit::millibars, "millibars"},
        {PressureUnit::millimetersOfMercury, "millimetersOfMercury"},
        {PressureUnit::poundsForcePerSquareInch, "poundsForcePerSquareInch"},
    });
}

TEST(MeasurementUnits, UnknownTagsGiveNoUnit) {
    // Each string differs from a real tag by case, plural, abbreviation or a trailing space, or is
    // the pascal's enum name or the empty tag. None may match in any of the three tables.
    for (const char* tag : {"", "Kilometers", "kilometer", "km", "pascal", "newtonsPerMetersSquared", "meters "}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(unitFromTag<LengthUnit>(tag), std::nullopt);
        EXPECT_EQ(unitFromTag<SpeedUnit>(tag), std::nullopt);
        EXPECT_EQ(unitFromTag<PressureUnit>(tag), std::nullopt);
    }
    // A tag of one kind is no unit of another.
    EXPECT_EQ(unitFromTag<SpeedUnit>("meters"), std::nullopt);
    EXPECT_EQ(unitFromTag<LengthUnit>("knots"), std::nullopt);
    EXPECT_EQ(unitFromTag<PressureUnit>("miles"), std::nullopt);
}

TEST(MeasurementUnits, ConvertByTheStandardDefinitions) {
    // Each row's actual value is computed when the array is built, so all conversions run before
    // any check. The name labels the row in failure output.
    const struct {
        const char* name;
        double value;
        double base;
        double actual;
    } rows[] = {
        {"50 miles", 50, 80467.2, toBaseUnit(50, LengthUnit::miles)},
        {"80 km", 80, 80000.0, toBaseUnit(80, LengthUnit::kilometers)},
        {"1 nautical mile", 1, 1852.0, toBaseUnit(1, LengthUnit::nauticalMiles)},
        {"1 scandinavian mile", 1, 10000.0, toBaseUnit(1, LengthUnit::scandinavianMiles)},
        {"12 inches", 12, 0.3048, toBaseUnit(12, LengthUnit::inches)},
        {"255 mph", 255, 113.9952, toBaseUnit(255, SpeedUnit::milesPerHour)},
        {"386 km/h", 386, 386 / 3.6, toBaseUnit(386, SpeedUnit::kilometersPerHour)},
        {"60 mph", 60, 26.8224, toBaseUnit(60, SpeedUnit::milesPerHour)},
        {"5 mph", 5, 2.2352, toBaseUnit(5, SpeedUnit::milesPerHour)},
        {"1 knot", 1, 1852.0 / 3600.0, toBaseUnit(1, SpeedUnit::knots)},
        {"1013.25 hPa", 1013.25, 101325.0, toBaseUnit(1013.25, PressureUnit::hectopascals)},
        {"1013.25 mbar", 1013.25, 101325.0, toBaseUnit(1013.25, PressureUnit::millibars)},
        {"29.92 inHg", 29.92, 101320.76, toBaseUnit(29.92, PressureUnit::inchesOfMercury)},
        {"760 mmHg", 760, 101325.0144, toBaseUnit(760, PressureUnit::millimetersOfMercury)},
        {"14.7 psi", 14.7, 101352.93, toBaseUnit(14.7, PressureUnit::poundsForcePerSquareInch)},
        {"0 Celsius", 0, 273.15, toBaseUnit(0, TemperatureUnit::celsius)},
        {"32 Fahrenheit", 32, 273.15, toBaseUnit(32, TemperatureUnit::fahrenheit)},
        {"-40 Fahrenheit", -40, 233.15, toBaseUnit(-40, TemperatureUnit::fahrenheit)},
        {"300 kelvin", 300, 300.0, toBaseUnit(300, TemperatureUnit::kelvin)},
    };
    // Uses an absolute tolerance of 0.01 base units. For example, 29.92 × 3386.389 ≈ 101320.76 Pa
    // and 760 × 133.322387415 ≈ 101325.0144 Pa must both fall within it.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(row.actual, row.base, 0.01);
    }
    // The reverse conversions use a much tighter 1e-9 tolerance. 80467.2 / 1609.344 is 50 up to
    // rounding, and 373.15 K gives (373.15 − 255.372) × 9/5 = 212 °F.
    EXPECT_NEAR(fromBaseUnit(80467.2, LengthUnit::miles), 50.0, 1e-9);
    EXPECT_NEAR(fromBaseUnit(273.15 + 100, TemperatureUnit::fahrenheit), 212.0, 1e-9);
    // Round trip through kelvins: −12.5 °C becomes 260.65 K and comes back as −12.5 °C. This
    // checks that fromBaseUnit undoes the scale and the shift in reverse order.
    EXPECT_NEAR(fromBaseUnit(toBaseUnit(-12.5, TemperatureUnit::celsius), TemperatureUnit::celsius), -12.5, 1e-9);
}

}  // namespace
