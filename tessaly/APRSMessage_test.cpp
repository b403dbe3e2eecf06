/*
 * Checks APRSMessage as a plain value: two-digit base-36 message numbers, splitting and reading
 * back a "number}reply-ack" suffix, the raw texts of its enumerations, the description line,
 * copying and equality, and the reply to a query. Each test starts from makeMessage, a direct
 * outgoing message from N0CALL-7 to N1CALL, and changes only the fields it checks.
 */
#include "tessaly/APRSMessage.hpp"

#include <gtest/gtest.h>

#include "tessaly/model/Config.hpp"

#include <optional>
#include <string>

namespace tessaly {
namespace {

using MsgType = APRSMessage::MsgType;
using Direction = APRSMessage::Direction;
using Status = APRSMessage::Status;

// Each call draws a new id from Uuid::generate, so two results differ in id even with equal type
// and text. The retry count of 4 is what the query reply test expects to see reset to 0.
APRSMessage makeMessage(MsgType type = MsgType::direct, std::string text = "Hello") {
    return APRSMessage(Uuid::generate(), Callsign("N0CALL-7"), std::nullopt, Scope::all(), "N1CALL", type,
                       Direction::outgoing, std::nullopt, std::nullopt, Status::unacked, std::nullopt, Date{}, false,
                       std::move(text), 4);
}

TEST(APRSMessage, FormatsMessageNumbersInTwoBase36Digits) {
    // Numbers wrap modulo 36 * 36 = 1296, with digits 0-9 then A-Z: 36 is "10", 1297 wraps to 1
    // and gives "01", and -1 wraps up to 1295, "ZZ".
    const std::pair<int64_t, std::string> rows[] = {
        {0, "00"}, {5, "05"}, {35, "0Z"}, {36, "10"}, {1295, "ZZ"}, {1296, "00"}, {1297, "01"}, {-1, "ZZ"},
    };
    for (const auto& [number, expected] : rows) {
        SCOPED_TRACE(number);
        EXPECT_EQ(APRSMessage::formatMessageNumber(number), expected);
    }
}

TEST(APRSMessage, MessageNumberSuffixSplitsAtASingleClosingBrace) {
    struct Row {
        std::optional<std::string> suffix;
        std::optional<std::string> number;
        std::optional<std::string> replyAck;
        bool replyAckCapable;
        std::optional<std::string> readBack;
    };
    // Only exactly one '}' splits: "05}" and "}" give an empty reply-ack yet still mark the
    // message capable, while "x}y}z" stays whole as the number. Every row reads back as it was
    // set.
    const Row rows[] = {
        {"12", "12", std::nullopt, false, "12"},
        {"3}AB", "3", "AB", true, "3}AB"},
        {"05}", "05", "", true, "05}"},
        {"}", "", "", true, "}"},
        {"x}y}z", "x}y}z", std::nullopt, false, "x}y}z"},
        {std::nullopt, std::nullopt, std::nullopt, false, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.suffix.value_or("<none>"));
        APRSMessage message = makeMessage();
        message.setMessageNumberSuffix(row.suffix);
        EXPECT_EQ(message.messageNumber, row.number);
        EXPECT_EQ(message.replyAck, row.replyAck);
        EXPECT_EQ(message.replyAckCapable, row.replyAckCapable);
        EXPECT_EQ(message.messageNumberSuffix(), row.readBack);
    }
}

TEST(APRSMessage, SuffixWithoutASingleBraceKeepsTheReplyAckFields) {
    // A two-brace suffix replaces only messageNumber and keeps the reply-ack fields set by "3}AB";
    // an absent suffix clears all three.
    APRSMessage message = makeMessage();
    message.setMessageNumberSuffix("3}AB");
    message.setMessageNumberSuffix("a}b}c");
    EXPECT_EQ(message.messageNumber, "a}b}c");
    EXPECT_EQ(message.replyAck, "AB");
    EXPECT_TRUE(message.replyAckCapable);
    // An absent reply-ack reads as empty text behind the brace.
    message.replyAck.reset();
    EXPECT_EQ(message.messageNumberSuffix(), "a}b}c}");
    message.setMessageNumberSuffix(std::nullopt);
    EXPECT_EQ(message.messageNumber, std::nullopt);
    EXPECT_EQ(message.replyAck, std::nullopt);
    EXPECT_FALSE(message.replyAckCapable);
}

TEST(APRSMessage, StoredEnumerationsRoundTripTheirRawTexts) {
    for (MsgType type : {MsgType::direct, MsgType::group, MsgType::nws, MsgType::ack, MsgType::rej}) {
        EXPECT_EQ(msgTypeFromRawValue(rawValue(type)), type);
    }
    for (Direction direction : {Direction::incoming, Direction::outgoing}) {
        EXPECT_EQ(directionFromRawValue(rawValue(direction)), direction);
    }
    for (Status status : {Status::unacked, Status::pending, Status::acknowledged, Status::rejected, Status::failed}) {
        EXPECT_EQ(statusFromRawValue(rawValue(status)), status);
    }
    // These checks pin the exact stored words, whose case differs between enumerations.
    EXPECT_EQ(rawValue(MsgType::direct), "DIRECT");
    EXPECT_EQ(rawValue(MsgType::ack), "ack");
    EXPECT_EQ(rawValue(Direction::incoming), "IN");
    EXPECT_EQ(rawValue(Status::pending), "PEND");
    // Compared exactly: the stored words differ in case between enumerations.
    EXPECT_EQ(msgTypeFromRawValue("ACK"), std::nullopt);
    EXPECT_EQ(msgTypeFromRawValue("direct"), std::nullopt);
    EXPECT_EQ(statusFromRawValue("ack"), std::nullopt);
    EXPECT_EQ(directionFromRawValue(""), std::nullopt);
}

TEST(APRSMessage, DescriptionNamesTheKind) {
    APRSMessage text = makeMessage(MsgType::direct, "Hi there");
    EXPECT_EQ(text.description(), "from: N0CALL-7 to: N1CALL msg: Hi there");
    // An ack or rej shows its messageNumber where a text message shows its data, and "NO MSGNUM"
    // while the number is absent.
    APRSMessage ack = makeMessage(MsgType::ack, "");
    EXPECT_EQ(ack.description(), "from: N0CALL-7 to: N1CALL ack: NO MSGNUM");
    ack.messageNumber = "12";
    EXPECT_EQ(ack.description(), "from: N0CALL-7 to: N1CALL ack: 12");
    APRSMessage rej = makeMessage(MsgType::rej, "");
    rej.messageNumber = "AB";
    EXPECT_EQ(rej.description(), "from: N0CALL-7 to: N1CALL rej: AB");
}

TEST(APRSMessage, IsARegularValue) {
    APRSMessage a = makeMessage();
    APRSMessage b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.messageId(), a.id().toString());
    b.data = "other";
    EXPECT_NE(a, b);
    b = a;
    // A new id alone makes an otherwise identical copy unequal.
    b.setId(Uuid::generate());
    EXPECT_NE(a, b);
}

TEST(APRSMessage, QueryReplyGoesBackToTheAskingStation) {
    APRSMessage query = makeMessage(MsgType::direct, "?APRSP");
    query.direction = Direction::incoming;
    query.connectionId = "kiss-1";
    query.scope = Scope::local();
    query.messageNumber = "12";
    query.signature = "abcd";
    query.replyAckCapable = true;
    // The local call is global configuration; it is put back right after queryReply, before any
    // assertion, so later tests start from the saved value.
    const Callsign before = Config::localStationCallsign();
    Config::setLocalStationCallsign(Callsign("N1CALL-9"));
    const Date now = Date(std::chrono::seconds(1704110400));
    const APRSMessage reply = APRSMessage::queryReply(query, "N1CALL-9 is here", now);
    Config::setLocalStationCallsign(before);

    // The reply keeps the query's connection and scope but drops its message number, signature and
    // reply-ack capability.
    EXPECT_NE(reply.id(), query.id());
    EXPECT_EQ(reply.sender, Callsign("N1CALL-9"));
    EXPECT_EQ(reply.addressee, "N0CALL-7");
    EXPECT_EQ(reply.connectionId, "kiss-1");
    EXPECT_EQ(reply.scope, Scope::local());
    EXPECT_EQ(reply.type, MsgType::direct);
    EXPECT_EQ(reply.direction, Direction::outgoing);
    EXPECT_EQ(reply.status, Status::unacked);
    EXPECT_EQ(reply.sentDate, now);
    EXPECT_TRUE(reply.unread);
    EXPECT_EQ(reply.data, "N1CALL-9 is here");
    EXPECT_EQ(reply.retries, 0);
    EXPECT_EQ(reply.messageNumber, std::nullopt);
    EXPECT_EQ(reply.signature, std::nullopt);
    EXPECT_FALSE(reply.replyAckCapable);
    EXPECT_EQ(reply.conversation, nullptr);
}

}  // namespace
}  // namespace tessaly
