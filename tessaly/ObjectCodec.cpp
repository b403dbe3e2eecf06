// Objects, items and relayed packets.
//
//   object  ";" | name 9, blank-filled | "*" live / "_" killed | timestamp 7 |
//               position 19 or 13 | extension 0 or 7 | comment
//   item    ")" | name 3..9 | "!" live / "_" killed | position 19 or 13 |
//               extension 0 or 7 | comment
//   relayed "}" | a whole packet in TNC2 monitor form (SRC>DST,PATH:payload)

#include "tessaly/APRSPacket.hpp"
#include "tessaly/APRSPosition.hpp"
#include "tessaly/Symbol.hpp"
#include "tessaly/BufferCursor.hpp"
#include "tessaly/Errors.hpp"
#include "tessaly/UTF8.hpp"

namespace tessaly {

namespace {

constexpr std::size_t kNameWidth = 9;
constexpr int kItemNameBytes = 10;
// Relayed packets inside relayed packets are legitimate a couple of levels
// deep; a line built to nest thousands of levels must not exhaust the stack.
constexpr int kMaximumRelayDepth = 8;
thread_local int relayDepth = 0;

std::string_view trimBlanksAndTabs(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The first `count` characters of UTF-8 text, and how many it has.
std::string_view firstCodePoints(std::string_view text, std::size_t count, std::size_t* found) {
    std::size_t i = 0, n = 0;
    while (i < text.size() && n < count) {
        ++i;
        while (i < text.size() && (static_cast<uint8_t>(text[i]) & 0xC0) == 0x80) ++i;
        ++n;
    }
    if (found) *found = n;
    return text.substr(0, i);
}

// Names go on the air: line ends and NULs from outside text stay off it.
std::string airworthyName(std::string_view name) {
    std::string clean;
    clean.reserve(name.size());
    for (char c : name) {
        if (c != '\r' && c != '\n' && c != '\0') clean.push_back(c);
    }
    return clean;
}

void appendText(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace

void APRSPacket::decodeObject(BufferCursor& cursor) {
    const auto nameBytes = cursor.nextBytesView(kNameWidth);
    objectName = std::string(trimBlanksAndTabs(textFromUTF8OrLatin1(nameBytes)));
    killed = cursor.nextByte() == '_';
    decodePosition(cursor, true);
}

void APRSPacket::decodeItem(BufferCursor& cursor) {
    std::string name;
    for (int i = 0; i < kItemNameBytes; ++i) {
        const uint8_t byte = cursor.nextByte();
        if (byte == '!') break;
        if (byte == '_') {
            killed = true;
            break;
        }
        appendUTF8(name, byte);
    }
    objectName = std::move(name);
    decodePosition(cursor, false);
}

void APRSPacket::decodeThirdParty(BufferCursor& cursor) {
    const auto inner = cursor.remainingView();
    if (relayDepth >= kMaximumRelayDepth) return;
    struct DepthGuard {
        DepthGuard() { ++relayDepth; }
        ~DepthGuard() { --relayDepth; }
    } guard;
    try {
        thirdParty = APRSPacket::fromData(inner, PacketFormat::TNC2);
    } catch (const Error&) {
        thirdParty = nullptr;
    }
}

void APRSPacket::encodeObject(Bytes& out) {
    if (!objectName || objectName->empty()) throw EncodingError::missingData("objectName");
    std::size_t characters = 0;
    appendText(out, firstCodePoints(airworthyName(*objectName), kNameWidth, &characters));
    out.insert(out.end(), kNameWidth - characters, ' ');
    out.push_back(killed ? '_' : '*');
    encodeTimestamp(out);
    // The compressed form holds course and speed only.
    for (const auto& extension : dataExtensions) {
        const auto* motion = extension.as<APRSDataExtension::CourseAndSpeed>();
        if (!motion || motion->course != course || motion->speed != speed) {
            compressedPosition = false;
            break;
        }
    }
    if (!symbol) throw EncodingError::missingData("symbol");
    if (compressedPosition) {
        encodeCompressedPosition(out);
        encodeCompressedExtension(out);
    } else {
        appendPlainPosition(out, latitude, longitude, symbol->table(), symbol->code());
    }
    const int written = encodeDataExtension(out);
    encodeComment(out, static_cast<std::size_t>(43 - written));
}

void APRSPacket::encodeItem(Bytes& out) {
    if (!objectName) throw EncodingError::missingData("objectName");
    std::size_t characters = 0;
    const std::string name = airworthyName(*objectName);
    const auto firstNine = firstCodePoints(name, kNameWidth, &characters);
    if (characters < 4) throw EncodingError::incorrectState("Object name is too short");
    appendText(out, firstNine);
    out.push_back(killed ? '_' : '!');
    if (!symbol) throw EncodingError::missingData("symbol");
    if (compressedPosition) {
        encodeCompressedPosition(out);
        encodeCompressedExtension(out);
        encodeComment(out, 43);
        return;
    }
    appendPlainPosition(out, latitude, longitude, symbol->table(), symbol->code());
    const int written = encodeDataExtension(out);
    encodeComment(out, static_cast<std::size_t>(43 - written));
}

void APRSPacket::encodeThirdParty(Bytes& out) {
    if (!thirdParty) throw EncodingError::missingData("thirdParty");
    const Bytes inner = thirdParty->toBytes(PacketFormat::TNC2);
    out.insert(out.end(), inner.begin(), inner.end());
}

}  // namespace tessaly
