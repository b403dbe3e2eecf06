#pragma once

// The choices the settings store by integer raw value. The raw values are on
// disk and shared with the preference windows: never renumber a case.
//
//   fromRawValue<BeaconRate>(2)  -> BeaconRate::smart
//   fromRawValue<BeaconRate>(3)  -> no value
//   rawValue(BeaconRate::smart)  -> 2

#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaly {

// When own beacons are sent: only on request, at fixed intervals, or by
// SmartBeaconing.
enum class BeaconRate : int64_t { manual = 0, interval = 1, smart = 2 };

// Where the beaconed position comes from: the manual location, the desktop's
// location service, or a GPS position source.
enum class BeaconSource : int64_t { manual = 0, locationServices = 1, gps = 2 };

// How own positions are encoded.
enum class BeaconPositionType : int64_t { uncompressed = 0, compressed = 1, micE = 2 };

// The data extension of own beacons: none, course and speed, or
// power-height-gain.
enum class BeaconDataExtension : int64_t { none = 0, courseSpeed = 1, PHG = 2 };

// The online call-sign lookup service in use.
enum class CallsignLookupServiceType : int64_t { none = 0, QRZ = 1, HamQTH = 2 };

// The number of cases of each enumeration above; their raw values run from 0.
template <class E>
inline constexpr int64_t settingsEnumerationCaseCount = 0;
template <>
inline constexpr int64_t settingsEnumerationCaseCount<BeaconRate> = 3;
template <>
inline constexpr int64_t settingsEnumerationCaseCount<BeaconSource> = 3;
template <>
inline constexpr int64_t settingsEnumerationCaseCount<BeaconPositionType> = 3;
template <>
inline constexpr int64_t settingsEnumerationCaseCount<BeaconDataExtension> = 3;
template <>
inline constexpr int64_t settingsEnumerationCaseCount<CallsignLookupServiceType> = 3;

template <class E>
concept SettingsEnumeration = (settingsEnumerationCaseCount<E> > 0);

template <SettingsEnumeration E>
constexpr int64_t rawValue(E value) {
    return static_cast<int64_t>(value);
}

// The case with that raw value; no value for any other number.
template <SettingsEnumeration E>
constexpr std::optional<E> fromRawValue(int64_t raw) {
    if (raw < 0 || raw >= settingsEnumerationCaseCount<E>) return std::nullopt;
    return static_cast<E>(raw);
}

// The name the program keeps the service's credentials and addresses under.
constexpr std::string_view serviceKey(CallsignLookupServiceType service) {
    switch (service) {
        case CallsignLookupServiceType::none: return "com.ferlow.callsign.service.none";
        case CallsignLookupServiceType::QRZ: return "com.ferlow.callsign.service.qrz";
        case CallsignLookupServiceType::HamQTH: return "com.ferlow.callsign.service.hamqth";
    }
    return "com.ferlow.callsign.service.none";
}

}  // namespace tessaly
