// The values every entity kind starts from, whichever way it is made, and
// the values of the small station-model records.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/model/APRSItem.hpp"
#include "tessaly/model/HeardStats.hpp"
#include "tessaly/model/Station.hpp"
#include "tessaly/platform/Defaults.hpp"
#include "tests/support/ScopedConfig.hpp"

namespace {

using namespace tessaly;

using Maker = std::function<std::shared_ptr<APRSEntity>()>;

// One way of making an entity; its label names the kind and the way in the failure trace.
struct MakerRow {
    std::string label;
    Maker make;
};

// Returns twelve rows: three kinds (station, object, item), each made blank, from a packet, from a
// call sign and at a location.
std::vector<MakerRow> everyKindEveryWay() {
    std::vector<MakerRow> rows;
    // A templated lambda; it is called as add.operator()<Kind> because Kind cannot be deduced from
    // the argument.
    auto add = [&rows]<typename Kind>(const std::string& kind) {
        rows.push_back({kind + " blank", [] { return std::make_shared<Kind>(); }});
        rows.push_back({kind + " from a packet", [] {
                            // A packet with every optional value absent.
                            const auto packet = APRSPacket::make(Callsign("K1ABC"));
                            // Set to false explicitly so that the false start value checked later
                            // holds for entities made from a packet too.
                            packet->supportsMessaging = false;
                            return std::make_shared<Kind>(Uuid::generate(), *packet);
                        }});
        rows.push_back({kind + " from a call sign", [] { return std::make_shared<Kind>(Uuid::generate(), "K1ABC"); }});
        rows.push_back({kind + " at a location",
                        [] { return std::make_shared<Kind>(Uuid::generate(), "NAME", Location{}); }});
    };
    add.operator()<Station>("station");
    add.operator()<APRSObject>("object");
    add.operator()<APRSItem>("item");
    return rows;
}

// Only the track colour depends on the setting, so the caller passes the colour expected. Every
// other value must be the same for every kind and every way of making.
void expectStartValues(const APRSEntity& entity, const Color& trackColor) {
    EXPECT_EQ(entity.trackColor(), trackColor);
    EXPECT_EQ(entity.symbol(), Symbol::invalid());
    EXPECT_EQ(entity.range(), 0);
    EXPECT_EQ(entity.directivity(), 0);
    EXPECT_EQ(entity.scope().rawValue(), 0);
    // Scope starts at raw value 0, but geofence starts at raw value 1.
    EXPECT_EQ(entity.geofence().rawValue(), 1);
    EXPECT_TRUE(entity.lastPath().empty());
    // Empty, zero, false or absent.
    EXPECT_FALSE(entity.killed());
    EXPECT_FALSE(entity.favorite());
    EXPECT_FALSE(entity.comment());
    EXPECT_FALSE(entity.status());
    EXPECT_FALSE(entity.dataExtension());
    EXPECT_FALSE(entity.device());
    EXPECT_FALSE(entity.weather());
    EXPECT_FALSE(entity.supportsMessaging());
    EXPECT_FALSE(entity.frequency());
    EXPECT_EQ(entity.txCount(), 0);
    EXPECT_FALSE(entity.qruGroup());
    EXPECT_FALSE(entity.tacticalName());
    EXPECT_FALSE(entity.tacticalSymbol());
    // A newly made entity starts dirty.
    EXPECT_TRUE(entity.dirty());
}

TEST(EntityInitialValues, TrackColourIsTheSettingAtTheMomentOfMaking) {
    // A fresh store in a temporary folder, set as the configuration by ScopedConfig, so the test
    // starts from a store with no values.
    orvia::testing::TempDir dir;
    Defaults store(dir / "defaults.json");
    orvia::testing::ScopedConfig config(store);

    struct Setting {
        const char* label;
        std::function<void()> apply;
        Color expected;
    };
    // The settings are applied in order and each one lasts until the next, so the first row sees a
    // store with nothing registered and gets blue. Text that is no colour gives Color::rgb(1, 0,
    // 0, 0).
    const std::vector<Setting> settings = {
        {"no value at all: the standard blue", [] {}, Color::blue()},
        {"the registered default", [] { Config::registerDefaults(); }, Color::fromHexString(kDefaultTrackColorHex)},
        {"a stored colour", [&store] { store.set(kPrefDefaultTrackColor, std::string("#ff8000")); },
         Color::rgb(1, 128.0 / 255, 0)},
        {"text that is no colour", [&store] { store.set(kPrefDefaultTrackColor, std::string("nope")); },
         Color::rgb(1, 0, 0, 0)},
    };
    for (const auto& setting : settings) {
        // Each setting is applied before any entity is made, so every row of every kind sees it.
        setting.apply();
        for (const auto& row : everyKindEveryWay()) {
            SCOPED_TRACE(std::string(setting.label) + ", " + row.label);
            const auto entity = row.make();
            expectStartValues(*entity, setting.expected);
        }
    }

    // A later change of the setting leaves made entities alone.
    const auto made = std::make_shared<Station>();
    store.set(kPrefDefaultTrackColor, std::string("#00ff00"));
    EXPECT_EQ(made->trackColor(), Color::rgb(1, 0, 0, 0));
    EXPECT_EQ(Station().trackColor(), Color::rgb(0, 1, 0));
}

TEST(EntityInitialValues, HeardStatsStartNowWithNoPackets) {
    // A default HeardStats takes its lastHeard from the clock when it is made, so the value must
    // fall between the two clock readings.
    const auto before = std::chrono::system_clock::now();
    HeardStats stats;
    EXPECT_GE(stats.lastHeard, before);
    EXPECT_LE(stats.lastHeard, std::chrono::system_clock::now());
    EXPECT_EQ(stats.count, 0);

    const Date heard = dateFromSecondsSince1970(1700000000);
    // Two calls with the same date give a count of 2, with lastHeard at that date.
    stats.heard(heard);
    stats.heard(heard);
    EXPECT_EQ(stats, HeardStats(heard, 2));
}

}  // namespace
