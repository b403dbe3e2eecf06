/*
 * Provides typed getters and setters for the station's settings on top of a key-value defaults
 * store. The store can be swapped with useStore, and metric units can be forced with
 * useMetricSystem. Most accessors read or write one key directly. Enumerations, units, text
 * formats and colours go through helpers that fall back to a fixed or locale-based value when the
 * stored value is missing or unreadable. The local call sign and its message matcher live only in
 * memory behind one mutex, and changing the call sign posts callsignChanged after that lock is
 * released.
 */
#include "tessaly/model/Config.hpp"

#include <atomic>
#include <mutex>

#include "tessaly/Symbol.hpp"
#include "tessaly/model/Events.hpp"
#include "tessaly/platform/Defaults.hpp"
#include "tessaly/platform/Log.hpp"
#include "tessaly/platform/MeasurementSystem.hpp"
#include "tessaly/platform/NotificationCenter.hpp"

namespace tessaly {

namespace {

// The installed store, or null to use Defaults::standard(). Config only holds the pointer and
// never deletes it, so an installed store must outlive its installation.
std::atomic<Defaults*> gStore{nullptr};

// -1: ask the locale; 0: not metric; 1: metric.
std::atomic<int> gMetricOverride{-1};

// The station's call sign and the matcher of its own calls change together,
// so one lock guards both; readers copy the call sign or keep the matcher.
struct LocalStation {
    std::mutex mutex;
    Callsign callsign;  // NOCALL
    std::shared_ptr<const LocalStationMatcher> matcher;  // null until first use
};

// Built on first use as a function-local static, so every caller shares the one instance and
// construction happens once, even across threads.
LocalStation& localStation() {
    static LocalStation station;
    return station;
}

// ---------------------------------------------------------------- typed reads

std::optional<std::string> text(std::string_view key) { return Config::store().stringForKey(key); }

// An empty optional removes the key rather than storing an empty string.
void setText(std::string_view key, const std::optional<std::string>& value) {
    if (value) {
        Config::store().set(key, *value);
    } else {
        Config::store().removeObject(key);
    }
}

template <SettingsEnumeration E>
E enumeration(std::string_view key, E fallback) {
    // A stored integer that fromRawValue rejects reads as the fallback, just as a missing key
    // does.
    return fromRawValue<E>(Config::store().integerForKey(key)).value_or(fallback);
}

template <SettingsEnumeration E>
void setEnumeration(std::string_view key, E value) {
    Config::store().set(key, rawValue(value));
}

// The unit stored under `key` by its tag; the locale's unit when nothing is
// stored, or when the text is no tag of the kind (never written by us).
template <class Unit>
Unit unit(std::string_view key, Unit metric, Unit other) {
    // The fallback follows usesMetricSystem at each call. For example, with nothing stored in a
    // metric locale, unitLengthSmall gives centimeters; after useMetricSystem(false) it gives
    // inches.
    const Unit fallback = Config::usesMetricSystem() ? metric : other;
    const auto tag = text(key);
    if (!tag) return fallback;
    if (auto found = unitFromTag<Unit>(*tag)) return *found;
    TLOG_WARNING("tag {} not found", *tag);
    return fallback;
}

template <class Unit>
void setUnit(std::string_view key, Unit unit) {
    Config::store().set(key, unitTag(unit));
}

// Accepts both integers and reals, so a coordinate saved as whole degrees still reads back.
bool isNumber(const DefaultsValue& value) {
    return value.kind() == DefaultsValue::Kind::integer || value.kind() == DefaultsValue::Kind::real;
}

}  // namespace

// ---------------------------------------------------------------- store and locale

Defaults& Config::store() {
    // Acquire pairs with the release in useStore, so a store that was fully set up before being
    // installed is seen as set up here.
    if (Defaults* store = gStore.load(std::memory_order_acquire)) return *store;
    return Defaults::standard();
}

void Config::useStore(Defaults* store) { gStore.store(store, std::memory_order_release); }

bool Config::usesMetricSystem() {
    const int metric = gMetricOverride.load(std::memory_order_acquire);
    // An override of 0 or 1 wins over the locale. With -1, the locale is asked again on every call
    // rather than cached.
    if (metric >= 0) return metric == 1;
    return currentLocaleUsesMetricSystem();
}

void Config::useMetricSystem(std::optional<bool> metric) {
    // Passing nullopt stores -1, which hands the choice back to the locale.
    gMetricOverride.store(metric ? int(*metric) : -1, std::memory_order_release);
}

// ---------------------------------------------------------------- in memory

const Callsign& Config::softwareToCall() {
    // Fixed at first use and never changed. Callers get a reference to the same object every time.
    static const Callsign toCall("APORV1");
    return toCall;
}

const CircularRegion& Config::nullIsland() {
    // A 30-metre circle around latitude 0, longitude 0, built once and shared by reference.
    static const CircularRegion region{Coordinate{0.0, 0.0}, 30.0, "Null Island"};
    return region;
}

Callsign Config::localStationCallsign() {
    LocalStation& station = localStation();
    std::lock_guard lock(station.mutex);
    // Returns a copy made under the lock, so the caller keeps a stable value even if another
    // thread changes the call sign afterwards.
    return station.callsign;
}

void Config::setLocalStationCallsign(const Callsign& callsign) {
    LocalStation& station = localStation();
    {
        std::lock_guard lock(station.mutex);
        // A matcher fixed at the call sign of its first use would stop
        // recognising the station's own messages after a change of call or
        // SSID; the new call sign takes the old one's place in it.
        if (station.matcher) {
            station.matcher = std::make_shared<const LocalStationMatcher>(
                station.matcher->replacing(station.callsign, callsign));
        }
        station.callsign = callsign;
    }
    // Posting after the block has released the mutex means an observer that reads the call sign
    // back, if the center calls it on this thread, does not wait on a mutex this thread still
    // holds.
    NotificationCenter::defaultCenter().post(events::callsignChanged, nullptr, {{events::keys::callsign, callsign}});
}

// The matcher is built only on first use, from the current call sign and the receive-all-SSIDs
// setting read at that moment. Later changes to that setting do not rebuild it; only
// setLocalStationMatcher(nullptr) does.
std::shared_ptr<const LocalStationMatcher> Config::localStationMatcher() {
    LocalStation& station = localStation();
    {
        std::lock_guard lock(station.mutex);
        if (station.matcher) return station.matcher;
    }
    // Read the setting without the lock: the store may call out to observers.
    const bool ignoreSSID = msgReceiveAllSSIDs();
    std::lock_guard lock(station.mutex);
    // Checked again because another thread may have built a matcher while the lock was released;
    // the first one built is kept and returned to both threads.
    if (!station.matcher) {
        station.matcher =
            std::make_shared<const LocalStationMatcher>(std::unordered_set<Callsign>{station.callsign}, ignoreSSID);
    }
    return station.matcher;
}

// A matcher set here still has the old call sign replaced in it by the next
// setLocalStationCallsign.
void Config::setLocalStationMatcher(std::shared_ptr<const LocalStationMatcher> matcher) {
    LocalStation& station = localStation();
    std::lock_guard lock(station.mutex);
    // Null forgets the matcher: the next read builds one from the call sign.
    station.matcher = std::move(matcher);
}

// Clears both the call sign and the matcher together under the lock. The next matcher read then
// starts from the default call sign, and no notification is posted.
void Config::resetLocalStationForTesting() {
    LocalStation& station = localStation();
    std::lock_guard lock(station.mutex);
    station.callsign = Callsign();
    station.matcher.reset();
}

// ---------------------------------------------------------------- local station

std::optional<std::string> Config::selectedCallsign() { return text(kPrefSelectedCallsign); }
void Config::setSelectedCallsign(const std::optional<std::string>& callsign) {
    setText(kPrefSelectedCallsign, callsign);
}

std::optional<int64_t> Config::localSSID() { return store().integerForKey(kPrefLocalStationSSID); }
// Passing nullopt removes the key instead of writing a number.
void Config::setLocalSSID(std::optional<int64_t> ssid) {
    if (ssid) {
        store().set(kPrefLocalStationSSID, *ssid);
    } else {
        store().removeObject(kPrefLocalStationSSID);
    }
}

std::shared_ptr<Symbol> Config::localStationSymbol() {
    const auto combined = text(kPrefLocalStationSymbol);
    // With no stored text there is no symbol. Otherwise the result is whatever
    // Symbol::lookupSymbol returns for the stored combined form, which setLocalStationSymbol
    // writes.
    if (!combined) return nullptr;
    return Symbol::lookupSymbol(*combined);
}

void Config::setLocalStationSymbol(const std::shared_ptr<Symbol>& symbol) {
    setText(kPrefLocalStationSymbol, symbol ? std::optional<std::string>(symbol->combined()) : std::nullopt);
}

// Each code pair reads and writes one integer key with no range check here, so the value for a
// missing key is whatever the store's integerForKey gives.
int64_t Config::localStationPowerCode() { return store().integerForKey(kPrefLocalStationPower); }
void Config::setLocalStationPowerCode(int64_t code) { store().set(kPrefLocalStationPower, code); }
int64_t Config::localStationHeightCode() { return store().integerForKey(kPrefLocalStationHeight); }
void Config::setLocalStationHeightCode(int64_t code) { store().set(kPrefLocalStationHeight, code); }
int64_t Config::localStationGainCode() { return store().integerForKey(kPrefLocalStationGain); }
void Config::setLocalStationGainCode(int64_t code) { store().set(kPrefLocalStationGain, code); }
int64_t Config::localStationDirectivityCode() { return store().integerForKey(kPrefLocalStationDirectivity); }
void Config::setLocalStationDirectivityCode(int64_t code) { store().set(kPrefLocalStationDirectivity, code); }

// ---------------------------------------------------------------- beacons

bool Config::beaconEnabled() { return store().boolForKey(kPrefBeaconEnabled); }
void Config::setBeaconEnabled(bool enabled) { store().set(kPrefBeaconEnabled, enabled); }

Scope Config::beaconScope() {
    const int64_t raw = store().integerForKey(kPrefBeaconScope);
    // Never written out of range; a damaged value keeps beacons on the radio,
    // where the registered default sends them.
    if (raw < 0 || raw > 255) return Scope::local();
    // For example, a raw value of 300 reads as Scope::local(), while 7 becomes Scope(7).
    return Scope(static_cast<uint8_t>(raw));
}
void Config::setBeaconScope(Scope scope) { store().set(kPrefBeaconScope, scope.rawValue()); }

// Each enumeration pair falls back to its default when the stored integer is not a valid value.
// For example, an unknown beacon rate reads as manual.
BeaconSource Config::beaconSource() { return enumeration(kPrefBeaconSource, BeaconSource::locationServices); }
void Config::setBeaconSource(BeaconSource source) { setEnumeration(kPrefBeaconSource, source); }
BeaconRate Config::beaconRate() { return enumeration(kPrefBeaconRate, BeaconRate::manual); }
void Config::setBeaconRate(BeaconRate rate) { setEnumeration(kPrefBeaconRate, rate); }
BeaconPositionType Config::beaconPositionType() {
    return enumeration(kPrefBeaconPositionType, BeaconPositionType::micE);
}
void Config::setBeaconPositionType(BeaconPositionType type) { setEnumeration(kPrefBeaconPositionType, type); }
// Returns the stored integer unchecked, unlike beaconPositionType, which maps an invalid one to
// micE.
int64_t Config::beaconPositionTypeRaw() { return store().integerForKey(kPrefBeaconPositionType); }
BeaconDataExtension Config::beaconDataExtension() {
    return enumeration(kPrefBeaconDataExt, BeaconDataExtension::none);
}
void Config::setBeaconDataExtension(BeaconDataExtension extension) {
    setEnumeration(kPrefBeaconDataExt, extension);
}

std::optional<Coordinate> Config::beaconManualLocation() {
    // Expects a dictionary such as {"lat": 51.5, "lon": -0.1}. A missing dictionary, any
    // non-numeric value (even under another key) or a missing lat or lon all give nullopt.
    const auto stored = store().dictionaryForKey(kPrefBeaconManualLocation);
    if (!stored) return std::nullopt;
    for (const auto& [key, value] : *stored) {
        if (!isNumber(value)) return std::nullopt;
    }
    const auto latitude = stored->find("lat");
    const auto longitude = stored->find("lon");
    if (latitude == stored->end() || longitude == stored->end()) return std::nullopt;
    return Coordinate{*latitude->second.asDouble(), *longitude->second.asDouble()};
}

void Config::setBeaconManualLocation(const std::optional<Coordinate>& location) {
    if (!location) {
        store().removeObject(kPrefBeaconManualLocation);
        return;
    }
    // Written with the same two keys beaconManualLocation looks for, so a stored location reads
    // back as the same pair.
    store().set(kPrefBeaconManualLocation, DefaultsDictionary{{"lat", location->latitude},
                                                              {"lon", location->longitude}});
}

bool Config::beaconIncludeTimestamp() { return store().boolForKey(kPrefBeaconIncludeTimestamp); }
void Config::setBeaconIncludeTimestamp(bool include) { store().set(kPrefBeaconIncludeTimestamp, include); }
bool Config::beaconIncludeAltitude() { return store().boolForKey(kPrefBeaconIncludeAltitude); }
void Config::setBeaconIncludeAltitude(bool include) { store().set(kPrefBeaconIncludeAltitude, include); }
bool Config::beaconIncludeMessaging() { return store().boolForKey(kPrefBeaconIncludeMessaging); }
void Config::setBeaconIncludeMessaging(bool include) { store().set(kPrefBeaconIncludeMessaging, include); }

APRSTimestampMode Config::beaconTimestampFormat() {
    const auto stored = text(kPrefBeaconTimestampFormat);
    // Missing text and text that timestampModeFromString does not recognise both read as hms.
    return (stored ? timestampModeFromString(*stored) : std::nullopt).value_or(APRSTimestampMode::hms);
}
void Config::setBeaconTimestampFormat(APRSTimestampMode mode) {
    store().set(kPrefBeaconTimestampFormat, toString(mode));
}

MicEStatus Config::beaconMicEStatus() {
    const int64_t raw = store().integerForKey(kPrefBeaconMicEStatus);
    // A stored value from 0 to 15 is used as is; anything else reads as kMicEStatusOffDuty.
    return static_cast<MicEStatus>(raw >= 0 && raw <= 15 ? raw : kMicEStatusOffDuty);
}
void Config::setBeaconMicEStatus(MicEStatus status) {
    // Stored as an unsigned byte, so any status the getter accepts survives the round trip.
    store().set(kPrefBeaconMicEStatus, static_cast<uint8_t>(status));
}

std::optional<std::string> Config::beaconComment() { return text(kPrefBeaconComment); }
void Config::setBeaconComment(const std::optional<std::string>& comment) { setText(kPrefBeaconComment, comment); }
std::optional<std::string> Config::beaconMonitorFreq() { return text(kPrefBeaconMonitorFreq); }
void Config::setBeaconMonitorFreq(const std::optional<std::string>& frequency) {
    setText(kPrefBeaconMonitorFreq, frequency);
}

// The interval and smart-beaconing pairs store plain numbers under their keys. The units in the
// parameter names (seconds, metres per second, degrees) are not converted here.
double Config::beaconIntervalFixed() { return store().doubleForKey(kPrefBeaconIntervalFixed); }
void Config::setBeaconIntervalFixed(double seconds) { store().set(kPrefBeaconIntervalFixed, seconds); }
double Config::beaconIntervalMobile() { return store().doubleForKey(kPrefBeaconIntervalMobile); }
void Config::setBeaconIntervalMobile(double seconds) { store().set(kPrefBeaconIntervalMobile, seconds); }
bool Config::beaconIntervalProportional() { return store().boolForKey(kPrefBeaconIntervalProportional); }
void Config::setBeaconIntervalProportional(bool proportional) {
    store().set(kPrefBeaconIntervalProportional, proportional);
}
double Config::beaconSmartFastSpeed() { return store().doubleForKey(kPrefBeaconSmartFastSpeed); }
void Config::setBeaconSmartFastSpeed(double metersPerSecond) {
    store().set(kPrefBeaconSmartFastSpeed, metersPerSecond);
}
double Config::beaconSmartFastRate() { return store().doubleForKey(kPrefBeaconSmartFastRate); }
void Config::setBeaconSmartFastRate(double seconds) { store().set(kPrefBeaconSmartFastRate, seconds); }
double Config::beaconSmartSlowSpeed() { return store().doubleForKey(kPrefBeaconSmartSlowSpeed); }
void Config::setBeaconSmartSlowSpeed(double metersPerSecond) {
    store().set(kPrefBeaconSmartSlowSpeed, metersPerSecond);
}
double Config::beaconSmartSlowRate() { return store().doubleForKey(kPrefBeaconSmartSlowRate); }
void Config::setBeaconSmartSlowRate(double seconds) { store().set(kPrefBeaconSmartSlowRate, seconds); }
double Config::beaconSmartMinTurnTime() { return store().doubleForKey(kPrefBeaconSmartMinTurnTime); }
void Config::setBeaconSmartMinTurnTime(double seconds) { store().set(kPrefBeaconSmartMinTurnTime, seconds); }
double Config::beaconSmartMinTurnAngle() { return store().doubleForKey(kPrefBeaconSmartMinTurnAngle); }
void Config::setBeaconSmartMinTurnAngle(double degrees) { store().set(kPrefBeaconSmartMinTurnAngle, degrees); }
int64_t Config::beaconSmartTurnSlope() { return store().integerForKey(kPrefBeaconSmartTurnSlope); }
void Config::setBeaconSmartTurnSlope(int64_t slope) { store().set(kPrefBeaconSmartTurnSlope, slope); }

// ---------------------------------------------------------------- objects, digipeater, gateway

double Config::objectTransmitBaseDelay() { return store().doubleForKey(kPrefObjectTransmitBaseDelay); }
void Config::setObjectTransmitBaseDelay(double seconds) { store().set(kPrefObjectTransmitBaseDelay, seconds); }
double Config::objectTransmitMaxDelay() { return store().doubleForKey(kPrefObjectTransmitMaxDelay); }
void Config::setObjectTransmitMaxDelay(double seconds) { store().set(kPrefObjectTransmitMaxDelay, seconds); }
int64_t Config::objectTransmitKillCount() { return store().integerForKey(kPrefObjectTransmitKillCount); }
void Config::setObjectTransmitKillCount(int64_t count) { store().set(kPrefObjectTransmitKillCount, count); }
bool Config::digipeaterEnabled() { return store().boolForKey(kPrefDigipeaterEnabled); }
void Config::setDigipeaterEnabled(bool enabled) { store().set(kPrefDigipeaterEnabled, enabled); }
bool Config::igateEnabled() { return store().boolForKey(kPrefIGateEnabled); }
void Config::setIgateEnabled(bool enabled) { store().set(kPrefIGateEnabled, enabled); }
double Config::igateMaxAssocMsgTime() { return store().doubleForKey(kPrefIGateMaxAssocMsgTime); }
void Config::setIgateMaxAssocMsgTime(double seconds) { store().set(kPrefIGateMaxAssocMsgTime, seconds); }

// ---------------------------------------------------------------- stations and tracks

double Config::stationGhostingTime() { return store().doubleForKey(kPrefStationGhostingTime); }
void Config::setStationGhostingTime(double seconds) { store().set(kPrefStationGhostingTime, seconds); }
double Config::stationClearTime() { return store().doubleForKey(kPrefStationClearTime); }
void Config::setStationClearTime(double seconds) { store().set(kPrefStationClearTime, seconds); }
double Config::historyPurgeTime() { return store().doubleForKey(kPrefHistoryPurgeTime); }
void Config::setHistoryPurgeTime(double seconds) { store().set(kPrefHistoryPurgeTime, seconds); }
double Config::maxTrackIntervalDistance() { return store().doubleForKey(kPrefMaxTrackIntervalDistance); }
void Config::setMaxTrackIntervalDistance(double meters) { store().set(kPrefMaxTrackIntervalDistance, meters); }
double Config::maxTrackIntervalTime() { return store().doubleForKey(kPrefMaxTrackIntervalTime); }
void Config::setMaxTrackIntervalTime(double seconds) { store().set(kPrefMaxTrackIntervalTime, seconds); }
double Config::maxMapExtentsLongitudeDelta() { return store().doubleForKey(kPrefMaxMapExtentsLongitudeDelta); }
void Config::setMaxMapExtentsLongitudeDelta(double degrees) {
    store().set(kPrefMaxMapExtentsLongitudeDelta, degrees);
}
Color Config::defaultTrackColor() {
    const auto hex = text(kPrefDefaultTrackColor);
    // Missing text reads as blue. Stored text goes through fromHexString, which never fails, so
    // damaged text still yields some colour; for example, five digits give a transparent red.
    return hex ? Color::fromHexString(*hex) : Color::blue();
}
// Written as "#rrggbb", so any alpha is dropped and the colour reads back opaque.
void Config::setDefaultTrackColor(const Color& color) { store().set(kPrefDefaultTrackColor, color.hexRGBColor()); }

// ---------------------------------------------------------------- messages and QRU

int64_t Config::msgMaxRetries() { return store().integerForKey(kPrefMsgMaxRetries); }
void Config::setMsgMaxRetries(int64_t retries) { store().set(kPrefMsgMaxRetries, retries); }
// This setting is also read once, when the local station matcher is first built.
bool Config::msgReceiveAllSSIDs() { return store().boolForKey(kPrefMsgReceiveAllSSIDs); }
void Config::setMsgReceiveAllSSIDs(bool all) { store().set(kPrefMsgReceiveAllSSIDs, all); }
bool Config::msgNotifyNewDirect() { return store().boolForKey(kPrefMsgNotifyNewDirect); }
void Config::setMsgNotifyNewDirect(bool notify) { store().set(kPrefMsgNotifyNewDirect, notify); }
bool Config::qruEnabled() { return store().boolForKey(kPrefQRUEnabled); }
void Config::setQruEnabled(bool enabled) { store().set(kPrefQRUEnabled, enabled); }
double Config::qruDistance() { return store().doubleForKey(kPrefQRUDistance); }
void Config::setQruDistance(double meters) { store().set(kPrefQRUDistance, meters); }
bool Config::qruMsgInChat() { return store().boolForKey(kPrefQRUMsgInChat); }
void Config::setQruMsgInChat(bool inChat) { store().set(kPrefQRUMsgInChat, inChat); }

// ---------------------------------------------------------------- display

CoordinateFormat Config::coordinateFormat() {
    const auto stored = text(kPrefCoordinateFormat);
    // Missing or unrecognised text reads as dms.
    return (stored ? coordinateFormatFromString(*stored) : std::nullopt).value_or(CoordinateFormat::dms);
}
void Config::setCoordinateFormat(CoordinateFormat format) { store().set(kPrefCoordinateFormat, toString(format)); }

LengthUnit Config::unitLengthSmall() {
    // Each unit reader passes its metric and imperial choices to the unit helper. A stored tag
    // wins; a missing or unknown tag picks by usesMetricSystem.
    return unit(kPrefUnitLengthSmall, LengthUnit::centimeters, LengthUnit::inches);
}
void Config::setUnitLengthSmall(LengthUnit unit) { setUnit(kPrefUnitLengthSmall, unit); }
LengthUnit Config::unitLengthMedium() { return unit(kPrefUnitLengthMedium, LengthUnit::meters, LengthUnit::feet); }
void Config::setUnitLengthMedium(LengthUnit unit) { setUnit(kPrefUnitLengthMedium, unit); }
LengthUnit Config::unitLengthLarge() {
    return unit(kPrefUnitLengthLarge, LengthUnit::kilometers, LengthUnit::miles);
}
void Config::setUnitLengthLarge(LengthUnit unit) { setUnit(kPrefUnitLengthLarge, unit); }
SpeedUnit Config::unitSpeed() { return unit(kPrefUnitSpeed, SpeedUnit::kilometersPerHour, SpeedUnit::milesPerHour); }
void Config::setUnitSpeed(SpeedUnit unit) { setUnit(kPrefUnitSpeed, unit); }
PressureUnit Config::unitPressure() {
    return unit(kPrefUnitPressure, PressureUnit::hectopascals, PressureUnit::inchesOfMercury);
}
void Config::setUnitPressure(PressureUnit unit) { setUnit(kPrefUnitPressure, unit); }

TemperatureUnit Config::unitTemperature() {
    // There is no desktop-wide temperature preference to consult here; the
    // operator's own store stands in for it, under the same key.
    if (const auto stored = text(kPrefUnitTemperature)) {
        // Only the exact text "Fahrenheit" gives fahrenheit; any other stored text reads as
        // celsius, whatever the locale.
        return *stored == "Fahrenheit" ? TemperatureUnit::fahrenheit : TemperatureUnit::celsius;
    }
    // The locale decides only when no text is stored at all.
    return usesMetricSystem() ? TemperatureUnit::celsius : TemperatureUnit::fahrenheit;
}

// ---------------------------------------------------------------- services

CallsignLookupServiceType Config::callsignLookupService() {
    // An unknown stored integer reads as none.
    return enumeration(kPrefCallsignService, CallsignLookupServiceType::none);
}
void Config::setCallsignLookupService(CallsignLookupServiceType service) {
    setEnumeration(kPrefCallsignService, service);
}
// The cycle time and the debug switch read and write their keys directly, with no fallback applied
// here.
double Config::aprsNetCycleTime() { return store().doubleForKey(kPrefAPRSNetCycleTime); }
void Config::setAprsNetCycleTime(double seconds) { store().set(kPrefAPRSNetCycleTime, seconds); }
bool Config::debugMode() { return store().boolForKey(kPrefDebugMode); }
void Config::setDebugMode(bool on) { store().set(kPrefDebugMode, on); }

}  // namespace tessaly
