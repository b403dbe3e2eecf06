// What a new object of each station-model type holds before anything is
// assigned to it, one row per starting value.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tessaly/model/AX25PathPreset.hpp"
#include "tessaly/model/AreaObject.hpp"
#include "tessaly/model/Config.hpp"
#include "tessaly/model/Conversation.hpp"
#include "tessaly/model/DigipeaterRoute.hpp"
#include "tessaly/model/LocalStationManager.hpp"
#include "tessaly/model/ServiceRegistry.hpp"
#include "tests/support/InitialValueRows.hpp"
#include "tests/support/ScopedConfig.hpp"

namespace {

using tessaly::Conversation;

// Each row below is a field name paired with a lambda that checks that field on the object.
template <class T>
using Row = orvia::testing::InitialValueRow<T>;
using orvia::testing::expectRows;

// The fixture supplies store_, the settings store that a conversation reads its notify default
// from.
class ModelInitialValues : public orvia::testing::ConfigStoreTest {};

TEST_F(ModelInitialValues, DirectConversation) {
    // A conversation made from a single call sign. Its rows give the direct-conversation defaults,
    // including a raw scope of 1.
    const Conversation conversation(std::string("N1CALL"));
    expectRows<Conversation>(
        "Conversation", conversation,
        {
            {"scope", [](const auto& c) { EXPECT_EQ(c.scope.rawValue(), 1); }},
            {"sendAck", [](const auto& c) { EXPECT_TRUE(c.sendAck); }},
            // "msg-notify-new-direct" is registered true.
            {"notify", [](const auto& c) { EXPECT_TRUE(c.notify); }},
            {"maximumCharacters", [](const auto& c) { EXPECT_EQ(c.maximumCharacters, 67); }},
            {"contactPicture", [](const auto& c) { EXPECT_EQ(c.contactPicture.get(), "NSUser"); }},
            {"digipeaterPath", [](const auto& c) { EXPECT_TRUE(c.digipeaterPath.empty()); }},
            {"lastMessageNumber", [](const auto& c) { EXPECT_EQ(c.lastMessageNumber, 0); }},
            {"isSubGroup", [](const auto& c) { EXPECT_FALSE(c.isSubGroup); }},
            {"isCompose", [](const auto& c) { EXPECT_FALSE(c.isCompose); }},
            {"lastHeard", [](const auto& c) { EXPECT_FALSE(c.lastHeard()); }},
            {"lastSent", [](const auto& c) { EXPECT_FALSE(c.lastSent.get()); }},
            {"unreadCount", [](const auto& c) { EXPECT_EQ(c.unreadCount.get(), 0); }},
            {"online", [](const auto& c) { EXPECT_FALSE(c.online.get()); }},
            {"contactName", [](const auto& c) { EXPECT_FALSE(c.contactName.get()); }},
        });
}

// A conversation notifies as "msg-notify-new-direct" stands when it is made.
TEST_F(ModelInitialValues, ConversationNotifiesAsTheSettingStoodWhenMade) {
    // The key comes from the preference constant, so the test and the code share one spelling.
    const std::string key(tessaly::kPrefMsgNotifyNewDirect);
    struct SettingRow {
        const char* name;
        std::optional<bool> stored;
        bool notify;
    };
    // The nullopt row removes any stored value, so the registered default of true applies.
    const std::vector<SettingRow> rows = {
        {"registered default", std::nullopt, true},
        {"stored off", false, false},
        {"stored on", true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.stored) {
            store_.set(key, *row.stored);
        } else {
            store_.removeObject(key);
        }
        const Conversation conversation(std::string("N1CALL"));
        EXPECT_EQ(conversation.notify, row.notify);
        // Flipping the stored setting after construction must leave notify unchanged. This shows
        // it is read once, when the conversation is made.
        store_.set(key, !row.notify);
        EXPECT_EQ(conversation.notify, row.notify);
    }
}

// A plain test without the settings fixture, covering value types and managers.
TEST(ModelInitialValuesOfValues, RoutesAreasAndRegistry) {
    const tessaly::DigipeaterRoute route;
    expectRows<tessaly::DigipeaterRoute>(
        "DigipeaterRoute", route,
        {
            {"aliasPattern", [](const auto& r) { EXPECT_EQ(r.aliasPattern.get(), "WIDE1-1"); }},
            {"fromEndpoint", [](const auto& r) { EXPECT_FALSE(r.fromEndpoint.get()); }},
            {"toEndpoint", [](const auto& r) { EXPECT_FALSE(r.toEndpoint.get()); }},
        });
    const tessaly::DigipeaterRouteEndpoint endpoint("kiss-1");
    // An endpoint made from a connection identifier alone has no name yet.
    EXPECT_FALSE(endpoint.name.get()) << "DigipeaterRouteEndpoint.name";

    // A preset read from JSON with an empty "path" text has an empty path.
    const auto preset = tessaly::AX25PathPreset::fromJSON({{"name", "None"}, {"path", ""}});
    EXPECT_TRUE(preset.path.empty()) << "AX25PathPreset.path";

    const auto area = tessaly::AreaObject::fromDescriptor("415/409");
    // Stops the test before *area is dereferenced if the descriptor was not read.
    ASSERT_TRUE(area);
    expectRows<tessaly::AreaObject>("AreaObject", *area,
                                    {
                                        {"lineWidth", [](const auto& a) { EXPECT_FALSE(a.lineWidth()); }},
                                        {"sequence", [](const auto& a) { EXPECT_FALSE(a.sequence()); }},
                                    });

    const tessaly::ServiceRegistry registry;
    EXPECT_TRUE(registry.allServices().empty()) << "ServiceRegistry.services";

    // A separately constructed manager, not the shared one, so its flag is still the initial
    // false.
    const tessaly::LocalStationManager manager;
    EXPECT_FALSE(manager.locationServicesEnabled.get()) << "LocalStationManager.locationServicesEnabled";
}

}  // namespace
