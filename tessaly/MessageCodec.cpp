// Message payloads (after the ":" identifier):
//
//   | addressee (9, blank-filled) | ":" | body                                  |
//
//   N1CALL   :Meet at 5{12          text, message number 12
//   N1CALL   :Hi{3}AB               number 3, reply-ack AB for their message AB
//   N1CALL   :ack12                 acknowledgement of 12 ("rej12": rejection)
//   BLN4WX   :Storm tonight         bulletin 4 of the group WX
//
// An acknowledgement is "ack"/"rej" and a number of 1 to 5 letters or digits,
// optionally "}" and the reply-ack, nothing else: "acknowledged, thanks" is a
// message text. The codec also keeps the packet's message in step with the
// packet (connection, copies, description).

#include <cctype>

#include "tessaly/APRSMessage.hpp"
#include "tessaly/APRSMessageManagerConstants.hpp"
#include "tessaly/APRSPacket.hpp"
#include "tessaly/BufferCursor.hpp"
#include "tessaly/Errors.hpp"
#include "tessaly/TextFields.hpp"
#include "tessaly/UTF8.hpp"

namespace tessaly {

namespace {

constexpr std::size_t kAddresseeWidth = 9;
constexpr std::size_t kMaxMessageNumberLength = 5;

std::string_view viewOf(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool isMessageNumber(std::string_view text) {
    if (text.empty() || text.size() > kMaxMessageNumberLength) return false;
    for (char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// The suffix after "ack"/"rej" when the body is an acknowledgement or
// rejection in the APRS form: a number, optionally "}" and a reply-ack
// (which may be empty).
bool isAcknowledgementSuffix(std::string_view suffix) {
    const std::size_t brace = suffix.find('}');
    if (brace == std::string_view::npos) return isMessageNumber(suffix);
    const std::string_view replyAck = suffix.substr(brace + 1);
    return isMessageNumber(suffix.substr(0, brace)) && (replyAck.empty() || isMessageNumber(replyAck));
}

void appendText(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// The number part of the wire form: number, then "}" and the reply-ack when
// the message was numbered in the reply-ack form.
void appendNumberPart(Bytes& out, const APRSMessage& message) {
    appendText(out, *message.messageNumber);
    if (message.replyAckCapable) {
        out.push_back('}');
        if (message.replyAck) appendText(out, *message.replyAck);
    }
}

// What a message body holds: the kind, the text and the number suffix.
struct MessageBody {
    APRSMessage::MsgType type = APRSMessage::MsgType::direct;
    std::string text;
    std::optional<std::string> suffix;
};

MessageBody readMessageBody(std::string_view body) {
    MessageBody result;
    const std::string_view head = body.substr(0, 3);
    if ((head == "ack" || head == "rej") && isAcknowledgementSuffix(body.substr(3))) {
        result.type = head == "ack" ? APRSMessage::MsgType::ack : APRSMessage::MsgType::rej;
        result.suffix = std::string(body.substr(3));
        return result;
    }
    const std::string_view trimmed = trimBlanksAndTabs(body);
    const std::size_t brace = trimmed.rfind('{');
    if (brace == std::string_view::npos) {
        result.text = std::string(trimmed);
    } else {
        result.text = std::string(trimmed.substr(0, brace));
        result.suffix = std::string(trimmed.substr(brace + 1));
    }
    return result;
}

}  // namespace

void APRSPacket::decodeMessage(BufferCursor& cursor) {
    const std::span<const uint8_t> buffer = cursor.buffer();
    const auto start = static_cast<std::size_t>(std::max<BufferCursor::Position>(cursor.position(), 0));
    std::size_t delimiter = start;
    while (delimiter < buffer.size() && buffer[delimiter] != ':') ++delimiter;
    if (delimiter >= buffer.size() || delimiter == start || !isValidUTF8(buffer.subspan(start, delimiter - start))) {
        throw ParsingError::specViolation("Malformed message; no second delimiter");
    }
    const std::string addressee(trimBlanksAndTabs(viewOf(buffer.subspan(start, delimiter - start))));
    cursor.setPosition(static_cast<BufferCursor::Position>(delimiter + 1));

    // The rest of the payload; the cursor is left on its last byte so that the
    // common tail finds no comment behind the message.
    const std::string body = textFromUTF8OrLatin1(cursor.remainingView());

    MessageBody kind = readMessageBody(body);
    auto decoded = std::make_shared<APRSMessage>(
        id_, sourceCallsign, connectionId_, scope, addressee, kind.type, APRSMessage::Direction::incoming,
        std::nullopt, std::nullopt, APRSMessage::Status::unacked, std::nullopt, timestamp, true,
        std::move(kind.text), APRSMessageManagerConstants::maxRetries);

    if (decoded->type == APRSMessage::MsgType::direct) {
        if (addressee.starts_with("BLN")) {
            decoded->type = APRSMessage::MsgType::group;
            const std::string_view afterBLN = std::string_view(addressee).substr(3);
            const std::string_view id = firstCharacters(afterBLN, 1);
            if (!id.empty()) decoded->bulletinId = std::string(id);
            const std::string_view groupName = afterBLN.substr(id.size());
            if (!groupName.empty()) decoded->group = std::string(groupName);
        } else {
            for (std::string_view cq : APRSMessage::CQ_DESTINATIONS) {
                if (addressee == cq) decoded->type = APRSMessage::MsgType::group;
            }
        }
    }
    decoded->conversation = conversationFor(*decoded);
    decoded->setMessageNumberSuffix(std::move(kind.suffix));
    message = std::move(decoded);
}

void APRSPacket::encodeMessage(Bytes& out) const {
    if (!message) throw EncodingError::missingData("message");
    const APRSMessage& m = *message;

    const std::string_view addressee = firstCharacters(m.addressee, kAddresseeWidth);
    appendText(out, addressee);
    out.insert(out.end(), kAddresseeWidth - characterCount(addressee), ' ');
    out.push_back(':');

    if (m.type == APRSMessage::MsgType::ack || m.type == APRSMessage::MsgType::rej) {
        if (!m.messageNumber) throw EncodingError::missingData("messageNumber");
        appendText(out, m.type == APRSMessage::MsgType::ack ? "ack" : "rej");
        appendNumberPart(out, m);
        return;
    }
    appendText(out, firstCharacters(m.data, APRSMessage::MAX_CHARS));
    if (m.signature) {
        appendText(out, "\\S");
        appendText(out, *m.signature);
    }
    if (m.messageNumber) {
        out.push_back('{');
        appendNumberPart(out, m);
    }
}

// ---- The packet's message -------------------------------------------------

void APRSPacket::applyConnectionIdToMessage() { message->connectionId = connectionId_; }

void APRSPacket::copyMessageFrom(const APRSPacket& source) {
    // A message is a value: the copy gets its own.
    message = source.message ? std::make_shared<APRSMessage>(*source.message) : nullptr;
}

std::string APRSPacket::messageDescriptionSuffix() const {
    if (dataType == APRSDataType::MESSAGE) {
        if (message) return " > " + message->description();
        return " > from: " + sourceCallsign.description() + " NO MESSAGE";
    }
    if (dataType == APRSDataType::QUERY) {
        return message ? " > " + message->addressee : std::string();
    }
    return {};
}

}  // namespace tessaly
