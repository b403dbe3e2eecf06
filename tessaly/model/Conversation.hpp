#pragma once

// The thread an APRS message belongs to: the direct exchange with one other
// station, a bulletin group, the CQ group, the monitor view of all traffic, or
// the pseudo conversation in which a new message is composed.
//
// Keys:
//   "CQ"            the CQ group (messages to ALL, CQ and QST)
//   "BLN#"          the general bulletin group; "BLN#<group>" a named one
//   "*"             the monitor group (all traffic)
//   "@COMPOSE"      the new-message pseudo conversation
//   anything else   the other station's call, a direct conversation
//
// Held by std::shared_ptr and changed only on the thread or queue that holds
// it; observers of its observable properties run on the assigning thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/APRSMessage.hpp"
#include "tessaly/Callsign.hpp"
#include "tessaly/Date.hpp"
#include "tessaly/model/Observable.hpp"
#include "tessaly/model/Scope.hpp"

namespace tessaly {

class LocalStationMatcher;

class Conversation {
public:
    using MsgType = APRSMessage::MsgType;

    static constexpr std::string_view GROUP_PREFIX = "BLN#";
    static constexpr std::string_view KEY_GROUP_GENERAL_BULLETINS = "BLN#";
    static constexpr std::string_view KEY_GROUP_CQ = "CQ";
    static constexpr std::string_view KEY_GROUP_MONITOR = "*";
    static constexpr std::string_view KEY_COMPOSE = "@COMPOSE";

    // The image a conversation shows until the contacts give it one: a named
    // image that the windows draw as a neutral user picture.
    static constexpr std::string_view DEFAULT_CONTACT_PICTURE = "NSUser";

    // Shared groups, made once with the key initializer and no label.
    static const std::shared_ptr<Conversation>& GROUP_BULLETINS();
    static const std::shared_ptr<Conversation>& GROUP_CQ();
    static const std::shared_ptr<Conversation>& GROUP_MONITOR();
    // Key "@COMPOSE", marked isCompose.
    static const std::shared_ptr<Conversation>& CONVERSATION_COMPOSE();

    // From a stored or chosen key. No key is the monitor group labelled
    // "Monitor" that neither acknowledges nor notifies (whatever label is
    // given). Otherwise the label is the given one, or labelFor(key). Bulletin
    // and CQ keys make groups that neither acknowledge nor notify; "*" makes a
    // group that does both, like a direct conversation; every other key is
    // direct.
    explicit Conversation(std::optional<std::string> key, std::optional<std::string> label = std::nullopt);

    // The conversation a message belongs to, or none when it is neither from
    // nor to the local station (nor to a group): the CQ group for the
    // CQ_DESTINATIONS; "BLN#<group>" for a group message; for any other
    // message the direct conversation with the other station, keyed by its
    // call (the addressee of an own message, the sender of one to us), so a
    // message and the reply to it share one conversation. Own calls are those
    // of `matcher`; without one, Config's at the moment of the call.
    static std::shared_ptr<Conversation> fromMessage(const APRSMessage& message, const LocalStationMatcher& matcher);
    static std::shared_ptr<Conversation> fromMessage(const APRSMessage& message);

    // Display label of a key: the localized group names for no key, "*", "CQ",
    // "BLN#" and "@COMPOSE"; the group name of any other "BLN#..." key; the key
    // itself for everything else.
    static std::string labelFor(const std::optional<std::string>& key);

    const std::string& key() const { return key_; }
    const Observable<std::string>& label() const { return label_; }
    MsgType mtype() const { return mtype_; }
    bool isMonitor() const { return isMonitor_; }
    // The key.
    const std::string& addressee() const { return key_; }
    // Anything but direct.
    bool isGroup() const { return mtype_ != MsgType::direct; }

    // Where messages of this conversation may go.
    Scope scope = Scope::local();
    int64_t lastMessageNumber = 0;
    // Received messages are acknowledged.
    bool sendAck = true;
    std::vector<Callsign> digipeaterPath;
    // A new message raises a notification ("msg-notify-new-direct" when made).
    bool notify = false;
    int64_t maximumCharacters = 67;
    // A named bulletin group.
    bool isSubGroup = false;
    bool isCompose = false;

    // Last time the other station was heard; setting it refreshes `online`.
    const std::optional<Date>& lastHeard() const { return lastHeard_; }
    void setLastHeard(std::optional<Date> lastHeard);
    void setLastHeard(std::optional<Date> lastHeard, Date now);

    Observable<std::optional<Date>> lastSent;
    Observable<int64_t> unreadCount{0};
    Observable<bool> online{false};
    Observable<std::optional<std::string>> contactName;
    // A named image or an image file.
    Observable<std::optional<std::string>> contactPicture{std::string(DEFAULT_CONTACT_PICTURE)};

    // True for every message in the monitor group; otherwise whether the
    // message carries a conversation equal to this one.
    bool includes(const APRSMessage& message) const;

    // Online while lastHeard lies at most "station-ghosting-time" seconds from
    // now, in either direction. Always assigns, so observers hear every refresh.
    void refreshOnlineStatus();
    void refreshOnlineStatus(Date now);

    // Both direct or both not, and the same key (exact text).
    friend bool operator==(const Conversation& a, const Conversation& b) {
        return (a.mtype_ == MsgType::direct) == (b.mtype_ == MsgType::direct) && a.key_ == b.key_;
    }

private:
    struct FromMessage {};
    explicit Conversation(FromMessage);
    void startValues();

    Observable<std::string> label_;
    std::string key_;
    MsgType mtype_ = MsgType::direct;
    std::optional<Date> lastHeard_;
    bool isMonitor_ = false;
};

}  // namespace tessaly
