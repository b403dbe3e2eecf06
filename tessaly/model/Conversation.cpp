/*
 * Builds conversations in three ways: from a key through the public constructor, from a message
 * through fromMessage, and as shared groups that function-local statics make once. Both
 * constructors first read the notify default from Config's store. They then set the key, the type
 * and the ack and notify flags from the key or the message kind. Last, they set the label through
 * labelFor, which asks for localized group names and falls back to English defaults. Online status
 * is worked out again from lastHeard and the ghosting-time preference on each setLastHeard or
 * refreshOnlineStatus call.
 */
#include "tessaly/model/Conversation.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "tessaly/Errors.hpp"
#include "tessaly/model/Config.hpp"
#include "tessaly/model/LocalStationMatcher.hpp"
#include "tessaly/platform/Defaults.hpp"
#include "tessaly/platform/LocalizedStrings.hpp"

namespace tessaly {

namespace {

// A lookup that returns the key itself counts as having no translation, so the default is used;
// for example "msg.group.cq" with no entry gives "CQ".
std::string localized(std::string_view key, std::string_view defaultText) {
    const std::string text = LocalizedStrings::standard().localizedString(key);
    return text == key ? std::string(defaultText) : text;
}

// substr clamps to the text's length, so "BL" against "BLN#" compares "BL" with "BLN#" and gives
// false instead of throwing.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// A call's text form without the used mark, the key of its direct
// conversation.
std::string directKey(const Callsign& callsign) {
    std::string text = callsign.description();
    // Only the single last character of the description is dropped, which for a used call is the
    // mark.
    if (callsign.used()) text.pop_back();
    return text;
}

std::shared_ptr<Conversation> makeShared(std::string_view key) {
    return std::make_shared<Conversation>(std::string(key));
}

}  // namespace

const std::shared_ptr<Conversation>& Conversation::GROUP_BULLETINS() {
    // A function-local static is built on the first call, and the language makes that happen once
    // even when first calls run at the same time; no label is passed, so labelFor names it.
    static const std::shared_ptr<Conversation> group = makeShared(KEY_GROUP_GENERAL_BULLETINS);
    return group;
}

const std::shared_ptr<Conversation>& Conversation::GROUP_CQ() {
    static const std::shared_ptr<Conversation> group = makeShared(KEY_GROUP_CQ);
    return group;
}

const std::shared_ptr<Conversation>& Conversation::GROUP_MONITOR() {
    static const std::shared_ptr<Conversation> group = makeShared(KEY_GROUP_MONITOR);
    return group;
}

const std::shared_ptr<Conversation>& Conversation::CONVERSATION_COMPOSE() {
    // The lambda sets isCompose before the object is stored, and the key matches no group key, so
    // the type stays direct.
    static const std::shared_ptr<Conversation> compose = [] {
        auto conversation = makeShared(KEY_COMPOSE);
        conversation->isCompose = true;
        return conversation;
    }();
    return compose;
}

void Conversation::startValues() {
    // Read at each construction, so a changed preference affects only conversations made
    // afterwards.
    notify = Config::store().boolForKey(kPrefMsgNotifyNewDirect);
}

Conversation::Conversation(FromMessage) { startValues(); }

Conversation::Conversation(std::optional<std::string> key, std::optional<std::string> label) {
    startValues();
    // With no key, the ack and notify flags are switched off and the label is fixed, whatever
    // label was given.
    if (!key) {
        key_ = std::string(KEY_GROUP_MONITOR);
        mtype_ = MsgType::group;
        label_.set("Monitor");
        isMonitor_ = true;
        sendAck = false;
        notify = false;
        return;
    }
    key_ = std::move(*key);
    isMonitor_ = key_ == KEY_GROUP_MONITOR;
    label_.set(label ? std::move(*label) : labelFor(key_));
    if (startsWith(key_, GROUP_PREFIX)) {
        mtype_ = MsgType::group;
        sendAck = false;
        notify = false;
        // At least two characters must follow the prefix: "BLN#X" is not a sub group, while
        // "BLN#WX" is.
        isSubGroup = key_.size() >= GROUP_PREFIX.size() + 2;
    } else if (key_ == KEY_GROUP_CQ) {
        mtype_ = MsgType::group;
        sendAck = false;
        notify = false;
    } else {
        mtype_ = isMonitor_ ? MsgType::group : MsgType::direct;
    }
}

std::shared_ptr<Conversation> Conversation::fromMessage(const APRSMessage& message) {
    return fromMessage(message, *Config::localStationMatcher());
}

std::shared_ptr<Conversation> Conversation::fromMessage(const APRSMessage& message,
                                                        const LocalStationMatcher& matcher) {
    // make_shared cannot reach the private constructor, so the object is allocated with new and
    // handed straight to the shared_ptr.
    auto conversation = std::shared_ptr<Conversation>(new Conversation(FromMessage{}));
    Conversation& c = *conversation;
    c.lastSent.set(message.sentDate);

    const auto& cq = APRSMessage::CQ_DESTINATIONS;
    // The CQ test comes first, so a group message addressed to CQ still lands in the CQ group.
    if (std::find(cq.begin(), cq.end(), message.addressee) != cq.end()) {
        c.key_ = std::string(KEY_GROUP_CQ);
        c.mtype_ = MsgType::group;
        c.notify = false;
        c.sendAck = false;
    } else if (message.type == MsgType::group) {
        c.mtype_ = MsgType::group;
        // A missing or empty group text gives the key "BLN#", the general bulletin group, and
        // leaves isSubGroup false.
        c.isSubGroup = message.group && !message.group->empty();
        c.key_ = std::string(GROUP_PREFIX) + message.group.value_or("");
        c.notify = false;
        c.sendAck = false;
    } else if (matcher.matches(message.sender)) {
        // Keyed like the reply will be (by the other station's call, "-0" and
        // a used mark dropped), and direct like it, so both share one thread.
        c.mtype_ = MsgType::direct;
        try {
            c.key_ = directKey(Callsign(message.addressee));
        } catch (const ParsingError&) {
            // An addressee that fails to parse becomes the key exactly as received.
            c.key_ = message.addressee;
        }
    } else if (matcher.matches(std::string_view(message.addressee))) {
        c.key_ = directKey(message.sender);
        c.mtype_ = MsgType::direct;
    } else {
        // Neither end is an own call and the message is not to a group, so no conversation is
        // made.
        return nullptr;
    }
    c.isMonitor_ = false;
    c.label_.set(labelFor(c.key_));
    return conversation;
}

std::string Conversation::labelFor(const std::optional<std::string>& key) {
    if (!key || *key == KEY_GROUP_MONITOR) return localized("msg.group.monitor", "Monitor");
    if (*key == KEY_GROUP_CQ) return localized("msg.group.cq", "CQ");
    if (*key == KEY_GROUP_GENERAL_BULLETINS) return localized("msg.group.bulletins", "Bulletins");
    if (*key == KEY_COMPOSE) return localized("msg.group.new-message", "New Message");
    // "BLN#SKYWARN" gives "SKYWARN"; the bare "BLN#" was already handled above.
    if (startsWith(*key, GROUP_PREFIX)) return key->substr(GROUP_PREFIX.size());
    return *key;
}

void Conversation::setLastHeard(std::optional<Date> lastHeard) {
    lastHeard_ = lastHeard;
    refreshOnlineStatus();
}

void Conversation::setLastHeard(std::optional<Date> lastHeard, Date now) {
    lastHeard_ = lastHeard;
    refreshOnlineStatus(now);
}

bool Conversation::includes(const APRSMessage& message) const {
    if (isMonitor_) return true;
    // A message without a conversation is never included, except by the monitor group.
    return message.conversation && *message.conversation == *this;
}

void Conversation::refreshOnlineStatus() { refreshOnlineStatus(std::chrono::system_clock::now()); }

void Conversation::refreshOnlineStatus(Date now) {
    if (!lastHeard_) {
        online.set(false);
        return;
    }
    // fabs makes a lastHeard in the future count the same as the past. With a ghosting time of 60,
    // 60 s away is online and 61 s is not.
    const double seconds = std::fabs(std::chrono::duration<double>(now - *lastHeard_).count());
    online.set(seconds <= Config::store().doubleForKey(kPrefStationGhostingTime));
}

// Uses the Config matcher of the moment, through the one-argument fromMessage.
std::shared_ptr<Conversation> conversationFor(const APRSMessage& message) {
    return Conversation::fromMessage(message);
}

}  // namespace tessaly
