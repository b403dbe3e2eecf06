#pragma once

// Frames of the AGW packet engine's TCP protocol. Every message in either
// direction is a 36-byte header and the payload it announces:
//
//   offset  length  content
//   0       1       radio port, from 0
//   1       3       zero
//   4       1       kind: one ASCII letter ("K" raw AX.25 frame, "R" version, ...)
//   5       1       zero
//   6       1       PID
//   7       1       zero
//   8       10      from call sign: text, zero-padded (all zero: none)
//   18      10      to call sign
//   28      4       payload length, unsigned, little-endian
//   32      4       zero
//   36      n       payload
//
// Replies read here: "R" major version (u16 LE at 0) and minor (u16 LE at 4);
// "G" "<count>;<port 1 text>;<port 2 text>;..."; "g" 12 bytes of one port's
// parameters (baud code, traffic level, TX delay, TX tail, persistence, slot
// time, max frames, active connections, u32 LE bytes in the last 2 minutes).

#include "tessaly/Bytes.hpp"
#include "tessaly/Callsign.hpp"
#include "tessaly/io/connections/AX25Settings.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

struct AGWFrame {
    enum class DataKind : uint8_t {
        applicationLogin = 'P',
        callsignRegistration = 'X',
        unregisterCallsign = 'x',
        portInformation = 'G',
        monitorFrames = 'm',
        versionInfo = 'R',
        portCapabilities = 'g',
        stationsHeard = 'H',
        framesWaitingPort = 'y',
        framesWaitingConn = 'Y',
        sendUnproto = 'M',
        startAX25Connection = 'C',
        connectedData = 'D',
        terminateAX25Connection = 'd',
        connectVia = 'v',
        sendUnprotoVia = 'V',
        connectWithPID = 'c',
        rawAX25Data = 'K',
        receiveRawAX25Data = 'k',
        connectedInfo = 'I',
        supervisoryInfo = 'S',
        unprotoInfo = 'U',
        ownInfo = 'T',
    };

    static constexpr std::size_t HEADER_LENGTH = 36;
    static constexpr std::size_t LOGIN_FIELD_LENGTH = 255;
    // The codes of the kinds, in case order.
    static constexpr std::string_view CODES = "PXxGmRgHyYMCDdvVcKkISUT";

    uint8_t port = 0;
    bool query = false;
    DataKind kind = DataKind::versionInfo;
    uint8_t pid = 0;
    std::optional<Callsign> from;
    std::optional<Callsign> to;
    uint32_t payloadLength = 0;
    std::optional<Bytes> payload;

    AGWFrame() = default;
    // Port 0, PID 0, no call signs; the length is the payload's.
    explicit AGWFrame(DataKind kind, std::optional<Bytes> payload = std::nullopt);

    // The 36 header bytes (without the payload).
    Bytes header() const;
    // Header and payload, as they go on the wire.
    Bytes bytes() const;

    // Exactly 36 bytes; ParsingError::conversionError for another length,
    // ParsingError::invalidDataFound carrying the byte for an unknown kind.
    // The payload is left absent.
    static AGWFrame parseHeader(std::span<const uint8_t> header);

    // The "P" payload: the user name zero-padded to 255 bytes, then the
    // password zero-padded to 510 bytes in all.
    static Bytes loginPayload(const Callsign& user, std::string_view password);
};

// The case name ("rawAX25Data").
std::string_view toString(AGWFrame::DataKind kind);
std::optional<AGWFrame::DataKind> agwDataKind(uint8_t code);

// One radio port of the engine.
struct AGWPort {
    std::string name;
    uint32_t onAirBaud = 1200;
    uint8_t trafficLevel = 255;
    uint8_t maxFrame = 0;
    uint8_t ax25connections = 0;
    uint32_t bytesLast2Minutes = 0;
    AX25Settings ax25;

    AGWPort() = default;
    explicit AGWPort(std::string name) : name(std::move(name)) {}

    // For the log: every field.
    std::string description() const;
};

namespace agw {

// 1 → 2400, 2 → 4800, 3 → 9600, anything else → 1200.
uint32_t baudRate(uint8_t code);

// "major.minor" of an "R" reply; nothing for a reply under 6 bytes.
std::optional<std::string> parseVersion(std::span<const uint8_t> payload);

struct PortList {
    int count = 0;
    std::vector<std::string> names;
};
// A "G" reply; nothing when it does not start with a count.
std::optional<PortList> parsePortList(std::span<const uint8_t> payload);

// Applies a "g" reply to `port`; false (port unchanged) for a reply under 12 bytes.
bool applyPortCapabilities(AGWPort& port, std::span<const uint8_t> payload);

}  // namespace agw

// Cuts a byte stream from the engine into frames. Feed it what arrives;
// bytesWanted() says how many bytes complete the header or payload being
// read, so a socket can read exactly that many.
//
// A header whose kind is not a code, or that announces more than
// MAX_PAYLOAD bytes, means the stream can no longer be trusted to be aligned:
// feed() throws (ParsingError, ConnectionError) and the reader must be reset
// with the connection.
class AGWFrameReader {
public:
    static constexpr uint32_t MAX_PAYLOAD = 64 * 1024;

    // The frames completed by `bytes`, in order.
    std::vector<AGWFrame> feed(std::span<const uint8_t> bytes);
    std::size_t bytesWanted() const;
    bool isReadingPayload() const { return frame_.has_value(); }
    void reset();

private:
    Bytes buffer_;
    std::optional<AGWFrame> frame_;
};

}  // namespace tessaly
