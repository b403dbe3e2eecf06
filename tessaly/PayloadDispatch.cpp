// Payload dispatch: the data type identifier picks the field decoder or
// encoder; every payload then ends in the common tail.
//
//   | identifier | type fields (position, object, item, ...) | extension (7) | comment |
//
// Identifiers without a decoder are read as status text, identifier included.

#include <algorithm>
#include <array>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/BufferCursor.hpp"
#include "tessaly/DeviceCatalogue.hpp"
#include "tessaly/Errors.hpp"
#include "tessaly/Symbol.hpp"
#include "tessaly/UTF8.hpp"
#include "tessaly/model/Config.hpp"

namespace tessaly {

namespace {

// A TNC2 line is one line: CR or LF would split it into two on APRS-IS, and NUL
// ends it for many servers and clients.
bool breaksTNC2Line(uint8_t byte) { return byte == '\r' || byte == '\n' || byte == 0; }

// Whether the payload decoder of this type reads a position, which sets the
// packet's position form; `next` is the byte after the identifier.
bool readsPosition(APRSDataType type, std::optional<uint8_t> next) {
    switch (type) {
        case APRSDataType::POSITION:
        case APRSDataType::POSITION_MSG:
            return next != uint8_t('!');  // "!!" is a Peet Bros record
        case APRSDataType::POSITION_TSTAMP:
        case APRSDataType::POSITION_TSTAMP_MSG:
        case APRSDataType::OBJECT:
        case APRSDataType::ITEM:
            return true;
        default:
            return false;
    }
}

// The program's catalogue never changes once loaded, and a few dozen
// destination calls make up nearly all traffic, so each thread keeps the
// answers it found in a small table indexed by a hash of the call's text.
class DestinationDevices {
public:
    std::shared_ptr<const Device> identify(std::string_view destination) {
        if (destination.size() > kLongestKey) return DeviceCatalogue::shared().identifyToCall(destination);
        uint32_t hash = 2166136261u;  // FNV-1a
        for (char c : destination) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
        Entry& entry = entries_[hash % entries_.size()];
        if (entry.filled && std::string_view(entry.key.data(), entry.length) == destination) return entry.device;
        entry.device = DeviceCatalogue::shared().identifyToCall(destination);
        std::copy(destination.begin(), destination.end(), entry.key.begin());
        entry.length = static_cast<uint8_t>(destination.size());
        entry.filled = true;
        return entry.device;
    }

private:
    static constexpr std::size_t kLongestKey = 15;
    struct Entry {
        std::array<char, kLongestKey> key{};
        uint8_t length = 0;
        bool filled = false;
        std::shared_ptr<const Device> device;
    };
    std::array<Entry, 256> entries_;
};

std::shared_ptr<const Device> identifyDestination(const Callsign& destination) {
    thread_local DestinationDevices devices;
    std::array<char, 16> buffer;
    if (const auto text = destination.description(buffer)) return devices.identify(*text);
    return devices.identify(destination.description());
}

}  // namespace

void APRSPacket::decodePayload(BufferCursor& cursor) {
    const uint8_t identifier = cursor.nextByte();
    auto readAsStatus = [&] {
        cursor.rewind(1);
        dataType = APRSDataType::STATUS;
    };

    const std::optional<APRSDataType> type = dataTypeFromRaw(identifier);
    device = identifyDestination(destinationCallsign);
    // Position reports, objects and items set the position form from their
    // own bytes; every other packet keeps the setting's.
    if (!type || !readsPosition(*type, cursor.peekNext())) compressedPosition = Config::beaconPositionTypeRaw() == 1;
    if (!type) {
        readAsStatus();
        decodeTail(cursor);
        return;
    }
    dataType = *type;

    switch (*type) {
        case APRSDataType::MIC_E_REV0:
        case APRSDataType::MIC_E_OLD_REV0:
        case APRSDataType::MIC_E_OLD_TMD700:
        case APRSDataType::MIC_E:
            decodeMicE(cursor);
            break;
        case APRSDataType::POSITION:
        case APRSDataType::POSITION_MSG:
            if (cursor.peekNext() == uint8_t('!')) {
                // A Peet Bros data-log record: nothing but weather follows.
                decodePeetWeather(cursor, "!!");
                return;
            }
            decodePosition(cursor, false);
            break;
        case APRSDataType::POSITION_TSTAMP:
        case APRSDataType::POSITION_TSTAMP_MSG:
            decodePosition(cursor, true);
            break;
        case APRSDataType::ITEM:
            decodeItem(cursor);
            break;
        case APRSDataType::OBJECT:
            decodeObject(cursor);
            break;
        case APRSDataType::STATUS: {
            // A timestamp is six digits and "z", "/" or "h". A Maidenhead
            // locator and symbol ("IO91SX/G My house") also has "/" seventh,
            // and is status text.
            // Looked at in place: a byte outside ASCII fails the test as text
            // would. Like peekChars(7), it wants more than seven bytes left.
            const std::span<const uint8_t> buffer = cursor.buffer();
            const BufferCursor::Position at = cursor.position();
            if (at < 0 || static_cast<std::size_t>(at) + 7 >= buffer.size()) break;
            const auto head = buffer.subspan(static_cast<std::size_t>(at), 7);
            const uint8_t last = head[6];
            const bool digits = std::all_of(head.begin(), head.end() - 1, [](uint8_t c) {
                return c >= '0' && c <= '9';
            });
            if (digits && (last == 'z' || last == '/' || last == 'h')) decodeTimestamp(cursor);
            break;
        }
        case APRSDataType::MAIDENHEAD_BEACON:
            decodeMaidenheadBeacon(cursor);
            break;
        case APRSDataType::TELEMETRY:
            decodeTelemetry(cursor);
            break;
        case APRSDataType::THIRD_PARTY_TRAFFIC:
            decodeThirdParty(cursor);
            break;
        case APRSDataType::MESSAGE:
            decodeMessage(cursor);
            break;
        case APRSDataType::QUERY:
            decodeQuery(cursor);
            break;
        case APRSDataType::STATION_CAPABILITIES:
            decodeCapabilities(cursor);
            break;
        case APRSDataType::RAW_GPS:
            if (cursor.peekChars(3) == "ULT") {
                // An Ultimeter packet record: nothing but weather follows.
                decodePeetWeather(cursor, "$ULT");
                return;
            }
            // Sentences wait for the GPS code's parser: status text until then.
            if (!decodeRawNMEA(cursor)) readAsStatus();
            break;
        case APRSDataType::WEATHER_REPORT:
            decodeTimestamp(cursor);
            decodeWeather(cursor);
            break;
        default:
            // Every other identifier, and the types whose decoders are not part
            // of the codec yet, are kept as status text.
            readAsStatus();
            break;
    }
    decodeTail(cursor);
}

void APRSPacket::decodeTail(BufferCursor& cursor) {
    decodeDataExtension(cursor);
    if (symbol && symbol->type() == Symbol::SymbolType::weather) decodeWeather(cursor);
    if (!cursor.hasMoreData()) return;
    const std::span<const uint8_t> buffer = cursor.buffer();
    const auto position = static_cast<std::size_t>(cursor.position());
    if (position >= buffer.size()) return;
    // The comment decoder trims white space and line ends at both ends.
    const auto rest = buffer.subspan(position);
    if (isValidUTF8(rest)) {
        decodeComment(std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()));
    } else {
        const std::string text = latin1ToUTF8(rest);
        decodeComment(text);
    }
}

Bytes APRSPacket::toBytes(PacketFormat as, const Callsign* /*repeatedFrom*/) {
    if (dataType == APRSDataType::INVALID) throw EncodingError::incorrectState("Cannot encode an INVALID packet");
    if (isMicE(dataType) && !destinationContainsMicEData) packMicEDataInDestination();

    Bytes out;
    out.reserve(as == PacketFormat::TNC2 ? 160 : 200);
    if (as == PacketFormat::TNC2) {
        writeTNC2Header(out);
    } else {
        writeAX25Header(out);
    }
    const std::size_t headerSize = out.size();
    if (!rawData.empty()) {
        const std::size_t size = rawData.size();
        const std::size_t upper = payloadRange ? std::min(payloadRange->upperBound, size) : size;
        const std::size_t lower = payloadRange ? std::min(payloadRange->lowerBound, upper) : 0;
        out.insert(out.end(), rawData.begin() + static_cast<std::ptrdiff_t>(lower),
                   rawData.begin() + static_cast<std::ptrdiff_t>(upper));
    } else {
        encodePayload(out);
    }

    if (as == PacketFormat::TNC2) {
        if (std::any_of(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(headerSize), breaksTNC2Line)) {
            throw EncodingError::incorrectState("TNC2 header contains CR, LF or NUL");
        }
        if (std::any_of(out.begin() + static_cast<std::ptrdiff_t>(headerSize), out.end(), breaksTNC2Line)) {
            throw EncodingError::incorrectState("TNC2 payload contains CR, LF or NUL");
        }
    }
    return out;
}

void APRSPacket::encodePayload(Bytes& out) {
    out.push_back(rawValue(dataType));
    switch (dataType) {
        case APRSDataType::MIC_E_REV0:
        case APRSDataType::MIC_E_OLD_REV0:
        case APRSDataType::MIC_E_OLD_TMD700:
        case APRSDataType::MIC_E:
            encodeMicE(out);
            return;
        case APRSDataType::POSITION:
        case APRSDataType::POSITION_MSG:
            encodePosition(out, false);
            return;
        case APRSDataType::POSITION_TSTAMP:
        case APRSDataType::POSITION_TSTAMP_MSG:
            encodePosition(out, true);
            return;
        case APRSDataType::ITEM:
            encodeItem(out);
            return;
        case APRSDataType::OBJECT:
            encodeObject(out);
            return;
        case APRSDataType::STATUS:
            encodeStatus(out);
            return;
        case APRSDataType::THIRD_PARTY_TRAFFIC:
            encodeThirdParty(out);
            return;
        case APRSDataType::TELEMETRY:
            encodeTelemetry(out);
            return;
        case APRSDataType::MESSAGE:
            encodeMessage(out);
            return;
        case APRSDataType::QUERY:
            encodeQuery(out);
            return;
        default:
            throw EncodingError::unsupportedPacketType(dataType);
    }
}

void APRSPacket::encodeStatus(Bytes& out) {
    timestampMode = APRSTimestampMode::dhm;
    encodeTimestamp(out);
    encodeComment(out, 55);
}

}  // namespace tessaly
