/*
 * Converts MapRegion to and from JSON under four short keys. The two strict fromJSON overloads,
 * one per JSON flavour, share one template that throws on a missing or non-number value.
 * fromArchive reads leniently and uses 0 for anything it cannot read. toJSON builds ordered JSON
 * so the keys come out in a fixed order.
 */
#include "tessaly/model/MapRegion.hpp"

#include <nlohmann/json.hpp>

namespace tessaly {

namespace {

constexpr const char* centerLat = "lat";
constexpr const char* centerLon = "lon";
constexpr const char* latDelta = "latd";
constexpr const char* lonDelta = "lond";

template <typename Json>
double number(const Json& json, const char* key) {
    // at() throws a JSON exception when the key is missing or the value is not an object, as with
    // an array.
    const auto& value = json.at(key);
    // Only a value the library classes as a number gets past this point, whatever get<double>
    // alone would accept.
    if (!value.is_number()) {
        throw nlohmann::json::type_error::create(302, std::string("\"") + key + "\" is not a number", nullptr);
    }
    return value.template get<double>();
}

double numberOrZero(const nlohmann::json& json, const char* key) {
    // An array or other non-object reads as 0 for every key instead of throwing.
    if (!json.is_object()) return 0;
    const auto found = json.find(key);
    return found != json.end() && found->is_number() ? found->get<double>() : 0;
}

template <typename Json>
MapRegion regionFrom(const Json& json) {
    // For example, {"lat":48.1,"lon":11.5,"latd":2.0,"lond":4.0} becomes centre (48.1, 11.5) with
    // spans (2.0, 4.0).
    return MapRegion(CoordinateRegion{{number(json, centerLat), number(json, centerLon)},
                                      {number(json, latDelta), number(json, lonDelta)}});
}

}  // namespace

MapRegion MapRegion::fromJSON(const nlohmann::json& json) { return regionFrom(json); }
MapRegion MapRegion::fromJSON(const nlohmann::ordered_json& json) { return regionFrom(json); }

nlohmann::ordered_json MapRegion::toJSON() const {
    nlohmann::ordered_json json;
    // Assigning in this order fixes the written key order, because ordered_json keeps insertion
    // order.
    json[centerLat] = region_.center.latitude;
    json[centerLon] = region_.center.longitude;
    json[latDelta] = region_.span.latitudeDelta;
    json[lonDelta] = region_.span.longitudeDelta;
    return json;
}

MapRegion MapRegion::fromArchive(const nlohmann::json& json) {
    return MapRegion(CoordinateRegion{{numberOrZero(json, centerLat), numberOrZero(json, centerLon)},
                                      {numberOrZero(json, latDelta), numberOrZero(json, lonDelta)}});
}

}  // namespace tessaly
