/*
 * Tests Config's fixed values and the local station callsign together with its matcher. The
 * callsign starts as NOCALL; every assignment posts callsignChanged through the default
 * NotificationCenter on the assigning thread, and by then the matcher already knows the new call.
 * The matcher is built on read from the call and the receive-all-SSIDs setting and kept until one
 * of them changes; a matcher assigned directly keeps its other calls across a call change. The
 * last tests run writers and readers on several threads and check that readers only ever see whole
 * callsigns and one-call matchers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "tessaly/model/Config.hpp"
#include "tessaly/model/Events.hpp"
#include "tessaly/platform/Defaults.hpp"
#include "tessaly/platform/NotificationCenter.hpp"
#include "tests/support/ScopedConfig.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using namespace tessaly;
using orvia::testing::ScopedConfig;
using orvia::testing::TempDir;

using ConfigLocalStationTest = orvia::testing::ConfigStoreTest;

TEST_F(ConfigLocalStationTest, FixedValues) {
    EXPECT_EQ(Config::softwareToCall().callsign(), "APORV1");
    EXPECT_EQ(Config::softwareToCall().ssid(), std::nullopt);
    EXPECT_EQ(Config::softwareToCall().description(), "APORV1");
    EXPECT_FALSE(Config::softwareToCall().used());
    // Each call returns a reference to the same object.
    EXPECT_EQ(&Config::softwareToCall(), &Config::softwareToCall());

    const CircularRegion& island = Config::nullIsland();
    EXPECT_EQ(island.identifier, "Null Island");
    EXPECT_EQ(island.radius, 30.0);
    EXPECT_TRUE(island.contains({0.0, 0.0}));
    EXPECT_TRUE(island.contains({0.0002, 0.0001}));  // about 25 m away
    EXPECT_FALSE(island.contains({0.0003, 0.0}));     // about 33 m away
}

TEST_F(ConfigLocalStationTest, CallsignStartsAsNocall) {
    EXPECT_EQ(Config::localStationCallsign(), Callsign());
    // The matcher compares with a plain string, so NOCALL matches before any call is set.
    EXPECT_TRUE("NOCALL" == *Config::localStationMatcher());
}

TEST_F(ConfigLocalStationTest, EveryAssignmentPostsTheNewCallsign) {
    // Records, for each notification, the callsign payload, the sender, the delivering thread and
    // whether the matcher already matched that call at that moment.
    struct Seen {
        std::optional<Callsign> callsign;
        const void* sender;
        std::thread::id thread;
        bool matcherFollowed;
    };
    std::vector<Seen> seen;
    auto token = NotificationCenter::defaultCenter().observe(events::callsignChanged, [&](const Notification& n) {
        const Callsign* callsign = n.value<Callsign>(events::keys::callsign);
        // A null pointer from value<Callsign> becomes an empty optional and fails the comparison
        // below.
        seen.push_back({callsign ? std::optional<Callsign>(*callsign) : std::nullopt, n.sender,
                        std::this_thread::get_id(), callsign && *callsign == *Config::localStationMatcher()});
    });

    Config::setLocalStationCallsign(Callsign("DL1ABC-9"));
    Config::setLocalStationCallsign(Callsign("DL1ABC-9"));  // equal: posted again
    // join() returns before seen is read, so the notification posted on the worker thread is
    // already recorded.
    std::thread([] { Config::setLocalStationCallsign(Callsign("DK2XY")); }).join();

    ASSERT_EQ(seen.size(), 3u);
    const Callsign expected[] = {Callsign("DL1ABC-9"), Callsign("DL1ABC-9"), Callsign("DK2XY")};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].callsign, expected[i]);
        EXPECT_EQ(seen[i].sender, nullptr);
        // Observers already see the new call and a matcher that knows it.
        EXPECT_TRUE(seen[i].matcherFollowed);
    }
    // Observers are called on the posting thread: the main thread for the first write and the
    // worker for the third.
    EXPECT_EQ(seen[0].thread, std::this_thread::get_id());
    EXPECT_NE(seen[2].thread, std::this_thread::get_id());
}

TEST_F(ConfigLocalStationTest, MatcherIsBuiltOnFirstUseWithTheSSIDRule) {
    Config::setLocalStationCallsign(Callsign("DL1ABC-9"));
    // Set after the call but before the first read; the matcher built on that read ignores the
    // SSID, so DL1ABC-7 matches although the call is DL1ABC-9.
    Config::setMsgReceiveAllSSIDs(true);
    const auto matcher = Config::localStationMatcher();
    EXPECT_TRUE(matcher->ignoreSSID());
    EXPECT_TRUE("DL1ABC-7" == *matcher);
    // The same matcher until something changes.
    EXPECT_EQ(Config::localStationMatcher(), matcher);
}

TEST_F(ConfigLocalStationTest, MatcherFollowsChangesOfCallAndSSID) {
    Config::setLocalStationCallsign(Callsign("DL1ABC-9"));
    const auto first = Config::localStationMatcher();
    EXPECT_TRUE("DL1ABC-9" == *first);

    const struct {
        const char* assigned;
        const char* matches;
        const char* doesNot;
    } rows[] = {
        {"DL1ABC-7", "DL1ABC-7", "DL1ABC-9"},  // new SSID
        {"DK2XY", "DK2XY-0", "DL1ABC-7"},      // new call
        {"DK2XY", "DK2XY", "DL1ABC"},          // equal assignment keeps it
    };
    // Each row assigns a call and checks a fresh read: the SSID counts, DK2XY matches DK2XY-0, and
    // every matcher holds exactly one call.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.assigned);
        Config::setLocalStationCallsign(Callsign(row.assigned));
        const auto matcher = Config::localStationMatcher();
        EXPECT_TRUE(row.matches == *matcher);
        EXPECT_FALSE(row.doesNot == *matcher);
        EXPECT_EQ(matcher->localCallsigns().size(), 1u);
    }
    // A reader that kept the old matcher still has the old answer.
    EXPECT_TRUE("DL1ABC-9" == *first);
}

TEST_F(ConfigLocalStationTest, AnAssignedMatcherKeepsItsOtherCallsAcrossACallChange) {
    Config::setLocalStationCallsign(Callsign("DL1ABC-9"));
    Config::setLocalStationMatcher(std::make_shared<const LocalStationMatcher>(
        std::unordered_set<Callsign>{Callsign("DL1ABC-9"), Callsign("DL1ABC-10")}, false));
    // The call change swaps DL1ABC-9 for DL1ABC-7 inside the assigned set and leaves DL1ABC-10 and
    // the false ignoreSSID as they were assigned.
    Config::setLocalStationCallsign(Callsign("DL1ABC-7"));

    const auto matcher = Config::localStationMatcher();
    EXPECT_EQ(matcher->localCallsigns(),
              (std::unordered_set<Callsign>{Callsign("DL1ABC-7"), Callsign("DL1ABC-10")}));
    EXPECT_FALSE(matcher->ignoreSSID());

    // Assigning nothing forgets it: the next read builds one from the call.
    Config::setLocalStationMatcher(nullptr);
    EXPECT_EQ(Config::localStationMatcher()->localCallsigns(), std::unordered_set<Callsign>{Callsign("DL1ABC-7")});
}

TEST_F(ConfigLocalStationTest, CallsignIsSharedSafelyBetweenWritersAndReaders) {
    const std::vector<Callsign> calls{Callsign("N0CALL-9"), Callsign("DL1ABCDEF-15"), Callsign("W1AW")};
    std::vector<std::thread> threads;
    // Threads with an odd t write, cycling through the three calls; threads with an even t read
    // and check that each value is NOCALL or one of those calls.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&calls, t] {
            for (int i = 0; i < 2000; ++i) {
                if (t % 2) {
                    Config::setLocalStationCallsign(calls[static_cast<std::size_t>(i) % calls.size()]);
                } else {
                    const Callsign seen = Config::localStationCallsign();
                    const bool known = seen.description() == "NOCALL" ||
                                       std::find(calls.begin(), calls.end(), seen) != calls.end();
                    // ASSERT_TRUE inside the lambda only returns from that thread's function, but
                    // the failure is still recorded.
                    ASSERT_TRUE(known) << seen.description();
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // Once every thread has joined, a last write must be read back exactly.
    Config::setLocalStationCallsign(Callsign("K1ABC-7"));
    EXPECT_EQ(Config::localStationCallsign().description(), "K1ABC-7");
}

TEST_F(ConfigLocalStationTest, ReadersOnOtherThreadsSeeWholeValues) {
    const Callsign a("DL1ABC-9");
    const Callsign b("W1AW-15");
    Config::setLocalStationCallsign(a);
    std::atomic<bool> done{false};
    // Incremented on the reader thread and read on the main thread after the join, hence atomic.
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done.load()) {
            const Callsign seen = Config::localStationCallsign();
            const auto matcher = Config::localStationMatcher();
            if (!(seen == a || seen == b)) ++torn;
            // A matcher read while the call keeps changing must still hold exactly one call.
            if (matcher->localCallsigns().size() != 1) ++torn;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        Config::setLocalStationCallsign(i % 2 ? a : b);
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
