/*
 * Checks the windows built from station-clear-time and the windows built from explicit intervals.
 * Each test installs a temporary defaults store first and detaches it afterwards.
 */
#include "tessaly/TimeWindow.hpp"

#include <gtest/gtest.h>

#include "tessaly/model/Config.hpp"
#include "tessaly/platform/Defaults.hpp"
#include "tests/support/TempDir.hpp"

namespace tessaly {
namespace {

using namespace std::chrono_literals;

// 2024-01-01 12:00:00 UTC.
const Date kNoon = Date(std::chrono::seconds(1704110400));

class TimeWindowTest : public ::testing::Test {
protected:
    orvia::testing::TempDir dir;
    Defaults store{dir / "defaults.json"};

    // The store must be in place before defaults are registered; the first checks expect the
    // registered clear time to be three hours.
    void SetUp() override {
        Config::useStore(&store);
        Config::registerDefaults();
    }
    // The store is a member and dies with the fixture, so Config is pointed away from it.
    void TearDown() override { Config::useStore(nullptr); }
};

TEST_F(TimeWindowTest, ClearTimeWindows) {
    const TimeWindow around = TimeWindow::around(kNoon);
    EXPECT_EQ(around.start, kNoon - 3h);
    EXPECT_EQ(around.end, kNoon + 3h);

    // now() is read on both sides because the default window ends at some instant in between.
    const Date before = std::chrono::system_clock::now();
    const TimeWindow current;
    const Date after = std::chrono::system_clock::now();
    EXPECT_EQ(current.end - current.start, 10800s);
    EXPECT_LE(before, current.end);
    EXPECT_LE(current.end, after);

    // The setting is read at each construction.
    store.set(kPrefStationClearTime, DefaultsValue(90.5));
    const TimeWindow shorter = TimeWindow::around(kNoon);
    // 90.5 s on each side makes 181 s in all, and startSeconds keeps the half second.
    EXPECT_EQ(shorter.end - shorter.start, 181s);
    EXPECT_DOUBLE_EQ(shorter.startSeconds(), 1704110400 - 90.5);
    EXPECT_DOUBLE_EQ(shorter.endSeconds(), 1704110400 + 90.5);
}

TEST_F(TimeWindowTest, WindowsBeforeAfterAndMoved) {
    const TimeWindow first = TimeWindow::before(60s, kNoon);
    EXPECT_EQ(first, TimeWindow(kNoon - 1min, kNoon));
    EXPECT_EQ(first.advance(-60s).end, first.start);
    // Moving by 1.5 s takes the start from 60 s before noon to 58.5 s before.
    EXPECT_EQ(first.advance(1.5s).start, kNoon - 58500ms);
    // The window advanced from is unchanged.
    EXPECT_EQ(first.start, kNoon - 1min);

    EXPECT_EQ(TimeWindow::after(30s, kNoon), TimeWindow(kNoon, kNoon + 30s));
    // A negative interval is kept as given, not reordered.
    const TimeWindow backwards = TimeWindow::after(-30s, kNoon);
    EXPECT_LT(backwards.end, backwards.start);
}

}  // namespace
}  // namespace tessaly
