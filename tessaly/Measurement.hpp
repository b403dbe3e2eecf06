#pragma once

// A quantity with the unit it was given in. Two measurements are equal when
// their units and values are equal, or, with different units, when their
// values in the base unit (hertz, metres) are exactly equal: 600 kHz equals
// 0.6 MHz.

#include <cstdint>
#include <string_view>

namespace tessaly {

inline constexpr double kMetresPerSecondPerKnot = 0.514444;
inline constexpr double kMetresPerMile = 1609.34;
inline constexpr double kMetresPerFoot = 0.3048;
inline constexpr double kMetresPerSecondPerMilePerHour = 0.44704;

enum class FrequencyUnit : uint8_t { hertz, kilohertz, megahertz };
enum class DistanceUnit : uint8_t { metres, kilometres, miles, feet };

// Base units per unit.
constexpr double baseUnitsPer(FrequencyUnit unit) {
    switch (unit) {
        case FrequencyUnit::kilohertz: return 1e3;
        case FrequencyUnit::megahertz: return 1e6;
        case FrequencyUnit::hertz: break;
    }
    return 1;
}
constexpr double baseUnitsPer(DistanceUnit unit) {
    switch (unit) {
        case DistanceUnit::kilometres: return 1000;
        case DistanceUnit::miles: return kMetresPerMile;
        case DistanceUnit::feet: return kMetresPerFoot;
        case DistanceUnit::metres: break;
    }
    return 1;
}

constexpr std::string_view symbol(FrequencyUnit unit) {
    switch (unit) {
        case FrequencyUnit::kilohertz: return "kHz";
        case FrequencyUnit::megahertz: return "MHz";
        case FrequencyUnit::hertz: break;
    }
    return "Hz";
}
constexpr std::string_view symbol(DistanceUnit unit) {
    switch (unit) {
        case DistanceUnit::kilometres: return "km";
        case DistanceUnit::miles: return "mi";
        case DistanceUnit::feet: return "ft";
        case DistanceUnit::metres: break;
    }
    return "m";
}

template <typename Unit>
struct Measurement {
    double value = 0;
    Unit unit{};

    constexpr double baseValue() const { return value * baseUnitsPer(unit); }
    // The same quantity in another unit; unchanged when the unit is the same.
    constexpr Measurement converted(Unit to) const {
        if (to == unit) return *this;
        return {baseValue() / baseUnitsPer(to), to};
    }
    constexpr double valueIn(Unit to) const { return converted(to).value; }

    friend constexpr bool operator==(const Measurement& a, const Measurement& b) {
        if (a.unit == b.unit) return a.value == b.value;
        return a.baseValue() == b.baseValue();
    }
};

using Frequency = Measurement<FrequencyUnit>;
using Length = Measurement<DistanceUnit>;

constexpr Frequency hertz(double value) { return {value, FrequencyUnit::hertz}; }
constexpr Frequency kilohertz(double value) { return {value, FrequencyUnit::kilohertz}; }
constexpr Frequency megahertz(double value) { return {value, FrequencyUnit::megahertz}; }
constexpr Length kilometres(double value) { return {value, DistanceUnit::kilometres}; }
constexpr Length miles(double value) { return {value, DistanceUnit::miles}; }

}  // namespace tessaly
