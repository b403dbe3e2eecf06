/*
 * Decodes single payloads and checks the fields that the query, capabilities, raw NMEA and status
 * paths fill in. Results are often re-encoded to show what the writer keeps. Row tables trace the
 * edge cases of the footprint and capability readers. The NMEA test swaps in a fake sentence
 * parser and restores the installed one afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tessaly/APRSMessage.hpp"
#include "tessaly/APRSPacket.hpp"
#include "tessaly/Errors.hpp"
#include "tessaly/NMEASentenceParser.hpp"

namespace tessaly {
namespace {

// Each payload is decoded as sent by N0CALL-7, which the query test expects as the message's
// sender; the optional connection id is passed through for the one test that checks it.
std::shared_ptr<APRSPacket> decodePayload(const Bytes& payload, std::optional<std::string> connectionId = {}) {
    return APRSPacket::decode(std::nullopt, Callsign("N0CALL-7"), std::move(connectionId), Callsign("APRS"), {},
                              payload, std::nullopt);
}

std::shared_ptr<APRSPacket> decodePayload(std::string_view payload) { return decodePayload(bytesOf(payload)); }

// The payload a fresh packet with the decoded fields is written to.
std::string reencode(const APRSPacket& decoded) {
    // Copies only the fields encodeQuery reads, so the written payload shows what the encoder
    // keeps of the decoded values.
    auto packet = APRSPacket::make(Callsign("N0CALL-7"));
    packet->dataType = decoded.dataType;
    packet->message = decoded.message;
    packet->latitude = decoded.latitude;
    packet->longitude = decoded.longitude;
    packet->dataExtensions = decoded.dataExtensions;
    const std::optional<Bytes> payload = packet->payload();
    // A marker text instead of a throw, so a missing payload shows as a plain row mismatch.
    return payload ? stringOf(*payload) : std::string("<not encoded>");
}

std::optional<double> radioRange(const APRSPacket& packet) {
    // decodeQuery sets at most one extension, so any other count means no radio range.
    if (packet.dataExtensions.size() != 1) return std::nullopt;
    const auto* range = packet.dataExtensions.front().as<APRSDataExtension::RadioRange>();
    return range ? std::optional(range->range) : std::nullopt;
}

// In the footprint rows, 200 miles times 1609.344 is 321868.8 metres, which divides back to
// exactly 200 and is written 0200. -33.123456 is rounded to five decimals, -33.12346, and the
// positive longitude gets a blank in front. A radius of 0 is not above 0, so no extension is made.
// 1e1 reads as 10 and +2.5 as 2.5, and 12345 miles is written by its last four digits, 2345.
TEST(QueryCodec, DecodesQueryWordsAndFootprints) {
    struct Row {
        std::string payload;
        std::string word;
        double latitude;
        double longitude;
        std::optional<double> range;  // metres
        std::optional<std::string> encoded;  // when it differs from the payload
    };
    const std::optional<double> noRange;
    // Empty pieces are skipped before the index counts, so in ?APRS?,,5 the 5 is latitude; with
    // longitude 0 the encoder stops after the second question mark. In the tab row x reads 0 but
    // still takes the longitude place, so 2 is the radius. Only digits, signs, point and e or E
    // pass parseDecimal's character check, so nan, inf and 0x10 read 0. A fourth piece ends the
    // loop, and 3 miles is written 0003.
    const std::vector<Row> rows = {
        {"?APRS?", "APRS", 0, 0, noRange, std::nullopt},
        {"?IGATE?", "IGATE", 0, 0, noRange, std::nullopt},
        {"?WX?", "WX", 0, 0, noRange, std::nullopt},
        {"?APRS? 34.02,-117.15,0200", "APRS", 34.02, -117.15, 321868.8, std::nullopt},
        {"?APRS? 34.02,-117.15", "APRS", 34.02, -117.15, noRange, std::nullopt},
        {"?APRS?-33.123456,151.2", "APRS", -33.123456, 151.2, noRange, "?APRS?-33.12346, 151.2"},
        {"?APRS? 34.02,-117.15,0", "APRS", 34.02, -117.15, noRange, "?APRS? 34.02,-117.15"},
        {"?APRS? 1e1,+2.5,12345", "APRS", 10, 2.5, 12345 * 1609.344, "?APRS? 10, 2.5,2345"},
        // Empty pieces are dropped before the pieces are counted.
        {"?APRS?,,5", "APRS", 5, 0, noRange, "?APRS?"},
        {"?APRS?\t12.5 , x ,2", "APRS", 12.5, 0, 2 * 1609.344, "?APRS?"},
        // Numbers that are not plain decimals read as 0.
        {"?APRS?nan,inf", "APRS", 0, 0, noRange, "?APRS?"},
        {"?APRS?0x10,1", "APRS", 0, 1, noRange, "?APRS?"},
        {"?APRS?1,2,3,4,5", "APRS", 1, 2, 3 * 1609.344, "?APRS? 1, 2,0003"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.payload);
        auto packet = decodePayload(row.payload);
        EXPECT_EQ(packet->dataType, APRSDataType::QUERY);
        EXPECT_EQ(packet->classification(), APRSPacket::Classification::query);
        ASSERT_TRUE(packet->message);
        EXPECT_EQ(packet->message->addressee, row.word);
        EXPECT_EQ(packet->message->type, APRSMessage::MsgType::group);
        // The query word goes to the message's addressee and the message body stays empty.
        EXPECT_EQ(packet->message->data, "");
        EXPECT_DOUBLE_EQ(packet->latitude, row.latitude);
        EXPECT_DOUBLE_EQ(packet->longitude, row.longitude);
        const std::optional<double> range = radioRange(*packet);
        EXPECT_EQ(range.has_value(), row.range.has_value());
        if (range && row.range) {
            // Metres come from a multiplication, so ranges compare within a tolerance.
            EXPECT_NEAR(*range, *row.range, 1e-6);
        }
        // decodeQuery reads every remaining byte as footprint, so nothing is left for a comment.
        EXPECT_EQ(packet->comment, std::nullopt);
        EXPECT_EQ(reencode(*packet), row.encoded.value_or(row.payload));
    }
}

TEST(QueryCodec, QueryMessageTakesThePacketsIdentityButNotItsConnection) {
    // kiss-1 is given to the decoder, but decodeQuery passes no connection to the message; only
    // setConnectionId later reaches it.
    auto packet = decodePayload(bytesOf("?APRS?"), std::string("kiss-1"));
    ASSERT_TRUE(packet->message);
    const APRSMessage& m = *packet->message;
    EXPECT_EQ(m.id(), packet->id());
    EXPECT_EQ(m.sender, Callsign("N0CALL-7"));
    EXPECT_EQ(m.connectionId, std::nullopt);
    EXPECT_EQ(m.direction, APRSMessage::Direction::incoming);
    EXPECT_EQ(m.status, APRSMessage::Status::unacked);
    EXPECT_EQ(m.sentDate, packet->timestamp);
    EXPECT_EQ(m.retries, 4);
    EXPECT_EQ(m.messageNumber, std::nullopt);
    EXPECT_EQ(m.conversation, nullptr);
    EXPECT_EQ(packet->description(), "QUERY > APRS");
    packet->setConnectionId(std::string("aprsis"));
    EXPECT_EQ(packet->message->connectionId, "aprsis");
}

TEST(QueryCodec, QueryWithoutSecondQuestionMarkFails) {
    // Four ways to fail: no second question mark, an empty word, nothing after the first mark, and
    // a word that is not valid UTF-8.
    const Bytes payloads[] = {bytesOf("?WX"), bytesOf("??"), bytesOf("?"), Bytes{'?', 0xFF, '?'}};
    for (const Bytes& payload : payloads) {
        SCOPED_TRACE(stringOf(payload));
        try {
            decodePayload(payload);
            ADD_FAILURE() << "decoded";
        } catch (const ParsingError& error) {
            EXPECT_EQ(error.errorCase(), ParsingError::Case::specViolation);
            EXPECT_EQ(error.text(), "Missing second question mark");
        }
    }
}

TEST(QueryCodec, QueryEncodingNeedsAMessage) {
    auto packet = APRSPacket::make(Callsign("N0CALL"));
    packet->dataType = APRSDataType::QUERY;
    try {
        packet->toBytes(PacketFormat::TNC2);
        ADD_FAILURE() << "encoded";
    } catch (const EncodingError& error) {
        EXPECT_EQ(error.errorCase(), EncodingError::Case::missingData);
        EXPECT_EQ(error.text(), "message");
    }
}

TEST(QueryCodec, DecodesCapabilities) {
    using Map = std::map<std::string, std::string>;
    struct Row {
        std::string payload;
        Map expected;
    };
    // insert_or_assign lets the later A win, and a value stops at a second equals sign. Only
    // whitespace at the ends of the whole list is trimmed, so inner blanks stay in the keys.
    // Because the loop runs while from is at most the list size, a trailing comma or an empty list
    // yields an entry with an empty key.
    const std::vector<Row> rows = {
        {"<IGATE,MSG_CNT=10,LOC_CNT=5", {{"IGATE", ""}, {"MSG_CNT", "10"}, {"LOC_CNT", "5"}}},
        {"<A=1,A=2", {{"A", "2"}}},
        {"<A=1=2", {{"A", "1"}}},
        {"< IGATE , X=1 \r\n", {{"IGATE ", ""}, {" X", "1"}}},
        {"<IGATE,", {{"IGATE", ""}, {"", ""}}},
        {"<", {{"", ""}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.payload);
        auto packet = decodePayload(row.payload);
        EXPECT_EQ(packet->dataType, APRSDataType::STATION_CAPABILITIES);
        EXPECT_EQ(packet->capabilities, row.expected);
        EXPECT_EQ(packet->comment, std::nullopt);
    }
    // 0xE9 alone is not valid UTF-8, so the text is read as Latin-1 and stored in its UTF-8 form.
    auto latin1 = decodePayload(Bytes{'<', 'N', 'A', 'M', 'E', '=', 0xE9});
    EXPECT_EQ(latin1->capabilities, (Map{{"NAME", "\xC3\xA9"}}));

    // Capabilities are only received, never sent.
    auto packet = APRSPacket::make(Callsign("N0CALL"));
    packet->dataType = APRSDataType::STATION_CAPABILITIES;
    packet->capabilities = Map{{"IGATE", ""}};
    EXPECT_THROW(packet->toBytes(PacketFormat::TNC2), EncodingError);
}

// Stands in for the GPS code's sentence parser.
class FakeNMEAParser : public NMEASentenceParser {
public:
    mutable std::string lastSentence;
    NMEAPositionFields parse(std::string_view sentence) const override {
        lastSentence = std::string(sentence);
        // Anything but a waypoint sentence throws, which lets the test check that parser errors
        // end the decoding.
        if (!sentence.starts_with("$GPWPL")) throw ParsingError::invalidChecksum();
        NMEAPositionFields fields;
        fields.name = "HOME";
        fields.timestamp = Date(std::chrono::seconds(1700000000));
        fields.latitude = 49.5;
        fields.longitude = -123.25;
        fields.speed = 2;
        fields.course = 90;
        fields.altitude = 100;
        return fields;
    }
};

TEST(QueryCodec, RawNMEAGoesToTheInstalledSentenceParser) {
    // The installed parser is process-wide; it is saved here and put back at the end so other
    // tests are unaffected.
    const auto previous = NMEASentenceParser::installed();
    NMEASentenceParser::install(nullptr);
    // Without a parser the sentence stays text.
    auto unparsed = decodePayload("$GPWPL,4930.000,N,12315.000,W,HOME*5A");
    EXPECT_EQ(unparsed->dataType, APRSDataType::STATUS);
    EXPECT_EQ(unparsed->comment, "$GPWPL,4930.000,N,12315.000,W,HOME*5A");

    auto parser = std::make_shared<FakeNMEAParser>();
    NMEASentenceParser::install(parser);
    auto packet = decodePayload("$GPWPL,4930.000,N,12315.000,W,HOME*5A");
    // decodeRawNMEA puts the "$" back in front of the remaining bytes before calling the parser.
    EXPECT_EQ(parser->lastSentence, "$GPWPL,4930.000,N,12315.000,W,HOME*5A");
    EXPECT_EQ(packet->dataType, APRSDataType::RAW_GPS);
    EXPECT_EQ(packet->objectName, "HOME");
    EXPECT_EQ(packet->timestamp, Date(std::chrono::seconds(1700000000)));
    EXPECT_EQ(packet->latitude, 49.5);
    EXPECT_EQ(packet->longitude, -123.25);
    EXPECT_EQ(packet->speed, 2);
    EXPECT_EQ(packet->course, 90);
    EXPECT_EQ(packet->altitude, 100);
    EXPECT_EQ(packet->comment, std::nullopt);
    // The parser's errors end the decoding.
    EXPECT_THROW(decodePayload("$GPRMC,garbage"), ParsingError);
    // "$ULT" records are weather, not NMEA.
    parser->lastSentence.clear();
    // lastSentence was cleared just before, so an empty string afterwards shows this payload never
    // reached the parser.
    EXPECT_NO_THROW(decodePayload("$ULTW0000000001FF000427C70002CCD30001026E003A050F00040000"));
    EXPECT_EQ(parser->lastSentence, "");
    NMEASentenceParser::install(previous);
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

// gmtime_r breaks the time down in UTC, so the day, hour and minute checks do not depend on the
// local time zone.
std::tm utcFields(Date date) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    return fields;
}

TEST(StatusReport, ReadsAnOptionalTimestampBeforeTheText) {
    auto stamped = decodePayload(">092345zNet tonight");
    EXPECT_EQ(stamped->dataType, APRSDataType::STATUS);
    EXPECT_EQ(stamped->timestampMode, APRSTimestampMode::dhm);
    const std::tm fields = utcFields(stamped->timestamp);
    EXPECT_EQ(fields.tm_mday, 9);
    EXPECT_EQ(fields.tm_hour, 23);
    EXPECT_EQ(fields.tm_min, 45);
    EXPECT_EQ(stamped->comment, "Net tonight");
    EXPECT_EQ(stamped->status(), "Net tonight");

    struct Row {
        std::string payload;
        std::string comment;
    };
    const Row plain[] = {
        {">Net tonight", "Net tonight"},
        // Seven bytes or fewer after ">" are text, even in timestamp form.
        {">0923z", "0923z"},
        {">092345z", "092345z"},
        // A Maidenhead locator and a symbol in front of the text.
        {">IO91SX/G My house", "IO91SX/G My house"},
        {">IO91SX/- QTH", "IO91SX/- QTH"},
        {">FN42/- Field day", "FN42/- Field day"},
    };
    for (const auto& row : plain) {
        SCOPED_TRACE(row.payload);
        const Date before = std::chrono::system_clock::now();
        auto packet = decodePayload(row.payload);
        EXPECT_EQ(packet->dataType, APRSDataType::STATUS);
        EXPECT_EQ(packet->comment, row.comment);
        // No timestamp: the packet keeps the time it was made.
        EXPECT_GE(packet->timestamp, before);
    }
}

TEST(StatusReport, WritesDayHourMinuteAndAtMost55Characters) {
    auto packet = APRSPacket::make(Callsign("N0CALL-7"));
    packet->dataType = APRSDataType::STATUS;
    packet->timestampMode = APRSTimestampMode::hms;
    // 2024-03-09 23:45:30 UTC.
    packet->timestamp = Date(std::chrono::seconds(1710027930));
    packet->comment = std::string(50, 'a') + "bcdefghijk";
    // Although the mode is hms, payload() writes day, hour and minute, 092345z, and switches the
    // mode to dhm; the 60-character text is cut to 55, fifty a's and bcdef.
    EXPECT_EQ(stringOf(*packet->payload()), ">092345z" + std::string(50, 'a') + "bcdef");
    EXPECT_EQ(packet->timestampMode, APRSTimestampMode::dhm);

    auto bare = APRSPacket::make(Callsign("N0CALL-7"));
    bare->dataType = APRSDataType::STATUS;
    bare->timestamp = Date(std::chrono::seconds(1710027930));
    EXPECT_EQ(stringOf(*bare->payload()), ">092345z");
}

}  // namespace
}  // namespace tessaly
