/*
 * Checks how APRSPacket picks a decoder and encoder for each payload. Payloads that no decoder
 * claims fall back to STATUS, with their text as the comment, while an empty payload fails to
 * decode. Packets whose type is INVALID, or has no encoder, refuse to encode. A received packet
 * keeps its payload bytes, so re-sending it after edits changes only the header fields. A
 * ByteRange picks the payload out of a larger buffer, while rawData keeps the whole buffer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/Errors.hpp"

namespace {

using tessaly::APRSDataType;
using tessaly::APRSPacket;
using tessaly::Bytes;
using tessaly::bytesOf;
using tessaly::ByteRange;
using tessaly::Callsign;
using tessaly::EncodingError;
using tessaly::PacketFormat;
using tessaly::ParsingError;
using tessaly::stringOf;

// Decodes one payload under a fixed header: source N0CALL, destination APRS and an empty path. The
// whole byte string is the payload and no byte range is given.
std::shared_ptr<APRSPacket> decodePayload(std::string_view payload) {
    return APRSPacket::decode(std::nullopt, Callsign("N0CALL"), std::nullopt, Callsign("APRS"), {},
                              bytesOf(payload), std::nullopt);
}

TEST(PayloadDispatch, EmptyPayloadFails) {
    try {
        // There is nothing to read, not even the data type identifier, so decoding stops with
        // noMoreBytes.
        decodePayload("");
        ADD_FAILURE() << "no error";
    } catch (const ParsingError& error) {
        EXPECT_EQ(error.errorCase(), ParsingError::Case::noMoreBytes);
    }
}

TEST(PayloadDispatch, UnclaimedPayloadsBecomeStatusText) {
    struct Row {
        const char* name;
        std::string payload;
        std::optional<std::string> comment;
    };
    // A leading '>' is dropped, and surrounding spaces and the carriage return are trimmed. The
    // seven timestamp bytes stay text when nothing follows them. A single byte after '>' leaves no
    // comment at all.
    const std::vector<Row> rows = {
        {"no identifier", "Hello", "Hello"},
        {"number sign", "#WX data", "#WX data"},
        {"unused identifier", "\"quoted", "\"quoted"},
        {"user defined", "{Q1abc", "{Q1abc"},
        {"status text", ">Net tonight", "Net tonight"},
        {"status trimmed", ">  spaced \r", "spaced"},
        {"exactly the seven timestamp bytes", ">092345z", "092345z"},
        {"seventh byte no timestamp indicator", ">092345xNet", "092345xNet"},
        {"one byte after the identifier is no comment", ">X", std::nullopt},
        {"two bytes are", ">XY", "XY"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto packet = decodePayload(row.payload);
        EXPECT_EQ(packet->dataType, APRSDataType::STATUS);
        EXPECT_EQ(packet->comment, row.comment);
        EXPECT_EQ(packet->status(), row.comment);
    }
}

// A raw NMEA sentence with no sentence parser to read it keeps its whole
// payload as status text.
TEST(PayloadDispatch, TypesWithoutDecoderYetKeepTheirText) {
    for (std::string payload : {"$GPRMC,063909,A,3349.4302,N,11700.3721,W,43.022,89.3,291099,13.6,E*52"}) {
        SCOPED_TRACE(payload);
        auto packet = decodePayload(payload);
        EXPECT_EQ(packet->dataType, APRSDataType::STATUS);
        EXPECT_EQ(packet->comment, payload);
        // Sent on, the payload is what arrived.
        EXPECT_EQ(stringOf(*packet->payload()), payload);
    }
}

TEST(PayloadDispatch, InvalidPacketIsNotEncoded) {
    // A packet built from a callsign alone has the INVALID type, which neither wire format will
    // write.
    APRSPacket packet(Callsign("N0CALL"));
    for (PacketFormat format : {PacketFormat::TNC2, PacketFormat::AX25}) {
        try {
            packet.toBytes(format);
            ADD_FAILURE() << "no error";
        } catch (const EncodingError& error) {
            EXPECT_EQ(error.errorCase(), EncodingError::Case::incorrectState);
            EXPECT_EQ(error.description(), "Cannot encode an INVALID packet");
        }
    }
    // Unlike toBytes, payload() and tnc2format() report the refusal with an empty result rather
    // than by throwing.
    EXPECT_FALSE(packet.payload());
    EXPECT_EQ(packet.tnc2format(), "");
}

TEST(PayloadDispatch, TypesWithoutEncoderAreRefused) {
    // Each of these types has no encoder, and the error names the type through toString.
    for (APRSDataType type : {APRSDataType::WEATHER_REPORT, APRSDataType::STATION_CAPABILITIES,
                              APRSDataType::MAIDENHEAD_BEACON, APRSDataType::RAW_GPS, APRSDataType::PEET_BROS_WX,
                              APRSDataType::USER_DEFINED}) {
        SCOPED_TRACE(std::string(toString(type)));
        APRSPacket packet(Callsign("N0CALL"));
        packet.dataType = type;
        try {
            packet.toBytes(PacketFormat::TNC2);
            ADD_FAILURE() << "no error";
        } catch (const EncodingError& error) {
            EXPECT_EQ(error.errorCase(), EncodingError::Case::unsupportedPacketType);
            EXPECT_EQ(error.description(), "Unsupported packet type: " + std::string(toString(type)));
        }
        // A refused encode leaves rawData untouched.
        EXPECT_TRUE(packet.rawData.empty());
    }
}

TEST(PayloadDispatch, ReceivedPayloadIsSentAsReceived) {
    auto packet = APRSPacket::fromTNC2("N0CALL-9>APRS,WIDE2-2:Some odd payload");
    packet->sourceCallsign = Callsign("DL1ABC-7");
    packet->path = {Callsign("WIDE1-1")};
    // Changing the comment does not reach the wire, because the stored payload bytes are written
    // back as received. Source and path, however, are taken from the edited fields.
    packet->comment = "changed";
    EXPECT_EQ(packet->tnc2format(), "DL1ABC-7>APRS,WIDE1-1:Some odd payload");
}

TEST(PayloadDispatch, PayloadRangeSelectsThePayload) {
    // ByteRange{3, 15} covers bytes 3 up to, but not including, 15. These are the twelve bytes of
    // ">Net tonight", so the x and y padding is never parsed.
    const Bytes raw = bytesOf("xxx>Net tonightyyy");
    auto packet = APRSPacket::decode(std::nullopt, Callsign("N0CALL"), std::string("conn-1"), Callsign("APRS"), {},
                                     raw, ByteRange{3, 15});
    EXPECT_EQ(packet->comment, "Net tonight");
    EXPECT_EQ(packet->connectionId(), "conn-1");
    EXPECT_EQ(stringOf(*packet->payload()), ">Net tonight");
    // rawData still holds the whole buffer, padding included.
    EXPECT_EQ(packet->rawData, raw);
}

TEST(PayloadDispatch, PayloadRangeBeyondTheBytesIsCut) {
    // The end of 500 lies past the seven bytes given, so the range is cut to them and ">status"
    // decodes as usual.
    auto packet = APRSPacket::decode(std::nullopt, Callsign("N0CALL"), std::nullopt, Callsign("APRS"), {},
                                     bytesOf(">status"), ByteRange{0, 500});
    EXPECT_EQ(packet->comment, "status");
}

}  // namespace
