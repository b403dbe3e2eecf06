/*
 * Checks three things. The edges are plain sums that are never wrapped. The JSON round-trips with
 * its keys in order, and the strict and lenient readers behave as described on bad input. The
 * shared LocalStationManager announces every assignment, including equal ones.
 */
#include "tessaly/model/MapRegion.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tessaly/model/LocalStationManager.hpp"

namespace tessaly {
namespace {

TEST(MapRegion, EdgesAreNeverWrapped) {
    const struct {
        CoordinateRegion region;
        // The expected north, south, west and east edges for each row.
        double n, s, w, e;
    } rows[] = {
        {{{10, 20}, {2, 4}}, 11, 9, 18, 22},
        {{{0, 179}, {10, 4}}, 5, -5, 177, 181},
        {{{-89, -179}, {4, 4}}, -87, -91, -181, -177},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.region.center.description());
        const MapRegion region(row.region);
        // Exact equality holds because half of each of these spans is exact in binary.
        EXPECT_EQ(region.latN(), row.n);
        EXPECT_EQ(region.latS(), row.s);
        EXPECT_EQ(region.lonW(), row.w);
        // In the second row, east is 179 + 4/2 = 181. In the third row, west is -179 - 2 = -181
        // and south is -89 - 2 = -91.
        EXPECT_EQ(region.lonE(), row.e);
    }
}

TEST(MapRegion, JsonHoldsExactlyTheFourKeysInOrder) {
    const MapRegion region({{48.1, 11.5}, {0.25, 0.5}});
    const auto json = region.toJSON();
    EXPECT_EQ(json.dump(), R"({"lat":48.1,"lon":11.5,"latd":0.25,"lond":0.5})");
    EXPECT_EQ(MapRegion::fromJSON(json), region);
    // The same text parsed into plain, unordered JSON reads back to an equal region.
    EXPECT_EQ(MapRegion::fromJSON(nlohmann::json::parse(json.dump())), region);
    EXPECT_EQ(MapRegion::fromArchive(nlohmann::json::parse(json.dump())), region);

    // A missing key, a string, a null and an array each make the strict reader throw.
    for (const char* bad : {R"({"lat":1,"lon":2,"latd":3})", R"({"lat":1,"lon":2,"latd":3,"lond":"4"})",
                            R"({"lat":1,"lon":2,"latd":null,"lond":4})", "[1,2,3,4]"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(MapRegion::fromJSON(nlohmann::json::parse(bad)), nlohmann::json::exception);
    }
    // The archive reading takes what it finds and reads the rest as 0.
    EXPECT_EQ(MapRegion::fromArchive(nlohmann::json::parse(R"({"lat":1,"lond":"x"})")),
              MapRegion({{1, 0}, {0, 0}}));
    // An array has no keys, so all four values read as 0.
    EXPECT_EQ(MapRegion::fromArchive(nlohmann::json::parse("[1]")), MapRegion({{0, 0}, {0, 0}}));
}

TEST(LocalStationManager, AnnouncesEveryAssignment) {
    auto& manager = LocalStationManager::shared();
    // Repeated calls return the same object.
    EXPECT_EQ(&manager, &LocalStationManager::shared());
    std::vector<bool> seen;
    auto watch = manager.locationServicesEnabled.observe([&](const bool& enabled) { seen.push_back(enabled); });
    manager.locationServicesEnabled.set(true);
    manager.locationServicesEnabled.set(true);
    manager.locationServicesEnabled.set(false);
    // The second true was announced even though it equals the stored value.
    EXPECT_EQ(seen, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(kAppLocationServicesEnabled, "locationServicesEnabled");
}

}  // namespace
}  // namespace tessaly
