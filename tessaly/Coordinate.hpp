#pragma once

#include <cstdint>
#include <string>

namespace tessaly {

// Span of a map region in degrees.
struct CoordinateSpan {
    double latitudeDelta = 0;
    double longitudeDelta = 0;
};

// A latitude/longitude pair in degrees, north and east positive.
struct Coordinate {
    double latitude = 0;
    double longitude = 0;

    // Great-circle distance in metres on a sphere of the mean earth radius.
    double distanceTo(const Coordinate& point) const;

    // A new pair moved by the deltas; no wrapping or clamping.
    Coordinate offset(double latitudeDelta, double longitudeDelta) const {
        return {latitude + latitudeDelta, longitude + longitudeDelta};
    }
    Coordinate offset(const CoordinateSpan& span) const {
        return offset(span.latitudeDelta, span.longitudeDelta);
    }

    // Initial great-circle bearing towards `to`, in [0, 360); 0 for the same point.
    double course(const Coordinate& to) const;

    // "lat: 49.5,lon: -72.75"
    std::string description() const;

    friend bool operator==(const Coordinate& a, const Coordinate& b) {
        return a.latitude == b.latitude && a.longitude == b.longitude;
    }
    // Either component being smaller is enough. This is not a strict weak
    // ordering, so do not use it as the comparator of a sorted container.
    friend bool operator<(const Coordinate& a, const Coordinate& b) {
        return a.latitude < b.latitude || a.longitude < b.longitude;
    }
    friend bool operator>(const Coordinate& a, const Coordinate& b) { return b < a; }
    friend bool operator<=(const Coordinate& a, const Coordinate& b) { return !(b < a); }
    friend bool operator>=(const Coordinate& a, const Coordinate& b) { return !(a < b); }
};

// A coordinate split for the APRS position text: whole degrees truncated
// toward zero (signed), whole minutes and whole hundredths of a minute of the
// absolute value, each truncated, never rounded.
struct DegreesMinutesHundredths {
    int64_t degrees = 0;
    int64_t minutes = 0;
    int64_t hundredths = 0;

    friend bool operator==(const DegreesMinutesHundredths&, const DegreesMinutesHundredths&) = default;
};

// Non-finite or out-of-range input gives all zeros.
DegreesMinutesHundredths degreesMinutesHundredths(double degrees);

// The shortest text that reads back as the same double, with at least one
// digit after the point and an exponent for very small or large magnitudes
// ("1.0", "49.5", "1e-05").
std::string doubleDescription(double value);

}  // namespace tessaly
