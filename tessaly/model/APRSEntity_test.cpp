/*
 * Checks how APRS entities are built from decoded packets and other constructors, which fields
 * mark an entity dirty when assigned, how observers are notified, and how copies, equality,
 * hashing and derived values behave. Entities come from TNC2 lines parsed by APRSPacket::fromTNC2
 * and passed through entityOf, or from Station and APRSObject constructors. Most tests are tables
 * of rows run in a loop, with SCOPED_TRACE naming the failing row. Every test starts with the
 * local callsign N0CALL-9, so `mine` and the owner of blank entities depend on that setting.
 */
#include "tessaly/model/APRSEntity.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/Device.hpp"
#include "tessaly/FrequencyInfo.hpp"
#include "tessaly/MicEStatus.hpp"
#include "tessaly/QRUCategory.hpp"
#include "tessaly/WeatherReport.hpp"
#include "tessaly/model/APRSItem.hpp"
#include "tessaly/model/AreaObject.hpp"
#include "tessaly/model/Station.hpp"
#include "tests/support/EntityOfPacket.hpp"
#include "tests/support/ScopedConfig.hpp"

namespace {

using namespace tessaly;

// Fixture for every test here; stationAt builds a Station with a fresh id and a known coordinate
// for tests that then change single fields.
class APRSEntityTest : public orvia::testing::ConfigStoreTest {
protected:
    // Runs before each test body, so blank entities, `mine` checks and the Mic-E row that comes
    // from N0CALL-9 all compare against this callsign.
    APRSEntityTest() { Config::setLocalStationCallsign(Callsign("N0CALL-9")); }

    // The station is named HOME; the change-rule rows rely on that name to count as the same
    // value.
    static std::shared_ptr<Station> stationAt(double latitude, double longitude) {
        Location location;
        location.coordinate = {latitude, longitude};
        return std::make_shared<Station>(Uuid::generate(), "HOME", location);
    }
};

using orvia::testing::entityOf;

// ------------------------------------------------------------------ from a packet

TEST_F(APRSEntityTest, PacketsFillEntities) {
    // One row per packet kind; each field is the value the entity built from `line` is expected to
    // hold.
    struct Row {
        const char* label;
        std::string line;
        int64_t typeCode;
        std::string name;
        std::string owner;
        bool mine;
        std::optional<std::string> comment;
        std::optional<std::string> status;
        std::string symbol;  // combined; "" for the invalid symbol
        bool killed;
        bool messaging;
        double latitude;
        int extensionCode;  // 0: none
    };
    // The Mic-E row expects the status text of this Mic-E code, not a free-text status.
    const std::string offDuty = description(MicEStatus::OFF_DUTY);
    const std::vector<Row> rows = {
        {"station", "DL1ABC>APRS,WIDE2-2:=5007.45N/00841.12E-PHG5132 Club station", 0, "DL1ABC", "DL1ABC", false,
         "Club station", std::nullopt, "/-", false, true, 50.124166, 3},
        {"own station", "N0CALL-9>APRS:!4903.50N/07201.75W>088/036 Heading north", 0, "N0CALL-9", "N0CALL-9", true,
         "Heading north", std::nullopt, "/>", false, false, 49.058333, 1},
        {"object", "W1AW>APRS:;LEADER   *092345z4903.50N/07201.75W>088/036Object live", 1, "LEADER", "W1AW", false,
         "Object live", std::nullopt, "/>", false, false, 49.058333, 1},
        {"killed object", "W1AW>APRS:;EVENT-1  _092345z4903.50N/07201.75W>killed", 1, "EVENT-1", "W1AW", false,
         "killed", std::nullopt, "/>", true, false, 49.058333, 0},
        {"item", "W1AW>APRS:)AID #2!4903.50N/07201.75WA First aid", 2, "AID #2", "W1AW", false, "First aid",
         std::nullopt, "/A", false, false, 49.058333, 0},
        {"Mic-E", "N0CALL-9>SSSPPP-2,WIDE2-2:`(+\x1cn\"O>/", 0, "N0CALL-9", "N0CALL-9", true, std::nullopt, offDuty,
         "/>", false, true, 33.5, 0},
        {"status only", "K1ABC>APRS:>Net tonight at 8", 0, "K1ABC", "K1ABC", false, "Net tonight at 8",
         "Net tonight at 8", "", false, true, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // Each row is one whole TNC2 line, so the path, source and data type all come from the
        // parser.
        const auto packet = APRSPacket::fromTNC2(row.line);
        const auto entity = entityOf(*packet);
        EXPECT_EQ(entity->typeCode(), row.typeCode);
        EXPECT_EQ(entity->name(), row.name);
        EXPECT_EQ(entity->owner().description(), row.owner);
        EXPECT_EQ(entity->mine(), row.mine);
        EXPECT_EQ(entity->comment(), row.comment);
        EXPECT_EQ(entity->status(), row.status);
        // The row holds "" for the invalid symbol, so that case compares against the combined text
        // of Symbol::invalid().
        EXPECT_EQ(entity->symbol()->combined(), row.symbol.empty() ? Symbol::invalid()->combined() : row.symbol);
        EXPECT_EQ(entity->killed(), row.killed);
        EXPECT_EQ(entity->supportsMessaging(), row.messaging);
        EXPECT_NEAR(entity->location().coordinate.latitude, row.latitude, 1e-5);
        // An entity without a data extension counts as code 0, which matches rows whose extension
        // column is 0.
        EXPECT_EQ(entity->dataExtension() ? entity->dataExtension()->code() : 0, row.extensionCode);
        // Only the status-only row has latitude 0, because it carries no position; that row must
        // be the only one that is nowhere.
        EXPECT_EQ(entity->isNowhere(), row.latitude == 0);
        EXPECT_EQ(entity->lastHeard(), packet->timestamp);
        EXPECT_EQ(entity->lastPath(), packet->path);
        // An entity takes its time and path from the packet, but it always starts with private
        // scope and no geofence, whatever the packet carried.
        EXPECT_EQ(entity->scope(), Scope::private_()) << "the packet's scope never reaches the entity";
        EXPECT_EQ(entity->geofence(), GeofenceMode::none());
        EXPECT_TRUE(entity->dirty());
    }
}

// Shows what a Station takes from a packet whose fields are mostly unset.
TEST_F(APRSEntityTest, PacketFieldsWithoutAValueFallBack) {
    auto packet = APRSPacket::make(Callsign("K1ABC"));
    packet->dataType = APRSDataType::POSITION;
    // Three extensions are given; the signpost comes last, so it is the one kept.
    packet->dataExtensions = {APRSDataExtension::phg(25, 100, 3, 0), APRSDataExtension::radioRange(5000),
                              APRSDataExtension::signpost("55")};
    const Station fromPacket(Uuid::generate(), *packet);
    EXPECT_EQ(fromPacket.symbol(), Symbol::invalid());
    EXPECT_EQ(fromPacket.range(), 0);
    EXPECT_EQ(fromPacket.directivity(), 0);
    ASSERT_TRUE(fromPacket.dataExtension());
    // PHG and radio range do not fill range or directivity here; both stay 0 while packet->range
    // is unset.
    EXPECT_EQ(*fromPacket.dataExtension(), APRSDataExtension::signpost("55")) << "only the last extension is kept";

    // An explicit range and directivity are copied as they are, and clearing the extensions leaves
    // the entity with none.
    packet->range = 16000;
    packet->directivity = 90;
    packet->dataExtensions.clear();
    const Station ranged(Uuid::generate(), *packet);
    EXPECT_EQ(ranged.range(), 16000);
    EXPECT_EQ(ranged.directivity(), 90);
    EXPECT_FALSE(ranged.dataExtension());
}

// The entity service builds an entity from each packet under the id of the
// stored one and saves it when it changed.
TEST_F(APRSEntityTest, LaterPacketsOfOneSourceChangeTheEntityOnlyWhenTheyDiffer) {
    // The stored entity that each later packet from DL1ABC is compared against.
    const std::string first = "DL1ABC>APRS,WIDE2-2:=5007.45N/00841.12E-Club station";
    const auto stored = entityOf(*APRSPacket::fromTNC2(first));
    struct Row {
        const char* label;
        std::string line;
        bool changed;
    };
    // Only the first row, with an identical report sent over another path, counts as unchanged;
    // the last path is not part of isChanged.
    const std::vector<Row> rows = {
        {"the same report over another path", "DL1ABC>APRS,WIDE1-1:=5007.45N/00841.12E-Club station", false},
        {"moved", "DL1ABC>APRS,WIDE2-2:=5007.46N/00841.12E-Club station", true},
        {"new comment", "DL1ABC>APRS,WIDE2-2:=5007.45N/00841.12E-Club net tonight", true},
        {"no messaging", "DL1ABC>APRS,WIDE2-2:!5007.45N/00841.12E-Club station", true},
        {"other symbol", "DL1ABC>APRS,WIDE2-2:=5007.45N/00841.12E>Club station", true},
        {"status only", "DL1ABC>APRS:>Club station", true},
        {"weather, a new report each time", "DL1ABC>APRS:=5007.45N/00841.12E_000/000g000t050", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const auto next = entityOf(*APRSPacket::fromTNC2(row.line));
        // Entities compare by id alone, so giving the new one the stored id is what makes the ==
        // check below hold even when the contents differ.
        next->setId(stored->id());
        EXPECT_TRUE(next->dirty()) << "a new entity is always to be saved";
        // isChanged compares contents, while == compares only ids.
        EXPECT_EQ(next->isChanged(*stored), row.changed);
        EXPECT_TRUE(*next == *stored);
    }
    // Two parses of the same weather line still differ, because each parse makes its own report
    // object and reports compare by identity.
    const auto weather = entityOf(*APRSPacket::fromTNC2(rows.back().line));
    const auto again = entityOf(*APRSPacket::fromTNC2(rows.back().line));
    again->setId(weather->id());
    EXPECT_TRUE(again->isChanged(*weather)) << "weather reports compare as objects";
}

// `mine` compares call and SSID, treats a missing SSID as 0 and is case-sensitive.
TEST_F(APRSEntityTest, MineComparesCallAndSsidWithMissingSsidAsZero) {
    struct Row {
        const char* local;
        const char* source;
        bool mine;
    };
    // For example, local N0CALL-0 hears N0CALL, which is mine, but local N0CALL-9 hearing N0CALL
    // is not, and lowercase n0call does not match N0CALL.
    const std::vector<Row> rows = {
        {"N0CALL", "N0CALL", true},      {"N0CALL-0", "N0CALL", true}, {"N0CALL-9", "N0CALL", false},
        {"N0CALL-9", "N0CALL-9", true},  {"N0CALL", "N0CALL-1", false}, {"N0CALL", "n0call", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.local) + " hears " + row.source);
        Config::setLocalStationCallsign(Callsign(row.local));
        const auto packet = APRSPacket::fromTNC2(std::string(row.source) + ">APRS:>status");
        EXPECT_EQ(Station(Uuid::generate(), *packet).mine(), row.mine);
        // The same check on a Station built from callsign text, where a trailing "*" must not
        // affect the match.
        EXPECT_EQ(Station(Uuid::generate(), std::string(row.source) + "*").mine(), row.mine) << "used flag ignored";
    }
}

// ------------------------------------------------------------------ other initializers

TEST_F(APRSEntityTest, BlankEntityBelongsToTheLocalStation) {
    // Taken before construction, so lastHeard can be checked against the clock.
    const auto before = std::chrono::system_clock::now();
    const APRSObject blank;
    EXPECT_EQ(blank.owner(), Callsign("N0CALL-9"));
    EXPECT_EQ(blank.name(), "N0CALL-9");
    EXPECT_TRUE(blank.mine());
    EXPECT_TRUE(blank.isNowhere());
    EXPECT_TRUE(blank.dirty());
    // A blank entity counts as heard when it is created.
    EXPECT_GE(blank.lastHeard(), before);
    // Each default-constructed entity gets its own id.
    EXPECT_NE(blank.id(), APRSObject().id());
}

// A Station built from callsign text alone has no position.
TEST_F(APRSEntityTest, CallsignEntityHasTheInvalidCoordinate) {
    const Uuid id = Uuid::generate();
    const Station station(id, "DL1ABC-0");
    EXPECT_EQ(station.id(), id);
    // Both name and owner come from the text "DL1ABC-0": the name keeps "-0" and the owner's
    // description drops it.
    EXPECT_EQ(station.name(), "DL1ABC-0") << "the text is kept unchanged";
    EXPECT_EQ(station.owner().description(), "DL1ABC");
    EXPECT_FALSE(station.mine());
    // The no-position marker is -180/-180, which is not the null-island test that isNowhere
    // applies.
    EXPECT_EQ(station.coordinate().latitude, -180);
    EXPECT_EQ(station.coordinate().longitude, -180);
    EXPECT_FALSE(station.isNowhere());
}

// An own object built at a Location takes lastHeard from the location's timestamp rather than from
// the clock.
TEST_F(APRSEntityTest, OwnEntityAtALocationIsHeardAtItsTime) {
    Location location;
    location.coordinate = {52.5, 13.4};
    location.timestamp = dateFromSecondsSince1970(1700000000);
    const APRSObject object(Uuid::generate(), "CAMP", location);
    EXPECT_EQ(object.name(), "CAMP");
    EXPECT_EQ(object.owner(), Callsign("N0CALL-9"));
    EXPECT_TRUE(object.mine());
    EXPECT_EQ(object.lastHeard(), location.timestamp);
    EXPECT_EQ(object.coordinate(), location.coordinate);
}

// ------------------------------------------------------------------ change rule

TEST_F(APRSEntityTest, OnlyADifferentValueMarksTheEntityDirty) {
    using Setter = std::function<void(APRSEntity&)>;
    // For each field: `same` must leave dirty unset, and `different` must set it. Running
    // `different` a second time must set it again only for the fields listed in freshEachTime.
    struct Row {
        const char* field;
        Setter same;       // assigns what the entity already holds (or its equal)
        Setter different;  // assigns another value
    };
    const auto weather = std::make_shared<WeatherReport>(Uuid::generate(), Date());
    const auto car = Symbol::lookupSymbol("/>");
    // Several `same` setters rely on the state stationAt produces: no symbol, no comment or
    // status, zero range, private scope, and so on. A trailing "*" on the owner still counts as
    // the same owner, and reassigning locationObject() counts as the same location.
    const std::vector<Row> rows = {
        {"killed", [](auto& e) { e.setKilled(false); }, [](auto& e) { e.setKilled(true); }},
        {"owner", [](auto& e) { e.setOwner(Callsign("N0CALL-9*")); }, [](auto& e) { e.setOwner(Callsign("N0CALL")); }},
        {"mine", [](auto& e) { e.setMine(true); }, [](auto& e) { e.setMine(false); }},
        {"name", [](auto& e) { e.setName("HOME"); }, [](auto& e) { e.setName("HOME2"); }},
        {"favorite", [](auto& e) { e.setFavorite(false); }, [](auto& e) { e.setFavorite(true); }},
        {"trackColor", [](auto& e) { e.setTrackColor(Config::defaultTrackColor()); },
         [](auto& e) { e.setTrackColor(Color::red()); }},
        {"symbol", [](auto& e) { e.setSymbol(nullptr); },
         [&](auto& e) { e.setSymbol(car); }},
        {"comment", [](auto& e) { e.setComment(std::nullopt); }, [](auto& e) { e.setComment(""); }},
        {"status", [](auto& e) { e.setStatus(std::nullopt); }, [](auto& e) { e.setStatus("QRV"); }},
        {"location", [](auto& e) { e.setLocation(e.locationObject()); },
         [](auto& e) { e.setLocation(e.location()); }},
        {"range", [](auto& e) { e.setRange(0); }, [](auto& e) { e.setRange(1000); }},
        {"directivity", [](auto& e) { e.setDirectivity(0); }, [](auto& e) { e.setDirectivity(90); }},
        {"dataExtension", [](auto& e) { e.setDataExtension(std::nullopt); },
         [](auto& e) { e.setDataExtension(APRSDataExtension::radioRange(1)); }},
        {"scope", [](auto& e) { e.setScope(Scope(0)); }, [](auto& e) { e.setScope(Scope::local()); }},
        {"geofence", [](auto& e) { e.setGeofence(GeofenceMode(1)); },
         [](auto& e) { e.setGeofence(GeofenceMode::enter()); }},
        {"device", [](auto& e) { e.setDevice(nullptr); },
         [](auto& e) { e.setDevice(std::make_shared<Device>("Kenwood", "TH-D74", std::nullopt)); }},
        {"weather", [](auto& e) { e.setWeather(nullptr); }, [&](auto& e) { e.setWeather(weather); }},
        {"supportsMessaging", [](auto& e) { e.setSupportsMessaging(false); },
         [](auto& e) { e.setSupportsMessaging(true); }},
        {"frequency", [](auto& e) { e.setFrequency(nullptr); },
         [](auto& e) { e.setFrequency(std::make_shared<FrequencyInfo>(146.52)); }},
        {"txCount", [](auto& e) { e.setTxCount(0); }, [](auto& e) { e.setTxCount(1); }},
        {"lastHeard", [](auto& e) { e.setLastHeard(e.lastHeard()); },
         [](auto& e) { e.setLastHeard(e.lastHeard() + std::chrono::seconds(1)); }},
        {"qruGroup", [](auto& e) { e.setQruGroup(nullptr); },
         [](auto& e) { e.setQruGroup(std::make_shared<QRUCategory>("REPTR")); }},
        {"lastPath", [](auto& e) { e.setLastPath({}); }, [](auto& e) { e.setLastPath({Callsign("WIDE1-1")}); }},
        {"tacticalName", [](auto& e) { e.setTacticalName(std::nullopt); },
         [](auto& e) { e.setTacticalName("Base"); }},
        {"tacticalSymbol", [](auto& e) { e.setTacticalSymbol(nullptr); },
         [&](auto& e) { e.setTacticalSymbol(car); }},
        {"id", [](auto& e) { e.setId(e.id()); }, [](auto& e) { e.setId(Uuid::generate()); }},
    };
    // Each row gets a fresh station, so rows cannot affect one another.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.field);
        auto entity = stationAt(10, 20);
        // Cleared first, so that only the row's setter can set dirty.
        entity->setDirty(false);
        row.same(*entity);
        EXPECT_FALSE(entity->dirty()) << "the same value";
        row.different(*entity);
        EXPECT_TRUE(entity->dirty()) << "a different value";
        // Cleared again, so the second `different` call shows whether assigning a value equal to
        // the current one still marks dirty.
        entity->setDirty(false);
        row.different(*entity);
        const bool stillDirty = entity->dirty();
        // A fresh location object or id is another value every time.
        const bool freshEachTime = std::string(row.field) == "location" || std::string(row.field) == "id" ||
                                   std::string(row.field) == "lastHeard";
        EXPECT_EQ(stillDirty, freshEachTime) << "assigning the value just assigned again";
    }
}

// Fields that hold shared objects either compare by content or compare as the same object; which
// rule applies depends on the field.
TEST_F(APRSEntityTest, EqualContentsInOtherObjectsFollowEachFieldsRule) {
    auto entity = stationAt(10, 20);
    entity->setSymbol(Symbol::lookupSymbol("/>"));
    entity->setDevice(std::make_shared<Device>("Kenwood", "TH-D74", "ht"));
    entity->setFrequency(std::make_shared<FrequencyInfo>(146.52));
    entity->setQruGroup(std::make_shared<QRUCategory>("REPTR"));
    entity->setWeather(std::make_shared<WeatherReport>(Uuid::generate(), Date()));
    entity->setDirty(false);

    // Values compare by content.
    entity->setSymbol(std::make_shared<Symbol>("/", ">", std::nullopt, "another car"));
    // The device differs only in its third argument, which shows that this argument is not part of
    // device equality.
    entity->setDevice(std::make_shared<Device>("Kenwood", "TH-D74", std::nullopt));
    entity->setFrequency(std::make_shared<FrequencyInfo>(146.52));
    entity->setQruGroup(std::make_shared<QRUCategory>("REPTR"));
    EXPECT_FALSE(entity->dirty());

    // Weather reports and locations are the same only as the same object.
    entity->setWeather(std::make_shared<WeatherReport>(entity->weather()->id, entity->weather()->timestamp));
    EXPECT_TRUE(entity->dirty());
    entity->setDirty(false);
    // A copied Location with unchanged values still marks dirty.
    Location same = entity->location();
    entity->setLocation(same);
    EXPECT_TRUE(entity->dirty());
}

// NaN never equals itself, so assigning NaN counts as a change even when NaN is already stored.
TEST_F(APRSEntityTest, NotANumberMarksDirtyEveryTime) {
    auto entity = stationAt(10, 20);
    // The second pass assigns NaN over NaN, which shows that the rule holds on repeat as well.
    for (int i = 0; i < 2; ++i) {
        entity->setDirty(false);
        entity->setRange(std::numeric_limits<double>::quiet_NaN());
        EXPECT_TRUE(entity->dirty());
        entity->setDirty(false);
        entity->setDirectivity(std::numeric_limits<double>::quiet_NaN());
        EXPECT_TRUE(entity->dirty());
    }
}

// Observers are registered by field name. They fire on every assignment, while dirty changes only
// when the value changes.
TEST_F(APRSEntityTest, ObserversSeeEveryAssignmentByName) {
    auto entity = stationAt(10, 20);
    entity->setDirty(false);
    int favorites = 0;
    int dirties = 0;
    int scopes = 0;
    auto watchFavorite = entity->observe("favorite", [&] { ++favorites; });
    std::vector<bool> favoriteWhenDirty;
    // Records favorite from inside the dirty callback, which shows the order in which the two are
    // updated.
    auto watchDirty = entity->observe("dirty", [&] {
        ++dirties;
        favoriteWhenDirty.push_back(entity->favorite());
    });
    auto watchScope = entity->observe("scope", [&] { ++scopes; });

    entity->setFavorite(true);
    EXPECT_EQ(favorites, 1);
    EXPECT_EQ(dirties, 1);
    EXPECT_EQ(favoriteWhenDirty, std::vector<bool>{true}) << "the field is stored before dirty is set";
    entity->setFavorite(true);
    EXPECT_EQ(favorites, 2) << "an equal value is announced too";
    EXPECT_EQ(dirties, 1) << "but marks nothing";
    // Setting scope does set dirty here, because the value changes from private to all, but no
    // observer registered under "scope" fires.
    entity->setScope(Scope::all());
    EXPECT_EQ(scopes, 0) << "scope is not observed by name";

    // After remove(), this handle's callback no longer fires.
    watchFavorite.remove();
    entity->setFavorite(false);
    EXPECT_EQ(favorites, 2);
    // The number of keys that can be observed is fixed at 17; adding or removing one means
    // updating this count.
    EXPECT_EQ(APRSEntity::observableKeys().size(), 17u);
}

// ------------------------------------------------------------------ copy, compare, identity

TEST_F(APRSEntityTest, CopyIsACleanTwinThatWasNeverTransmitted) {
    const auto packet = APRSPacket::fromTNC2("W1AW>APRS,WIDE2-1:;LEADER   *092345z4903.50N/07201.75W>088/036Live");
    APRSObject original(Uuid::generate(), *packet);
    original.setFavorite(true);
    original.setScope(Scope::all());
    original.setGeofence(GeofenceMode::of({GeofenceMode::enter(), GeofenceMode::leave()}));
    original.setTxCount(5);
    original.setFrequency(std::make_shared<FrequencyInfo>(146.52));
    original.setTacticalName("Lead");
    original.setTacticalSymbol(Symbol::lookupSymbol("/k"));
    original.setQruGroup(std::make_shared<QRUCategory>("REPTR"));
    original.setWeather(std::make_shared<WeatherReport>(Uuid::generate(), Date()));
    // An old lastHeard, so the test can see that the copy takes a new one.
    original.setLastHeard(dateFromSecondsSince1970(1000));

    const auto before = std::chrono::system_clock::now();
    // The copy is made after `before`, so its lastHeard must be at least `before`.
    const auto copy = original.copy();
    EXPECT_EQ(copy->typeCode(), APRSObject::kTypeCode);
    EXPECT_TRUE(dynamic_cast<APRSObject*>(copy.get()));
    EXPECT_FALSE(dynamic_cast<APRSItem*>(copy.get()));
    // Same id, so the copy equals the original, and with equal contents isChanged is false.
    EXPECT_TRUE(*copy == original);
    EXPECT_FALSE(copy->dirty());
    EXPECT_FALSE(copy->isChanged(original));
    EXPECT_EQ(copy->owner(), original.owner());
    // The original came from W1AW, not the local callsign, so the copy is not mine either.
    EXPECT_FALSE(copy->mine());
    EXPECT_TRUE(copy->favorite());
    EXPECT_EQ(copy->scope(), Scope::all());
    // The raw value of the enter-and-leave combination set on the original.
    EXPECT_EQ(copy->geofence().rawValue(), 6);
    // The copy points to the original's location, weather and QRU objects; this is why location
    // and weather, which compare by identity, do not make it changed.
    EXPECT_EQ(copy->locationObject(), original.locationObject()) << "shared, not duplicated";
    EXPECT_EQ(copy->weather(), original.weather());
    EXPECT_EQ(copy->qruGroup(), original.qruGroup());
    EXPECT_EQ(copy->lastPath(), original.lastPath());
    // Transmit count, frequency and tactical name and symbol are not carried into the copy.
    EXPECT_EQ(copy->txCount(), 0);
    EXPECT_FALSE(copy->frequency());
    EXPECT_FALSE(copy->tacticalName());
    EXPECT_FALSE(copy->tacticalSymbol());
    EXPECT_GE(copy->lastHeard(), before);

    // A copy keeps the kind of its source: an item stays an item and a station stays a station.
    EXPECT_EQ(APRSItem().copy()->typeCode(), APRSItem::kTypeCode);
    EXPECT_EQ(Station().copy()->typeCode(), Station::kTypeCode);
}

// isChanged covers what is shown on the map or sent: local-only fields and a new location object
// at the same place do not count.
TEST_F(APRSEntityTest, IsChangedComparesWhatIsShownAndSent) {
    using Change = std::function<void(APRSEntity&)>;
    struct Row {
        const char* label;
        Change change;
        bool changed;
    };
    // Rows marked false change local or bookkeeping fields; rows marked true change fields that
    // are shown or transmitted.
    const std::vector<Row> rows = {
        {"favorite", [](auto& e) { e.setFavorite(true); }, false},
        {"track colour", [](auto& e) { e.setTrackColor(Color::green()); }, false},
        {"device", [](auto& e) { e.setDevice(std::make_shared<Device>("Yaesu", "FT5D", std::nullopt)); }, false},
        {"last path", [](auto& e) { e.setLastPath({Callsign("WIDE2-2")}); }, false},
        {"transmit count", [](auto& e) { e.setTxCount(3); }, false},
        {"geofence", [](auto& e) { e.setGeofence(GeofenceMode::move()); }, false},
        {"new location object at the same place", [](auto& e) { e.setLocation(e.location()); }, false},
        {"directivity", [](auto& e) { e.setDirectivity(45); }, true},
        {"range", [](auto& e) { e.setRange(1); }, true},
        {"status", [](auto& e) { e.setStatus("QRT"); }, true},
        {"scope", [](auto& e) { e.setScope(Scope::internet()); }, true},
        {"messaging", [](auto& e) { e.setSupportsMessaging(true); }, true},
        {"symbol", [](auto& e) { e.setSymbol(Symbol::lookupSymbol("/k")); }, true},
        {"speed", [](auto& e) {
             Location moved = e.location();
             moved.speed = 3;
             e.setLocation(moved);
         }, true},
        {"not-a-number altitude", [](auto& e) {
             Location moved = e.location();
             moved.altitude = std::nan("");
             e.setLocation(moved);
         }, true},
        {"weather", [](auto& e) { e.setWeather(std::make_shared<WeatherReport>(Uuid::generate(), Date())); }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // The copy starts equal to the original, so only the row's change can make isChanged true.
        const auto original = stationAt(10, 20);
        const auto edited = original->copy();
        row.change(*edited);
        EXPECT_EQ(edited->isChanged(*original), row.changed);
        // The rule is symmetric: the result is the same whichever side asks.
        EXPECT_EQ(original->isChanged(*edited), row.changed);
    }
}

// Identity is the id alone; kind and contents play no part in ==, isEqual, hash or set membership.
TEST_F(APRSEntityTest, EntitiesAreEqualByIdAlone) {
    const Uuid id = Uuid::generate();
    const auto station = std::make_shared<Station>(id, "K1ABC");
    // A Station and an APRSObject that share an id compare equal.
    const auto object = std::make_shared<APRSObject>(id, "LEADER", Location{});
    EXPECT_TRUE(*station == *object);
    EXPECT_TRUE(station->isEqual(object.get()));
    EXPECT_FALSE(station->isEqual(nullptr));
    EXPECT_EQ(station->hash(), object->hash());
    EXPECT_EQ(std::hash<APRSEntity>{}(*station), station->hash());

    // Set of shared pointers hashed and compared by the entity's id instead of by pointer.
    std::unordered_set<std::shared_ptr<APRSEntity>, APRSEntity::IdHash, APRSEntity::IdEqual> entities;
    entities.insert(station);
    entities.insert(object);
    // The object is dropped as a duplicate of the station, and only this new id adds an entry,
    // giving 2 in all.
    entities.insert(std::make_shared<Station>(Uuid::generate(), "K1ABC"));
    EXPECT_EQ(entities.size(), 2u);

    // The key is the id as text, 36 characters long.
    EXPECT_EQ(station->key(), id.toString());
    EXPECT_EQ(station->key().size(), 36u);
    // The key contains no lowercase characters.
    for (const char c : station->key()) EXPECT_FALSE(std::islower(static_cast<unsigned char>(c)));
}

// ------------------------------------------------------------------ derived values

TEST_F(APRSEntityTest, WeatherStationsByReportOrPrimaryWeatherSymbol) {
    // A station is a weather station when it has a weather report or the primary-table weather
    // symbol.
    auto station = stationAt(10, 20);
    EXPECT_FALSE(station->isWeatherStation());
    station->setSymbol(Symbol::weatherStation());
    EXPECT_TRUE(station->isWeatherStation());
    station->setSymbol(Symbol::weatherSite());
    // With weatherSite set, the station counts as a weather station only once a report is added
    // below.
    EXPECT_FALSE(station->isWeatherStation()) << "the alternate-table weather site does not count";
    station->setWeather(std::make_shared<WeatherReport>(Uuid::generate(), Date()));
    EXPECT_TRUE(station->isWeatherStation());
}

// isNowhere is true only within a short distance of 0,0. mobile is true for a vehicle symbol or
// for a speed above zero.
TEST_F(APRSEntityTest, NowhereAndMobileFollowLocationAndSymbol) {
    struct Row {
        const char* label;
        double latitude, longitude, speed;
        const char* symbol;
        bool nowhere, mobile;
    };
    // Along a meridian, 0.00018 degrees is about 20 m and 0.0009 degrees about 100 m, so the
    // nowhere limit lies between them. A speed of -1 means no valid speed.
    const std::vector<Row> rows = {
        {"null island", 0, 0, -1, "/-", true, false},
        {"20 m from null island", 0.00018, 0, -1, "/-", true, false},
        {"100 m from null island", 0.0009, 0, -1, "/-", false, false},
        {"invalid coordinate", -180, -180, -1, "/-", false, false},
        {"parked car", 50, 8, 0, "/>", false, true},
        {"moving house", 50, 8, 2, "/-", false, true},
        {"no valid speed, house", 50, 8, -1, "/-", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        auto station = stationAt(row.latitude, row.longitude);
        Location location = station->location();
        // The speed goes into a copy of the location, which is then assigned back.
        location.speed = row.speed;
        station->setLocation(location);
        station->setSymbol(Symbol::lookupSymbol(row.symbol));
        EXPECT_EQ(station->isNowhere(), row.nowhere);
        EXPECT_EQ(station->mobile(), row.mobile);
        // speed() returns the location's speed as it was set, -1 included.
        EXPECT_EQ(station->speed(), row.speed);
    }
}

}  // namespace
