#pragma once

// The key of every setting in the user defaults. These texts are what is on
// disk: changing one loses the operator's stored value. Each is a constant
// initialised at compile time, so any thread may read it at any time.
//
// What each key holds and its registered default: see `Config`
// (tessaly/model/Config.hpp), which reads and writes all of them.

#include <string_view>

namespace tessaly {

// Local station.
inline constexpr std::string_view kPrefSelectedCallsign = "local-station-callsign";
inline constexpr std::string_view kPrefLocalStationSSID = "local-station-ssid";
inline constexpr std::string_view kPrefLocalStationSymbol = "local-station-symbol";
inline constexpr std::string_view kPrefLocalStationPower = "local-station-power";
inline constexpr std::string_view kPrefLocalStationHeight = "local-station-height";
inline constexpr std::string_view kPrefLocalStationGain = "local-station-gain";
inline constexpr std::string_view kPrefLocalStationDirectivity = "local-station-directivity";
inline constexpr std::string_view kPrefAvailablePathPresets = "path-presets";

// Own beacons.
inline constexpr std::string_view kPrefBeaconEnabled = "beacon-enabled";
inline constexpr std::string_view kPrefBeaconScope = "beacon-scope";
inline constexpr std::string_view kPrefBeaconSource = "beacon-source";
inline constexpr std::string_view kPrefBeaconManualLocation = "beacon-manual-location";
inline constexpr std::string_view kPrefBeaconRate = "beacon-rate";
inline constexpr std::string_view kPrefBeaconPositionType = "beacon-position-type";
inline constexpr std::string_view kPrefBeaconIncludeTimestamp = "beacon-include-timestamp";
inline constexpr std::string_view kPrefBeaconIncludeAltitude = "beacon-include-altitude";
inline constexpr std::string_view kPrefBeaconIncludeMessaging = "beacon-include-messaging";
inline constexpr std::string_view kPrefBeaconTimestampFormat = "beacon-timestamp-format";
inline constexpr std::string_view kPrefBeaconMicEStatus = "beacon-mice-status";
inline constexpr std::string_view kPrefBeaconComment = "beacon-comment";
inline constexpr std::string_view kPrefBeaconMonitorFreq = "beacon-monitor-freq";
inline constexpr std::string_view kPrefBeaconDataExt = "beacon-data-extension";
inline constexpr std::string_view kPrefBeaconIntervalFixed = "beacon-interval-fixed";
inline constexpr std::string_view kPrefBeaconIntervalMobile = "beacon-interval-mobile";
inline constexpr std::string_view kPrefBeaconIntervalProportional = "beacon-interval-proportional";
inline constexpr std::string_view kPrefBeaconSmartFastSpeed = "beacon-smart-fast-speed";
inline constexpr std::string_view kPrefBeaconSmartFastRate = "beacon-smart-fast-rate";
inline constexpr std::string_view kPrefBeaconSmartSlowSpeed = "beacon-smart-slow-speed";
inline constexpr std::string_view kPrefBeaconSmartSlowRate = "beacon-smart-slow-rate";
inline constexpr std::string_view kPrefBeaconSmartMinTurnTime = "beacon-smart-min-turn-time";
inline constexpr std::string_view kPrefBeaconSmartMinTurnAngle = "beacon-smart-min-turn-angle";
inline constexpr std::string_view kPrefBeaconSmartTurnSlope = "beacon-smart-turn-slope";

// Own objects.
inline constexpr std::string_view kPrefObjectTransmitBaseDelay = "aprs-object-tx-base-delay";
inline constexpr std::string_view kPrefObjectTransmitMaxDelay = "aprs-object-tx-max-delay";
inline constexpr std::string_view kPrefObjectTransmitKillCount = "aprs-object-tx-kill-count";

// Digipeater and internet gateway.
inline constexpr std::string_view kPrefDigipeaterEnabled = "digipeater-enabled";
inline constexpr std::string_view kPrefDigipeaterRoutes = "digi-routes";
inline constexpr std::string_view kPrefIGateEnabled = "igate-enabled";
inline constexpr std::string_view kPrefIGateMaxAssocMsgTime = "igate-assoc-msg-timeout";

// Stations, history and tracks.
inline constexpr std::string_view kPrefStationGhostingTime = "station-ghosting-time";
inline constexpr std::string_view kPrefStationClearTime = "station-clear-time";
inline constexpr std::string_view kPrefHistoryPurgeTime = "history-purge-time";
inline constexpr std::string_view kPrefMaxTrackIntervalDistance = "max-track-interval-distance";
inline constexpr std::string_view kPrefMaxTrackIntervalTime = "max-track-interval-time";
inline constexpr std::string_view kPrefDefaultTrackColor = "default-track-color";
inline constexpr std::string_view kPrefMaxMapExtentsLongitudeDelta = "max-extents-longitude-delta";

// Messages and QRU.
inline constexpr std::string_view kPrefMsgMaxRetries = "msg-max-retries";
inline constexpr std::string_view kPrefMsgReceiveAllSSIDs = "msg-receive-all-ssids";
inline constexpr std::string_view kPrefMsgNotifyNewDirect = "msg-notify-new-direct";
inline constexpr std::string_view kPrefQRUEnabled = "qru-enabled";
inline constexpr std::string_view kPrefQRUDistance = "qru-distance";
inline constexpr std::string_view kPrefQRUMsgInChat = "qru-msgs-in-chat";

// Display formats and units.
inline constexpr std::string_view kPrefCoordinateFormat = "coordinate-format";
inline constexpr std::string_view kPrefUnitLengthSmall = "unit-length-small";
inline constexpr std::string_view kPrefUnitLengthMedium = "unit-length-medium";
inline constexpr std::string_view kPrefUnitLengthLarge = "unit-length-large";
inline constexpr std::string_view kPrefUnitSpeed = "unit-speed";
inline constexpr std::string_view kPrefUnitPressure = "unit-pressure";
// The operator's temperature unit, "Celsius" or "Fahrenheit". Never written by
// the program; the name is the one desktop preference tools use for it.
inline constexpr std::string_view kPrefUnitTemperature = "AppleTemperatureUnit";

// Services and stored collections.
inline constexpr std::string_view kPrefCallsignService = "callsign-service";
inline constexpr std::string_view kPrefAPRSNetCycleTime = "aprs-net-cycle-time";
inline constexpr std::string_view kPrefConfigConnections = "connections";
inline constexpr std::string_view kPrefConfigAlerts = "alerts";
inline constexpr std::string_view kPrefConfigFavorites = "favorites";
inline constexpr std::string_view kPrefDebugMode = "debug-mode";

}  // namespace tessaly
