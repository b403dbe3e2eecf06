/*
 * Tests that Config::registerDefaults puts the expected value, of the expected kind, under each
 * key for a metric and another locale, that the typed accessors read those defaults, what they
 * read when nothing was registered, and that stored values outlive a restart. The fixture owns a
 * Defaults store over a JSON file in a temporary folder and a ScopedConfig made over that store;
 * restart() drops both and reopens the same file. useMetric records the locale for later restarts
 * and also sets it in Config, so tests call it before registerDefaults whenever the
 * locale-dependent rows matter.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tessaly/model/Config.hpp"
#include "tessaly/platform/Defaults.hpp"
#include "tests/support/ScopedConfig.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using namespace tessaly;
using orvia::testing::ScopedConfig;
using orvia::testing::TempDir;

// A store over a file in a private folder, reopened to stand for a restart.
class ConfigDefaultsTest : public ::testing::Test {
protected:
    // The same path serves the first store and every reopened one, so a restart reads whatever the
    // previous store wrote to this file.
    std::filesystem::path file() const { return dir_ / "defaults.json"; }
    Defaults& store() { return *store_; }
    void restart() {
        // The ScopedConfig was made over *store_, so it is dropped first, while that store still
        // exists.
        config_.reset();
        store_.reset();
        store_ = std::make_unique<Defaults>(file());
        // metric_ carries the locale last chosen by useMetric into the new ScopedConfig, so a
        // restart on its own does not switch the locale.
        config_ = std::make_unique<ScopedConfig>(*store_, metric_);
    }
    void useMetric(bool metric) {
        // Kept for restart() as well as applied now; a test that never calls this runs with the
        // metric locale.
        metric_ = metric;
        Config::useMetricSystem(metric);
    }

private:
    TempDir dir_;
    bool metric_ = true;
    // Members initialise in declaration order: dir_ must exist before this initialiser calls
    // file(), and metric_ must be set before config_ below reads it.
    std::unique_ptr<Defaults> store_ = std::make_unique<Defaults>(file());
    std::unique_ptr<ScopedConfig> config_ = std::make_unique<ScopedConfig>(*store_, metric_);
};

// The registered value and its kind, metric and other locales.
struct Registered {
    std::string_view key;
    // Expected under the metric locale; expectSame also checks its kind, so a 0 here demands an
    // integer and 1800.0 a real.
    DefaultsValue metric;
    DefaultsValue other;
};

// Asserts that a value is present and that its kind matches, comparing the kinds through toString,
// then compares reals within 0.001 because rows such as 100 / 3.6 are not exact; every other kind
// must compare equal.
void expectSame(const std::optional<DefaultsValue>& actual, const DefaultsValue& expected) {
    ASSERT_TRUE(actual.has_value());
    ASSERT_EQ(toString(actual->kind()), toString(expected.kind()));
    if (const double* real = expected.get<double>()) {
        EXPECT_NEAR(*actual->get<double>(), *real, 0.001);
    } else {
        EXPECT_EQ(*actual, expected);
    }
}

const std::vector<Registered>& registeredDefaults() {
    // Built once on first call and reused by both locale passes. Only the smart-beacon speed and
    // turn-slope rows, the QRU distance and the length, speed and pressure unit rows differ
    // between the two columns.
    static const std::vector<Registered> rows = {
        {kPrefLocalStationSymbol, "/M", "/M"},
        {kPrefLocalStationPower, 0, 0},
        {kPrefLocalStationHeight, 0, 0},
        {kPrefLocalStationGain, 0, 0},
        {kPrefLocalStationDirectivity, 0, 0},
        {kPrefBeaconEnabled, false, false},
        {kPrefBeaconScope, 1, 1},
        {kPrefBeaconSource, 1, 1},
        {kPrefBeaconRate, 0, 0},
        {kPrefBeaconPositionType, 2, 2},
        {kPrefBeaconIncludeTimestamp, true, true},
        {kPrefBeaconIncludeAltitude, true, true},
        {kPrefBeaconIncludeMessaging, true, true},
        {kPrefBeaconTimestampFormat, "hms", "hms"},
        {kPrefBeaconMicEStatus, 7, 7},
        {kPrefBeaconDataExt, 0, 0},
        {kPrefBeaconIntervalFixed, 1800.0, 1800.0},
        {kPrefBeaconIntervalMobile, 60.0, 60.0},
        {kPrefBeaconIntervalProportional, false, false},
        {kPrefBeaconSmartFastSpeed, 100 / 3.6, 26.8224},
        {kPrefBeaconSmartFastRate, 90, 90},
        {kPrefBeaconSmartSlowSpeed, 10 / 3.6, 2.2352},
        {kPrefBeaconSmartSlowRate, 600, 600},
        {kPrefBeaconSmartMinTurnTime, 15, 15},
        {kPrefBeaconSmartMinTurnAngle, 30, 30},
        {kPrefBeaconSmartTurnSlope, 386 / 3.6, 113.9952},
        {kPrefObjectTransmitBaseDelay, 15.0, 15.0},
        {kPrefObjectTransmitMaxDelay, 1800.0, 1800.0},
        {kPrefObjectTransmitKillCount, 3, 3},
        {kPrefDigipeaterEnabled, false, false},
        {kPrefIGateEnabled, false, false},
        {kPrefIGateMaxAssocMsgTime, 4800.0, 4800.0},
        {kPrefStationGhostingTime, 5400.0, 5400.0},
        {kPrefStationClearTime, 10800.0, 10800.0},
        {kPrefHistoryPurgeTime, 172800.0, 172800.0},
        {kPrefMaxTrackIntervalDistance, 111044.736, 111044.736},
        {kPrefMaxTrackIntervalTime, 2700.0, 2700.0},
        {kPrefDefaultTrackColor, "#0000ff", "#0000ff"},
        {kPrefMaxMapExtentsLongitudeDelta, 20, 20},
        {kPrefMsgMaxRetries, 3, 3},
        {kPrefMsgReceiveAllSSIDs, false, false},
        {kPrefMsgNotifyNewDirect, true, true},
        {kPrefQRUEnabled, true, true},
        {kPrefQRUDistance, 80000.0, 80467.2},
        {kPrefQRUMsgInChat, false, false},
        {kPrefUnitLengthSmall, "centimeters", "inches"},
        {kPrefUnitLengthMedium, "meters", "feet"},
        {kPrefUnitLengthLarge, "kilometers", "miles"},
        {kPrefUnitSpeed, "kilometersPerHour", "milesPerHour"},
        {kPrefUnitPressure, "hectopascals", "inchesOfMercury"},
        {kPrefAPRSNetCycleTime, 1800.0, 1800.0},
        {kPrefDebugMode, false, false},
    };
    return rows;
}

// Keys a new installation has no value for.
constexpr std::string_view unregisteredKeys[] = {
    kPrefSelectedCallsign, kPrefLocalStationSSID,   kPrefAvailablePathPresets, kPrefBeaconManualLocation,
    kPrefBeaconComment,    kPrefBeaconMonitorFreq,  kPrefDigipeaterRoutes,     kPrefCoordinateFormat,
    kPrefUnitTemperature,  kPrefCallsignService,    kPrefConfigConnections,    kPrefConfigAlerts,
    kPrefConfigFavorites,
};

TEST_F(ConfigDefaultsTest, RegistersEveryDefaultWithItsKindByMeasurementSystem) {
    // 52 registered rows plus 13 unregistered keys make 65, so adding or dropping a key in either
    // list without updating this count fails here.
    ASSERT_EQ(registeredDefaults().size() + std::size(unregisteredKeys), 65u);
    // Both passes register into the same store, so the second pass also shows that registering
    // again replaces the locale-dependent defaults of the first.
    for (bool metric : {true, false}) {
        SCOPED_TRACE(metric ? "metric locale" : "other locale");
        useMetric(metric);
        Config::registerDefaults();
        for (const auto& row : registeredDefaults()) {
            SCOPED_TRACE(std::string(row.key));
            // Nothing is stored under these keys in this test, so objectForKey gives the
            // registered default itself.
            expectSame(store().objectForKey(row.key), metric ? row.metric : row.other);
        }
        for (std::string_view key : unregisteredKeys) {
            SCOPED_TRACE(std::string(key));
            // The path presets are stored from the shipped resource, not registered.
            if (key == kPrefAvailablePathPresets) {
                // Checked through the accessor, since after registration this key holds presets
                // instead of no value.
                EXPECT_FALSE(Config::availablePathPresets().empty());
                continue;
            }
            // Every other listed key must stay absent after registration in both locales.
            EXPECT_EQ(store().objectForKey(key), std::nullopt);
        }
    }
}

TEST_F(ConfigDefaultsTest, AccessorsReadTheRegisteredDefaults) {
    // Per locale: the turn slope registered as 386 / 3.6 ≈ 107.22 or as 113.9952 reads as the
    // integer 107 or 113, and the metric speeds 100 / 3.6 ≈ 27.7778 and 10 / 3.6 ≈ 2.7778 read
    // back within 0.0001.
    const struct {
        bool metric;
        int64_t turnSlope;
        double qruDistance;
        double fastSpeed;
        double slowSpeed;
        LengthUnit small, medium, large;
        SpeedUnit speed;
        PressureUnit pressure;
        TemperatureUnit temperature;
    } rows[] = {
        {true, 107, 80000.0, 27.7778, 2.7778, LengthUnit::centimeters, LengthUnit::meters, LengthUnit::kilometers,
         SpeedUnit::kilometersPerHour, PressureUnit::hectopascals, TemperatureUnit::celsius},
        {false, 113, 80467.2, 26.8224, 2.2352, LengthUnit::inches, LengthUnit::feet, LengthUnit::miles,
         SpeedUnit::milesPerHour, PressureUnit::inchesOfMercury, TemperatureUnit::fahrenheit},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.metric ? "metric locale" : "other locale");
        useMetric(row.metric);
        Config::registerDefaults();
        EXPECT_EQ(Config::beaconSmartTurnSlope(), row.turnSlope);
        EXPECT_NEAR(Config::qruDistance(), row.qruDistance, 0.001);
        EXPECT_NEAR(Config::beaconSmartFastSpeed(), row.fastSpeed, 0.0001);
        EXPECT_NEAR(Config::beaconSmartSlowSpeed(), row.slowSpeed, 0.0001);
        EXPECT_EQ(Config::unitLengthSmall(), row.small);
        EXPECT_EQ(Config::unitLengthMedium(), row.medium);
        EXPECT_EQ(Config::unitLengthLarge(), row.large);
        EXPECT_EQ(Config::unitSpeed(), row.speed);
        EXPECT_EQ(Config::unitPressure(), row.pressure);
        // Temperature has no registered default, yet it still follows the locale: celsius for
        // metric, fahrenheit otherwise.
        EXPECT_EQ(Config::unitTemperature(), row.temperature);
    }

    // Registered as integers, read as reals.
    EXPECT_EQ(Config::maxMapExtentsLongitudeDelta(), 20.0);
    // The loop ended in the other locale; these values are the same in both columns, so the locale
    // does not matter from here on.
    EXPECT_EQ(Config::beaconSmartFastRate(), 90.0);
    EXPECT_EQ(Config::beaconSmartSlowRate(), 600.0);
    EXPECT_EQ(Config::beaconSmartMinTurnTime(), 15.0);
    EXPECT_EQ(Config::beaconSmartMinTurnAngle(), 30.0);

    // Registered raw numbers map to cases: scope 1 is local, source 1 is locationServices, rate 0
    // is manual, position type 2 is micE and data extension 0 is none.
    EXPECT_EQ(Config::beaconScope(), Scope::local());
    EXPECT_EQ(Config::beaconSource(), BeaconSource::locationServices);
    EXPECT_EQ(Config::beaconRate(), BeaconRate::manual);
    EXPECT_EQ(Config::beaconPositionType(), BeaconPositionType::micE);
    EXPECT_EQ(Config::beaconDataExtension(), BeaconDataExtension::none);
    EXPECT_EQ(static_cast<uint8_t>(Config::beaconMicEStatus()), 7);
    EXPECT_EQ(Config::beaconTimestampFormat(), APRSTimestampMode::hms);
    EXPECT_TRUE(Config::beaconIncludeTimestamp());
    EXPECT_TRUE(Config::msgNotifyNewDirect());
    EXPECT_FALSE(Config::beaconEnabled());
    EXPECT_EQ(Config::objectTransmitKillCount(), 3);
    EXPECT_EQ(Config::msgMaxRetries(), 3);
    EXPECT_EQ(Config::stationClearTime(), 10800.0);
    EXPECT_EQ(Config::defaultTrackColor().hexRGBColor(), "#0000ff");

    // A new installation has none of these.
    EXPECT_EQ(Config::coordinateFormat(), CoordinateFormat::dms);
    // Unregistered keys give each accessor's own fallback: dms, none, or an empty optional.
    EXPECT_EQ(Config::callsignLookupService(), CallsignLookupServiceType::none);
    EXPECT_EQ(Config::beaconComment(), std::nullopt);
    EXPECT_EQ(Config::beaconMonitorFreq(), std::nullopt);
    EXPECT_EQ(Config::beaconManualLocation(), std::nullopt);
    EXPECT_EQ(Config::selectedCallsign(), std::nullopt);
    // No SSID is stored or registered, yet the accessor reads 0 and not an empty value.
    EXPECT_EQ(Config::localSSID(), 0);
}

// No registerDefaults call here, so every accessor falls back on its own value for a missing key.
TEST_F(ConfigDefaultsTest, NothingRegisteredReadsZeroFalseOrNothing) {
    EXPECT_EQ(Config::beaconPositionTypeRaw(), 0);
    EXPECT_EQ(Config::beaconSmartTurnSlope(), 0);
    EXPECT_EQ(Config::stationClearTime(), 0.0);
    EXPECT_FALSE(Config::msgNotifyNewDirect());
    EXPECT_EQ(Config::beaconSource(), BeaconSource::manual);  // a stored 0
    // With nothing registered, the scope reads Scope::private_() and not the registered
    // Scope::local().
    EXPECT_EQ(Config::beaconScope(), Scope::private_());
    // No registered symbol means no symbol at all, while the track colour still falls back to
    // blue.
    EXPECT_EQ(Config::localStationSymbol(), nullptr);
    EXPECT_EQ(Config::defaultTrackColor(), Color::blue());
}

TEST_F(ConfigDefaultsTest, StoredValuesSurviveARestartAndRegistration) {
    // Registers first and then writes, so the second registerDefaults after the restart has stored
    // values that it must leave alone.
    Config::registerDefaults();
    Config::setBeaconRate(BeaconRate::smart);
    Config::setQruDistance(12345.5);
    Config::setUnitSpeed(SpeedUnit::knots);
    Config::setBeaconManualLocation(Coordinate{48.5, -2.25});
    Config::setSelectedCallsign("DL1ABC");
    Config::setLocalSSID(9);
    Config::setBeaconIncludeAltitude(false);
    // Written straight to the store as a real, a kind that setBeaconSmartTurnSlope, which stores
    // integers, does not produce.
    store().set(kPrefBeaconSmartTurnSlope, 113.995);

    // Reopens the same file, so everything read below has to come from what was written to disk.
    restart();
    useMetric(false);
    Config::registerDefaults();
    EXPECT_EQ(Config::beaconRate(), BeaconRate::smart);
    EXPECT_EQ(Config::qruDistance(), 12345.5);
    EXPECT_EQ(Config::unitSpeed(), SpeedUnit::knots);
    EXPECT_EQ(Config::beaconManualLocation(), (Coordinate{48.5, -2.25}));
    EXPECT_EQ(Config::selectedCallsign(), "DL1ABC");
    EXPECT_EQ(Config::localSSID(), 9);
    EXPECT_FALSE(Config::beaconIncludeAltitude());
    // The real is still a real after the restart, and an integer read truncates it.
    EXPECT_EQ(toString(store().objectForKey(kPrefBeaconSmartTurnSlope)->kind()), "real");
    // 113.995 read through the integer accessor truncates to 113.
    EXPECT_EQ(Config::beaconSmartTurnSlope(), 113);
    // What was not stored follows the locale of this start.
    EXPECT_EQ(Config::unitPressure(), PressureUnit::inchesOfMercury);

    // Removing a value brings the registered one back, also after a restart.
    Config::setLocalSSID(std::nullopt);
    // Removed directly in the store rather than through a setter; the check after the restart
    // shows the removal reached the file too.
    store().removeObject(kPrefBeaconRate);
    // metric_ is still false, so this restart keeps the other locale.
    restart();
    Config::registerDefaults();
    EXPECT_EQ(store().objectForKey(kPrefLocalStationSSID), std::nullopt);
    // The stored smart rate is gone, so the registered 0 reads as manual again.
    EXPECT_EQ(Config::beaconRate(), BeaconRate::manual);
}

}  // namespace
