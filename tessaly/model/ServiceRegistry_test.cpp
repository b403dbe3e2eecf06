/*
 * Pins down how ServiceRegistry behaves, using small fixture classes: registration order, look-up
 * by type or by name, in-place replacement of singletons of the same class, removal by object or
 * by type, error cases, the shared instance and concurrent reads. The fixtures mix Service,
 * ServiceSingleton and the unrelated Helper interface. That lets type look-ups be checked against
 * classes that do and do not derive from Service. Each test builds its own registry, except the
 * shared-instance test, which unregisters what it added.
 */
#include "tessaly/model/ServiceRegistry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tessaly {
namespace {

// An interface that services implement beside Service, as the packet hub's
// protocol and the filter helper are.
class Helper {
public:
    virtual ~Helper() = default;
    virtual int helperValue() const = 0;
};

// A service that is not a singleton: registering the same object twice keeps two entries, unlike
// the singletons below.
class Plain : public Service {};

class Hub : public ServiceSingleton {
public:
    void startup() override {}
    void shutdown() override {}
};

// Replacement needs exactly the same class, so a DerivedHub sits beside a Hub rather than
// replacing it.
class DerivedHub : public Hub {};

// Both a Hub and a Helper, so look-ups through either type find it; the value tells copies apart
// in the replacement and concurrency tests.
class HelpingHub : public Hub, public Helper {
public:
    explicit HelpingHub(int value = 0) : value_(value) {}
    int helperValue() const override { return value_; }

private:
    int value_;
};

class OtherSingleton : public ServiceSingleton {
public:
    void startup() override {}
    void shutdown() override {}
};

// A Helper that is no ServiceSingleton, so Helper look-ups can reach an entry that singleton
// look-ups never match.
class PlainHelper : public Service, public Helper {
public:
    int helperValue() const override { return -1; }
};

// Reduces a list to raw addresses, so the order and identity of entries compare with EXPECT_EQ
// whatever the static type of the shared pointers.
std::vector<Service*> identities(const std::vector<std::shared_ptr<Service>>& services) {
    std::vector<Service*> out;
    for (const auto& s : services) out.push_back(s.get());
    return out;
}

// On an empty registry, find returns null and unregister does nothing. get throws with a case that
// tells a missing type (no name given) from a missing name.
TEST(ServiceRegistry, EmptyRegistryFindsNothingAndRemovesNothing) {
    ServiceRegistry registry;
    EXPECT_TRUE(registry.allServices().empty());
    EXPECT_TRUE(registry.findAllServices<Hub>().empty());
    EXPECT_EQ(registry.findService<Hub>(), nullptr);
    EXPECT_EQ(registry.findService<Hub>("Hub"), nullptr);
    registry.unregisterService<Hub>();
    registry.unregisterService(std::make_shared<Plain>());
    EXPECT_TRUE(registry.allServices().empty());

    try {
        registry.getService<Hub>();
        FAIL() << "no error";
    } catch (const ServiceRegistryError& error) {
        EXPECT_EQ(error.errorCase(), ServiceRegistryError::Case::serviceTypeNotFound);
    }
    try {
        registry.getService<Hub>("Hub");
        FAIL() << "no error";
    } catch (const ServiceRegistryError& error) {
        EXPECT_EQ(error.errorCase(), ServiceRegistryError::Case::serviceNameNotFound);
    }
}

// Each case has a log name and a generic description whose trailing number is its position, 0 then
// 1. what() returns the same text, and errors compare equal by case.
TEST(ServiceRegistry, ErrorsLogTheirCaseNameAndDescribeThemselvesGenerically) {
    struct Row {
        ServiceRegistryError error;
        ServiceRegistryError::Case errorCase;
        std::string logged;
        std::string description;
    };
    const Row rows[] = {
        {ServiceRegistryError::serviceTypeNotFound(), ServiceRegistryError::Case::serviceTypeNotFound,
         "serviceTypeNotFound", "The operation couldn't be completed. (Tessaly.ServiceRegistryError error 0.)"},
        {ServiceRegistryError::serviceNameNotFound(), ServiceRegistryError::Case::serviceNameNotFound,
         "serviceNameNotFound", "The operation couldn't be completed. (Tessaly.ServiceRegistryError error 1.)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.logged);
        EXPECT_EQ(row.error.errorCase(), row.errorCase);
        EXPECT_EQ(toString(row.errorCase), row.logged);
        EXPECT_EQ(row.error.description(), row.description);
        EXPECT_EQ(std::string(row.error.what()), row.description);
    }
    EXPECT_EQ(ServiceRegistryError::serviceTypeNotFound(), ServiceRegistryError::serviceTypeNotFound());
    EXPECT_FALSE(ServiceRegistryError::serviceTypeNotFound() == ServiceRegistryError::serviceNameNotFound());
}

// allServices keeps registration order, and a type look-up returns the earliest entry convertible
// to that type: findService<Service> gives plain, and findService<ServiceSingleton> gives hub, the
// first of the two singletons.
TEST(ServiceRegistry, KeepsRegistrationOrderAndFindsTheFirstOfAType) {
    ServiceRegistry registry;
    auto plain = std::make_shared<Plain>();
    auto hub = std::make_shared<Hub>();
    auto helper = std::make_shared<PlainHelper>();
    auto other = std::make_shared<OtherSingleton>();
    registry.registerService(plain);
    registry.registerService(hub, "hub");
    registry.registerService(helper);
    registry.registerService(other);

    EXPECT_EQ(identities(registry.allServices()),
              (std::vector<Service*>{plain.get(), hub.get(), helper.get(), other.get()}));
    EXPECT_EQ(registry.findService<Hub>(), hub);
    EXPECT_EQ(registry.getService<Hub>(), hub);
    EXPECT_EQ(registry.findService<Service>(), plain);
    // Raw pointers are compared because the result is a shared_ptr<ServiceSingleton>; the cast
    // adjusts hub's address to that base.
    EXPECT_EQ(registry.findService<ServiceSingleton>().get(), static_cast<ServiceSingleton*>(hub.get()));
    // Found through an interface that does not derive from Service.
    EXPECT_EQ(registry.findService<Helper>().get(), static_cast<Helper*>(helper.get()));
    EXPECT_EQ(registry.findAllServices<ServiceSingleton>().size(), 2u);
    // No DerivedHub is registered, and a Hub object does not match a look-up for its subclass.
    EXPECT_EQ(registry.findService<DerivedHub>(), nullptr);
}

// The second HelpingHub takes the first one's slot between before and after instead of being
// appended. Its name replaces the old one, so "first" no longer resolves.
TEST(ServiceRegistry, SingletonOfTheSameClassReplacesInPlace) {
    ServiceRegistry registry;
    auto first = std::make_shared<HelpingHub>(1);
    auto before = std::make_shared<Plain>();
    auto after = std::make_shared<Plain>();
    auto second = std::make_shared<HelpingHub>(2);
    registry.registerService(before);
    registry.registerService(first, "first");
    registry.registerService(after);
    registry.registerService(second, "second");

    EXPECT_EQ(identities(registry.allServices()), (std::vector<Service*>{before.get(), second.get(), after.get()}));
    EXPECT_EQ(registry.findService<Helper>("second")->helperValue(), 2);
    EXPECT_EQ(registry.findService<Helper>("first"), nullptr);
    // A use count of 1 means only this local pointer still holds first, so the registry released
    // its reference.
    EXPECT_EQ(first.use_count(), 1) << "the registry still holds the replaced service";
}

TEST(ServiceRegistry, SameSingletonObjectTwiceLeavesOneEntry) {
    ServiceRegistry registry;
    auto hub = std::make_shared<Hub>();
    registry.registerService(hub);
    registry.registerService(hub);
    EXPECT_EQ(registry.allServices().size(), 1u);
}

// Both are Hubs, but the look-up for Hub returns base because it was registered first; only
// derived matches DerivedHub.
TEST(ServiceRegistry, DerivedSingletonClassIsADifferentClass) {
    ServiceRegistry registry;
    auto base = std::make_shared<Hub>();
    auto derived = std::make_shared<DerivedHub>();
    registry.registerService(base);
    registry.registerService(derived);
    EXPECT_EQ(identities(registry.allServices()), (std::vector<Service*>{base.get(), derived.get()}));
    EXPECT_EQ(registry.findService<Hub>(), base);
    EXPECT_EQ(registry.findService<DerivedHub>(), derived);
}

// One plain object under two names fills two entries. Unregistering by object removes only the
// first one, named "a", and leaves the "b" entry behind hub.
TEST(ServiceRegistry, PlainObjectRegisteredTwiceIsRemovedOneEntryAtATime) {
    ServiceRegistry registry;
    auto plain = std::make_shared<Plain>();
    auto hub = std::make_shared<Hub>();
    registry.registerService(plain, "a");
    registry.registerService(hub);
    registry.registerService(plain, "b");
    ASSERT_EQ(registry.allServices().size(), 3u);

    registry.unregisterService(plain);
    EXPECT_EQ(identities(registry.allServices()), (std::vector<Service*>{hub.get(), plain.get()}));
    EXPECT_EQ(registry.findService<Plain>("a"), nullptr);
    EXPECT_EQ(registry.findService<Plain>("b"), plain);
}

// The type form also stops at the earliest match: first is dropped and second stays, though it is
// a Helper too.
TEST(ServiceRegistry, UnregisterByTypeRemovesOnlyTheFirstMatch) {
    ServiceRegistry registry;
    auto plain = std::make_shared<Plain>();
    auto first = std::make_shared<PlainHelper>();
    auto second = std::make_shared<HelpingHub>();
    registry.registerService(plain);
    registry.registerService(first);
    registry.registerService(second);

    registry.unregisterService<Helper>();
    EXPECT_EQ(identities(registry.allServices()), (std::vector<Service*>{plain.get(), second.get()}));
}

// A named look-up examines only the first entry with that name. If that entry is not of the
// requested type, the result is null even though a later entry of the same name would match, and
// getService then reports serviceNameNotFound.
TEST(ServiceRegistry, NameLookupStopsAtTheFirstEntryOfThatName) {
    ServiceRegistry registry;
    auto plain = std::make_shared<Plain>();
    auto hub = std::make_shared<Hub>();
    registry.registerService(plain, "APRSEntity");
    registry.registerService(hub, "APRSEntity");

    EXPECT_EQ(registry.findService<Hub>("APRSEntity"), nullptr);
    EXPECT_EQ(registry.findService<Plain>("APRSEntity"), plain);
    EXPECT_EQ(registry.findService<Plain>("aprsentity"), nullptr) << "names are case-sensitive";
    try {
        registry.getService<Hub>("APRSEntity");
        FAIL() << "no error";
    } catch (const ServiceRegistryError& error) {
        EXPECT_EQ(error.errorCase(), ServiceRegistryError::Case::serviceNameNotFound);
    }
    EXPECT_EQ(registry.allServices().size(), 2u) << "a failed look-up changes nothing";
}

// A service registered without a name is reachable under its description(), which for Hub contains
// the class name.
TEST(ServiceRegistry, UnnamedServiceIsFoundUnderItsDescription) {
    ServiceRegistry registry;
    auto hub = std::make_shared<Hub>();
    registry.registerService(hub);
    const std::string name = hub->description();
    EXPECT_NE(name.find("Hub"), std::string::npos) << name;
    EXPECT_EQ(registry.findService<Hub>(name), hub);
}

// Results are separate vectors: unregistering hub and adding a Plain afterwards leaves both
// earlier results as they were.
TEST(ServiceRegistry, ResultListsDoNotFollowLaterChanges) {
    ServiceRegistry registry;
    auto hub = std::make_shared<Hub>();
    registry.registerService(hub);
    auto all = registry.allServices();
    auto hubs = registry.findAllServices<Hub>();
    registry.unregisterService(hub);
    registry.registerService(std::make_shared<Plain>());
    EXPECT_EQ(identities(all), (std::vector<Service*>{hub.get()}));
    EXPECT_EQ(hubs, (std::vector<std::shared_ptr<Hub>>{hub}));
}

TEST(ServiceRegistry, NullServiceIsIgnored) {
    ServiceRegistry registry;
    registry.registerService(nullptr, "nothing");
    EXPECT_TRUE(registry.allServices().empty());
}

// shared() returns the same object on every call; registerSharedService puts the service into that
// instance.
TEST(ServiceRegistry, SharedRegistryIsOneInstance) {
    EXPECT_EQ(&ServiceRegistry::shared(), &ServiceRegistry::shared());
    auto plain = std::make_shared<Plain>();
    ServiceRegistry::registerSharedService(plain, "shared-registry-test");
    EXPECT_EQ(ServiceRegistry::shared().findService<Plain>("shared-registry-test"), plain);
    ServiceRegistry::shared().unregisterService(plain);
    EXPECT_EQ(ServiceRegistry::shared().findService<Plain>("shared-registry-test"), nullptr);
}

// The look-up service is swapped on the main thread while connections look up
// their hub from their own queues. Every reader must see a whole list: the
// hub always first, the swapped service present at most once, and the list
// never shorter or longer than one of the states the writer publishes.
TEST(ServiceRegistry, ReadersSeeWholeListsWhileTheMainThreadRegisters) {
    // At rest there are nine entries, the hub then eight Plain services. The writer's cycle adds
    // one PlainHelper at a time, so any whole list holds nine or ten.
    ServiceRegistry registry;
    auto hub = std::make_shared<HelpingHub>(7);
    registry.registerService(hub);
    for (int i = 0; i < 8; ++i) registry.registerService(std::make_shared<Plain>());

    constexpr int kSwaps = 2000;
    std::atomic<bool> done{false};
    std::atomic<int> inconsistencies{0};
    std::atomic<long> reads{0};

    auto isHub = [](const auto& service) {
        auto asHub = std::dynamic_pointer_cast<HelpingHub>(service);
        return asHub && asHub->helperValue() == 7;
    };
    auto reader = [&] {
        do {
            auto all = registry.allServices();
            // A size outside 9 to 10, or a first entry other than a HelpingHub of value 7, means a
            // reader saw a list midway through a change.
            if (all.size() < 9 || all.size() > 10 || !isHub(all.front())) ++inconsistencies;
            auto helpers = registry.findAllServices<Helper>();
            // At most two Helpers exist at once: the hub or its same-valued replacement, which
            // stays first, and the look-up service.
            if (helpers.empty() || helpers.size() > 2 || helpers.front()->helperValue() != 7) ++inconsistencies;
            if (!isHub(registry.getService<Hub>())) ++inconsistencies;
            reads.fetch_add(1, std::memory_order_relaxed);
        } while (!done.load(std::memory_order_acquire));
    };
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) readers.emplace_back(reader);

    // Each round appends lookup, swaps the hub in place for a new HelpingHub of value 7, puts the
    // original back, then removes lookup. Every hub a reader can meet has value 7, so the value
    // checks hold throughout.
    for (int i = 0; i < kSwaps; ++i) {
        auto lookup = std::make_shared<PlainHelper>();
        registry.registerService(lookup);
        registry.registerService(std::make_shared<HelpingHub>(7));  // replaces the hub in place
        registry.registerService(hub);                              // and back
        registry.unregisterService(lookup);
    }
    // The release pairs with the readers' acquire load. The do-while gives every reader at least
    // one pass, so reads ends above zero.
    done.store(true, std::memory_order_release);
    for (auto& t : readers) t.join();

    EXPECT_EQ(inconsistencies.load(), 0);
    EXPECT_GT(reads.load(), 0);
    // After the last round the original hub is back in front and lookup is gone, leaving the nine
    // starting entries.
    EXPECT_EQ(registry.allServices().size(), 9u);
    EXPECT_EQ(registry.allServices().front(), hub);
}

}  // namespace
}  // namespace tessaly
