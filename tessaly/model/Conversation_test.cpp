/*
 * Tests Conversation against a temporary Defaults store that SetUp installs in Config, with notify
 * on and a ghosting time of 60 s. Table-driven cases pass messages through fromMessage with a
 * fixed matcher and check the key, type, label and flags of the result. Other tests cover keys
 * given to the constructor, equality, the shared groups, labels, includes, and the online status
 * together with the observer notifications it sends.
 */
#include "tessaly/model/Conversation.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "tessaly/model/Config.hpp"
#include "tessaly/model/LocalStationMatcher.hpp"
#include "tessaly/platform/Defaults.hpp"
#include "tests/support/ScopedConfig.hpp"
#include "tests/support/TempDir.hpp"

namespace tessaly {
namespace {

using MsgType = APRSMessage::MsgType;
using namespace std::chrono_literals;

class ConversationTest : public ::testing::Test {
protected:
    // The store must be in place before any Conversation is built, because the constructors and
    // refreshOnlineStatus read it.
    void SetUp() override {
        Config::useStore(&store_);
        store_.set("msg-notify-new-direct", true);
        store_.set("station-ghosting-time", 60.0);
    }
    // Clearing the store keeps later tests from reading this test's temporary file.
    void TearDown() override { Config::useStore(nullptr); }

    static APRSMessage message(std::string_view sender, std::string addressee, MsgType type = MsgType::direct,
                               std::optional<std::string> group = std::nullopt) {
        // Every message is incoming and unacked and carries the same sentDate, so the row loop can
        // compare lastSent with sentDate.
        return APRSMessage(Uuid::generate(), Callsign(sender), std::nullopt, Scope::local(), std::move(addressee),
                           type, APRSMessage::Direction::incoming, std::nullopt, std::move(group),
                           APRSMessage::Status::unacked, std::nullopt, sentDate, true, "hello", 0);
    }

    static inline const Date sentDate = dateFromSecondsSince1970(1'700'000'000);
    orvia::testing::TempDir dir_;
    Defaults store_{dir_ / "defaults.json"};
    // With the second argument false, this matcher accepts N0CALL-9 only, as the row for N0CALL-1
    // shows.
    const LocalStationMatcher own_{{Callsign("N0CALL-9")}, false};
};

TEST_F(ConversationTest, MessagesFindTheirConversation) {
    // Rows without a key expect no conversation, and their other fields are ignored. The group
    // rows show that the key comes from the group text and not the addressee: "BLNQWX" with group
    // "WX" gives "BLN#WX". An addressee with a trailing "\r" is not taken as an own call.
    const struct {
        const char* name;
        APRSMessage message;
        std::optional<std::string> key;  // no conversation when absent
        MsgType mtype;
        std::string label;
        bool sendAck, notify, isSubGroup;
    } rows[] = {
        {"to QST, from us", message("N0CALL-9", "QST"), "CQ", MsgType::group, "CQ", false, false, false},
        {"to ALL, from others", message("W1AW", "ALL"), "CQ", MsgType::group, "CQ", false, false, false},
        {"to CQ as a group message", message("W1AW", "CQ", MsgType::group, "WX"), "CQ", MsgType::group, "CQ", false,
         false, false},
        {"named group", message("W1AW", "BLNQWX", MsgType::group, "WX"), "BLN#WX", MsgType::group, "WX", false, false,
         true},
        {"general bulletin", message("W1AW", "BLN1", MsgType::group), "BLN#", MsgType::group, "Bulletins", false,
         false, false},
        {"empty group text", message("W1AW", "BLN1", MsgType::group, ""), "BLN#", MsgType::group, "Bulletins", false,
         false, false},
        {"from another station to us", message("W1AW-5", "N0CALL-9"), "W1AW-5", MsgType::direct, "W1AW-5", true, true,
         false},
        {"SSID 0 of the sender is dropped", message("W1AW-0", "N0CALL-9"), "W1AW", MsgType::direct, "W1AW", true, true,
         false},
        {"from us to another station", message("N0CALL-9", "W1AW-5"), "W1AW-5", MsgType::direct, "W1AW-5", true, true,
         false},
        {"from us to a call with SSID 0", message("N0CALL-9", "W1AW-0"), "W1AW", MsgType::direct, "W1AW", true, true,
         false},
        {"acks count as direct", message("W1AW", "N0CALL-9", MsgType::ack), "W1AW", MsgType::direct, "W1AW", true, true,
         false},
        {"between two other stations", message("W1AW", "K1ABC"), std::nullopt, MsgType::direct, "", false, false,
         false},
        {"to our call with another SSID", message("W1AW", "N0CALL-1"), std::nullopt, MsgType::direct, "", false,
         false, false},
        {"addressee with a line break", message("W1AW", "N0CALL-9\r"), std::nullopt, MsgType::direct, "", false,
         false, false},
    };
    // Every conversation made also gets the shared defaults checked: not monitor, lastSent from
    // the message, 67 characters, local scope.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto conversation = Conversation::fromMessage(row.message, own_);
        if (!row.key) {
            EXPECT_FALSE(conversation);
            continue;
        }
        ASSERT_TRUE(conversation);
        EXPECT_EQ(conversation->key(), *row.key);
        EXPECT_EQ(conversation->mtype(), row.mtype);
        EXPECT_EQ(conversation->label().get(), row.label);
        EXPECT_EQ(conversation->sendAck, row.sendAck);
        EXPECT_EQ(conversation->notify, row.notify);
        EXPECT_EQ(conversation->isSubGroup, row.isSubGroup);
        EXPECT_FALSE(conversation->isMonitor());
        EXPECT_EQ(conversation->lastSent.get(), sentDate);
        EXPECT_EQ(conversation->maximumCharacters, 67);
        EXPECT_EQ(conversation->scope, Scope::local());
    }
}

// An own message and the reply to it are one thread.
TEST_F(ConversationTest, OwnMessageAndItsReplyShareAConversation) {
    // Both come out direct and keyed "W1AW-5": the sent one by its addressee, the reply by its
    // sender.
    const auto sent = Conversation::fromMessage(message("N0CALL-9", "W1AW-5"), own_);
    const auto reply = Conversation::fromMessage(message("W1AW-5", "N0CALL-9"), own_);
    ASSERT_TRUE(sent && reply);
    EXPECT_EQ(*sent, *reply);
    EXPECT_FALSE(sent->isGroup());

    APRSMessage replyMessage = message("W1AW-5", "N0CALL-9");
    replyMessage.conversation = reply;
    EXPECT_TRUE(sent->includes(replyMessage));

    // Messages compare their conversations by kind and key, not by object.
    APRSMessage again = replyMessage;
    // A second, separate object for the same thread: the pointers differ, but the messages compare
    // equal through conversation equality.
    again.conversation = Conversation::fromMessage(again, own_);
    EXPECT_NE(again.conversation, replyMessage.conversation);
    EXPECT_EQ(again, replyMessage);
    again.conversation = Conversation::GROUP_CQ();
    // CQ differs from the direct thread in kind and key, and a missing conversation never equals a
    // present one.
    EXPECT_FALSE(again == replyMessage);
    again.conversation = nullptr;
    EXPECT_FALSE(again == replyMessage);
}

// Decoded messages find their conversation through the station's own calls as
// the settings hold them at that moment.
TEST_F(ConversationTest, DecodedMessagesUseTheStationsCurrentCalls) {
    orvia::testing::ScopedConfig config(store_);
    Config::setLocalStationCallsign(Callsign("N0CALL-9"));
    // conversationFor reads the own call from Config at the moment of each call.
    const auto first = conversationFor(message("W1AW", "N0CALL-9"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->key(), "W1AW");
    EXPECT_FALSE(conversationFor(message("W1AW", "N0CALL-8")));

    // A new SSID is followed: messages to it are ours, to the old one not.
    Config::setLocalStationCallsign(Callsign("N0CALL-8"));
    EXPECT_TRUE(conversationFor(message("W1AW", "N0CALL-8")));
    EXPECT_FALSE(conversationFor(message("W1AW", "N0CALL-9")));
    const auto sent = conversationFor(message("N0CALL-8", "W1AW"));
    ASSERT_TRUE(sent);
    // A message sent from the new SSID joins the same thread as one received on the old SSID,
    // because both are keyed "W1AW".
    EXPECT_EQ(*sent, *first);
}

TEST_F(ConversationTest, OwnCallsFollowTheMatcherRule) {
    // With true, any SSID of N0CALL counts as own. The lowercase "n0call" below is still not
    // matched.
    const LocalStationMatcher anySSID({Callsign("N0CALL")}, true);
    const auto fromOtherSSID = Conversation::fromMessage(message("N0CALL-7", "W1AW"), anySSID);
    ASSERT_TRUE(fromOtherSSID);
    EXPECT_EQ(fromOtherSSID->key(), "W1AW");
    const auto toOtherSSID = Conversation::fromMessage(message("W1AW", "N0CALL-3"), anySSID);
    ASSERT_TRUE(toOtherSSID);
    EXPECT_EQ(toOtherSSID->key(), "W1AW");
    EXPECT_FALSE(Conversation::fromMessage(message("W1AW", "n0call"), anySSID));
}

TEST_F(ConversationTest, KeysMakeConversations) {
    const struct {
        std::optional<std::string> key;
        std::optional<std::string> label;
        std::string wantKey, wantLabel;
        MsgType mtype;
        bool sendAck, notify, isSubGroup, isMonitor;
    } rows[] = {
        {std::nullopt, "Whatever", "*", "Monitor", MsgType::group, false, false, false, true},
        {"*", std::nullopt, "*", "Monitor", MsgType::group, true, true, false, true},
        {"CQ", std::nullopt, "CQ", "CQ", MsgType::group, false, false, false, false},
        {"BLN#", std::nullopt, "BLN#", "Bulletins", MsgType::group, false, false, false, false},
        {"BLN#X", std::nullopt, "BLN#X", "X", MsgType::group, false, false, false, false},
        {"BLN#WX", std::nullopt, "BLN#WX", "WX", MsgType::group, false, false, true, false},
        {"W1AW-5", std::nullopt, "W1AW-5", "W1AW-5", MsgType::direct, true, true, false, false},
        {"W1AW-5", "Hiram", "W1AW-5", "Hiram", MsgType::direct, true, true, false, false},
        {"@COMPOSE", std::nullopt, "@COMPOSE", "New Message", MsgType::direct, true, true, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key.value_or("(none)") + " / " + row.label.value_or("(none)"));
        const Conversation c(row.key, row.label);
        EXPECT_EQ(c.key(), row.wantKey);
        EXPECT_EQ(c.addressee(), row.wantKey);
        EXPECT_EQ(c.label().get(), row.wantLabel);
        EXPECT_EQ(c.mtype(), row.mtype);
        EXPECT_EQ(c.sendAck, row.sendAck);
        EXPECT_EQ(c.notify, row.notify);
        EXPECT_EQ(c.isSubGroup, row.isSubGroup);
        EXPECT_EQ(c.isMonitor(), row.isMonitor);
        EXPECT_EQ(c.contactPicture.get(), std::string(Conversation::DEFAULT_CONTACT_PICTURE));
        EXPECT_EQ(c.unreadCount.get(), 0);
    }

    // The preference is read when the conversation is built, so the new conversation does not
    // notify.
    store_.set("msg-notify-new-direct", false);
    EXPECT_FALSE(Conversation(std::string("W1AW")).notify);
}

TEST_F(ConversationTest, EqualityIsDirectnessAndKey) {
    // The label takes no part in equality.
    EXPECT_EQ(Conversation(std::string("W1AW")), Conversation(std::string("W1AW"), std::string("other label")));
    // Keys compare as exact text, so case matters.
    EXPECT_FALSE(Conversation(std::string("W1AW")) == Conversation(std::string("w1aw")));
    // A missing key becomes "*", and both sides are groups.
    EXPECT_EQ(Conversation(std::string("*")), Conversation(std::nullopt));
    // Both are groups, but their keys differ.
    EXPECT_FALSE(Conversation(std::string("CQ")) == Conversation(std::string("BLN#CQ")));
}

TEST_F(ConversationTest, SharedGroupsAreMadeOnce) {
    // Each call returns the same pointer.
    EXPECT_EQ(Conversation::GROUP_CQ(), Conversation::GROUP_CQ());
    EXPECT_EQ(Conversation::GROUP_BULLETINS()->key(), "BLN#");
    EXPECT_EQ(Conversation::GROUP_MONITOR()->key(), "*");
    // Built from the key "*", so unlike the no-key constructor it acknowledges.
    EXPECT_TRUE(Conversation::GROUP_MONITOR()->sendAck);
    EXPECT_TRUE(Conversation::CONVERSATION_COMPOSE()->isCompose);
    EXPECT_EQ(Conversation::CONVERSATION_COMPOSE()->label().get(), "New Message");
}

TEST_F(ConversationTest, LabelsOfKeys) {
    EXPECT_EQ(Conversation::labelFor(std::nullopt), "Monitor");
    EXPECT_EQ(Conversation::labelFor("*"), "Monitor");
    EXPECT_EQ(Conversation::labelFor("CQ"), "CQ");
    EXPECT_EQ(Conversation::labelFor("BLN#"), "Bulletins");
    EXPECT_EQ(Conversation::labelFor("BLN#SKYWARN"), "SKYWARN");
    EXPECT_EQ(Conversation::labelFor("@COMPOSE"), "New Message");
    EXPECT_EQ(Conversation::labelFor("W1AW-5"), "W1AW-5");
}

TEST_F(ConversationTest, IncludesMessagesOfItsOwnConversation) {
    // A message with no conversation: the monitor groups include it and a direct conversation does
    // not.
    APRSMessage withNone = message("W1AW", "K1ABC");
    EXPECT_TRUE(Conversation::GROUP_MONITOR()->includes(withNone));
    EXPECT_TRUE(Conversation(std::nullopt).includes(withNone));
    EXPECT_FALSE(Conversation(std::string("W1AW")).includes(withNone));

    APRSMessage cq = message("W1AW", "QST");
    cq.conversation = Conversation::fromMessage(cq, own_);
    EXPECT_TRUE(Conversation::GROUP_CQ()->includes(cq));
    // The message's conversation is the CQ group, which differs from a direct "W1AW" in both kind
    // and key.
    EXPECT_FALSE(Conversation(std::string("W1AW")).includes(cq));
}

TEST_F(ConversationTest, OnlineWhileHeardWithinTheGhostingTime) {
    const Date now = dateFromSecondsSince1970(1'700'000'000);
    Conversation c(std::string("W1AW"));
    std::vector<bool> announced;
    // The observer records every assignment to online.
    auto watch = c.online.observe([&](const bool& online) { announced.push_back(online); });

    const struct {
        const char* name;
        std::optional<Date> lastHeard;
        bool online;
    } rows[] = {
        {"just heard", now, true},
        {"ten seconds in the future", now + 10s, true},
        {"exactly the ghosting time ago", now - 60s, true},
        {"a moment longer ago", now - 61s, false},
        {"never heard", std::nullopt, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        c.setLastHeard(row.lastHeard, now);
        EXPECT_EQ(c.online.get(), row.online);
    }
    // Five entries, one for each row, including repeated values, because each refresh assigns even
    // when nothing changed.
    EXPECT_EQ(announced, (std::vector<bool>{true, true, true, false, false}));

    // The ghosting time is read at every refresh.
    c.setLastHeard(now - 100s, now);
    EXPECT_FALSE(c.online.get());
    store_.set("station-ghosting-time", 120.0);
    c.refreshOnlineStatus(now);
    EXPECT_TRUE(c.online.get());
}

}  // namespace
}  // namespace tessaly
