#pragma once

// One APRS packet: header (source, destination, digipeater path), the bytes it
// arrived with, and every decoded field. It decodes itself from a TNC2 monitor
// line or an AX.25 UI frame and encodes itself back into either form.
//
//   TNC2:  SOURCE>DEST,PATH1,PATH2*:<payload>
//   AX.25: | dest 7 | source 7 | path 7 x 0..8 | 0x03 | 0xF0 | <payload> |
//   payload: | data type identifier | type-specific fields | extension | comment |
//
// Packets are shared by reference (std::shared_ptr). A packet is not safe for
// simultaneous mutation from several threads.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/APRSDataExtension.hpp"
#include "tessaly/APRSDataType.hpp"
#include "tessaly/APRSTimestampMode.hpp"
#include "tessaly/Bytes.hpp"
#include "tessaly/Callsign.hpp"
#include "tessaly/Date.hpp"
#include "tessaly/PacketFormat.hpp"
#include "tessaly/model/Scope.hpp"
#include "tessaly/model/Unique.hpp"
#include "tessaly/platform/Uuid.hpp"

namespace tessaly {

class APRSEntity;
class APRSMessage;
class BufferCursor;
class Device;
class FrequencyInfo;
class Symbol;
class TelemetryReport;
class WeatherReport;
struct Location;
struct WeatherStationIdentity;

// The sixteen Mic-E position statuses (raw values 0 to 15); the Mic-E codec
// gives the enumerators and their descriptions.
enum class MicEStatus : uint8_t;

// A half-open byte range [lowerBound, upperBound) within a packet's rawData.
struct ByteRange {
    std::size_t lowerBound = 0;
    std::size_t upperBound = 0;

    std::size_t size() const { return upperBound > lowerBound ? upperBound - lowerBound : 0; }
    bool empty() const { return size() == 0; }
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

class APRSPacket : public Unique {
public:
    using Classification = PacketClassification;

    // ---- Entry points --------------------------------------------------------

    // A packet to be sent: TNC2 form, empty rawData, data type INVALID until set.
    explicit APRSPacket(Callsign source);
    // Source given as call-sign text ("N0CALL-9").
    static std::shared_ptr<APRSPacket> make(std::string_view source);
    static std::shared_ptr<APRSPacket> make(Callsign source);
    // A THIRD_PARTY_TRAFFIC packet carrying `thirdParty`.
    static std::shared_ptr<APRSPacket> make(Callsign source, std::shared_ptr<APRSPacket> thirdParty);
    // The packet that sends an entity (PacketFromEntity.cpp): an item or
    // object packet for those kinds, else a timestamped position report, with
    // the weather fields when the station carries weather. From the local
    // station to the software's destination call, without a path.
    static std::shared_ptr<APRSPacket> make(const APRSEntity& entity);

    // The designated decoder: header values given, payload = rawData cut to
    // payloadRange (all of rawData when absent). Throws the payload decoders'
    // ParsingError; no packet results then.
    static std::shared_ptr<APRSPacket> decode(std::optional<Uuid> id, Callsign source,
                                              std::optional<std::string> connectionId, Callsign destination,
                                              std::vector<Callsign> path, Bytes rawData,
                                              std::optional<ByteRange> payloadRange);
    // One TNC2 monitor line (trailing CR/LF ignored).
    static std::shared_ptr<APRSPacket> fromTNC2(std::string_view line);
    // One AX.25 UI frame without its check sequence.
    static std::shared_ptr<APRSPacket> fromAX25(std::span<const uint8_t> frame);
    // Bytes from a connection. TNC2 bytes that are not UTF-8 go through
    // character-set detection (ParsingError unknownCharacterSet when that fails).
    static std::shared_ptr<APRSPacket> fromData(std::span<const uint8_t> data, PacketFormat format);
    // An independent copy with a new id. Weather, telemetry, frequency, symbol
    // and the relayed packet are shared with the source, not duplicated.
    static std::shared_ptr<APRSPacket> copy(const APRSPacket& source);

    APRSPacket(const APRSPacket&) = delete;
    APRSPacket& operator=(const APRSPacket&) = delete;
    ~APRSPacket() override;

    // ---- Record --------------------------------------------------------------

    const Uuid& id() const override { return id_; }

    PacketFormat format = PacketFormat::TNC2;
    // The whole frame or line as received; for a packet built here, empty until
    // `payload()` is first read.
    Bytes rawData;
    std::shared_ptr<APRSPacket> thirdParty;
    std::optional<ByteRange> payloadRange;
    APRSDataType dataType = APRSDataType::INVALID;
    bool supportsMessaging = true;
    Callsign destinationCallsign;
    bool destinationContainsMicEData = false;

    const std::optional<std::string>& connectionId() const { return connectionId_; }
    // Also moves an attached message to the same connection.
    void setConnectionId(std::optional<std::string> connectionId);

    Scope scope;
    Callsign sourceCallsign;
    // The first packet heard from this source; set by the receiving application only.
    bool new_ = false;
    std::vector<Callsign> path;
    // Retransmitted on another station's behalf: connections keep source and path.
    bool repeated = false;
    Date timestamp;
    APRSTimestampMode timestampMode = APRSTimestampMode::hms;
    std::optional<MicEStatus> micEStatus;
    double latitude = 0;   // degrees, north positive
    double longitude = 0;  // degrees, east positive
    bool compressedPosition = false;
    bool includeAltitude = false;
    bool includeCourseSpeed = true;
    std::optional<std::string> maidenheadGrid;
    double horizontalAccuracy = -1;  // metres; carried through location() only
    double verticalAccuracy = 10;    // metres; carried through location() only
    double speed = 0;                // metres per second
    double course = 0;               // degrees
    double altitude = 0;             // metres
    std::optional<double> range;        // metres
    std::optional<double> directivity;  // degrees
    std::vector<APRSDataExtension> dataExtensions;

    const std::shared_ptr<WeatherReport>& weather() const { return weather_; }
    // Runs the weather rule: a position packet takes a weather symbol, and a
    // report with wind direction and speed becomes the only data extension.
    void setWeather(std::shared_ptr<WeatherReport> report);

    std::shared_ptr<TelemetryReport> telemetry;
    std::shared_ptr<const Device> device;
    std::shared_ptr<FrequencyInfo> frequency;
    std::optional<std::string> comment;
    std::shared_ptr<APRSMessage> message;
    std::shared_ptr<Symbol> symbol;
    std::optional<std::map<std::string, std::string>> capabilities;
    bool killed = false;
    std::optional<std::string> objectName;
    std::optional<double> proximity;  // metres from the own station; set by the application

    // ---- Derived values ------------------------------------------------------

    // The id as upper-case 8-4-4-4-12 hexadecimal text.
    std::string key() const;
    // The payload bytes. A packet built here is encoded once, at the first read,
    // and keeps that payload; nothing when it cannot be encoded.
    std::optional<Bytes> payload();
    Classification classification() const { return tessaly::classification(dataType); }
    Location location() const;
    // Course or speed of zero or below are stored as 0.
    void setLocation(const Location& location);
    bool hasCoords() const { return latitude != 0 && longitude != 0; }
    // The object or item name, else the source call sign's text.
    std::string name() const;
    std::optional<std::string> status() const;
    std::optional<Callsign> nextDigipeater() const;
    std::string description() const;
    // The TNC2 line; empty when the packet cannot be encoded.
    std::string tnc2format();
    // The innermost relayed packet.
    std::shared_ptr<APRSPacket> unwrapThirdParty() const;

    // The whole packet in the requested wire form. `repeatedFrom` does not
    // change the result. Throws EncodingError.
    Bytes toBytes(PacketFormat as, const Callsign* repeatedFrom = nullptr);

    // ---- Mic-E (MicECodec.cpp) ------------------------------------------------
    // Replaces the destination by the Mic-E destination of latitude,
    // longitude, micEStatus and path; destinationContainsMicEData stays as it
    // is. Throws EncodingError when there is no status or it is UNUSED, whose
    // bits would read as an emergency.
    void packMicEDataInDestination();
    // n (1 to 7) of the first path entry whose text is exactly WIDEn-n; 0 when none.
    int widePathHops() const;

private:
    struct DecodingTag {};

public:
    // Used by the factories only (std::make_shared needs a public constructor).
    APRSPacket(DecodingTag, std::optional<Uuid> id, Callsign&& source = Callsign(), Callsign&& destination = Callsign());

private:
    friend struct APRSPacketCodecAccess;  // tests reach the field codecs through this

    Uuid id_;
    std::optional<std::string> connectionId_;
    std::shared_ptr<WeatherReport> weather_;

    // Takes the received bytes and decodes the payload within them.
    void runDecode(Bytes rawData, std::optional<ByteRange> payloadRange);

    // ---- Payload dispatch and headers (APRSPacket.cpp, PayloadDispatch.cpp,
    //      TNC2Header.cpp, AX25Header.cpp) ---------------------------------------
    void decodePayload(BufferCursor& cursor);
    void decodeTail(BufferCursor& cursor);
    void encodePayload(Bytes& out);
    // The digipeaters, control and protocol bytes and the payload, after the
    // source address `last`.
    void readAX25Header(BufferCursor& cursor, std::span<const uint8_t> last);
    void writeAX25Header(Bytes& out) const;
    void writeTNC2Header(Bytes& out) const;
    void encodeStatus(Bytes& out);

    // ---- Positions and timestamps (PositionCodec.cpp) ----------------------
    // Decoders read from the payload cursor standing on the first byte of their
    // field; encoders append to the payload being built.
    void decodePosition(BufferCursor& cursor, bool hasTimestamp);
    void decodeTimestamp(BufferCursor& cursor);
    void decodeMaidenheadBeacon(BufferCursor& cursor);
    // Given the match of "/A=[0-9]{6}".
    void decodeAltitude(std::string_view text);
    // Given the five characters of "!DAO!".
    void decodeDAO(std::string_view text);
    void encodePosition(Bytes& out, bool withTimestamp);
    void encodeTimestamp(Bytes& out) const;
    void encodeLatitude(Bytes& out) const;
    void encodeLongitude(Bytes& out) const;
    void encodeCompressedPosition(Bytes& out) const;
    void encodeCompressedExtension(Bytes& out) const;
    // Reports the number of characters written (9).
    int encodeAltitude(Bytes& out) const;

    // ---- Objects, items, relayed packets (ObjectCodec.cpp) -----------------
    void decodeObject(BufferCursor& cursor);
    void decodeItem(BufferCursor& cursor);
    void decodeThirdParty(BufferCursor& cursor);
    void encodeObject(Bytes& out);
    void encodeItem(Bytes& out);
    void encodeThirdParty(Bytes& out);

    // ---- Mic-E information field (MicECodec.cpp) ----------------------------
    void decodeMicE(BufferCursor& cursor);
    void encodeMicE(Bytes& out);
    // Reports the number of characters written (4).
    int encodeMicEAltitude(Bytes& out) const;
    // The localized text of micEStatus, when there is one.
    std::optional<std::string> micEStatusDescription() const;

    // ---- Telemetry (TelemetryCodec.cpp) ------------------------------------
    // The "T#sss,aaa,aaa,aaa,aaa,aaa,bbbbbbbb" payload after its identifier.
    void decodeTelemetry(BufferCursor& cursor);
    void encodeTelemetry(Bytes& out);

    // ---- Data extension and comment (DataExtensionCodec.cpp, CommentCodec.cpp)
    // Never fails; consumes the extension it recognises, else leaves the cursor.
    void decodeDataExtension(BufferCursor& cursor);
    // Passes over a direction-finding "/bbb/nrq" after course and speed.
    void skipBearing(BufferCursor& cursor);
    // Sets `comment` and the values found in it; throws what the DAO step throws.
    void decodeComment(std::string_view text);
    // Given the "|...|" match: base-91 sequence, analog channels and bits.
    void decodeCommentTelemetry(std::string_view match);
    // Sets `frequency` from the comment, with a frequency in an object's or
    // item's name in front; the text left over, or nothing when there is no
    // announcement.
    std::optional<std::string> extractCommentFrequency(std::string_view text);
    // Writes the first data extension, or course and speed; reports 0 or 7.
    int encodeDataExtension(Bytes& out);
    // Appends `comment`, when present, cut to its first `limit` characters.
    void encodeComment(Bytes& out, std::size_t limit) const;

    // ---- Messages, queries, capabilities, raw NMEA (MessageCodec.cpp,
    //      QueryCodec.cpp) ------------------------------------------------------
    // The decoders read to the end of the payload (no comment follows).
    void decodeMessage(BufferCursor& cursor);
    void encodeMessage(Bytes& out) const;
    void decodeQuery(BufferCursor& cursor);
    void encodeQuery(Bytes& out) const;
    void decodeCapabilities(BufferCursor& cursor);
    // False, reading nothing, while no sentence parser is installed.
    bool decodeRawNMEA(BufferCursor& cursor);
    // What the description shows after the data type of a MESSAGE or QUERY packet.
    std::string messageDescriptionSuffix() const;
    void applyConnectionIdToMessage();
    // A copy gets its own message value.
    void copyMessageFrom(const APRSPacket& source);

    // ---- Weather (WeatherCodec.cpp, PeetWeather.cpp) -----------------------
    // Reads weather fields at the cursor, then the station signature when no
    // device is known yet; throws the cursor's ParsingError.
    void decodeWeather(BufferCursor& cursor);
    // The seven characters of a "ddd/sss" field after a weather symbol.
    void decodeWind(std::string_view text);
    // Appends the weather fields of `report`; written in place of the comment.
    void encodeWeather(Bytes& out, const WeatherReport& report) const;
    // A Peet Bros / Ultimeter record; `header` is "!!" or "$ULT".
    void decodePeetWeather(BufferCursor& cursor, std::string_view header);
    void applyWeatherRule();
    void adoptWeatherId();
    // The device a weather station's signature names.
    static std::shared_ptr<const Device> deviceFromWeatherStation(const WeatherStationIdentity& identity);
};

}  // namespace tessaly
