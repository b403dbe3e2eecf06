#include "tessaly/model/Config.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "tessaly/platform/Defaults.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using tessaly::BeaconPositionType;
using tessaly::Callsign;
using tessaly::Config;
using tessaly::Defaults;

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override { Config::useStore(&store_); }
    void TearDown() override {
        Config::useStore(nullptr);
        Config::setLocalStationCallsign(Callsign());
    }

    orvia::testing::TempDir dir_;
    Defaults store_{dir_ / "defaults.json"};
};

TEST_F(ConfigTest, SoftwareDestination) {
    EXPECT_EQ(Config::softwareToCall().description(), "APORV1");
    EXPECT_FALSE(Config::softwareToCall().ssid());
    EXPECT_FALSE(Config::softwareToCall().used());
    EXPECT_EQ(&Config::softwareToCall(), &Config::softwareToCall());
}

TEST_F(ConfigTest, SettingsReadThroughTheStore) {
    EXPECT_EQ(Config::beaconPositionTypeRaw(), 0);  // nothing registered yet
    Config::registerDefaults();
    EXPECT_EQ(Config::beaconPositionType(), BeaconPositionType::micE);
    EXPECT_EQ(Config::stationClearTime(), 10800.0);
    struct Row {
        int64_t stored;
        std::optional<BeaconPositionType> expected;
    };
    for (const Row& row : {Row{0, BeaconPositionType::uncompressed}, Row{1, BeaconPositionType::compressed},
                           Row{2, BeaconPositionType::micE}, Row{3, std::nullopt}, Row{-1, std::nullopt}}) {
        SCOPED_TRACE(row.stored);
        store_.set(tessaly::kPrefBeaconPositionType, row.stored);
        EXPECT_EQ(Config::beaconPositionType(), row.expected);
    }
    store_.set(tessaly::kPrefStationClearTime, 600.0);
    EXPECT_EQ(Config::stationClearTime(), 600.0);
}

TEST_F(ConfigTest, LocalStationCallsignIsSharedSafelyAcrossThreads) {
    EXPECT_EQ(Config::localStationCallsign().description(), "NOCALL");
    const std::vector<Callsign> calls{Callsign("N0CALL-9"), Callsign("DL1ABCDEF-15"), Callsign("W1AW")};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&calls, t] {
            for (int i = 0; i < 2000; ++i) {
                if (t % 2) {
                    Config::setLocalStationCallsign(calls[static_cast<std::size_t>(i) % calls.size()]);
                } else {
                    const Callsign seen = Config::localStationCallsign();
                    const bool known = seen.description() == "NOCALL" ||
                                       std::find(calls.begin(), calls.end(), seen) != calls.end();
                    ASSERT_TRUE(known) << seen.description();
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    Config::setLocalStationCallsign(Callsign("K1ABC-7"));
    EXPECT_EQ(Config::localStationCallsign().description(), "K1ABC-7");
}

}  // namespace
