/*
 * Checks how filterCommand turns a filter template into the APRS-IS filter text, which template
 * changes followsMap and followsFavorites report, and the Debouncer's timing, which is driven by
 * hand on a virtual clock.
 */
#include "tessaly/io/connections/APRSISFilter.hpp"

#include <gtest/gtest.h>

#include <atomic>

using namespace tessaly;
using namespace std::chrono_literals;

namespace {

// The arguments are a centre and a full span. region(10, 20, 2, 4) covers 9...11 and 18...22,
// printed north, west, south, east as a/11/18/9/22.
MapRegion region(double lat, double lon, double latSpan, double lonSpan) {
    return MapRegion(CoordinateRegion{{lat, lon}, {latSpan, lonSpan}});
}

class FixedHelper : public DynamicAPRISFilterHelper {
public:
    FixedHelper(std::vector<MapRegion> regions, std::vector<std::string> favorites)
        : regions_(std::move(regions)), favorites_(std::move(favorites)) {}
    std::vector<MapRegion> currentMapRegions() override { return regions_; }
    std::vector<std::string> favoriteCallsigns() override { return favorites_; }

private:
    std::vector<MapRegion> regions_;
    std::vector<std::string> favorites_;
};

TEST(APRSISFilter, TemplatesExpandWithTheMapAndTheFavourites) {
    struct Row {
        const char* name;
        std::string filter;
        std::vector<MapRegion> regions;
        std::vector<std::string> favorites;
        std::string expected;
    };
    const std::string area(aprsis::DEFAULT_FILTER);
    // Spans are not clamped (89 + 2 gives 91), and an empty window list leaves the trailing space.
    // CR, LF and NUL vanish from the template, and a favourite with a line end, space or slash is
    // dropped.
    const Row rows[] = {
        {"one window", area, {region(10, 20, 2, 4)}, {}, "filter a/11.000000/18.000000/9.000000/22.000000"},
        {"two windows in order",
         area,
         {region(10, 20, 2, 4), region(-33.5, 151.25, 1, 0.5)},
         {},
         "filter a/11.000000/18.000000/9.000000/22.000000 a/-33.000000/151.000000/-34.000000/151.500000"},
        {"no window", area, {}, {}, "filter "},
        {"edges are not wrapped", area, {region(89, 179, 4, 4)}, {}, "filter a/91.000000/177.000000/87.000000/181.000000"},
        {"favourites", "b/FAV0RITES", {}, {"A1AA", "B2BB"}, "filter b/A1AA/B2BB"},
        {"no favourites", "b/FAV0RITES", {}, {}, "filter b/"},
        {"other parts stay", "r/1/2/3 " + area + " t/m b/FAV0RITES",
         {region(10, 20, 2, 4)},
         {"A1AA"},
         "filter r/1/2/3 a/11.000000/18.000000/9.000000/22.000000 t/m b/A1AA"},
        {"placeholder outside the area text stays", "a/${EXTENTS_N}/1/2/3", {region(10, 20, 2, 4)}, {},
         "filter a/${EXTENTS_N}/1/2/3"},
        {"line breaks and NUL in the template", std::string("t/m\r\n# x\0y", 10), {}, {}, "filter t/m# xy"},
        {"favourites that are not calls", "b/FAV0RITES", {}, {"A1AA", "B2\r\nBB", "C3 CC", "D4/DD", "E5EE-7"},
         "filter b/A1AA/E5EE-7"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FixedHelper helper(row.regions, row.favorites);
        EXPECT_EQ(aprsis::filterCommand(row.filter, &helper), row.expected);
    }
}

// A null supplier expands like one with no regions and no favourites.
TEST(APRSISFilter, WithoutASupplierThePlaceholdersExpandToNothing) {
    EXPECT_EQ(aprsis::filterCommand(aprsis::DEFAULT_FILTER, nullptr), "filter ");
    EXPECT_EQ(aprsis::filterCommand("b/FAV0RITES", nullptr), "filter b/");
}

// followsMap also holds for a map placeholder that filterCommand leaves as written. Only the
// digit-zero spelling is the favourites placeholder, so b/FAVORITES does not count.
TEST(APRSISFilter, TellsWhichChangesMatter) {
    EXPECT_TRUE(aprsis::followsMap(aprsis::DEFAULT_FILTER));
    EXPECT_TRUE(aprsis::followsMap("a/${EXTENTS_N}/1/2/3"));
    EXPECT_FALSE(aprsis::followsMap("b/FAV0RITES"));
    EXPECT_TRUE(aprsis::followsFavorites("t/m b/FAV0RITES"));
    EXPECT_FALSE(aprsis::followsFavorites("b/FAVORITES"));
}

class DebouncerTest : public ::testing::Test {
protected:
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<DispatchQueue> queue = std::make_shared<DispatchQueue>("filter-test", clock);
    Debouncer debouncer{queue, 5s};
    std::atomic<int> runs{0};
    std::atomic<int> lastRun{0};
};

TEST_F(DebouncerTest, ABurstOfChangesRunsOnceFiveSecondsAfterTheLast) {
    for (int change = 1; change <= 3; ++change) {
        // Changes come at 0 s, 1 s and 2 s, and only the last closure, change 3, ever runs.
        debouncer.schedule([this, change] {
            ++runs;
            lastRun = change;
        });
        clock->advance(1s);
    }
    // The third change came at 2 s: nothing runs before 7 s.
    clock->advance(3999ms);
    EXPECT_EQ(runs, 0);
    // This millisecond reaches 7 s: the loop ended at 3 s, plus 3.999 s.
    clock->advance(1ms);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(lastRun, 3);
    // A minute later there is still only one run.
    clock->advance(60s);
    EXPECT_EQ(runs, 1);
}

TEST_F(DebouncerTest, CancelDropsThePendingRun) {
    debouncer.schedule([this] { ++runs; });
    clock->advance(4s);
    // Cancelled at 4 s, a second before the run was due.
    debouncer.cancel();
    clock->advance(10s);
    EXPECT_EQ(runs, 0);
}

}  // namespace
