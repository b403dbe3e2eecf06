/*
 * Tests how Config's typed accessors turn stored values into results and how its setters write
 * them. StoredReading rows store one value under a key in the shared ConfigStoreTest store, read
 * it back through a small function that turns the accessor's result into an int64_t, and then
 * remove it so the next row starts from the registered defaults. Other tests cover the forms the
 * setters write, the manual location dictionary, symbol and colour parsing, unit fallbacks by
 * locale, the temperature rule and key observers. Two tests switch to a bare store with nothing
 * registered through Config::useStore and switch back at the end.
 */
#include "tessaly/model/Config.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tessaly/Symbol.hpp"
#include "tessaly/platform/Defaults.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/ScopedConfig.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using namespace tessaly;
using orvia::testing::ScopedConfig;
using orvia::testing::TempDir;

using ConfigTest = orvia::testing::ConfigStoreTest;

// One stored value under a key, and what an accessor then gives, as a number.
struct StoredReading {
    const char* name;
    std::string_view key;
    DefaultsValue stored;
    // Turns the accessor's result into a number, so enumerations, reals and flags fit one table.
    std::function<int64_t()> read;
    int64_t expected;
};

int64_t rate() { return rawValue(Config::beaconRate()); }
int64_t source() { return rawValue(Config::beaconSource()); }
int64_t positionType() { return rawValue(Config::beaconPositionType()); }
int64_t dataExtension() { return rawValue(Config::beaconDataExtension()); }
int64_t lookupService() { return rawValue(Config::callsignLookupService()); }
// Scope gives its number through a member rawValue; the enumerations use the free rawValue.
int64_t scope() { return Config::beaconScope().rawValue(); }
int64_t micEStatus() { return static_cast<uint8_t>(Config::beaconMicEStatus()); }
int64_t coordinateFormat() { return static_cast<int64_t>(Config::coordinateFormat()); }
int64_t timestampFormat() { return static_cast<int64_t>(Config::beaconTimestampFormat()); }
int64_t turnSlope() { return Config::beaconSmartTurnSlope(); }
// Dereferenced directly, since localSSID gives 0 rather than an empty value when nothing is
// stored.
int64_t ssid() { return *Config::localSSID(); }
int64_t killCount() { return Config::objectTransmitKillCount(); }
int64_t notifyNewDirect() { return Config::msgNotifyNewDirect(); }
// Scaled by 1000 so that a fractional rate would show in the integer: 45 reads as 45000, the
// registered 90 as 90000.
int64_t fastRate() { return static_cast<int64_t>(Config::beaconSmartFastRate() * 1000); }

// Fallbacks of the text-tagged accessors, expected by the rows whose stored text or kind is
// rejected.
constexpr int64_t dms = static_cast<int64_t>(CoordinateFormat::dms);
constexpr int64_t hms = static_cast<int64_t>(APRSTimestampMode::hms);

TEST_F(ConfigTest, StoredValuesReadAsTheirCaseOrTheFallback) {
    // Numbers outside an enumeration give a fixed fallback, which is not always 0: source gives 1,
    // position type 2, scope 1 and Mic-E status 7, while rate, data extension and lookup give 0.
    // Scope reads 0, 2 and 255 as stored; Mic-E reads 0 and 15 as stored, and 16 and above or -1
    // as 7. Text tags match case-sensitively, so UTM reads as dms.
    const StoredReading rows[] = {
        // Enumerations: outside the cases, the fixed fallback.
        {"rate smart", kPrefBeaconRate, 2, rate, 2},
        {"rate 7", kPrefBeaconRate, 7, rate, 0},
        {"rate -1", kPrefBeaconRate, -1, rate, 0},
        {"source manual", kPrefBeaconSource, 0, source, 0},
        {"source gps", kPrefBeaconSource, 2, source, 2},
        {"source 5", kPrefBeaconSource, 5, source, 1},
        {"source -1", kPrefBeaconSource, -1, source, 1},
        {"position type uncompressed", kPrefBeaconPositionType, 0, positionType, 0},
        {"position type compressed", kPrefBeaconPositionType, 1, positionType, 1},
        {"position type micE", kPrefBeaconPositionType, 2, positionType, 2},
        {"position type 3", kPrefBeaconPositionType, 3, positionType, 2},
        {"position type 9", kPrefBeaconPositionType, 9, positionType, 2},
        {"position type -1", kPrefBeaconPositionType, -1, positionType, 2},
        {"data extension PHG", kPrefBeaconDataExt, 2, dataExtension, 2},
        {"data extension 3", kPrefBeaconDataExt, 3, dataExtension, 0},
        {"lookup HamQTH", kPrefCallsignService, 2, lookupService, 2},
        {"lookup 3", kPrefCallsignService, 3, lookupService, 0},
        {"scope internet", kPrefBeaconScope, 2, scope, 2},
        {"scope all", kPrefBeaconScope, 255, scope, 255},
        {"scope private", kPrefBeaconScope, 0, scope, 0},
        {"scope 256", kPrefBeaconScope, 256, scope, 1},
        {"scope -1", kPrefBeaconScope, -1, scope, 1},
        {"mic-e 0", kPrefBeaconMicEStatus, 0, micEStatus, 0},
        {"mic-e 15", kPrefBeaconMicEStatus, 15, micEStatus, 15},
        {"mic-e 16", kPrefBeaconMicEStatus, 16, micEStatus, 7},
        {"mic-e 20", kPrefBeaconMicEStatus, 20, micEStatus, 7},
        {"mic-e 300", kPrefBeaconMicEStatus, 300, micEStatus, 7},
        {"mic-e -1", kPrefBeaconMicEStatus, -1, micEStatus, 7},
        {"format utm", kPrefCoordinateFormat, "utm", coordinateFormat, static_cast<int64_t>(CoordinateFormat::utm)},
        {"format UTM", kPrefCoordinateFormat, "UTM", coordinateFormat, dms},
        {"format maidenhead", kPrefCoordinateFormat, "maidenhead", coordinateFormat,
         static_cast<int64_t>(CoordinateFormat::maidenhead)},
        {"timestamp dhm", kPrefBeaconTimestampFormat, "dhm", timestampFormat,
         static_cast<int64_t>(APRSTimestampMode::dhm)},
        {"timestamp HMS", kPrefBeaconTimestampFormat, "DHM", timestampFormat, hms},
        // Number kinds: an integer read of a real truncates toward zero.
        {"turn slope real", kPrefBeaconSmartTurnSlope, 113.995, turnSlope, 113},
        {"turn slope negative real", kPrefBeaconSmartTurnSlope, -2.7, turnSlope, -2},
        {"rate 2.9", kPrefBeaconRate, 2.9, rate, 2},
        {"ssid real", kPrefLocalStationSSID, 9.99, ssid, 9},
        {"fast rate integer widens", kPrefBeaconSmartFastRate, 45, fastRate, 45000},
        {"notify from a number", kPrefMsgNotifyNewDirect, 0, notifyNewDirect, 0},
        // Wrong kinds count as absent: the registered default answers.
        {"turn slope as text", kPrefBeaconSmartTurnSlope, "113", turnSlope, 107},
        {"rate as text", kPrefBeaconRate, "2", rate, 0},
        {"kill count as text", kPrefObjectTransmitKillCount, "9", killCount, 3},
        {"kill count as array", kPrefObjectTransmitKillCount, DefaultsArray{9}, killCount, 3},
        {"ssid as text", kPrefLocalStationSSID, "7", ssid, 0},
        {"format as number", kPrefCoordinateFormat, 3, coordinateFormat, dms},
        {"timestamp as number", kPrefBeaconTimestampFormat, 1, timestampFormat, hms},
        {"notify as text", kPrefMsgNotifyNewDirect, "false", notifyNewDirect, 1},
        {"fast rate as text", kPrefBeaconSmartFastRate, "45", fastRate, 90000},
    };
    // A stored value of the wrong kind counts as absent, so the registered default answers: turn
    // slope text 113 gives 107 and notify text false gives 1, while a number stored for a flag
    // still reads as that flag.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        store_.set(row.key, row.stored);
        EXPECT_EQ(row.read(), row.expected);
        // Removed after each row so the next one starts from the registered defaults only.
        store_.removeObject(row.key);
    }

    // The packet writers read the stored number as it is.
    store_.set(kPrefBeaconPositionType, 9);
    // The raw accessor returns 9 unchanged, where beaconPositionType falls back to micE.
    EXPECT_EQ(Config::beaconPositionTypeRaw(), 9);
    store_.set(kPrefStationClearTime, 600.0);
    EXPECT_EQ(Config::stationClearTime(), 600.0);
}

TEST_F(ConfigTest, WritesStoreTheDocumentedForm) {
    // The form each setter stores: enumerations as their integer, formats and units as tags,
    // newtonsPerMetersSquared as pascals, the fast rate as the real 45.0 but the turn slope as the
    // integer 120, the location as a lat/lon dictionary, and rgb(1, 0.5, 0) as #ff7f00.
    const struct {
        const char* name;
        std::function<void()> write;
        std::string_view key;
        DefaultsValue stored;
    } rows[] = {
        {"rate", [] { Config::setBeaconRate(BeaconRate::interval); }, kPrefBeaconRate, 1},
        {"source", [] { Config::setBeaconSource(BeaconSource::gps); }, kPrefBeaconSource, 2},
        {"scope", [] { Config::setBeaconScope(Scope::all()); }, kPrefBeaconScope, 255},
        {"mic-e", [] { Config::setBeaconMicEStatus(static_cast<MicEStatus>(3)); }, kPrefBeaconMicEStatus, 3},
        {"lookup", [] { Config::setCallsignLookupService(CallsignLookupServiceType::QRZ); }, kPrefCallsignService, 1},
        {"format", [] { Config::setCoordinateFormat(CoordinateFormat::usng); }, kPrefCoordinateFormat, "usng"},
        {"timestamp", [] { Config::setBeaconTimestampFormat(APRSTimestampMode::mdhm); }, kPrefBeaconTimestampFormat,
         "mdhm"},
        {"small", [] { Config::setUnitLengthSmall(LengthUnit::millimeters); }, kPrefUnitLengthSmall, "millimeters"},
        {"medium", [] { Config::setUnitLengthMedium(LengthUnit::yards); }, kPrefUnitLengthMedium, "yards"},
        {"large", [] { Config::setUnitLengthLarge(LengthUnit::nauticalMiles); }, kPrefUnitLengthLarge,
         "nauticalMiles"},
        {"speed", [] { Config::setUnitSpeed(SpeedUnit::knots); }, kPrefUnitSpeed, "knots"},
        {"pressure", [] { Config::setUnitPressure(PressureUnit::newtonsPerMetersSquared); }, kPrefUnitPressure,
         "pascals"},
        {"turn slope", [] { Config::setBeaconSmartTurnSlope(120); }, kPrefBeaconSmartTurnSlope, 120},
        {"fast rate", [] { Config::setBeaconSmartFastRate(45); }, kPrefBeaconSmartFastRate, 45.0},
        {"ssid", [] { Config::setLocalSSID(5); }, kPrefLocalStationSSID, 5},
        {"call", [] { Config::setSelectedCallsign("DL1ABC"); }, kPrefSelectedCallsign, "DL1ABC"},
        {"comment", [] { Config::setBeaconComment("hello"); }, kPrefBeaconComment, "hello"},
        {"location", [] { Config::setBeaconManualLocation(Coordinate{1.5, -2}); }, kPrefBeaconManualLocation,
         DefaultsDictionary{{"lat", 1.5}, {"lon", -2.0}}},
        {"symbol", [] { Config::setLocalStationSymbol(Symbol::lookupSymbol("/>")); }, kPrefLocalStationSymbol, "/>"},
        {"track colour", [] { Config::setDefaultTrackColor(Color::rgb(1, 0.5, 0)); }, kPrefDefaultTrackColor,
         "#ff7f00"},
        {"debug", [] { Config::setDebugMode(true); }, kPrefDebugMode, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows are not undone, so later rows run with the earlier writes still stored.
        row.write();
        EXPECT_EQ(store_.objectForKey(row.key), row.stored);
    }

    // Writing no value removes the stored one: the registered default, or
    // the accessor's own absent value, shows again.
    Config::setLocalSSID(std::nullopt);
    Config::setSelectedCallsign(std::nullopt);
    Config::setBeaconComment(std::nullopt);
    Config::setBeaconManualLocation(std::nullopt);
    Config::setLocalStationSymbol(nullptr);
    for (std::string_view key :
         {kPrefLocalStationSSID, kPrefSelectedCallsign, kPrefBeaconComment, kPrefBeaconManualLocation}) {
        SCOPED_TRACE(std::string(key));
        EXPECT_EQ(store_.objectForKey(key), std::nullopt);
    }
    // No SSID is stored and none is registered, so the accessor gives its own 0.
    EXPECT_EQ(Config::localSSID(), 0);
    // The symbol key is registered, so removing the stored car symbol brings back /M.
    EXPECT_EQ(store_.objectForKey(kPrefLocalStationSymbol), DefaultsValue("/M"));
}

TEST_F(ConfigTest, ManualLocationNeedsBothNumbers) {
    // Only a dictionary whose lat and lon are both numbers reads as a coordinate; integers are
    // accepted and an extra number is ignored, but any text or flag entry, even an extra one,
    // rejects the whole value.
    const struct {
        const char* name;
        DefaultsValue stored;
        std::optional<Coordinate> expected;
    } rows[] = {
        {"reals", DefaultsDictionary{{"lat", 48.1}, {"lon", 11.5}}, Coordinate{48.1, 11.5}},
        {"integers", DefaultsDictionary{{"lat", 48}, {"lon", -11}}, Coordinate{48, -11}},
        {"extra number", DefaultsDictionary{{"lat", 1.0}, {"lon", 2.0}, {"alt", 3.0}}, Coordinate{1, 2}},
        {"only lat", DefaultsDictionary{{"lat", 48.1}}, std::nullopt},
        {"only lon", DefaultsDictionary{{"lon", 11.5}}, std::nullopt},
        {"text value", DefaultsDictionary{{"lat", "48.1"}, {"lon", 11.5}}, std::nullopt},
        {"flag value", DefaultsDictionary{{"lat", true}, {"lon", 11.5}}, std::nullopt},
        {"extra text", DefaultsDictionary{{"lat", 1.0}, {"lon", 2.0}, {"name", "home"}}, std::nullopt},
        {"empty", DefaultsDictionary{}, std::nullopt},
        {"array", DefaultsArray{48.1, 11.5}, std::nullopt},
        {"text", "48.1,11.5", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row overwrites the previous value, so no removal is needed between rows.
        store_.set(kPrefBeaconManualLocation, row.stored);
        EXPECT_EQ(Config::beaconManualLocation(), row.expected);
    }
}

TEST_F(ConfigTest, LocalStationSymbolReadsTableAndCode) {
    const struct {
        const char* name;
        std::optional<DefaultsValue> stored;
        std::optional<std::string> combined;  // no value: no symbol
    } rows[] = {
        {"registered", std::nullopt, "/M"},
        {"car", DefaultsValue("/>"), "/>"},
        {"one character is table and code", DefaultsValue("/"), "//"},
        {"empty is invalid", DefaultsValue(""), Symbol::invalid()->combined()},
        {"not a text", DefaultsValue(5), "/M"},
    };
    // An absent or non-text value reads the registered /M, a single character serves as both table
    // and code (/ gives //), and empty text gives the invalid symbol rather than none.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.stored) {
            store_.set(kPrefLocalStationSymbol, *row.stored);
        } else {
            store_.removeObject(kPrefLocalStationSymbol);
        }
        const auto symbol = Config::localStationSymbol();
        // A registered default exists, so no row may give a null symbol.
        ASSERT_NE(symbol, nullptr);
        EXPECT_EQ(symbol->combined(), *row.combined);
    }
}

TEST_F(ConfigTest, DefaultTrackColorReadsItsHexText) {
    EXPECT_EQ(kDefaultTrackColorHex, Color::blue().hexRGBColor());
    EXPECT_EQ(Config::defaultTrackColor(), Color::fromHexString("#0000ff"));
    store_.set(kPrefDefaultTrackColor, "f80");
    // Three-digit text doubles each digit: 8 becomes 0x88, which is 136 / 255 of full green.
    EXPECT_EQ(Config::defaultTrackColor(), Color::rgb(1, 136 / 255.0, 0));
    store_.set(kPrefDefaultTrackColor, "#12345");  // no colour: transparent red, as the text form reads it
    EXPECT_EQ(Config::defaultTrackColor(), Color::fromHexString("#12345"));

    // Nothing registered and nothing stored: blue.
    TempDir dir;
    // A bare store over a new file has nothing registered, so the accessor's own blue answers.
    Defaults bare(dir / "defaults.json");
    Config::useStore(&bare);
    EXPECT_EQ(Config::defaultTrackColor(), Color::blue());
    // The fixture's store is put back before bare goes out of scope at the end of the test.
    Config::useStore(&store_);
}

TEST_F(ConfigTest, UnitsFollowTheLocaleOnlyWhenNothingIsStored) {
    // Without registered defaults, the accessors' own fallbacks.
    TempDir dir;
    Defaults bare(dir / "defaults.json");
    Config::useStore(&bare);
    for (bool metric : {true, false}) {
        SCOPED_TRACE(metric ? "metric locale" : "other locale");
        // Nothing is stored or registered, so each unit comes from the locale alone.
        Config::useMetricSystem(metric);
        EXPECT_EQ(Config::unitLengthSmall(), metric ? LengthUnit::centimeters : LengthUnit::inches);
        EXPECT_EQ(Config::unitLengthMedium(), metric ? LengthUnit::meters : LengthUnit::feet);
        EXPECT_EQ(Config::unitLengthLarge(), metric ? LengthUnit::kilometers : LengthUnit::miles);
        EXPECT_EQ(Config::unitSpeed(), metric ? SpeedUnit::kilometersPerHour : SpeedUnit::milesPerHour);
        EXPECT_EQ(Config::unitPressure(), metric ? PressureUnit::hectopascals : PressureUnit::inchesOfMercury);

        bare.set(kPrefUnitPressure, "millibars");
        // A stored tag wins over the locale; it is removed so the next locale pass reads the
        // fallback again.
        EXPECT_EQ(Config::unitPressure(), PressureUnit::millibars);
        bare.removeObject(kPrefUnitPressure);
    }

    // A tag of no unit (never written by us) reads as the locale's unit, logged.
    orvia::testing::LogCapture log;
    Config::useMetricSystem(false);
    // An unknown tag falls back to the locale's unit and logs that the tag was not found.
    bare.set(kPrefUnitSpeed, "furlongsPerFortnight");
    EXPECT_EQ(Config::unitSpeed(), SpeedUnit::milesPerHour);
    EXPECT_NE(log.text().find("tag furlongsPerFortnight not found"), std::string::npos) << log.text();
    // Back to the fixture's store before bare is destroyed.
    Config::useStore(&store_);
}

TEST_F(ConfigTest, TemperatureUnitPreferenceIsExactlyFahrenheitOrCelsius) {
    // Only the exact text Fahrenheit means fahrenheit; any other text, including fahrenheit in
    // lower case, means celsius in every locale. Nothing stored, or a non-text value, follows the
    // locale.
    const struct {
        const char* name;
        std::optional<DefaultsValue> stored;
        bool metric;
        TemperatureUnit expected;
    } rows[] = {
        {"unset, metric", std::nullopt, true, TemperatureUnit::celsius},
        {"unset, other", std::nullopt, false, TemperatureUnit::fahrenheit},
        {"Fahrenheit in a metric locale", DefaultsValue("Fahrenheit"), true, TemperatureUnit::fahrenheit},
        {"lower case is not Fahrenheit", DefaultsValue("fahrenheit"), false, TemperatureUnit::celsius},
        {"Celsius in another locale", DefaultsValue("Celsius"), false, TemperatureUnit::celsius},
        {"any text", DefaultsValue("Kelvin"), false, TemperatureUnit::celsius},
        {"not a text", DefaultsValue(1), false, TemperatureUnit::fahrenheit},
    };
    // Each row sets or removes the key first, so no row depends on the one before it.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Config::useMetricSystem(row.metric);
        if (row.stored) {
            store_.set(kPrefUnitTemperature, *row.stored);
        } else {
            store_.removeObject(kPrefUnitTemperature);
        }
        EXPECT_EQ(Config::unitTemperature(), row.expected);
    }
}

TEST_F(ConfigTest, KeyObserversSeeWritesThroughTheFacade) {
    std::vector<std::pair<std::string, std::optional<DefaultsValue>>> seen;
    // Observers attach to the store by key, and the setters write through that store, so Config
    // writes reach them.
    auto observeUnits = store_.addObserver(std::string(kPrefUnitSpeed), [&](const auto& key, const auto& value) {
        seen.emplace_back(key, value);
    });
    auto observeCall = store_.addObserver(std::string(kPrefSelectedCallsign),
                                          [&](const auto& key, const auto& value) { seen.emplace_back(key, value); });

    Config::setUnitSpeed(SpeedUnit::knots);
    // Every write is announced, equal or not, and a removal arrives with an empty value.
    Config::setUnitSpeed(SpeedUnit::knots);  // an equal value is still announced
    Config::setSelectedCallsign("N0CALL");
    Config::setSelectedCallsign(std::nullopt);
    Config::setUnitLengthLarge(LengthUnit::miles);  // not observed

    // kPrefSelectedCallsign is the key local-station-callsign, and the unobserved length write
    // never appears here.
    const std::vector<std::pair<std::string, std::optional<DefaultsValue>>> expected = {
        {"unit-speed", DefaultsValue("knots")},
        {"unit-speed", DefaultsValue("knots")},
        {"local-station-callsign", DefaultsValue("N0CALL")},
        {"local-station-callsign", std::nullopt},
    };
    EXPECT_EQ(seen, expected);
}

}  // namespace
