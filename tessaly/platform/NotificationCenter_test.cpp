/*
 * Tests the notification center. They cover matching by name and sender, delivery order, the
 * sender's identity and attached values, and changes to the observer list made inside a post. They
 * also cover throwing observers, a removal racing a call on another thread, scoped tokens and the
 * process-wide default center. The fixture gives each test a fresh center and a callback factory
 * that appends a label to one list. Each test then compares that list to see who was called, and
 * in what order.
 */
#include "tessaly/platform/NotificationCenter.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using tessaly::Notification;
using tessaly::NotificationCenter;
using tessaly::ObserverToken;

class NotificationCenterTest : public ::testing::Test {
protected:
    NotificationCenter center;
    std::vector<std::string> calls;

    // Each returned callback captures the fixture by pointer, so it must not run after the fixture
    // is gone; the label is copied into the lambda.
    NotificationCenter::Callback record(std::string label) {
        return [this, label](const Notification&) { calls.push_back(label); };
    }
};

TEST_F(NotificationCenterTest, DeliversByNameAndSenderInRegistrationOrder) {
    const int first = 0, second = 0;
    center.addObserver(std::nullopt, record("any"));
    center.addObserver("orvia.x", record("x"));
    center.addObserver("orvia.x", &first, record("x-first"));
    center.addObserver("orvia.y", record("y"));
    center.addObserver(std::nullopt, &second, record("any-second"));
    center.addObserver("orvia.x", record("x-again"));

    struct Row {
        const char* name;
        const void* sender;
        std::vector<std::string> expected;
    };
    // Each row posts once and expects observers in registration order, filtered by name and by
    // sender. For orvia.x from first, x-first matches but any-second is skipped because its sender
    // differs. A post with no sender reaches only observers registered without one.
    const std::vector<Row> rows = {
        {"orvia.x", &first, {"any", "x", "x-first", "x-again"}},
        {"orvia.x", &second, {"any", "x", "any-second", "x-again"}},
        {"orvia.x", nullptr, {"any", "x", "x-again"}},
        {"orvia.y", nullptr, {"any", "y"}},
        {"orvia.z", &second, {"any", "any-second"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + (row.sender == &first ? " first" : row.sender ? " second" : " nobody"));
        calls.clear();
        center.post(row.name, row.sender);
        EXPECT_EQ(calls, row.expected);
    }
}

struct Base {
    virtual ~Base() = default;
    int base = 1;
};
struct Other {
    virtual ~Other() = default;
    int other = 2;
};
// Other is listed first, so the Base subobject sits at a nonzero offset and a Base pointer differs
// from the Derived pointer, as the assertion below checks.
struct Derived : Other, Base {};

TEST_F(NotificationCenterTest, SenderIsTheCompleteObjectAndCarriesItsValues) {
    auto sender = std::make_shared<Derived>();
    const Base* asBase = sender.get();
    ASSERT_NE(static_cast<const void*>(asBase), static_cast<const void*>(sender.get()));

    std::shared_ptr<Derived> received;
    const int* count = nullptr;
    Notification last;
    // The observer is registered with the Base pointer yet receives posts made with the Derived
    // shared pointer, so the center compares senders by their complete object rather than by the
    // pointer as given.
    center.addObserver("orvia.packet", asBase, [&](const Notification& n) {
        last = n;
        received = n.objectAs<Derived>();
    });
    center.post("orvia.packet", sender, {{"count", 7}});
    EXPECT_EQ(received, sender);
    // value returns a pointer to the stored value, or null when the key is missing or holds a
    // different type; objectAs likewise yields null for a base of the posted type.
    count = last.value<int>("count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(*count, 7);
    EXPECT_EQ(last.value<std::string>("count"), nullptr);  // wrong type
    EXPECT_EQ(last.value<int>("missing"), nullptr);
    EXPECT_EQ(last.objectAs<Base>(), nullptr);  // posted as Derived

    received.reset();
    center.post("orvia.packet", asBase);  // raw pointer of a base: same identity
    EXPECT_EQ(last.sender, static_cast<const void*>(sender.get()));
    center.post("orvia.packet", static_cast<const void*>(nullptr));
    EXPECT_EQ(last.sender, static_cast<const void*>(sender.get()));  // nobody's post did not match
}

TEST_F(NotificationCenterTest, ObserverRemovingItselfIsNotCalledAgain) {
    int count = 0;
    // id is captured by reference and assigned before any post, so the callback sees its own id
    // when it removes itself.
    NotificationCenter::ObserverId id = 0;
    id = center.addObserver("orvia.x", [&](const Notification&) {
        ++count;
        center.removeObserver(id);
    });
    center.addObserver("orvia.x", record("after"));
    center.post("orvia.x");
    center.post("orvia.x");
    EXPECT_EQ(count, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"after", "after"}));
}

TEST_F(NotificationCenterTest, ObserverRemovedByAnEarlierOneIsSkippedInTheSamePost) {
    NotificationCenter::ObserverId victim = 0;
    center.addObserver("orvia.x", [&](const Notification&) {
        calls.push_back("remover");
        center.removeObserver(victim);
    });
    victim = center.addObserver("orvia.x", record("victim"));
    center.addObserver("orvia.x", record("last"));
    center.post("orvia.x");
    EXPECT_EQ(calls, (std::vector<std::string>{"remover", "last"}));
}

TEST_F(NotificationCenterTest, ObserverAddedDuringAPostWaitsForTheNextOne) {
    bool added = false;
    center.addObserver("orvia.x", [&](const Notification&) {
        calls.push_back("adder");
        if (!added) {
            added = true;
            // The guard adds one observer only once; the first post does not call it, so the set
            // of observers a post calls is fixed when the post begins, while removals still take
            // effect within it.
            center.addObserver("orvia.x", record("new"));
        }
    });
    center.post("orvia.x");
    EXPECT_EQ(calls, (std::vector<std::string>{"adder"}));
    center.post("orvia.x");
    EXPECT_EQ(calls, (std::vector<std::string>{"adder", "adder", "new"}));
}

TEST_F(NotificationCenterTest, ThrowingObserverDoesNotStopTheOthers) {
    center.addObserver("orvia.x", [](const Notification&) { throw std::runtime_error("broken observer"); });
    center.addObserver("orvia.x", record("next"));
    EXPECT_NO_THROW(center.post("orvia.x"));
    EXPECT_EQ(calls, (std::vector<std::string>{"next"}));
}

TEST_F(NotificationCenterTest, RemovalWaitsForACallInProgressOnAnotherThread) {
    std::promise<void> entered, release;
    auto releaseFuture = release.get_future().share();
    std::atomic<bool> removalReturned{false};
    bool returnedDuringCall = true;
    const auto id = center.addObserver("orvia.x", [&](const Notification&) {
        entered.set_value();
        releaseFuture.wait();
        returnedDuringCall = removalReturned.load();
    });
    std::thread poster([&] { center.post("orvia.x"); });
    entered.get_future().wait();
    std::thread remover([&] {
        center.removeObserver(id);
        removalReturned = true;
    });
    while (center.observerCount() != 0) std::this_thread::yield();  // removal has begun
    // The poster is blocked inside the callback, and the remover has already unlisted the
    // observer, which dropped the count to zero. It must now wait for that call to end, so the
    // released callback records that removal has not yet returned.
    release.set_value();
    remover.join();
    poster.join();
    EXPECT_FALSE(returnedDuringCall);
    center.post("orvia.x");  // would call set_value() twice and throw if still observing
}

TEST_F(NotificationCenterTest, TokenRemovesWhenDestroyedAndMayOutliveItsCentre) {
    {
        ObserverToken token = center.observe("orvia.x", record("scoped"));
        ObserverToken moved = std::move(token);
        // A moved-from token is empty and converts to false; only the moved-to token removes the
        // observer when destroyed.
        EXPECT_FALSE(token);
        EXPECT_TRUE(moved);
        center.post("orvia.x");
    }
    center.post("orvia.x");
    EXPECT_EQ(calls, (std::vector<std::string>{"scoped"}));
    EXPECT_EQ(center.observerCount(), 0u);

    ObserverToken outliving;
    {
        NotificationCenter privateCenter;
        // A nullopt name observes every name. This token is reset only after its center has been
        // destroyed, and that reset must be harmless.
        outliving = privateCenter.observe(std::nullopt, record("private"));
        privateCenter.post("orvia.any");
    }
    outliving.reset();
    EXPECT_EQ(calls.back(), "private");
}

TEST(NotificationCenterDefault, IsOneCentreForTheProcess) {
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
    int count = 0;
    // The token removes the observer when the test ends, so the process-wide center keeps no
    // callback that refers to the local count.
    auto token = NotificationCenter::defaultCenter().observe("orvia.test.default", [&](const Notification&) { ++count; });
    NotificationCenter::defaultCenter().post("orvia.test.default");
    EXPECT_EQ(count, 1);
}

// Posters and removers race; a removed observer must never run after its
// removal returned. Bounded by iteration count, not by time.
TEST(NotificationCenterStress, ConcurrentPostAddAndRemove) {
    NotificationCenter center;
    // Posters run until every churner has finished all its rounds, because stop is set only after
    // the churners join, so every add and remove overlaps with posting.
    constexpr int kPosters = 4, kChurners = 3, kRounds = 300;
    std::atomic<int> violations{0};
    std::atomic<bool> stop{false};
    std::atomic<long> delivered{0};

    std::vector<std::thread> threads;
    for (int p = 0; p < kPosters; ++p) {
        threads.emplace_back([&] {
            while (!stop) center.post("orvia.stress", nullptr, {{"n", 1}});
        });
    }
    std::vector<std::thread> churners;
    for (int c = 0; c < kChurners; ++c) {
        churners.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                auto removed = std::make_shared<std::atomic<bool>>(false);
                // The flag is shared and captured by value, so it outlives its round. It is set
                // only after removeObserver returns, and removal waits for calls in progress, so
                // any call that sees it set ran after removal.
                const auto id = center.addObserver("orvia.stress", [&, removed](const Notification& n) {
                    if (removed->load()) ++violations;
                    if (n.value<int>("n")) ++delivered;
                });
                std::this_thread::yield();
                center.removeObserver(id);
                removed->store(true);
            }
        });
    }
    for (auto& churner : churners) churner.join();
    stop = true;
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(violations.load(), 0);
    EXPECT_EQ(center.observerCount(), 0u);
}

}  // namespace
