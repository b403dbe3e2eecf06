/*
 * Builds APRS packets for sending, decodes received ones from header values and bytes, copies
 * them, and derives display text from their fields. Packets for sending take the software's
 * destination call and the configured position form; decode stores the header, clamps the payload
 * range to the bytes and hands a cursor over rawData to the payload decoder. Each packet gets a
 * random version-4 UUID from a per-thread generator unless the caller supplies an id. payload()
 * and tnc2format() encode on demand and turn encoding errors into nothing or empty text instead of
 * throwing.
 */
#include "tessaly/APRSPacket.hpp"

#include <cmath>
#include <cstring>
#include <random>

#include "tessaly/BufferCursor.hpp"
#include "tessaly/Errors.hpp"
#include "tessaly/Location.hpp"
#include "tessaly/UTF8.hpp"
#include "tessaly/model/Config.hpp"

namespace tessaly {

namespace {

// Every packet gets a random version-4 UUID. Packets arrive by the hundred
// thousand per second from APRS-IS replays, so the bits come from a per-thread
// generator seeded once from the system's entropy source instead of a system
// call per packet.
// xoshiro256** (Blackman and Vigna): 256 bits of state, a few instructions per
// number; seeded per thread from std::random_device.
class IdGenerator {
public:
    IdGenerator() {
        std::random_device device;
        // Each 64-bit word joins two 32-bit draws from the device.
        for (auto& word : state_) word = (uint64_t{device()} << 32) ^ device();
        // An all-zero state would make the generator return zero forever, so one bit is forced on.
        if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
    }
    uint64_t next() {
        const uint64_t result = rotl(state_[1] * 5, 7) * 9;
        const uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotl(state_[3], 45);
        return result;
    }

private:
    // k must lie in 1 to 63, since a shift by 64 is undefined; the callers pass 7 and 45.
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::array<uint64_t, 4> state_{};
};

Uuid newPacketId() {
    // Each thread gets its own generator, seeded at its first id, so no lock is needed.
    thread_local IdGenerator generator;
    std::array<uint8_t, 16> bytes{};
    // Byte order makes no difference to random bits.
    const uint64_t high = generator.next();
    const uint64_t low = generator.next();
    std::memcpy(bytes.data(), &high, 8);
    std::memcpy(bytes.data() + 8, &low, 8);
    // Byte 6 keeps its low nibble under version 4, so 0xA7 becomes 0x47; byte 8 keeps its low six
    // bits under the bits 10, so 0xFF becomes 0xBF.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return Uuid(bytes);
}

// One coordinate as "D°M'S\" H", from whole arc-seconds.
void appendDegrees(std::string& out, int64_t arcSeconds, char hemisphere) {
    // With 120600 arc-seconds: 33 degrees, 1800 / 60 = 30 minutes, 0 seconds.
    out += std::to_string(arcSeconds / 3600);
    out += "\xC2\xB0";  // degree sign
    out += std::to_string((arcSeconds % 3600) / 60);
    out += '\'';
    out += std::to_string(arcSeconds % 60);
    out += "\" ";
    out += hemisphere;
}

std::string coordinateText(double latitude, double longitude) {
    if (!std::isfinite(latitude)) return "invalid latitude";
    if (!std::isfinite(longitude)) return "invalid longitude";
    // std::round rounds halves away from zero.
    const double latSeconds = std::round(std::fabs(latitude) * 3600.0);
    const double lonSeconds = std::round(std::fabs(longitude) * 3600.0);
    // The limits are 90 * 3600 and 180 * 3600 arc-seconds, tested after rounding, so 90.0001
    // degrees (324000.36 s) still passes as 90°0'0".
    if (latSeconds > 324000.0) return "latitude out of bounds";
    if (lonSeconds > 648000.0) return "longitude out of bounds";
    std::string out;
    // The hemisphere comes from the unrounded sign, so -0.0001 gives 0°0'0" S while -0.0 gives N.
    appendDegrees(out, static_cast<int64_t>(latSeconds), latitude >= 0 ? 'N' : 'S');
    out += ", ";
    appendDegrees(out, static_cast<int64_t>(lonSeconds), longitude >= 0 ? 'E' : 'W');
    return out;
}

}  // namespace

// Decoded packets take source and destination from their header. The
// position form follows the setting unless the payload shows its own; the
// payload decoder reads the setting only when it has to (it takes a lock).
APRSPacket::APRSPacket(DecodingTag, std::optional<Uuid> id, Callsign&& source, Callsign&& destination)
    : destinationCallsign(std::move(destination)),
      sourceCallsign(std::move(source)),
      timestamp(std::chrono::system_clock::now()),
      id_(id ? *id : newPacketId()) {}

// No id is passed, so a fresh one is drawn; compressedPosition holds only when the beacon
// setting's raw value is 1.
APRSPacket::APRSPacket(Callsign source)
    : APRSPacket(DecodingTag{}, std::nullopt, std::move(source), Callsign(Config::softwareToCall())) {
    compressedPosition = Config::beaconPositionTypeRaw() == 1;
}

APRSPacket::~APRSPacket() = default;

std::shared_ptr<APRSPacket> APRSPacket::make(std::string_view source) {
    return std::make_shared<APRSPacket>(Callsign(source));
}

std::shared_ptr<APRSPacket> APRSPacket::make(Callsign source) {
    return std::make_shared<APRSPacket>(std::move(source));
}

std::shared_ptr<APRSPacket> APRSPacket::make(Callsign source, std::shared_ptr<APRSPacket> inner) {
    auto packet = std::make_shared<APRSPacket>(std::move(source));
    // Only the relayed packet and the data type change; everything else keeps the sending
    // defaults.
    packet->thirdParty = std::move(inner);
    packet->dataType = APRSDataType::THIRD_PARTY_TRAFFIC;
    return packet;
}

std::shared_ptr<APRSPacket> APRSPacket::decode(std::optional<Uuid> id, Callsign source,
                                               std::optional<std::string> connectionId, Callsign destination,
                                               std::vector<Callsign> path, Bytes rawData,
                                               std::optional<ByteRange> payloadRange) {
    auto packet = std::make_shared<APRSPacket>(DecodingTag{}, id, std::move(source), std::move(destination));
    // No message can exist yet, so the connection is stored directly instead of through
    // setConnectionId; header fields are in place before the payload is decoded, and a decoding
    // exception means no packet is returned.
    packet->connectionId_ = std::move(connectionId);
    packet->path = std::move(path);
    packet->runDecode(std::move(rawData), payloadRange);
    return packet;
}

void APRSPacket::runDecode(Bytes bytes, std::optional<ByteRange> range) {
    // The bytes move into the member before the cursor borrows them. With 10 bytes, range {4, 20}
    // clamps to {4, 10} and {12, 20} to the empty {10, 10}; the clamped range is kept so payload()
    // cuts the same bytes.
    rawData = std::move(bytes);
    const std::size_t size = rawData.size();
    ByteRange within = range ? *range : ByteRange{0, size};
    // A range reaching beyond the bytes would read outside them.
    within.upperBound = std::min(within.upperBound, size);
    within.lowerBound = std::min(within.lowerBound, within.upperBound);
    payloadRange = within;
    BufferCursor cursor =
        BufferCursor::borrowing(std::span<const uint8_t>(rawData).subspan(within.lowerBound, within.size()));
    decodePayload(cursor);
}

std::shared_ptr<APRSPacket> APRSPacket::copy(const APRSPacket& source) {
    // Fields are assigned one by one, so any field not listed keeps its default in the copy;
    // adoptWeatherId runs after weather_ is set.
    auto packet = std::make_shared<APRSPacket>(DecodingTag{}, std::nullopt, Callsign(source.sourceCallsign),
                                               Callsign(source.destinationCallsign));
    APRSPacket& p = *packet;
    p.format = source.format;
    p.rawData = source.rawData;
    p.thirdParty = source.thirdParty;
    p.payloadRange = source.payloadRange;
    p.connectionId_ = source.connectionId_;
    p.scope = source.scope;
    p.dataType = source.dataType;
    p.supportsMessaging = source.supportsMessaging;
    p.destinationContainsMicEData = source.destinationContainsMicEData;
    p.new_ = source.new_;
    p.path = source.path;
    p.repeated = source.repeated;
    p.timestamp = source.timestamp;
    p.timestampMode = source.timestampMode;
    p.micEStatus = source.micEStatus;
    p.latitude = source.latitude;
    p.longitude = source.longitude;
    p.compressedPosition = source.compressedPosition;
    p.includeAltitude = source.includeAltitude;
    p.maidenheadGrid = source.maidenheadGrid;
    p.horizontalAccuracy = source.horizontalAccuracy;
    p.verticalAccuracy = source.verticalAccuracy;
    p.speed = source.speed;
    p.course = source.course;
    p.altitude = source.altitude;
    p.range = source.range;
    p.directivity = source.directivity;
    p.dataExtensions = source.dataExtensions;
    p.weather_ = source.weather_;
    p.telemetry = source.telemetry;
    p.device = source.device;
    p.frequency = source.frequency;
    p.comment = source.comment;
    p.copyMessageFrom(source);
    p.symbol = source.symbol;
    p.capabilities = source.capabilities;
    p.killed = source.killed;
    p.objectName = source.objectName;
    p.adoptWeatherId();
    return packet;
}

void APRSPacket::setConnectionId(std::optional<std::string> connectionId) {
    connectionId_ = std::move(connectionId);
    if (message) applyConnectionIdToMessage();
}

void APRSPacket::setWeather(std::shared_ptr<WeatherReport> report) {
    weather_ = std::move(report);
    if (weather_) applyWeatherRule();
}

std::string APRSPacket::key() const { return id_.toString(); }

std::optional<Bytes> APRSPacket::payload() {
    // Only a packet without bytes is encoded, and the result becomes rawData, so later reads
    // return the same payload; when encoding throws, rawData stays empty and the next call tries
    // again.
    if (rawData.empty()) {
        Bytes buffer;
        try {
            encodePayload(buffer);
        } catch (const Error&) {
            return std::nullopt;
        }
        rawData = std::move(buffer);
    }
    if (!payloadRange) return rawData;
    // Clamped as in runDecode, so a range beyond the bytes yields fewer bytes or none.
    const std::size_t upper = std::min(payloadRange->upperBound, rawData.size());
    const std::size_t lower = std::min(payloadRange->lowerBound, upper);
    return Bytes(rawData.begin() + static_cast<std::ptrdiff_t>(lower),
                 rawData.begin() + static_cast<std::ptrdiff_t>(upper));
}

Location APRSPacket::location() const {
    Location location;
    location.coordinate = Coordinate{latitude, longitude};
    location.altitude = altitude;
    location.horizontalAccuracy = horizontalAccuracy;
    location.verticalAccuracy = verticalAccuracy;
    location.course = course;
    location.speed = speed;
    location.timestamp = timestamp;
    return location;
}

void APRSPacket::setLocation(const Location& location) {
    latitude = location.coordinate.latitude;
    longitude = location.coordinate.longitude;
    altitude = location.altitude;
    horizontalAccuracy = location.horizontalAccuracy;
    verticalAccuracy = location.verticalAccuracy;
    // NaN also becomes 0, since NaN > 0 is false.
    course = location.course > 0 ? location.course : 0;
    speed = location.speed > 0 ? location.speed : 0;
    timestamp = location.timestamp;
}

std::string APRSPacket::name() const { return objectName ? *objectName : sourceCallsign.description(); }

std::optional<std::string> APRSPacket::status() const {
    // Any other type reports the Mic-E status text, which micEStatusDescription returns as
    // nothing.
    if (dataType == APRSDataType::STATUS) return comment;
    return micEStatusDescription();
}

std::optional<Callsign> APRSPacket::nextDigipeater() const {
    // The next digipeater follows the last entry marked used: [A*, B, C] gives B, [A, B*] gives
    // nothing, and a path with none used gives its first entry.
    for (std::size_t i = path.size(); i-- > 0;) {
        if (path[i].used()) {
            if (i + 1 == path.size()) return std::nullopt;
            return path[i + 1];
        }
    }
    if (path.empty()) return std::nullopt;
    return path.front();
}

std::string APRSPacket::description() const {
    std::string text(toString(dataType));
    const std::string commentText = comment ? *comment : std::string();
    // Stations read "<type> > CALL @ coordinates comment"; other types read "<type> > CALL
    // comment" and keep the trailing space when the comment is absent.
    switch (classification()) {
        case Classification::station:
            text += " > " + sourceCallsign.description() + " @ " + coordinateText(latitude, longitude) + " " +
                    commentText;
            return text;
        default:
            break;
    }
    if (dataType == APRSDataType::MESSAGE || dataType == APRSDataType::QUERY) {
        text += messageDescriptionSuffix();
        return text;
    }
    text += " > " + sourceCallsign.description() + " " + commentText;
    return text;
}

std::string APRSPacket::tnc2format() {
    try {
        Bytes bytes = toBytes(PacketFormat::TNC2);
        // Non-UTF-8 bytes and encoding errors both give an empty string, so a caller cannot tell
        // them apart.
        if (!isValidUTF8(bytes)) return {};
        return std::string(bytes.begin(), bytes.end());
    } catch (const Error&) {
        return {};
    }
}

std::shared_ptr<APRSPacket> APRSPacket::unwrapThirdParty() const {
    if (!thirdParty) return nullptr;
    // A nested wrapper that relays nothing yields nullptr, not the wrapper itself.
    if (thirdParty->dataType == APRSDataType::THIRD_PARTY_TRAFFIC) return thirdParty->unwrapThirdParty();
    return thirdParty;
}

}  // namespace tessaly
