/*
 * Checks the APRSPacket record: its starting field values, the compressed-position choice taken
 * from the beacon setting, next-digipeater selection, readable descriptions, name and status,
 * identifier keys, copying, third-party unwrapping, location conversion and the connection id.
 * Most tests build a packet from a callsign and set fields directly. The fixture-based tests first
 * point Config at a settings store owned by the test, so settings the constructor reads come from
 * a fresh file rather than from shared state.
 */
#include "tessaly/APRSPacket.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "tessaly/Location.hpp"
#include "tessaly/Symbol.hpp"
#include "tessaly/model/Config.hpp"
#include "tessaly/platform/Defaults.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using tessaly::APRSDataType;
using tessaly::APRSPacket;
using tessaly::APRSTimestampMode;
using tessaly::Callsign;
using tessaly::Config;
using tessaly::Defaults;

// Points the settings facade at a store of the test's own.
class APRSPacketRecord : public ::testing::Test {
protected:
    // Installed before each test body so that packet constructors read this test's own store.
    void SetUp() override { Config::useStore(&store_); }
    // Cleared after each test because store_ is destroyed with the fixture; leaving the pointer
    // set would let a later test reach a destroyed store.
    void TearDown() override { Config::useStore(nullptr); }

    // Declared before store_ so it is constructed first, since members initialise in declaration
    // order and the store's file path is built from it.
    orvia::testing::TempDir dir_;
    Defaults store_{dir_ / "defaults.json"};
};

TEST_F(APRSPacketRecord, StartingValues) {
    // The constructor stamps the packet with the current time, so the check brackets it between
    // two clock readings instead of comparing exactly.
    const auto before = std::chrono::system_clock::now();
    APRSPacket packet(Callsign("N0CALL-9"));
    const auto after = std::chrono::system_clock::now();
    EXPECT_EQ(packet.dataType, APRSDataType::INVALID);
    EXPECT_EQ(packet.timestampMode, APRSTimestampMode::hms);
    EXPECT_TRUE(packet.supportsMessaging);
    EXPECT_TRUE(packet.includeCourseSpeed);
    EXPECT_FALSE(packet.includeAltitude);
    EXPECT_TRUE(packet.path.empty());
    EXPECT_EQ(packet.destinationCallsign.description(), "APORV1");
    EXPECT_EQ(packet.sourceCallsign.description(), "N0CALL-9");
    EXPECT_GE(packet.timestamp, before);
    EXPECT_LE(packet.timestamp, after);
    EXPECT_EQ(packet.horizontalAccuracy, -1);
    EXPECT_EQ(packet.verticalAccuracy, 10);
    EXPECT_EQ(packet.scope.rawValue(), 0);
    EXPECT_EQ(packet.format, tessaly::PacketFormat::TNC2);
    EXPECT_TRUE(packet.rawData.empty());
    EXPECT_FALSE(packet.payload());
    EXPECT_EQ(packet.tnc2format(), "");
}

TEST_F(APRSPacketRecord, CompressedPositionFollowsTheBeaconSetting) {
    // Registers the defaults into the fresh store first, so the first packet sees the registered
    // beacon position type before any explicit value is set.
    Config::registerDefaults();
    EXPECT_FALSE(APRSPacket(Callsign()).compressedPosition);  // registered default: Mic-E
    for (int64_t value : {0, 1, 2, 7}) {
        SCOPED_TRACE(value);
        store_.set(tessaly::kPrefBeaconPositionType, value);
        // Only the value 1 turns compressedPosition on; each other value tried leaves it off.
        EXPECT_EQ(APRSPacket(Callsign()).compressedPosition, value == 1);
    }
}

TEST(APRSPacket, NextDigipeater) {
    struct Row {
        std::vector<std::string> path;
        std::optional<std::string> next;
    };
    // The rows show that the next hop is the first entry after the last starred (used) one: with
    // none used it is the first, with all used there is none, and an unstarred RELAY before a
    // later used hop is skipped.
    const std::vector<Row> rows = {
        {{"WIDE1-1*", "WIDE2-1"}, "WIDE2-1"},
        {{"WIDE1-1*", "WIDE2-1*"}, std::nullopt},
        {{"WIDE1-1", "WIDE2-1"}, "WIDE1-1"},
        {{"WIDE1-1*", "RELAY", "WIDE2-1*", "WIDE3-3"}, "WIDE3-3"},
        {{}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.path));
        APRSPacket packet(Callsign("N0CALL"));
        for (const auto& text : row.path) packet.path.emplace_back(text);
        auto next = packet.nextDigipeater();
        // Compares descriptions wrapped in optionals so that a missing hop matches an expected
        // nullopt.
        EXPECT_EQ(next ? std::optional(next->description()) : std::nullopt, row.next);
    }
}

TEST(APRSPacket, DescriptionOfStations) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        double latitude;
        double longitude;
        std::string coordinates;
    };
    // Coordinates print as degrees, minutes and whole seconds: -45.2525 gives 0.2525 x 60 = 15.15
    // minutes and 0.15 x 60 = 9 seconds, hence 45°15'9" W. Out-of-range and non-finite values put
    // a phrase in place of the coordinates instead of failing.
    const std::vector<Row> rows = {
        {12.51, -45.2525, "12\u00B030'36\" N, 45\u00B015'9\" W"},
        {-33.5, 151.25, "33\u00B030'0\" S, 151\u00B015'0\" E"},
        {90, 180, "90\u00B00'0\" N, 180\u00B00'0\" E"},
        {0, 0, "0\u00B00'0\" N, 0\u00B00'0\" E"},
        {91, 0, "latitude out of bounds"},
        {0, -180.001, "longitude out of bounds"},
        {nan, 0, "invalid latitude"},
        {0, inf, "invalid longitude"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.coordinates);
        APRSPacket packet(Callsign("AB1CD-9"));
        packet.dataType = APRSDataType::POSITION;
        packet.latitude = row.latitude;
        packet.longitude = row.longitude;
        packet.comment = "on the road";
        EXPECT_EQ(packet.description(), "POSITION > AB1CD-9 @ " + row.coordinates + " on the road");
    }
}

TEST(APRSPacket, DescriptionOfOtherTypes) {
    struct Row {
        APRSDataType type;
        std::optional<std::string> comment;
        std::string description;
    };
    // Each type has its own layout: a message without text says NO MESSAGE, a query prints only
    // its type, and a status still shows the unset position as 0,0 before its comment.
    const std::vector<Row> rows = {
        {APRSDataType::MESSAGE, std::nullopt, "MESSAGE > from: AB1CD-9 NO MESSAGE"},
        {APRSDataType::QUERY, std::nullopt, "QUERY"},
        {APRSDataType::THIRD_PARTY_TRAFFIC, std::nullopt, "THIRD_PARTY_TRAFFIC > AB1CD-9 "},
        {APRSDataType::OBJECT, "Net", "OBJECT > AB1CD-9 Net"},
        {APRSDataType::STATUS, "Hello", "STATUS > AB1CD-9 @ 0\u00B00'0\" N, 0\u00B00'0\" E Hello"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        APRSPacket packet(Callsign("AB1CD-9"));
        packet.dataType = row.type;
        packet.comment = row.comment;
        EXPECT_EQ(packet.description(), row.description);
    }
}

TEST(APRSPacket, NameAndStatus) {
    APRSPacket packet(Callsign("AB1CD-9"));
    EXPECT_EQ(packet.name(), "AB1CD-9");
    packet.objectName = "LEADER";
    EXPECT_EQ(packet.name(), "LEADER");

    // status() returns the comment only for STATUS packets; the same comment on the INVALID
    // starting type yields nothing.
    packet.comment = "Net tonight";
    EXPECT_FALSE(packet.status());
    packet.dataType = APRSDataType::STATUS;
    EXPECT_EQ(packet.status(), "Net tonight");
}

// Keys are UUID text in version 4 form: 36 characters, '4' at index 14, and the variant digit at
// index 19 among 8, 9, A and B in upper case. A thousand fresh packets must give a thousand
// distinct keys, each equal to the text of id().
TEST(APRSPacket, KeysAreUniqueVersion4Identifiers) {
    std::set<std::string> keys;
    for (int i = 0; i < 1000; ++i) {
        APRSPacket packet(Callsign("N0CALL"));
        const std::string key = packet.key();
        ASSERT_EQ(key.size(), 36u);
        EXPECT_EQ(key[14], '4');
        EXPECT_NE(std::string("89AB").find(key[19]), std::string::npos);
        EXPECT_EQ(key, packet.id().toString());
        keys.insert(key);
    }
    EXPECT_EQ(keys.size(), 1000u);
}

TEST(APRSPacket, CopyHasItsOwnIdAndSharesReferences) {
    auto inner = APRSPacket::fromTNC2("AB1CD>APRS:>inner");
    // make with an inner packet wraps it as third-party traffic, which is why the copy's dataType
    // is THIRD_PARTY_TRAFFIC without being set.
    auto source = APRSPacket::make(Callsign("N0CALL-5"), inner);
    source->symbol = tessaly::Symbol::weatherStation();
    source->path = {Callsign("WIDE1-1*")};
    source->setConnectionId("kiss-1");
    source->comment = "hello";
    source->latitude = 49.5;
    source->repeated = true;
    source->dataExtensions.push_back(tessaly::APRSDataExtension::courseAndSpeed(88, 19));
    source->includeCourseSpeed = false;
    source->proximity = 1200;

    auto copy = APRSPacket::copy(*source);
    EXPECT_NE(copy->id(), source->id());
    EXPECT_NE(copy->key(), source->key());
    // The inner packet is the same shared object in both packets, compared by pointer, while the
    // copy gets a fresh identifier.
    EXPECT_EQ(copy->thirdParty, inner);
    EXPECT_EQ(copy->symbol, source->symbol);
    EXPECT_EQ(copy->dataType, APRSDataType::THIRD_PARTY_TRAFFIC);
    EXPECT_EQ(copy->path, source->path);
    EXPECT_TRUE(copy->path[0].used());
    EXPECT_EQ(copy->connectionId(), "kiss-1");
    EXPECT_EQ(copy->comment, "hello");
    EXPECT_EQ(copy->latitude, 49.5);
    EXPECT_TRUE(copy->repeated);
    EXPECT_EQ(copy->dataExtensions, source->dataExtensions);
    // Not carried over.
    EXPECT_TRUE(copy->includeCourseSpeed);
    EXPECT_FALSE(copy->proximity);

    // Changing the copy's path and comment leaves the source's values intact, so each packet holds
    // these fields by value.
    copy->path.clear();
    copy->comment = "changed";
    EXPECT_EQ(source->path.size(), 1u);
    EXPECT_EQ(source->comment, "hello");
}

TEST(APRSPacket, UnwrapThirdParty) {
    auto position = APRSPacket::fromTNC2("AB1CD>APRS:>inner");
    auto middle = APRSPacket::make(Callsign("RELAY"), position);
    auto outer = APRSPacket::make(Callsign("IGATE"), middle);
    // Unwrapping follows nested wrappers to the innermost packet from whichever layer it starts,
    // and gives nullptr for a packet that wraps nothing.
    EXPECT_EQ(outer->unwrapThirdParty(), position);
    EXPECT_EQ(middle->unwrapThirdParty(), position);
    EXPECT_EQ(position->unwrapThirdParty(), nullptr);
}

TEST(APRSPacket, LocationRoundTrip) {
    APRSPacket packet(Callsign("N0CALL"));
    tessaly::Location location;
    location.coordinate = {49.5, -72.75};
    location.altitude = 120;
    location.horizontalAccuracy = 5;
    location.verticalAccuracy = 8;
    // A negative course is stored as 0, as checked below, while the later valid course of 271.5 is
    // kept as given.
    location.course = -1;
    location.speed = 0;
    location.timestamp = tessaly::dateFromSecondsSince1970(1.7e9);
    packet.setLocation(location);
    EXPECT_EQ(packet.latitude, 49.5);
    EXPECT_EQ(packet.longitude, -72.75);
    EXPECT_EQ(packet.course, 0);
    EXPECT_EQ(packet.speed, 0);
    EXPECT_TRUE(packet.hasCoords());
    // Coordinates, altitude, both accuracies and the timestamp all survive the round trip through
    // the packet's fields.
    const auto back = packet.location();
    EXPECT_EQ(back.coordinate, location.coordinate);
    EXPECT_EQ(back.altitude, 120);
    EXPECT_EQ(back.horizontalAccuracy, 5);
    EXPECT_EQ(back.verticalAccuracy, 8);
    EXPECT_EQ(back.timestamp, location.timestamp);

    location.course = 271.5;
    location.speed = 12.5;
    packet.setLocation(location);
    EXPECT_EQ(packet.course, 271.5);
    EXPECT_EQ(packet.speed, 12.5);
}

TEST(APRSPacket, ConnectionIdWithoutMessage) {
    APRSPacket packet(Callsign("N0CALL"));
    packet.setConnectionId("aprs-is");
    EXPECT_EQ(packet.connectionId(), "aprs-is");
    // Setting a connection id does not create a message on the packet.
    EXPECT_FALSE(packet.message);
}

}  // namespace
