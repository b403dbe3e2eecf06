/*
 * Builds and parses the 36-byte AGW frame header, encodes the login payload, decodes the "R", "G"
 * and "g" replies into version text, a port list and port settings, and splits an incoming byte
 * stream into frames. AGWFrameReader drives parsing: it gathers 36 bytes and hands them to
 * AGWFrame::parseHeader, then gathers exactly the announced payload length and attaches it to the
 * parsed frame. Callers build an outgoing frame with the constructor, set port, PID and call
 * signs, then call bytes(). toString and agwDataKind work only because CODES and CASE_NAMES list
 * the kinds at the same positions.
 */
#include "tessaly/io/connections/AGWFrame.hpp"

#include "tessaly/Errors.hpp"
#include "tessaly/UTF8.hpp"

#include <algorithm>
#include <charconv>

namespace tessaly {

namespace {

// Width of each call-sign field in the header; the two fields together fill offsets 8 to 27.
constexpr std::size_t CALL_FIELD_LENGTH = 10;

// Indexed by a kind's position in AGWFrame::CODES, so both lists must name the 23 kinds in the
// same order.
constexpr std::array<std::string_view, 23> CASE_NAMES = {
    "applicationLogin",  "callsignRegistration", "unregisterCallsign", "portInformation", "monitorFrames",
    "versionInfo",       "portCapabilities",     "stationsHeard",      "framesWaitingPort", "framesWaitingConn",
    "sendUnproto",       "startAX25Connection",  "connectedData",      "terminateAX25Connection", "connectVia",
    "sendUnprotoVia",    "connectWithPID",       "rawAX25Data",        "receiveRawAX25Data", "connectedInfo",
    "supervisoryInfo",   "unprotoInfo",          "ownInfo",
};

// Always appends exactly 10 bytes: the text, then zero padding. An absent call sign writes 10
// zeros. For "VERYLONGCALL-15" (15 bytes) only the first 9 bytes are kept, and one zero follows
// them.
void appendCallField(Bytes& out, const std::optional<Callsign>& call) {
    std::string text = call ? call->description() : std::string();
    // Keep one zero byte at the end of the field.
    if (text.size() > CALL_FIELD_LENGTH - 1) text.resize(CALL_FIELD_LENGTH - 1);
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), CALL_FIELD_LENGTH - text.size(), 0);
}

// Reads up to the first zero byte, or all 10 bytes when there is none. A byte below 0x20, a 0x7f
// byte or invalid UTF-8 yields a Callsign built from an empty string rather than an error, so a
// bad field never stops the header from parsing.
Callsign parseCallField(std::span<const uint8_t> field) {
    const auto end = std::find(field.begin(), field.end(), uint8_t{0});
    std::span<const uint8_t> text(field.begin(), end);
    const bool control = std::any_of(text.begin(), text.end(), [](uint8_t b) { return b < 0x20 || b == 0x7f; });
    if (control || !isValidUTF8(text)) return Callsign(std::string_view());
    return Callsign(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

// Little-endian reads; the caller must make sure that at + 1 (for u32, at + 3) lies inside bytes.
uint16_t u16(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

uint32_t u32(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

}  // namespace

// A value cast into DataKind that is not among the codes gets "unknown".
std::string_view toString(AGWFrame::DataKind kind) {
    const auto at = AGWFrame::CODES.find(static_cast<char>(kind));
    return at == std::string_view::npos ? std::string_view("unknown") : CASE_NAMES[at];
}

// Zero is turned away explicitly; any other byte is accepted only if it appears in CODES, so the
// result is always one of the declared cases.
std::optional<AGWFrame::DataKind> agwDataKind(uint8_t code) {
    if (code == 0 || AGWFrame::CODES.find(static_cast<char>(code)) == std::string_view::npos) return std::nullopt;
    return static_cast<AGWFrame::DataKind>(code);
}

// The parameter is read before it is moved only because payloadLength is declared before payload
// in the struct. The length is fixed here, so replacing payload later leaves payloadLength and the
// header's length field unchanged.
AGWFrame::AGWFrame(DataKind kind, std::optional<Bytes> payload)
    : kind(kind), payloadLength(payload ? static_cast<uint32_t>(payload->size()) : 0), payload(std::move(payload)) {}

// Writes the fields in wire order: port, three zeros, kind letter, zero, PID, zero, from and to
// fields, the 32-bit length low byte first, then four zeros, 36 bytes in all. The query field is
// not written.
Bytes AGWFrame::header() const {
    Bytes out;
    out.reserve(HEADER_LENGTH);
    out.push_back(port);
    out.insert(out.end(), 3, 0);
    out.push_back(static_cast<uint8_t>(kind));
    out.push_back(0);
    out.push_back(pid);
    out.push_back(0);
    appendCallField(out, from);
    appendCallField(out, to);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(payloadLength >> shift));
    out.insert(out.end(), 4, 0);
    return out;
}

// The length field comes from payloadLength, so it matches the appended bytes only while payload
// is the one given to the constructor. An absent payload yields the header alone.
Bytes AGWFrame::bytes() const {
    Bytes out = header();
    if (payload) out.insert(out.end(), payload->begin(), payload->end());
    return out;
}

// Only the length and the kind byte are validated; the zero bytes at 1 to 3, 5, 7 and 32 to 35 are
// ignored. Both call signs are always set, possibly to an empty Callsign, and the payload stays
// absent for AGWFrameReader to attach.
AGWFrame AGWFrame::parseHeader(std::span<const uint8_t> header) {
    if (header.size() != HEADER_LENGTH) throw ParsingError::conversionError();
    const auto kind = agwDataKind(header[4]);
    if (!kind) throw ParsingError::invalidDataFound(Bytes{header[4]});
    AGWFrame frame;
    frame.port = header[0];
    frame.kind = *kind;
    frame.pid = header[6];
    frame.from = parseCallField(header.subspan(8, CALL_FIELD_LENGTH));
    frame.to = parseCallField(header.subspan(18, CALL_FIELD_LENGTH));
    // No limit is applied here; AGWFrameReader enforces MAX_PAYLOAD.
    frame.payloadLength = u32(header, 28);
    return frame;
}

// Padding only grows the buffer. "NOCALL-5" (8 bytes) is padded to 255, "pa55" lands at 255 to
// 258, and zeros fill up to 510.
Bytes AGWFrame::loginPayload(const Callsign& user, std::string_view password) {
    const std::string name = user.description();
    Bytes out(name.begin(), name.end());
    if (out.size() < LOGIN_FIELD_LENGTH) out.resize(LOGIN_FIELD_LENGTH, 0);
    out.insert(out.end(), password.begin(), password.end());
    if (out.size() < 2 * LOGIN_FIELD_LENGTH) out.resize(2 * LOGIN_FIELD_LENGTH, 0);
    return out;
}

// The uint8_t fields print as decimal numbers because std::to_string promotes them to int.
std::string AGWPort::description() const {
    return "AGWPort(name: " + name + ", onAirBaud: " + std::to_string(onAirBaud) +
           ", trafficLevel: " + std::to_string(trafficLevel) + ", maxFrame: " + std::to_string(maxFrame) +
           ", ax25connections: " + std::to_string(ax25connections) +
           ", bytesLast2Minutes: " + std::to_string(bytesLast2Minutes) + ", txDelay: " + std::to_string(ax25.txDelay) +
           ", txTail: " + std::to_string(ax25.txTail) + ", persistence: " + std::to_string(ax25.persistence) +
           ", slotTime: " + std::to_string(ax25.slotTime) + ", duplex: " + (ax25.duplex ? "true" : "false") + ")";
}

namespace agw {

// Code 0 and every unlisted code give 1200, the same value AGWPort starts with.
uint32_t baudRate(uint8_t code) {
    switch (code) {
        case 1: return 2400;
        case 2: return 4800;
        case 3: return 9600;
        default: return 1200;
    }
}

// Major is the u16 at offset 0 and minor the u16 at offset 4; bytes 2 and 3, and anything after
// byte 5, are ignored. Bytes D5 07 00 00 7F 00 give "2005.127".
std::optional<std::string> parseVersion(std::span<const uint8_t> payload) {
    if (payload.size() < 6) return std::nullopt;
    return std::to_string(u16(payload, 0)) + "." + std::to_string(u16(payload, 4));
}

// The count is the decimal text before the first semicolon, or the whole payload when there is
// none. It must be non-empty and wholly numeric, so "" and "2x" give nothing. The count is never
// compared with the number of names.
std::optional<PortList> parsePortList(std::span<const uint8_t> payload) {
    const auto semicolon = std::find(payload.begin(), payload.end(), uint8_t{';'});
    std::string_view countText(reinterpret_cast<const char*>(payload.data()),
                               static_cast<std::size_t>(semicolon - payload.begin()));
    PortList list;
    const auto [end, error] = std::from_chars(countText.data(), countText.data() + countText.size(), list.count);
    if (countText.empty() || error != std::errc() || end != countText.data() + countText.size()) return std::nullopt;
    if (semicolon == payload.end()) return list;
    std::span<const uint8_t> rest(semicolon + 1, payload.end());
    // Names that are not valid UTF-8 are dropped, but the count is still returned.
    if (!isValidUTF8(rest)) return list;
    std::string_view names(reinterpret_cast<const char*>(rest.data()), rest.size());
    // Splits on semicolons and skips empty pieces, so "3;;A;;" yields only "A".
    while (!names.empty()) {
        const auto at = names.find(';');
        auto piece = names.substr(0, at);
        if (!piece.empty()) list.names.emplace_back(piece);
        if (at == std::string_view::npos) break;
        names.remove_prefix(at + 1);
    }
    return list;
}

// Byte 0 is a baud code mapped through baudRate, bytes 1 to 7 are copied straight into fields, and
// bytes 8 to 11 form a little-endian u32. name and ax25.duplex are not touched. The size check
// comes first, so a short reply leaves port unchanged.
bool applyPortCapabilities(AGWPort& port, std::span<const uint8_t> payload) {
    if (payload.size() < 12) return false;
    port.onAirBaud = baudRate(payload[0]);
    port.trafficLevel = payload[1];
    port.ax25.txDelay = payload[2];
    port.ax25.txTail = payload[3];
    port.ax25.persistence = payload[4];
    port.ax25.slotTime = payload[5];
    port.maxFrame = payload[6];
    port.ax25connections = payload[7];
    port.bytesLast2Minutes = u32(payload, 8);
    return true;
}

}  // namespace agw

// Counts down toward a target: 36 while a header is gathered, then the announced payload length.
// feed never buffers past the target, so the subtraction does not wrap, and after feed returns
// normally the result is never zero.
std::size_t AGWFrameReader::bytesWanted() const {
    const std::size_t target = frame_ ? frame_->payloadLength : AGWFrame::HEADER_LENGTH;
    return target - buffer_.size();
}

// Drops a partial header or payload; the next byte fed is treated as the start of a header.
void AGWFrameReader::reset() {
    buffer_.clear();
    frame_.reset();
}

// Each pass takes at most bytesWanted() bytes, so one call can complete several frames and leave
// the start of the next one buffered.
std::vector<AGWFrame> AGWFrameReader::feed(std::span<const uint8_t> bytes) {
    std::vector<AGWFrame> frames;
    while (!bytes.empty()) {
        const std::size_t take = std::min(bytesWanted(), bytes.size());
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
        bytes = bytes.subspan(take);
        // Reached only once bytes is empty, because a part that is still incomplete took all of
        // the remaining input.
        if (bytesWanted() > 0) break;
        if (!frame_) {
            AGWFrame frame;
            // Resetting before rethrowing leaves the reader wanting a fresh 36-byte header instead
            // of keeping the bad one.
            try {
                frame = AGWFrame::parseHeader(buffer_);
            } catch (...) {
                reset();
                throw;
            }
            buffer_.clear();
            // Checked before frame_ is set, so an oversized payload is never awaited or buffered.
            if (frame.payloadLength > MAX_PAYLOAD) {
                reset();
                throw ConnectionError::ioFailed("AGW frame announces " + std::to_string(frame.payloadLength) +
                                                " bytes of payload, more than " + std::to_string(MAX_PAYLOAD));
            }
            // A zero-length frame has no payload phase. Delivering it here, with payload absent,
            // keeps bytesWanted() from ever becoming zero.
            if (frame.payloadLength == 0) {
                frames.push_back(std::move(frame));
            } else {
                frame_ = std::move(frame);
            }
        } else {
            // Cleared after the move because the contents of a moved-from vector are unspecified.
            frame_->payload = std::move(buffer_);
            buffer_.clear();
            frames.push_back(std::move(*frame_));
            frame_.reset();
        }
    }
    return frames;
}

}  // namespace tessaly
