/*
 * Tests MobilinkdSettings the way the panel and the saving code use it: start values, which
 * assignments record keys and make the model dirty, the order in which property, key and dirty
 * observers hear a change, what applyReset restores and keeps, and the exact frames saveFrame and
 * setOutputGainFrame build.
 */
#include "tessaly/io/connections/device_extensions/MobilinkdSettings.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tessaly::mobilinkd {
namespace {

using Keys = std::set<std::string>;

// Each test gets a fresh settings object, so records never carry over between tests.
class MobilinkdSettingsTest : public ::testing::Test {
protected:
    MobilinkdSettings settings;
};

TEST_F(MobilinkdSettingsTest, StartsWithTheStartValuesAndClean) {
    EXPECT_EQ(settings.apiVersion.get(), 0x0100);
    EXPECT_EQ(settings.inputGainMin.get(), 0);
    EXPECT_EQ(settings.inputGainMax.get(), 0);
    EXPECT_EQ(settings.inputTwist.get(), 0);
    EXPECT_EQ(settings.outputGainMax.get(), 255);
    EXPECT_EQ(settings.outputTwistMax.get(), 100);
    EXPECT_EQ(settings.modemType.get(), ModemType::AFSK1200);
    EXPECT_EQ(settings.supprtedModemTypes(), std::set<ModemType>{ModemType::AFSK1200});
    EXPECT_FALSE(settings.dirty.get());
    EXPECT_TRUE(settings.changedProperties().empty());
}

// Clearing dirty before each edit empties the record, so each edit must leave exactly its own key.
// There are 18 edits for 17 watched keys because modemType records itself through its own setter;
// the five AX.25 keys have no property here and are reported through didChangeValue.
TEST_F(MobilinkdSettingsTest, EveryWatchedKeyRecordsItselfAndMakesTheModelDirty) {
    // The same value as before still counts as an edit.
    const std::vector<std::pair<std::string, std::function<void()>>> edits = {
        {"inputGain", [&] { settings.inputGain.set(settings.inputGain.get()); }},
        {"inputTwist", [&] { settings.inputTwist.set(3); }},
        {"outputGain", [&] { settings.outputGain.set(200); }},
        {"outputTwist", [&] { settings.outputTwist.set(50); }},
        {"inputAttenuation", [&] { settings.inputAttenuation.set(true); }},
        {"dcd", [&] { settings.dcd.set(true); }},
        {"bluetoothConnectionTracking", [&] { settings.bluetoothConnectionTracking.set(true); }},
        {"verbosity", [&] { settings.verbosity.set(false); }},
        {"pttChannel", [&] { settings.pttChannel.set(1); }},
        {"usbPowerOn", [&] { settings.usbPowerOn.set(true); }},
        {"usbPowerOff", [&] { settings.usbPowerOff.set(true); }},
        {"passall", [&] { settings.passall.set(true); }},
        {"modemType", [&] { settings.modemType.set(ModemType::FSK9600); }},
        {"txDelay", [&] { settings.didChangeValue("txDelay"); }},
        {"persistence", [&] { settings.didChangeValue("persistence"); }},
        {"slotTime", [&] { settings.didChangeValue("slotTime"); }},
        {"txTail", [&] { settings.didChangeValue("txTail"); }},
        {"duplex", [&] { settings.didChangeValue("duplex"); }},
    };
    for (const auto& [key, edit] : edits) {
        SCOPED_TRACE(key);
        settings.dirty.set(false);
        edit();
        EXPECT_TRUE(settings.dirty.get());
        EXPECT_EQ(settings.changedProperties(), Keys{key});
    }
    EXPECT_EQ(MobilinkdSettings::keyPathsForValuesAffectingDirty().size(), 17u);
}

// Readings, ranges, capability flags, the message, the API version and the supported types are not
// watched, so setting them records nothing.
TEST_F(MobilinkdSettingsTest, ReadingsAndRangesNeverMakeTheModelDirty) {
    settings.inputGainMin.set(-3);
    settings.batteryLevel.set(4000);
    settings.inputLevel.set(5);
    settings.firmwareVersion.set("2.1");
    settings.canEEPROMSave.set(true);
    settings.message.set("hello");
    settings.apiVersion.set(0x0102);
    settings.setSupprtedModemTypes({ModemType::FSK9600});
    EXPECT_FALSE(settings.dirty.get());
    EXPECT_TRUE(settings.changedProperties().empty());
}

TEST_F(MobilinkdSettingsTest, ClearingDirtyForgetsTheEditsBeforeItsObserversHear) {
    settings.inputGain.set(4);
    settings.dcd.set(true);
    EXPECT_EQ(settings.changedProperties(), (Keys{"dcd", "inputGain"}));
    std::vector<std::size_t> seenCounts;
    // Runs during dirty.set(false), after willStore has already cleared the record, so it sees a
    // size of 0.
    auto watch = settings.dirty.observe([&](const bool&) { seenCounts.push_back(settings.changedProperties().size()); });
    settings.dirty.set(false);
    EXPECT_EQ(seenCounts, std::vector<std::size_t>{0});
    EXPECT_TRUE(settings.changedProperties().empty());
    // Already false: still announced, still empty.
    settings.dirty.set(false);
    EXPECT_EQ(seenCounts.size(), 2u);
}

// Each watched edit sets dirty true again, even when it already is and even for a repeated value,
// so three edits give three calls, all with true.
TEST_F(MobilinkdSettingsTest, DirtyObserversHearOfEveryWatchedChange) {
    int dirtyCalls = 0;
    auto watch = settings.dirty.observe([&](const bool& value) {
        EXPECT_TRUE(value);
        ++dirtyCalls;
    });
    settings.inputTwist.set(1);
    settings.inputTwist.set(1);
    settings.modemType.set(ModemType::OFDM);
    EXPECT_EQ(dirtyCalls, 3);
}

TEST_F(MobilinkdSettingsTest, KeyObserversSeeThePropertyBeforeTheTrackingRuns) {
    std::vector<std::string> keys;
    auto watch = settings.observeKeys([&](const std::string& key) { keys.push_back(key); });
    settings.inputGain.set(2);
    // "dirty" comes second because didChangeValue announces the edited key first and then sets
    // dirty, which announces itself.
    EXPECT_EQ(keys, (std::vector<std::string>{"inputGain", "dirty"}));
}

// Dirties the model and changes values, including two that a reset leaves alone.
TEST_F(MobilinkdSettingsTest, ResetRestoresTheResetColumnAndEndsClean) {
    settings.outputGainMin.set(-7);
    settings.setSupprtedModemTypes({ModemType::FSK9600});
    settings.inputGain.set(5);
    settings.macAddress.set("00:11");
    settings.canPassall.set(true);
    settings.applyReset();
    EXPECT_EQ(settings.inputGainMin.get(), -3);
    EXPECT_EQ(settings.inputGainMax.get(), 9);
    EXPECT_EQ(settings.inputTwist.get(), 6);
    EXPECT_EQ(settings.inputGain.get(), 0);
    EXPECT_FALSE(settings.macAddress.get().has_value());
    EXPECT_FALSE(settings.canPassall.get());
    EXPECT_EQ(settings.modemType.get(), ModemType::AFSK1200);
    // Kept by a reset.
    EXPECT_EQ(settings.outputGainMin.get(), -7);
    EXPECT_EQ(settings.supprtedModemTypes(), std::set<ModemType>{ModemType::FSK9600});
    // The reset stored modemType through its recording setter, and still ends clean.
    EXPECT_FALSE(settings.dirty.get());
    EXPECT_TRUE(settings.changedProperties().empty());
}

// Each reset announces the same keys the same number of times: inputGainMin once per reset, and
// outputGainMin, which reset does not touch, never.
TEST_F(MobilinkdSettingsTest, ResetTwiceAnnouncesEveryValueTwice) {
    std::map<std::string, int> counts;
    auto watch = settings.observeKeys([&](const std::string& key) { ++counts[key]; });
    settings.applyReset();
    auto once = counts;
    settings.applyReset();
    for (const auto& [key, count] : counts) {
        SCOPED_TRACE(key);
        EXPECT_EQ(count, 2 * once[key]);
    }
    EXPECT_EQ(once["inputGainMin"], 1);
    EXPECT_EQ(once.count("outputGainMin"), 0u);
    EXPECT_FALSE(settings.dirty.get());
}

// Sets every saved value, then checks each key's frame. Negative values go out in two's complement
// (-2 as 0xFF 0xFE, -5 as 0xFB), and the AX.25 keys and readings give no frame.
TEST_F(MobilinkdSettingsTest, EverySaveCommandWithItsBytes) {
    settings.inputGain.set(-2);
    settings.inputTwist.set(-5);
    settings.outputGain.set(300);
    settings.outputTwist.set(40);
    settings.inputAttenuation.set(true);
    settings.dcd.set(true);
    settings.bluetoothConnectionTracking.set(true);
    settings.verbosity.set(true);
    settings.pttChannel.set(1);
    settings.usbPowerOn.set(true);
    settings.usbPowerOff.set(false);
    settings.passall.set(true);
    settings.modemType.set(ModemType::FSK9600);
    const struct {
        const char* key;
        std::optional<HardwareFrame> frame;
    } rows[] = {
        {"inputGain", HardwareFrame{0x02, {0xFF, 0xFE}}},
        {"inputTwist", HardwareFrame{0x18, {0xFB}}},
        {"outputGain", HardwareFrame{0x01, {0xFF}}},  // API 0x0100: one byte, clamped
        {"outputTwist", HardwareFrame{0x1A, {0x28}}},
        {"inputAttenuation", HardwareFrame{0x02, {0x02}}},
        {"dcd", HardwareFrame{0x03, {0x00}}},
        {"bluetoothConnectionTracking", HardwareFrame{0x45, {0x01}}},
        {"verbosity", HardwareFrame{0x10, {0x01}}},
        {"pttChannel", HardwareFrame{0x4F, {0x01}}},
        {"usbPowerOn", HardwareFrame{0x49, {0x01}}},
        {"usbPowerOff", HardwareFrame{0x4B, {0x00}}},
        {"passall", HardwareFrame{0x51, {0x01}}},
        {"modemType", HardwareFrame{0x80, {0x02, 0x03}}},
        {"txDelay", std::nullopt},
        {"duplex", std::nullopt},
        {"batteryLevel", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(settings.saveFrame(row.key), row.frame);
    }
    // On a later API the same 300 goes out as BE16.
    settings.apiVersion.set(0x0102);
    EXPECT_EQ(settings.saveFrame("outputGain"), (HardwareFrame{0x01, {0x01, 0x2C}}));
    // The two flags send opposite bytes: attenuation off is 0x00 where DCD off is 0x02.
    settings.inputAttenuation.set(false);
    settings.dcd.set(false);
    EXPECT_EQ(settings.saveFrame("inputAttenuation"), (HardwareFrame{0x02, {0x00}}));
    EXPECT_EQ(settings.saveFrame("dcd"), (HardwareFrame{0x03, {0x02}}));
}

// The first API clamps into 0...255 (-1 gives 0x00, 256 gives 0xFF); APIs 0x0102 and 0x0200 send
// signed BE16, -3 as 0xFF 0xFD.
TEST(MobilinkdOutputGainTest, FirstAPITakesOneByteLaterOnesBE16) {
    const struct {
        int16_t value;
        uint16_t api;
        Bytes payload;
    } rows[] = {
        {0, 0x0100, {0x00}}, {255, 0x0100, {0xFF}}, {-1, 0x0100, {0x00}}, {256, 0x0100, {0xFF}},
        {300, 0x0102, {0x01, 0x2C}}, {-3, 0x0200, {0xFF, 0xFD}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(setOutputGainFrame(row.value, row.api), (HardwareFrame{0x01, row.payload}));
    }
}

// Raw 0 and 7 are rejected; allModemTypes runs in raw order, so index i holds raw value i + 1.
TEST(MobilinkdModemTypeTest, RawValuesAndTexts) {
    EXPECT_FALSE(modemTypeFromRaw(0));
    EXPECT_FALSE(modemTypeFromRaw(7));
    EXPECT_EQ(modemTypeFromRaw(1), ModemType::AFSK1200);
    EXPECT_EQ(modemTypeFromRaw(6), ModemType::MFSK16);
    const char* texts[] = {"1200 baud AFSK", "300 baud AFSK", "9600 baud FSK", "PSK31", "OFDM", "MFSK16"};
    for (std::size_t i = 0; i < allModemTypes.size(); ++i) {
        EXPECT_EQ(rawValue(allModemTypes[i]), i + 1);
        EXPECT_EQ(toString(allModemTypes[i]), texts[i]);
    }
}

}  // namespace
}  // namespace tessaly::mobilinkd
