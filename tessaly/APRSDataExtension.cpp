/*
 * Converts PHG and DFS digit codes to physical values and back through three rising tables,
 * estimates a station's radio range, builds an extension from the editor's recipe by case code,
 * and compares extensions case by case. Codes become values by a clamped table lookup, and values
 * become codes by a nearest-entry search. Height is held in metres but tabled in feet, so both
 * directions convert through kMetresPerFoot.
 */
#include "tessaly/APRSDataExtension.hpp"

#include <array>
#include <cmath>
#include <cstdlib>

#include "tessaly/Measurement.hpp"
#include "tessaly/NumberText.hpp"
#include "tessaly/model/AreaObject.hpp"

namespace tessaly {

namespace {

// Power in watts, height in feet, directivity in degrees, by code.
constexpr std::array<double, 10> kPowers = {0, 1, 4, 9, 16, 25, 36, 49, 64, 81};
constexpr std::array<double, 10> kHeightsInFeet = {10, 20, 40, 80, 160, 320, 640, 1280, 2560, 5120};
constexpr std::array<double, 9> kDirectivities = {0, 45, 90, 135, 180, 225, 270, 315, 360};

// Reads the entry at the code's absolute value, clamped to the last index, so -3 reads entry 3 and
// 12 reads entry 9. Widening to long long before llabs lets INT_MIN take its magnitude without
// overflow, and that magnitude then clamps to the end.
template <std::size_t N>
double entry(const std::array<double, N>& table, int code) {
    const auto index = static_cast<std::size_t>(std::min<long long>(std::llabs(code), N - 1));
    return table[index];
}

// The first exact entry, else the nearest, the lower code winning ties.
template <std::size_t N>
int nearestCode(const std::array<double, N>& table, double value) {
    // NaN compares false with every entry, so it is sent to code 0 before the end checks and the
    // search.
    if (std::isnan(value)) return 0;
    // The tables rise: beyond either end the end entry is nearest, also where
    // the differences are too large to tell apart.
    if (value <= table.front()) return 0;
    if (value >= table.back()) return static_cast<int>(N - 1);
    int best = 0;
    double bestDistance = INFINITY;
    for (std::size_t code = 0; code < N; ++code) {
        if (table[code] == value) return static_cast<int>(code);
        const double distance = std::fabs(table[code] - value);
        // The strict comparison keeps the first, lower code when two entries are equally near.
        // Power 30.5 is 5.5 from both 25 and 36 and gives code 5.
        if (distance < bestDistance) {
            best = static_cast<int>(code);
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

double APRSDataExtension::powerFromCode(int code) { return entry(kPowers, code); }
// The table is in feet and the result in metres: code 1 is 20 ft, which is 6.096 m.
double APRSDataExtension::heightFromCode(int code) { return entry(kHeightsInFeet, code) * kMetresPerFoot; }
// Gain has no table, so the code itself is the decibel value, sign included.
double APRSDataExtension::gainFromCode(int code) { return code; }
double APRSDataExtension::directivityFromCode(int code) { return entry(kDirectivities, code); }

int APRSDataExtension::powerCode(double watts) { return nearestCode(kPowers, watts); }
int APRSDataExtension::directivityCode(double degrees) { return nearestCode(kDirectivities, degrees); }
int APRSDataExtension::heightCode(double metres) {
    // Metres are turned into whole feet before the search. 6.1 m rounds to 20 ft and gives code 1.
    // 4.6 m rounds to 15 ft, a tie between 10 and 20 that goes to code 0.
    return nearestCode(kHeightsInFeet, std::round(metres / kMetresPerFoot));
}
int APRSDataExtension::gainCode(double decibels) {
    // An empty result, or one outside the int range, gives 0, as for NaN or 1e30. Otherwise the
    // value is cut toward zero, so -1.5 gives -1.
    const auto whole = truncatedInteger(decibels);
    if (!whole || *whole > INT32_MAX || *whole < INT32_MIN) return 0;
    return static_cast<int>(*whole);
}

double APRSDataExtension::calculateRange(const APRSDataExtension& extension) {
    if (const auto* phg = extension.as<PHG>()) {
        const double feet = phg->height / kMetresPerFoot;
        const double gainRatio = std::pow(10.0, phg->gain / 10);
        // Miles are sqrt(2 × feet × sqrt(power/10 × gain ratio / 2)), then converted to metres.
        // For 25 W, 20 ft and 3 dB the gain ratio is about 2 and the inner root about 1.58, which
        // gives about 7.95 miles.
        return std::sqrt(std::sqrt(gainRatio * 0.5 * (phg->power / 10)) * (2 * feet)) * kMetresPerMile;
    }
    // A radio range is already in metres and is returned as it is. Every other case, DFS included,
    // gives 0.
    if (const auto* range = extension.as<RadioRange>()) return range->range;
    return 0;
}

std::optional<APRSDataExtension> APRSDataExtension::from(int code, const APRSDataExtensionRecipe& recipe) {
    switch (code) {
        case codeCourseAndSpeed:
            return courseAndSpeed(recipe.course(), recipe.speed());
        case codeWindDirectionAndSpeed:
            // The editor keeps the wind direction in its course field.
            return windDirectionAndSpeed(recipe.course(), recipe.speed());
        case codePHG:
            return phg(recipe.power(), recipe.height(), recipe.gain(), recipe.directivity());
        case codeRadioRange:
            return radioRange(recipe.range());
        case codeDFS:
            return dfs(recipe.strength(), recipe.height(), recipe.gain(), recipe.directivity());
        case codeAreaObject:
            // A recipe without an area object gives nothing, not an Area holding null.
            if (auto areaObject = recipe.areaObject()) return area(std::move(areaObject));
            return std::nullopt;
        case codeSignpost:
            return signpost(recipe.signpost());
        default:
            return std::nullopt;
    }
}

bool operator==(const APRSDataExtension& a, const APRSDataExtension& b) {
    using E = APRSDataExtension;
    // Different cases are never equal. Matching indices also make the std::get below valid for the
    // right-hand side.
    if (a.value_.index() != b.value_.index()) return false;
    return std::visit(
        [&](const auto& left) -> bool {
            using T = std::decay_t<decltype(left)>;
            const T& right = std::get<T>(b.value_);
            if constexpr (std::is_same_v<T, E::CourseAndSpeed>) {
                return left.course == right.course && left.speed == right.speed;
            } else if constexpr (std::is_same_v<T, E::WindDirectionAndSpeed>) {
                return left.direction == right.direction && left.speed == right.speed;
            } else if constexpr (std::is_same_v<T, E::PHG>) {
                return left.power == right.power && left.height == right.height && left.gain == right.gain &&
                       left.directivity == right.directivity;
            } else if constexpr (std::is_same_v<T, E::RadioRange>) {
                return left.range == right.range;
            } else if constexpr (std::is_same_v<T, E::DFS>) {
                return left.strength == right.strength && left.height == right.height && left.gain == right.gain &&
                       left.directivity == right.directivity;
            } else if constexpr (std::is_same_v<T, E::Area>) {
                // The same pointer, both null included, is equal. Otherwise both must be set and
                // their objects must compare equal, so two objects built separately from one
                // descriptor match.
                if (left.areaObject == right.areaObject) return true;
                return left.areaObject && right.areaObject && *left.areaObject == *right.areaObject;
            } else {
                // Only Signpost is left here, and it compares by its text.
                return left.text == right.text;
            }
        },
        a.value_);
}

}  // namespace tessaly
