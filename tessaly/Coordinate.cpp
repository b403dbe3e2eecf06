/*
 * Spherical geometry and text forms for coordinates: haversine distance, initial bearing, the
 * split into APRS degrees, minutes and hundredths, and the shortest round-trip decimal text that
 * description() builds on.
 */
#include "tessaly/Coordinate.hpp"

#include <charconv>
#include <cmath>
#include <algorithm>

namespace tessaly {

namespace {

constexpr double kMeanEarthRadiusMetres = 6371008.8;
constexpr double kPi = 3.141592653589793;

double radians(double degrees) { return degrees * kPi / 180.0; }

}  // namespace

double Coordinate::distanceTo(const Coordinate& point) const {
    const double phi1 = radians(latitude);
    const double phi2 = radians(point.latitude);
    const double dPhi = phi2 - phi1;
    const double dLambda = radians(point.longitude - longitude);
    const double s1 = std::sin(dPhi / 2);
    const double s2 = std::sin(dLambda / 2);
    double a = s1 * s1 + std::cos(phi1) * std::cos(phi2) * s2 * s2;
    // Rounding can push a slightly above 1 for antipodal points, and asin would then give NaN. The
    // clamp keeps the result at half the circumference.
    a = std::clamp(a, 0.0, 1.0);
    return 2 * kMeanEarthRadiusMetres * std::asin(std::sqrt(a));
}

double Coordinate::course(const Coordinate& to) const {
    if (latitude == to.latitude && longitude == to.longitude) return 0;
    const double phi1 = radians(latitude);
    const double phi2 = radians(to.latitude);
    const double dLambda = radians(to.longitude) - radians(longitude);
    const double theta = std::atan2(std::sin(dLambda) * std::cos(phi2),
                                    std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda));
    // atan2 gives (-180, 180]. Adding 360 and taking fmod maps that to [0, 360), so -90 becomes
    // 270.
    return std::fmod(theta * 180.0 / kPi + 360.0, 360.0);
}

std::string Coordinate::description() const {
    return "lat: " + doubleDescription(latitude) + ",lon: " + doubleDescription(longitude);
}

DegreesMinutesHundredths degreesMinutesHundredths(double degrees) {
    const double magnitude = std::fabs(degrees);
    // Inputs below 1e14 degrees, times 6000, stay far inside int64, so the cast below cannot
    // overflow.
    if (!std::isfinite(degrees) || magnitude >= 1e14) return {};
    // Counting in hundredths of a minute keeps a decoded "03.50" from coming
    // back as "03.49": a value read from the wire sits a few ulps either side
    // of the exact hundredth, and the tolerance (far below a millimetre)
    // absorbs that while still truncating everything else.
    const auto total = static_cast<int64_t>(std::floor(magnitude * 6000.0 + 1e-6));
    const int64_t whole = total / 6000;
    // For example, -33.5 gives 33.5 × 6000 = 201000, so whole 33. The remainder 3000 gives 30
    // minutes and 0 hundredths: {-33, 30, 0}. Only the degrees carry a sign.
    return {degrees < 0 ? -whole : whole, (total % 6000) / 100, total % 100};
}

std::string doubleDescription(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    const double magnitude = std::fabs(value);
    // Zero stays in fixed form as "0.0". Below 1e-4, or from 2^53 up, the exponent form is used,
    // so 1e20 gives "1e+20". to_chars without a precision gives the shortest round-trip digits, so
    // 1 prints as "1" and then gains ".0".
    const bool exponential = value != 0 && (magnitude < 1e-4 || magnitude >= 0x1p53);
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      exponential ? std::chars_format::scientific : std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    if (!exponential && text.find('.') == std::string::npos) text += ".0";
    return text;
}

}  // namespace tessaly
