#pragma once

// One APRS message: a short text to a station, a group or everybody, an
// acknowledgement or a rejection. The payload (after the ":" identifier):
//
//   | addressee, 9 chars, blank-filled | ":" | body                          |
//
//   text body:  text (<= 67 chars) [ "\S" signature ] [ "{" suffix ]
//   ack / rej:  "ack" suffix  |  "rej" suffix
//   suffix:     number (1-5 letters or digits) [ "}" reply-ack ]
//
// Addressees "BLN<id>[<group>]" are bulletins and announcements ("BLN3",
// "BLN4WX", "BLNQ"); "ALL", "CQ" and "QST" are group messages. The packet codec
// reads and writes the payload; this value carries what it holds.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tessaly/Bytes.hpp"
#include "tessaly/Callsign.hpp"
#include "tessaly/Date.hpp"
#include "tessaly/SymmetricKey.hpp"
#include "tessaly/model/Scope.hpp"
#include "tessaly/model/Unique.hpp"
#include "tessaly/platform/Uuid.hpp"

namespace tessaly {

class Conversation;  // tessaly/model/Conversation.hpp

class APRSMessage : public Unique {
public:
    // Stored in the message database by their raw texts (msgTypeRawValue() ...).
    enum class MsgType : uint8_t { direct, group, nws, ack, rej };
    enum class Direction : uint8_t { incoming, outgoing };
    enum class Status : uint8_t { unacked, pending, acknowledged, rejected, failed };

    // Addressees that make a received message a group message.
    static constexpr std::array<std::string_view, 3> CQ_DESTINATIONS{"ALL", "CQ", "QST"};
    // Addressee of what-is-near requests.
    static constexpr std::string_view QRU_ADDRESS = "QRU";
    // Addressee of tactical-name assignments.
    static constexpr std::string_view TACTICAL_ADDRESS = "TACTICAL";
    // Longest message text in characters; also bounds text plus signature.
    static constexpr std::size_t MAX_CHARS = 67;
    static constexpr std::size_t MAX_CHARS_D7 = 45;
    static constexpr std::size_t MAX_CHARS_D700 = 64;

    // The memberwise constructor. No conversation, no reply-ack.
    APRSMessage(Uuid id, Callsign sender, std::optional<std::string> connectionId, Scope scope,
                std::string addressee, MsgType type, Direction direction, std::optional<std::string> bulletinId,
                std::optional<std::string> group, Status status, std::optional<std::string> messageNumber,
                Date sentDate, bool unread, std::string text, int retries,
                std::optional<std::string> signature = std::nullopt, bool verified = false);

    // The answer to a query message received from another station: from the
    // local station's call to the query's sender, direct, outgoing, unnumbered,
    // no retries, on the query's connection and scope.
    static APRSMessage queryReply(const APRSMessage& query, std::string text, Date now);
    static APRSMessage queryReply(const APRSMessage& query, std::string text);

    // ---- Record ------------------------------------------------------------

    const Uuid& id() const override { return id_; }
    void setId(const Uuid& id) { id_ = id; }
    // The id in its upper-case text form.
    std::string messageId() const { return id_.toString(); }

    std::optional<std::string> connectionId;
    Scope scope;
    Callsign sender;
    // Without surrounding blanks: a call, a group word, "BLN..", "QRU",
    // "TACTICAL", or the query word of a received "?" query.
    std::string addressee;
    MsgType type = MsgType::direct;
    Direction direction = Direction::incoming;
    std::shared_ptr<Conversation> conversation;
    // The character after "BLN".
    std::optional<std::string> bulletinId;
    // The characters after the bulletin id.
    std::optional<std::string> group;
    Status status = Status::unacked;
    // The part of the suffix before "}".
    std::optional<std::string> messageNumber;
    Date sentDate;
    bool unread = true;
    // The text, without number; a received signature stays in it until verify().
    std::string data;
    std::optional<std::string> signature;
    bool verified = false;
    // Transmissions the message service still makes; it sends while >= 1.
    int retries = 0;
    // The number was written as "{nn}" (with or without an ack behind it).
    bool replyAckCapable = false;
    // The acknowledgement carried behind the "}" (may be empty).
    std::optional<std::string> replyAck;

    // What follows "{" (or "ack"/"rej") on the wire: the number, then "}" and
    // the reply-ack when replyAckCapable. Assigning text with exactly one "}"
    // sets number and reply-ack; any other text is the number alone (reply-ack
    // fields kept); nothing clears all three.
    std::optional<std::string> messageNumberSuffix() const;
    void setMessageNumberSuffix(std::optional<std::string> suffix);

    // The number modulo 1296 in two base-36 digits, 0-9 and A-Z: 5 -> "05",
    // 36 -> "10", 1295 -> "ZZ", 1296 -> "00". Negative numbers count from 1296
    // down (-1 -> "ZZ").
    static std::string formatMessageNumber(int64_t number);

    // "from: N0CALL to: N1CALL msg: text", "... ack: 12", "... rej: NO MSGNUM".
    std::string description() const;

    // ---- Signatures (APRSMessageSignature.cpp) --------------------------
    //
    // HMAC-MD5 over: minutes since 1970 (UTC, 32-bit big-endian) of the moment
    // given, then "SENDER>ADDRESSEE:text". On the wire the signature follows
    // the text as "\S" and the 16-byte hash in ASCII85 (4 to 20 characters).

    // The bytes signed at `now`.
    Bytes signableContent(Date now) const;
    Bytes signableContent() const;
    // Sets `signature` unless text, "\S" and signature would exceed MAX_CHARS.
    void sign(const SymmetricKey& key, Date now);
    void sign(const SymmetricKey& key);
    // The text ends in "\S" and 4 to 20 characters (no line breaks).
    bool hasSignature() const;
    // Moves a signature at the end of the text into `signature` and sets
    // `verified`: true when it matches a signature made at most maxRetryAge
    // before `now` (retries and a minute boundary between signing and
    // verifying are fine). Nothing changes when the text holds no signature.
    void verify(const SymmetricKey& key, Date now);
    void verify(const SymmetricKey& key);

    friend bool operator==(const APRSMessage& a, const APRSMessage& b);

private:
    Uuid id_;
};

// Raw texts of the stored enumerations; exact, case-sensitive.
std::string_view rawValue(APRSMessage::MsgType type);
std::string_view rawValue(APRSMessage::Direction direction);
std::string_view rawValue(APRSMessage::Status status);
std::optional<APRSMessage::MsgType> msgTypeFromRawValue(std::string_view text);
std::optional<APRSMessage::Direction> directionFromRawValue(std::string_view text);
std::optional<APRSMessage::Status> statusFromRawValue(std::string_view text);

// The conversation a message belongs to, or none: the CQ group for
// CQ_DESTINATIONS, the bulletin group "BLN#<group>" for a group message, the
// direct conversation with the other station when one side is the local
// station. Provided by the station model.
std::shared_ptr<Conversation> conversationFor(const APRSMessage& message);

}  // namespace tessaly
