/*
 * Checks the message codec in both directions: TNC2 lines and AX.25 frames are decoded into
 * packets whose message fields are compared, and messages are encoded back to compare the wire
 * text. decodeLine and encodePayload wrap the codec in a fixed packet so each test deals only with
 * the payload after the header. The tests cover the acknowledgement grammar, bulletins and group
 * addressees, blank trimming, Latin-1 fallback, the packet fields the decoded message takes,
 * malformed addressee fields, field cutting and padding, and the errors raised when an encode
 * lacks data.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tessaly/APRSMessage.hpp"
#include "tessaly/APRSPacket.hpp"
#include "tessaly/Errors.hpp"

namespace tessaly {
namespace {

using MsgType = APRSMessage::MsgType;

// The fixed header gives source N0CALL-7, destination APRS and path WIDE2-1, so the payload must
// start with its own ":" data type identifier, as every row below does.
std::shared_ptr<APRSPacket> decodeLine(std::string_view payload) {
    return APRSPacket::fromTNC2("N0CALL-7>APRS,WIDE2-1:" + std::string(payload));
}

// The payload a fresh packet carrying `message` is encoded to.
std::string encodePayload(const APRSMessage& message, APRSDataType type = APRSDataType::MESSAGE) {
    // A packet made here has no message of its own; setting dataType to MESSAGE picks the message
    // encoder.
    auto packet = APRSPacket::make(Callsign("N0CALL-7"));
    packet->dataType = type;
    packet->message = std::make_shared<APRSMessage>(message);
    // The whole TNC2 line is built, then cut after its first ':', the header separator, so the
    // result keeps the payload's leading ':'. For ":N1CALL   :x" the line is "N0CALL-7>...::N1CALL
    // :x" and the result is ":N1CALL   :x".
    const Bytes line = packet->toBytes(PacketFormat::TNC2);
    const std::string text = stringOf(line);
    return text.substr(text.find(':') + 1);
}

// An outgoing direct message with scope all, an empty Date, unread false and 4 retries; only
// addressee, text and type vary between callers.
APRSMessage outgoing(std::string addressee, std::string text, MsgType type = MsgType::direct) {
    return APRSMessage(Uuid::generate(), Callsign("N0CALL-7"), std::nullopt, Scope::all(), std::move(addressee), type,
                       APRSMessage::Direction::outgoing, std::nullopt, std::nullopt, APRSMessage::Status::unacked,
                       std::nullopt, Date{}, false, std::move(text), 4);
}

TEST(MessageCodec, DecodesBodiesAndWritesThemBack) {
    // One decode case; the decoded message is compared field by field, then re-encoded and
    // compared with encoded, or with payload when encoded is absent.
    struct Row {
        std::string payload;
        std::string addressee;
        MsgType type;
        std::string text;
        std::optional<std::string> number;
        std::optional<std::string> replyAck;
        bool replyAckCapable;
        std::optional<std::string> bulletinId;
        std::optional<std::string> group;
        std::optional<std::string> encoded;  // when it differs from the payload
    };
    const std::optional<std::string> none;
    // Traced cases: "Hi{05}" gives number "05", an empty reply-ack and replyAckCapable true.
    // "ACK12" stays direct because the "ack"/"rej" test is case-sensitive. "Hello {12" keeps its
    // inner blank because the body is trimmed before the split at '{'. "a{b{c" splits at the last
    // '{'. "x{x}y}z" leaves the whole "x}y}z" as the number, with no reply-ack. "BLN4WX" takes one
    // character as bulletin id and the rest as group. "qst" is direct because addressees are
    // matched exactly. A tab in the addressee is trimmed, and encoding pads with blanks instead.
    const std::vector<Row> rows = {
        {":N1CALL   :Hello{12", "N1CALL", MsgType::direct, "Hello", "12", none, false, none, none, none},
        {":N1CALL   :Hi{3}AB", "N1CALL", MsgType::direct, "Hi", "3", "AB", true, none, none, none},
        {":N1CALL   :Hi{05}", "N1CALL", MsgType::direct, "Hi", "05", "", true, none, none, none},
        {":N1CALL   :Re: meeting{AB}CD", "N1CALL", MsgType::direct, "Re: meeting", "AB", "CD", true, none, none,
         none},
        {":N1CALL   :ack12", "N1CALL", MsgType::ack, "", "12", none, false, none, none, none},
        {":N1CALL   :ack12}AB", "N1CALL", MsgType::ack, "", "12", "AB", true, none, none, none},
        {":N1CALL   :ackAB}", "N1CALL", MsgType::ack, "", "AB", "", true, none, none, none},
        {":N1CALL   :rejZZ", "N1CALL", MsgType::rej, "", "ZZ", none, false, none, none, none},
        {":N1CALL   :ack12345", "N1CALL", MsgType::ack, "", "12345", none, false, none, none, none},
        {":N1CALL   :ACK12", "N1CALL", MsgType::direct, "ACK12", none, none, false, none, none, none},
        {":N1CALL   :73", "N1CALL", MsgType::direct, "73", none, none, false, none, none, none},
        {":N1CALL   :", "N1CALL", MsgType::direct, "", none, none, false, none, none, none},
        {":N1CALL   :Hello {12", "N1CALL", MsgType::direct, "Hello ", "12", none, false, none, none, none},
        {":N1CALL   :  padded  ", "N1CALL", MsgType::direct, "padded", none, none, false, none, none,
         ":N1CALL   :padded"},
        {":N1CALL   :a{b{c", "N1CALL", MsgType::direct, "a{b", "c", none, false, none, none, none},
        {":N1CALL   :x{x}y}z", "N1CALL", MsgType::direct, "x", "x}y}z", none, false, none, none, none},
        {":BLN3     :Net tonight", "BLN3", MsgType::group, "Net tonight", none, none, false, "3", none, none},
        {":BLN4WX   :Storm warning", "BLN4WX", MsgType::group, "Storm warning", none, none, false, "4", "WX",
         none},
        {":BLNQ     :Announcement", "BLNQ", MsgType::group, "Announcement", none, none, false, "Q", none, none},
        {":BLN      :No id", "BLN", MsgType::group, "No id", none, none, false, none, none, none},
        {":QST      :Hello all", "QST", MsgType::group, "Hello all", none, none, false, none, none, none},
        {":ALL      :Hello", "ALL", MsgType::group, "Hello", none, none, false, none, none, none},
        {":CQ       :Anyone?", "CQ", MsgType::group, "Anyone?", none, none, false, none, none, none},
        {":qst      :lower case", "qst", MsgType::direct, "lower case", none, none, false, none, none, none},
        // Weather service messages are received as ordinary direct messages.
        {":NWS-WARN :SVRTSTORM until 2300", "NWS-WARN", MsgType::direct, "SVRTSTORM until 2300", none, none,
         false, none, none, none},
        {":N0CALL\t  :tab", "N0CALL", MsgType::direct, "tab", none, none, false, none, none,
         ":N0CALL   :tab"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.payload);
        auto packet = decodeLine(row.payload);
        // The ':' identifier at the start of the payload makes every row a MESSAGE packet,
        // whatever its body.
        EXPECT_EQ(packet->dataType, APRSDataType::MESSAGE);
        ASSERT_TRUE(packet->message);
        const APRSMessage& m = *packet->message;
        EXPECT_EQ(m.addressee, row.addressee);
        EXPECT_EQ(m.type, row.type);
        EXPECT_EQ(m.data, row.text);
        EXPECT_EQ(m.messageNumber, row.number);
        EXPECT_EQ(m.replyAck, row.replyAck);
        EXPECT_EQ(m.replyAckCapable, row.replyAckCapable);
        EXPECT_EQ(m.bulletinId, row.bulletinId);
        EXPECT_EQ(m.group, row.group);
        // The body is the message: nothing is left for the comment.
        EXPECT_EQ(packet->comment, std::nullopt);
        // This is the round trip: only the "  padded  " and tab rows encode differently, since
        // trimming loses their blanks.
        EXPECT_EQ(encodePayload(m), row.encoded.value_or(row.payload));
    }
}

// Only "ack"/"rej" with a message number in the APRS form is an
// acknowledgement; any other text that starts so is a message.
TEST(MessageCodec, TextsStartingWithAckOrRejAreMessages) {
    // Each body fails the acknowledgement grammar: "ack" and "rej" have no number, "ack 12",
    // "ack12 " and "ack-1" hold non-alphanumerics, "ack123456" has six characters where five is
    // the limit, "ack1}2}3" has a '}' in its reply-ack, "ack12}ABCDEF" has a six-character
    // reply-ack, and "rejected{7" has letters past "rej" that are not a number.
    const std::string bodies[] = {
        "acknowledged, thanks", "ack", "rej", "ack 12", "ack123456", "ack12 ", "ack1}2}3", "ack12}ABCDEF",
        "rejected{7", "ack-1",
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        auto packet = decodeLine(":N1CALL   :" + body);
        ASSERT_TRUE(packet->message);
        EXPECT_EQ(packet->message->type, MsgType::direct);
    }
    // With no '{' the whole trimmed body is the text and no message number is set.
    auto packet = decodeLine(":N1CALL   :acknowledged, thanks");
    EXPECT_EQ(packet->message->data, "acknowledged, thanks");
    EXPECT_EQ(packet->message->messageNumber, std::nullopt);
    // Here the body falls through to the text path, so the split at '{' gives text "rejected" and
    // number "7".
    packet = decodeLine(":N1CALL   :rejected{7");
    EXPECT_EQ(packet->message->data, "rejected");
    EXPECT_EQ(packet->message->messageNumber, "7");
}

TEST(MessageCodec, DecodedMessageTakesThePacketsIdentityAndTime) {
    // The connection "kiss-1" passed to decode should reach the message, along with the packet's
    // id, sender, scope and timestamp.
    auto packet = APRSPacket::decode(std::nullopt, Callsign("N0CALL-7"), std::string("kiss-1"), Callsign("APRS"), {},
                                     bytesOf(":N1CALL   :Hi{1"), std::nullopt);
    ASSERT_TRUE(packet->message);
    const APRSMessage& m = *packet->message;
    EXPECT_EQ(m.id(), packet->id());
    EXPECT_EQ(m.sender, Callsign("N0CALL-7"));
    EXPECT_EQ(m.connectionId, "kiss-1");
    EXPECT_EQ(m.scope, packet->scope);
    EXPECT_EQ(m.sentDate, packet->timestamp);
    EXPECT_EQ(m.direction, APRSMessage::Direction::incoming);
    EXPECT_EQ(m.status, APRSMessage::Status::unacked);
    EXPECT_TRUE(m.unread);
    // 4 is the retry count the decoder passes in, and unread is true because the decoder builds
    // incoming messages unread.
    EXPECT_EQ(m.retries, 4);
    EXPECT_EQ(m.signature, std::nullopt);
    EXPECT_FALSE(m.verified);

    // The packet's connection setter is expected to reach the message it already holds, not only
    // the packet.
    packet->setConnectionId(std::string("aprsis"));
    EXPECT_EQ(packet->message->connectionId, "aprsis");

    // The part after "MESSAGE" is " > " followed by the message's own description, as
    // messageDescriptionSuffix builds it when a message is present.
    EXPECT_EQ(packet->description(), "MESSAGE > from: N0CALL-7 to: N1CALL msg: Hi");
    auto copy = APRSPacket::copy(*packet);
    ASSERT_TRUE(copy->message);
    // The copy holds a different message object that compares equal, so changing one packet's
    // message leaves the other's alone.
    EXPECT_NE(copy->message, packet->message);
    EXPECT_EQ(*copy->message, *packet->message);
}

TEST(MessageCodec, ASignatureStaysInTheDecodedText) {
    // The decoder does not split off "\S" and what follows it: the signature stays in the text,
    // and hasSignature is expected to find it there.
    auto packet = decodeLine(":N1CALL   :Meet at 5\\S!!!!#{12");
    ASSERT_TRUE(packet->message);
    EXPECT_EQ(packet->message->data, "Meet at 5\\S!!!!#");
    EXPECT_EQ(packet->message->messageNumber, "12");
    EXPECT_TRUE(packet->message->hasSignature());
}

TEST(MessageCodec, NonUTF8BodiesAreReadAsLatin1) {
    // Byte 0xE9 is not valid UTF-8, so the body is read as Latin-1 and é comes back as the two
    // UTF-8 bytes C3 A9. The two-character addressee "N1" is accepted because the decoder only
    // looks for the next ':'.
    auto packet = APRSPacket::decode(std::nullopt, Callsign("N0CALL"), std::nullopt, Callsign("APRS"), {},
                                     Bytes{':', 'N', '1', ':', 'c', 'a', 'f', 0xE9, '{', '1'}, std::nullopt);
    ASSERT_TRUE(packet->message);
    EXPECT_EQ(packet->message->data, "caf\xC3\xA9");
    EXPECT_EQ(packet->message->messageNumber, "1");
}

TEST(MessageCodec, MalformedAddresseeFieldsFail) {
    // Each fails a different check in decodeMessage: no second ':' at all, an empty addressee (the
    // ':' sits at the start), nothing after the identifier, and an addressee byte 0xFF that is not
    // valid UTF-8.
    const Bytes payloads[] = {
        bytesOf(":N1CALL no delimiter"),
        bytesOf("::text"),
        bytesOf(":"),
        Bytes{':', 'N', 0xFF, ':', 'x'},
    };
    for (const Bytes& payload : payloads) {
        SCOPED_TRACE(stringOf(payload));
        // Only ParsingError is caught, so any other exception also fails the test; ADD_FAILURE
        // marks a payload that decoded without throwing.
        try {
            APRSPacket::decode(std::nullopt, Callsign("N0CALL"), std::nullopt, Callsign("APRS"), {}, payload,
                               std::nullopt);
            ADD_FAILURE() << "decoded";
        } catch (const ParsingError& error) {
            EXPECT_EQ(error.errorCase(), ParsingError::Case::specViolation);
            EXPECT_EQ(error.text(), "Malformed message; no second delimiter");
        }
    }
}

TEST(MessageCodec, EncoderCutsAndFillsFields) {
    // An addressee longer than nine characters is cut to nine, and an empty one becomes nine
    // blanks.
    EXPECT_EQ(encodePayload(outgoing("ABCDEFGHIJKL", "x")), ":ABCDEFGHI:x");
    EXPECT_EQ(encodePayload(outgoing("", "x")), ":         :x");
    // The addressee field is nine characters, not nine bytes.
    EXPECT_EQ(encodePayload(outgoing("\xC3\x84" "B", "x")), ":\xC3\x84" "B       :x");

    // An 80-character text is cut to 67 characters, the text limit this test expects.
    const std::string eighty(80, 'a');
    EXPECT_EQ(encodePayload(outgoing("N1CALL", eighty)), ":N1CALL   :" + std::string(67, 'a'));

    // An nws message is not ack or rej, so it takes the text path: text, then '{' and the number.
    APRSMessage nws = outgoing("N1CALL", "Storm", MsgType::nws);
    nws.messageNumber = "7";
    EXPECT_EQ(encodePayload(nws), ":N1CALL   :Storm{7");

    APRSMessage signedMessage = outgoing("N1CALL", "Hi");
    signedMessage.signature = "!!!!#";
    // The suffix "AB}" sets number AB and marks the message reply-ack capable with no reply-ack
    // yet, so "{AB}" ends the payload; once replyAck is set, "CD" follows the brace. The signature
    // is written as "\S" plus the signature, before the '{'.
    signedMessage.setMessageNumberSuffix("AB}");
    EXPECT_EQ(encodePayload(signedMessage), ":N1CALL   :Hi\\S!!!!#{AB}");
    signedMessage.replyAck = "CD";
    EXPECT_EQ(encodePayload(signedMessage), ":N1CALL   :Hi\\S!!!!#{AB}CD");

    APRSMessage rej = outgoing("N1CALL", "ignored", MsgType::rej);
    rej.messageNumber = "9";
    // For ack and rej the text is never written, only the keyword and the number part.
    EXPECT_EQ(encodePayload(rej), ":N1CALL   :rej9");
}

TEST(MessageCodec, EncoderNamesWhatIsMissing) {
    // The first encode fails because the packet has no message; the second because an ack has no
    // message number to write.
    auto packet = APRSPacket::make(Callsign("N0CALL"));
    packet->dataType = APRSDataType::MESSAGE;
    try {
        packet->toBytes(PacketFormat::TNC2);
        ADD_FAILURE() << "encoded";
    } catch (const EncodingError& error) {
        EXPECT_EQ(error.errorCase(), EncodingError::Case::missingData);
        EXPECT_EQ(error.text(), "message");
    }
    packet->message = std::make_shared<APRSMessage>(outgoing("N1CALL", "", MsgType::ack));
    try {
        packet->toBytes(PacketFormat::TNC2);
        ADD_FAILURE() << "encoded";
    } catch (const EncodingError& error) {
        EXPECT_EQ(error.errorCase(), EncodingError::Case::missingData);
        EXPECT_EQ(error.text(), "messageNumber");
    }
}

TEST(MessageCodec, EncodesIntoAX25Frames) {
    APRSMessage message = outgoing("N1CALL", "Hello");
    message.messageNumber = APRSMessage::formatMessageNumber(42);
    auto packet = APRSPacket::make(Callsign("N0CALL-7"));
    packet->dataType = APRSDataType::MESSAGE;
    packet->message = std::make_shared<APRSMessage>(message);
    // Encoding to an AX.25 frame and decoding it again should give back the same addressee, the
    // same text and the number that formatMessageNumber produced.
    const Bytes frame = packet->toBytes(PacketFormat::AX25);
    auto decoded = APRSPacket::fromAX25(frame);
    ASSERT_TRUE(decoded->message);
    EXPECT_EQ(decoded->message->data, "Hello");
    EXPECT_EQ(decoded->message->messageNumber, "16");
    EXPECT_EQ(decoded->message->addressee, "N1CALL");
}

}  // namespace
}  // namespace tessaly
