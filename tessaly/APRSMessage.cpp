/*
 * Builds, compares and describes APRS message values, splits and joins their number suffix around
 * "}", and writes two-character message numbers. The constructor fills every field except
 * conversation and the reply-ack pair, which keep their defaults, and queryReply builds outgoing
 * answers from it. The raw-value helpers map each stored enumeration to and from its database text
 * through the small lookup tables below.
 */
#include "tessaly/APRSMessage.hpp"

#include <chrono>
#include <utility>

#include "tessaly/model/Config.hpp"
#include "tessaly/model/Conversation.hpp"

namespace tessaly {

// The text argument becomes data; conversation stays null and replyAckCapable false until a caller
// sets them.
APRSMessage::APRSMessage(Uuid id, Callsign sender, std::optional<std::string> connectionId, Scope scope,
                         std::string addressee, MsgType type, Direction direction,
                         std::optional<std::string> bulletinId, std::optional<std::string> group, Status status,
                         std::optional<std::string> messageNumber, Date sentDate, bool unread, std::string text,
                         int retries, std::optional<std::string> signature, bool verified)
    : connectionId(std::move(connectionId)),
      scope(scope),
      sender(std::move(sender)),
      addressee(std::move(addressee)),
      type(type),
      direction(direction),
      bulletinId(std::move(bulletinId)),
      group(std::move(group)),
      status(status),
      messageNumber(std::move(messageNumber)),
      sentDate(sentDate),
      unread(unread),
      data(std::move(text)),
      signature(std::move(signature)),
      verified(verified),
      retries(retries),
      id_(id) {}

// The reply has a fresh id, no bulletin or group, no message number, and unread set to true.
APRSMessage APRSMessage::queryReply(const APRSMessage& query, std::string text, Date now) {
    return APRSMessage(Uuid::generate(), Config::localStationCallsign(), query.connectionId, query.scope,
                       query.sender.description(), MsgType::direct, Direction::outgoing, std::nullopt, std::nullopt,
                       Status::unacked, std::nullopt, now, true, std::move(text), 0);
}

// Uses the wall clock, so tests that need a fixed sentDate call the three-argument form.
APRSMessage APRSMessage::queryReply(const APRSMessage& query, std::string text) {
    return queryReply(query, std::move(text), std::chrono::system_clock::now());
}

std::optional<std::string> APRSMessage::messageNumberSuffix() const {
    if (!messageNumber) return std::nullopt;
    // Without the reply-ack flag the number goes out bare, e.g. "12".
    if (!replyAckCapable) return messageNumber;
    // A capable message with no reply-ack still ends in "}", e.g. "12}", so setMessageNumberSuffix
    // reads it back as capable with an empty reply-ack.
    return *messageNumber + "}" + replyAck.value_or(std::string());
}

void APRSMessage::setMessageNumberSuffix(std::optional<std::string> suffix) {
    if (!suffix) {
        messageNumber.reset();
        replyAck.reset();
        replyAckCapable = false;
        return;
    }
    // Exactly one "}" splits the text: "12}AB" gives number "12" and reply-ack "AB", and "12}"
    // gives "12" and "".
    const std::size_t brace = suffix->find('}');
    if (brace != std::string::npos && suffix->find('}', brace + 1) == std::string::npos) {
        messageNumber = suffix->substr(0, brace);
        replyAck = suffix->substr(brace + 1);
        replyAckCapable = true;
        return;
    }
    // Text with no "}" or with several, such as "1}2}3", becomes the whole number, and the earlier
    // reply-ack fields stay as they were.
    messageNumber = std::move(*suffix);
}

std::string APRSMessage::formatMessageNumber(int64_t number) {
    static constexpr std::string_view digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The C++ % keeps the sign of the dividend, so -1 % 1296 is -1, and adding 1296 moves it into
    // 0..1295. For example, 100 gives 100 / 36 = 2 and 100 % 36 = 28, which is "2S".
    int64_t value = number % 1296;
    if (value < 0) value += 1296;
    std::string text(2, '0');
    text[0] = digits[static_cast<std::size_t>(value / 36)];
    text[1] = digits[static_cast<std::size_t>(value % 36)];
    return text;
}

// Ack and rej lines show the number they answer instead of the text; every other type shows data.
std::string APRSMessage::description() const {
    std::string text = "from: " + sender.description() + " to: " + addressee;
    switch (type) {
        case MsgType::ack:
        case MsgType::rej:
            text += type == MsgType::ack ? " ack: " : " rej: ";
            text += messageNumber.value_or("NO MSGNUM");
            return text;
        default:
            return text + " msg: " + data;
    }
}

namespace {

// Conversations are shared objects that compare by their own rule (kind and
// key), so two decodings of one message are equal.
bool sameConversation(const std::shared_ptr<Conversation>& a, const std::shared_ptr<Conversation>& b) {
    // The pointer test covers two nulls and a shared object; otherwise both must be non-null and
    // equal by value.
    return a == b || (a && b && *a == *b);
}

}  // namespace

// Compares every field, including id, conversation by value and the reply-ack pair, so two
// messages with different ids are never equal.
bool operator==(const APRSMessage& a, const APRSMessage& b) {
    return a.id_ == b.id_ && a.connectionId == b.connectionId && a.scope == b.scope && a.sender == b.sender &&
           a.addressee == b.addressee && a.type == b.type && a.direction == b.direction &&
           sameConversation(a.conversation, b.conversation) && a.bulletinId == b.bulletinId && a.group == b.group &&
           a.status == b.status && a.messageNumber == b.messageNumber && a.sentDate == b.sentDate &&
           a.unread == b.unread && a.data == b.data && a.signature == b.signature && a.verified == b.verified &&
           a.retries == b.retries && a.replyAckCapable == b.replyAckCapable && a.replyAck == b.replyAck;
}

// ---- Stored enumerations ----------------------------------------------------

namespace {

// Linear scan; an unknown or differently cased text gives nullopt, so "ACK" is no MsgType but is a
// Status.
template <typename Enum, std::size_t N>
std::optional<Enum> fromRaw(std::string_view text, const std::array<std::pair<Enum, std::string_view>, N>& table) {
    for (const auto& [value, raw] : table) {
        if (raw == text) return value;
    }
    return std::nullopt;
}

template <typename Enum, std::size_t N>
std::string_view toRaw(Enum value, const std::array<std::pair<Enum, std::string_view>, N>& table) {
    for (const auto& [candidate, raw] : table) {
        if (candidate == value) return raw;
    }
    // An empty view appears only for a value missing from the table; each declared enumerator has
    // an entry.
    return {};
}

using MsgType = APRSMessage::MsgType;
using Direction = APRSMessage::Direction;
using Status = APRSMessage::Status;

// Ack and rej are stored in lower case, unlike the other types.
constexpr std::array<std::pair<MsgType, std::string_view>, 5> kMsgTypes{{
    {MsgType::direct, "DIRECT"},
    {MsgType::group, "GROUP"},
    {MsgType::nws, "NWS"},
    {MsgType::ack, "ack"},
    {MsgType::rej, "rej"},
}};

constexpr std::array<std::pair<Direction, std::string_view>, 2> kDirections{{
    {Direction::incoming, "IN"},
    {Direction::outgoing, "OUT"},
}};

constexpr std::array<std::pair<Status, std::string_view>, 5> kStatuses{{
    {Status::unacked, "UNACK"},
    {Status::pending, "PEND"},
    {Status::acknowledged, "ACK"},
    {Status::rejected, "REJ"},
    {Status::failed, "FAIL"},
}};

}  // namespace

// These overloads and the parsers below share one table per enumeration, so a text written here
// always reads back to the same value.
std::string_view rawValue(APRSMessage::MsgType type) { return toRaw(type, kMsgTypes); }
std::string_view rawValue(APRSMessage::Direction direction) { return toRaw(direction, kDirections); }
std::string_view rawValue(APRSMessage::Status status) { return toRaw(status, kStatuses); }

std::optional<APRSMessage::MsgType> msgTypeFromRawValue(std::string_view text) { return fromRaw(text, kMsgTypes); }
std::optional<APRSMessage::Direction> directionFromRawValue(std::string_view text) {
    return fromRaw(text, kDirections);
}
std::optional<APRSMessage::Status> statusFromRawValue(std::string_view text) { return fromRaw(text, kStatuses); }

}  // namespace tessaly
