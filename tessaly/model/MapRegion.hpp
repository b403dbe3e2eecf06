#pragma once

// The visible area of a map window: posted when it changes, turned into the
// APRS-IS area filter, and kept with the window's restorable state as
//
//   {"lat": 48.1, "lon": 11.5, "latd": 2.0, "lond": 4.0}
//
// (centre latitude and longitude, then the spans; degrees). Edges are plain
// sums, never wrapped or clamped: a span across the antimeridian gives an
// eastern edge above 180.

#include <nlohmann/json_fwd.hpp>

#include "tessaly/Coordinate.hpp"

namespace tessaly {

struct CoordinateRegion {
    Coordinate center;
    CoordinateSpan span;

    friend bool operator==(const CoordinateRegion& a, const CoordinateRegion& b) {
        return a.center == b.center && a.span.latitudeDelta == b.span.latitudeDelta &&
               a.span.longitudeDelta == b.span.longitudeDelta;
    }
};

class MapRegion {
public:
    explicit MapRegion(const CoordinateRegion& region) : region_(region) {}

    const CoordinateRegion& region() const { return region_; }

    double latN() const { return region_.center.latitude + region_.span.latitudeDelta / 2; }
    double latS() const { return region_.center.latitude - region_.span.latitudeDelta / 2; }
    double lonW() const { return region_.center.longitude - region_.span.longitudeDelta / 2; }
    double lonE() const { return region_.center.longitude + region_.span.longitudeDelta / 2; }

    // All four keys must hold numbers; nlohmann::json::exception otherwise.
    static MapRegion fromJSON(const nlohmann::json& json);
    static MapRegion fromJSON(const nlohmann::ordered_json& json);
    // The four keys in the order lat, lon, latd, lond.
    nlohmann::ordered_json toJSON() const;
    // The lenient reading of restored window state: a missing or non-number
    // value reads as 0. Never fails.
    static MapRegion fromArchive(const nlohmann::json& json);

    friend bool operator==(const MapRegion& a, const MapRegion& b) { return a.region_ == b.region_; }

private:
    CoordinateRegion region_;
};

}  // namespace tessaly
