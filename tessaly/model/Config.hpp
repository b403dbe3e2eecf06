#pragma once

// The settings facade: typed accessors over the user defaults, plus the
// station's in-memory identity (its current call sign and the matcher of its
// own calls), the software's destination call and the null-island region.
//
// Reading a setting:
//
//   if (Config::beaconEnabled()) { ... Config::beaconRate() ... }
//   Config::setUnitSpeed(SpeedUnit::knots);
//
// Every read goes to the store and every write goes straight to it, so a
// value written anywhere is seen by the next read everywhere; each accessor
// is one store operation and may be called from any thread. No accessor
// fails: a stored value of the wrong kind counts as absent (the registered
// default answers), an integer read of a stored real truncates it (a stored
// 113.995 reads 113), a text never reads as a number, and a stored number
// outside an enumeration reads as that setting's fallback case.
//
// Observing a setting: `Config::store().addObserver(std::string(kPrefUnitSpeed), ...)`.
//
// Tests point the facade at their own store and measurement system (see
// tests/support/ScopedConfig.hpp):
//
//   Defaults store(dir / "defaults.json");
//   Config::useStore(&store);          // nullptr: back to Defaults::standard()
//   Config::useMetricSystem(false);    // std::nullopt: back to the locale's
//   Config::registerDefaults();

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/APRSTimestampMode.hpp"
#include "tessaly/Callsign.hpp"
#include "tessaly/Coordinate.hpp"
#include "tessaly/model/AX25PathPreset.hpp"
#include "tessaly/model/CircularRegion.hpp"
#include "tessaly/model/Color.hpp"
#include "tessaly/model/CoordinateFormat.hpp"
#include "tessaly/model/LocalStationMatcher.hpp"
#include "tessaly/model/MeasurementUnits.hpp"
#include "tessaly/model/Scope.hpp"
#include "tessaly/model/SettingsEnumerations.hpp"
#include "tessaly/model/SettingsKeys.hpp"

namespace tessaly {

class Defaults;
class Resources;
class Symbol;

// The sixteen Mic-E position statuses; the Mic-E codec names the cases.
enum class MicEStatus : uint8_t;
// Raw value of the Mic-E status "off duty", the fallback of the beacon status.
inline constexpr uint8_t kMicEStatusOffDuty = 7;

// The track colour of entities without one of their own, as registered: the
// hex text of Color::blue().
inline constexpr std::string_view kDefaultTrackColorHex = "#0000ff";

class Config {
public:
    Config() = delete;

    // ---------------------------------------------------------- the store

    // The store the accessors read: the standard user defaults unless a test
    // points the facade at its own store (nullptr goes back to the standard one).
    static Defaults& store();
    static void useStore(Defaults* store);

    // Whether the current locale measures in metric units; chooses the
    // locale-dependent defaults and the fallback units. A test fixes the
    // answer with useMetricSystem(true/false); std::nullopt asks the locale.
    static bool usesMetricSystem();
    static void useMetricSystem(std::optional<bool> metric);

    // Registers the default of every setting (nine of them by the locale's
    // measurement system), then, when no path preset is stored, stores those
    // of the resource "PathPresets.txt" (one JSON preset a line; lines that do
    // not decode are skipped). Called once at start-up on the main thread
    // before any service starts; calling it again is harmless. Stored values
    // stay in force.
    static void registerDefaults();
    static void registerDefaults(const Resources& resources);

    // ---------------------------------------------------------- in memory

    // "APORV1": the destination call of every packet this software makes.
    static const Callsign& softwareToCall();
    // Centre 0 N 0 E, radius 30 m: a position inside stands for "no position".
    static const CircularRegion& nullIsland();

    // The station's own current call sign; "NOCALL" until the application
    // sets it from selectedCallsign() and localSSID(). Every assignment, also
    // of an equal call sign, posts `callsignChanged` on the default
    // notification centre, on the assigning thread, with the new call sign
    // under "callsign". The matcher of own calls follows: the old call sign is
    // replaced by the new one in it.
    static Callsign localStationCallsign();
    static void setLocalStationCallsign(const Callsign& callsign);

    // The matcher of the station's own calls. Built on first use from the
    // current call sign with "msg-receive-all-ssids" as its SSID rule;
    // replaced by whoever knows more own calls (the packet hub). Nothing is
    // posted on assignment; assigning null forgets the matcher, so the next
    // read builds one again. Never null when read.
    static std::shared_ptr<const LocalStationMatcher> localStationMatcher();
    static void setLocalStationMatcher(std::shared_ptr<const LocalStationMatcher> matcher);

    // Forgets the call sign and the matcher, as at a new start. For tests.
    static void resetLocalStationForTesting();

    // ---------------------------------------------------------- local station

    // "local-station-callsign": the base call without SSID; no value when unset.
    static std::optional<std::string> selectedCallsign();
    static void setSelectedCallsign(const std::optional<std::string>& callsign);
    // "local-station-ssid": reads 0 when unset, never no value; writing no
    // value removes the stored one.
    static std::optional<int64_t> localSSID();
    static void setLocalSSID(std::optional<int64_t> ssid);
    // "local-station-symbol": null when unset; an empty stored text reads as
    // Symbol::invalid(); otherwise the catalogue symbol of the stored table and
    // code characters (a one-character text is both). Writing null removes it.
    static std::shared_ptr<Symbol> localStationSymbol();
    static void setLocalStationSymbol(const std::shared_ptr<Symbol>& symbol);
    // "path-presets": one JSON text per preset. Texts that do not decode are
    // skipped, so the next write drops them; a stored value that is no array
    // reads as no presets. A preset that cannot be encoded is not written.
    static std::vector<AX25PathPreset> availablePathPresets();
    static void setAvailablePathPresets(const std::vector<AX25PathPreset>& presets);
    // PHG digits of own beacons.
    static int64_t localStationPowerCode();
    static void setLocalStationPowerCode(int64_t code);
    static int64_t localStationHeightCode();
    static void setLocalStationHeightCode(int64_t code);
    static int64_t localStationGainCode();
    static void setLocalStationGainCode(int64_t code);
    static int64_t localStationDirectivityCode();
    static void setLocalStationDirectivityCode(int64_t code);

    // ---------------------------------------------------------- beacons

    static bool beaconEnabled();
    static void setBeaconEnabled(bool enabled);
    // "beacon-scope": a stored 0 to 255 is that option set; anything else
    // reads as local.
    static Scope beaconScope();
    static void setBeaconScope(Scope scope);
    // Fallbacks: locationServices, manual, micE, none.
    static BeaconSource beaconSource();
    static void setBeaconSource(BeaconSource source);
    static BeaconRate beaconRate();
    static void setBeaconRate(BeaconRate rate);
    static BeaconPositionType beaconPositionType();
    static void setBeaconPositionType(BeaconPositionType type);
    // The stored number as it is (the packet writers compare it themselves).
    static int64_t beaconPositionTypeRaw();
    static BeaconDataExtension beaconDataExtension();
    static void setBeaconDataExtension(BeaconDataExtension extension);
    // "beacon-manual-location": a dictionary of numbers holding "lat" and
    // "lon" in degrees; anything else reads as no location. Writing no value
    // removes it.
    static std::optional<Coordinate> beaconManualLocation();
    static void setBeaconManualLocation(const std::optional<Coordinate>& location);
    static bool beaconIncludeTimestamp();
    static void setBeaconIncludeTimestamp(bool include);
    static bool beaconIncludeAltitude();
    static void setBeaconIncludeAltitude(bool include);
    static bool beaconIncludeMessaging();
    static void setBeaconIncludeMessaging(bool include);
    // An unknown or absent text reads as hms.
    static APRSTimestampMode beaconTimestampFormat();
    static void setBeaconTimestampFormat(APRSTimestampMode mode);
    // A stored 0 to 15 is that status; anything else reads as off duty (7).
    static MicEStatus beaconMicEStatus();
    static void setBeaconMicEStatus(MicEStatus status);
    static std::optional<std::string> beaconComment();
    static void setBeaconComment(const std::optional<std::string>& comment);
    static std::optional<std::string> beaconMonitorFreq();
    static void setBeaconMonitorFreq(const std::optional<std::string>& frequency);
    // Seconds, metres per second and degrees.
    static double beaconIntervalFixed();
    static void setBeaconIntervalFixed(double seconds);
    static double beaconIntervalMobile();
    static void setBeaconIntervalMobile(double seconds);
    static bool beaconIntervalProportional();
    static void setBeaconIntervalProportional(bool proportional);
    static double beaconSmartFastSpeed();
    static void setBeaconSmartFastSpeed(double metersPerSecond);
    static double beaconSmartFastRate();
    static void setBeaconSmartFastRate(double seconds);
    static double beaconSmartSlowSpeed();
    static void setBeaconSmartSlowSpeed(double metersPerSecond);
    static double beaconSmartSlowRate();
    static void setBeaconSmartSlowRate(double seconds);
    static double beaconSmartMinTurnTime();
    static void setBeaconSmartMinTurnTime(double seconds);
    static double beaconSmartMinTurnAngle();
    static void setBeaconSmartMinTurnAngle(double degrees);
    // Registered as a real, read as an integer: 107 in metric locales, 113
    // elsewhere, with nothing stored.
    static int64_t beaconSmartTurnSlope();
    static void setBeaconSmartTurnSlope(int64_t slope);

    // ---------------------------------------------------------- objects, digipeater, gateway

    static double objectTransmitBaseDelay();
    static void setObjectTransmitBaseDelay(double seconds);
    static double objectTransmitMaxDelay();
    static void setObjectTransmitMaxDelay(double seconds);
    static int64_t objectTransmitKillCount();
    static void setObjectTransmitKillCount(int64_t count);
    static bool digipeaterEnabled();
    static void setDigipeaterEnabled(bool enabled);
    static bool igateEnabled();
    static void setIgateEnabled(bool enabled);
    static double igateMaxAssocMsgTime();
    static void setIgateMaxAssocMsgTime(double seconds);

    // ---------------------------------------------------------- stations and tracks

    static double stationGhostingTime();
    static void setStationGhostingTime(double seconds);
    static double stationClearTime();
    static void setStationClearTime(double seconds);
    static double historyPurgeTime();
    static void setHistoryPurgeTime(double seconds);
    static double maxTrackIntervalDistance();
    static void setMaxTrackIntervalDistance(double meters);
    static double maxTrackIntervalTime();
    static void setMaxTrackIntervalTime(double seconds);
    static double maxMapExtentsLongitudeDelta();
    static void setMaxMapExtentsLongitudeDelta(double degrees);
    // "default-track-color", stored as its hex text ("#rrggbb"); blue when unset.
    static Color defaultTrackColor();
    static void setDefaultTrackColor(const Color& color);

    // ---------------------------------------------------------- messages and QRU

    static int64_t msgMaxRetries();
    static void setMsgMaxRetries(int64_t retries);
    static bool msgReceiveAllSSIDs();
    static void setMsgReceiveAllSSIDs(bool all);
    static bool msgNotifyNewDirect();
    static void setMsgNotifyNewDirect(bool notify);
    static bool qruEnabled();
    static void setQruEnabled(bool enabled);
    static double qruDistance();
    static void setQruDistance(double meters);
    static bool qruMsgInChat();
    static void setQruMsgInChat(bool inChat);

    // ---------------------------------------------------------- display

    // An unknown or absent text reads as dms.
    static CoordinateFormat coordinateFormat();
    static void setCoordinateFormat(CoordinateFormat format);
    // Stored by tag; unset (or a tag of no unit of the kind) reads as the
    // locale's unit: centimetres/inches, metres/feet, kilometres/miles,
    // kilometres per hour/miles per hour, hectopascals/inches of mercury.
    static LengthUnit unitLengthSmall();
    static void setUnitLengthSmall(LengthUnit unit);
    static LengthUnit unitLengthMedium();
    static void setUnitLengthMedium(LengthUnit unit);
    static LengthUnit unitLengthLarge();
    static void setUnitLengthLarge(LengthUnit unit);
    static SpeedUnit unitSpeed();
    static void setUnitSpeed(SpeedUnit unit);
    static PressureUnit unitPressure();
    static void setUnitPressure(PressureUnit unit);
    // Read only: "AppleTemperatureUnit" holding exactly "Fahrenheit" gives
    // Fahrenheit, any other text Celsius; unset (or not a text): Celsius in a
    // metric locale, else Fahrenheit.
    static TemperatureUnit unitTemperature();

    // ---------------------------------------------------------- services

    // Fallback: none.
    static CallsignLookupServiceType callsignLookupService();
    static void setCallsignLookupService(CallsignLookupServiceType service);
    static double aprsNetCycleTime();
    static void setAprsNetCycleTime(double seconds);
    static bool debugMode();
    static void setDebugMode(bool on);

private:
    static void createInitialPathPresets(const Resources& resources);
};

}  // namespace tessaly
