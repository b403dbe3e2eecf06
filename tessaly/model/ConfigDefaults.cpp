// The registered defaults of every setting.

#include "tessaly/model/Config.hpp"
#include "tessaly/platform/Defaults.hpp"
#include "tessaly/platform/Resources.hpp"

namespace tessaly {

void Config::registerDefaults() { registerDefaults(Resources::standard()); }

// Collects every default in one dictionary and hands it to the store in a single call. Registered
// values only answer for keys with nothing stored, so a second call changes nothing the user has
// set. Times are in seconds and distances and speeds in base units, as the setters take them.
void Config::registerDefaults(const Resources& resources) {
    // These defaults do not depend on the locale. A few are integers, such as the smart-beacon
    // rates and the longitude delta, and the rest are reals or texts. The Mic-E status is stored
    // as its raw number 7 and the track colour as its hex text.
    DefaultsDictionary defaults{
        {std::string(kPrefLocalStationSymbol), "/M"},
        {std::string(kPrefLocalStationPower), 0},
        {std::string(kPrefLocalStationHeight), 0},
        {std::string(kPrefLocalStationGain), 0},
        {std::string(kPrefLocalStationDirectivity), 0},
        {std::string(kPrefBeaconEnabled), false},
        {std::string(kPrefBeaconScope), Scope::local().rawValue()},
        {std::string(kPrefBeaconSource), rawValue(BeaconSource::locationServices)},
        {std::string(kPrefBeaconRate), rawValue(BeaconRate::manual)},
        {std::string(kPrefBeaconPositionType), rawValue(BeaconPositionType::micE)},
        {std::string(kPrefBeaconIncludeTimestamp), true},
        {std::string(kPrefBeaconIncludeAltitude), true},
        {std::string(kPrefBeaconIncludeMessaging), true},
        {std::string(kPrefBeaconTimestampFormat), toString(APRSTimestampMode::hms)},
        {std::string(kPrefBeaconMicEStatus), kMicEStatusOffDuty},
        {std::string(kPrefBeaconDataExt), rawValue(BeaconDataExtension::none)},
        {std::string(kPrefBeaconIntervalFixed), 1800.0},
        {std::string(kPrefBeaconIntervalMobile), 60.0},
        {std::string(kPrefBeaconIntervalProportional), false},
        {std::string(kPrefBeaconSmartFastRate), 90},
        {std::string(kPrefBeaconSmartSlowRate), 600},
        {std::string(kPrefBeaconSmartMinTurnTime), 15},
        {std::string(kPrefBeaconSmartMinTurnAngle), 30},
        {std::string(kPrefObjectTransmitBaseDelay), 15.0},
        {std::string(kPrefObjectTransmitMaxDelay), 1800.0},
        {std::string(kPrefObjectTransmitKillCount), 3},
        {std::string(kPrefDigipeaterEnabled), false},
        {std::string(kPrefIGateEnabled), false},
        {std::string(kPrefIGateMaxAssocMsgTime), 4800.0},
        {std::string(kPrefStationGhostingTime), 5400.0},
        {std::string(kPrefStationClearTime), 10800.0},
        {std::string(kPrefHistoryPurgeTime), 172800.0},
        {std::string(kPrefMaxTrackIntervalDistance), toBaseUnit(69.0, LengthUnit::miles)},
        {std::string(kPrefMaxTrackIntervalTime), 2700.0},
        {std::string(kPrefDefaultTrackColor), kDefaultTrackColorHex},
        {std::string(kPrefMaxMapExtentsLongitudeDelta), 20},
        {std::string(kPrefMsgMaxRetries), 3},
        {std::string(kPrefMsgReceiveAllSSIDs), false},
        {std::string(kPrefMsgNotifyNewDirect), true},
        {std::string(kPrefQRUEnabled), true},
        {std::string(kPrefQRUMsgInChat), false},
        {std::string(kPrefAPRSNetCycleTime), 1800.0},
        {std::string(kPrefDebugMode), false},
    };

    // This flag decides the nine locale-dependent defaults below. A test can fix it through
    // useMetricSystem.
    const bool metric = usesMetricSystem();
    // The QRU distance and the three smart-beacon speeds below reuse these two units. Their
    // numbers are therefore in the locale's unit before conversion: 80 km in a metric locale, 50
    // miles elsewhere.
    const LengthUnit large = metric ? LengthUnit::kilometers : LengthUnit::miles;
    const SpeedUnit speed = metric ? SpeedUnit::kilometersPerHour : SpeedUnit::milesPerHour;
    // Turn slope worked through: 386 km/h converts to about 107.2 m/s and reads as 107. 255 mph
    // converts to about 113.99 m/s and reads as 113, since integer reads truncate.
    defaults.insert({
        {std::string(kPrefUnitLengthSmall), unitTag(metric ? LengthUnit::centimeters : LengthUnit::inches)},
        {std::string(kPrefUnitLengthMedium), unitTag(metric ? LengthUnit::meters : LengthUnit::feet)},
        {std::string(kPrefUnitLengthLarge), unitTag(large)},
        {std::string(kPrefUnitSpeed), unitTag(speed)},
        {std::string(kPrefUnitPressure), unitTag(metric ? PressureUnit::hectopascals : PressureUnit::inchesOfMercury)},
        {std::string(kPrefQRUDistance), toBaseUnit(metric ? 80.0 : 50.0, large)},
        // Registered as a real and read as an integer: 107 or 113.
        {std::string(kPrefBeaconSmartTurnSlope), toBaseUnit(metric ? 386.0 : 255.0, speed)},
        {std::string(kPrefBeaconSmartFastSpeed), toBaseUnit(metric ? 100.0 : 60.0, speed)},
        {std::string(kPrefBeaconSmartSlowSpeed), toBaseUnit(metric ? 10.0 : 5.0, speed)},
    });

    // Registration comes first and the path presets follow it. Presets are written only when none
    // are stored, so a rerun keeps the user's list.
    store().registerDefaults(defaults);
    createInitialPathPresets(resources);
}

}  // namespace tessaly
