/*
 * Tests that run AX.25 UI frames through APRSPacket::fromAX25 and toBytes(PacketFormat::AX25):
 * address parsing and the used bit, the eight-digipeater limit, the errors for a bad control byte,
 * protocol ID or cut frame, the written address field, and that a TNC2 line and its frame decode
 * alike. Frames come from the frame helper below, so each test states only its callsigns, its
 * information and any odd control or protocol byte.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/AX25Packet.hpp"
#include "tessaly/Errors.hpp"

namespace {

using tessaly::APRSDataType;
using tessaly::APRSPacket;
using tessaly::AX25Packet;
using tessaly::Bytes;
using tessaly::bytesOf;
using tessaly::Callsign;
using tessaly::PacketFormat;
using tessaly::ParsingError;
using tessaly::stringOf;

// A frame built by hand: addresses with the extension bit on the last one,
// then control, protocol and information.
Bytes frame(const std::vector<std::string>& calls, std::string_view information, uint8_t control = 0x03,
            uint8_t protocol = 0xF0) {
    Bytes out;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        auto address = Callsign(calls[i]).toAX25bytes();
        // The first address gets the command bit 0x80 and the last one the extension bit 0x01, as
        // writeAX25Header sets them; a list of one call gives that address both bits.
        if (i == 0) address[6] |= 0x80;
        if (i + 1 == calls.size()) address[6] |= 0x01;
        out.insert(out.end(), address.begin(), address.end());
    }
    out.push_back(control);
    out.push_back(protocol);
    out.insert(out.end(), information.begin(), information.end());
    return out;
}

// Destination APRS, source N0CALL-9, then DIGI1 to DIGIn as digipeaters, so the frame has n + 2
// addresses.
std::vector<std::string> digipeaters(int n) {
    std::vector<std::string> calls{"APRS", "N0CALL-9"};
    for (int i = 1; i <= n; ++i) calls.push_back("DIGI" + std::to_string(i));
    return calls;
}

// The test fails when nothing is thrown; an exception of another type leaves this function and
// gtest reports the test as failed.
void expectParsingError(const Bytes& bytes, ParsingError::Case expected, const std::string& description) {
    try {
        APRSPacket::fromAX25(bytes);
        ADD_FAILURE() << "no error";
    } catch (const ParsingError& error) {
        EXPECT_EQ(error.errorCase(), expected);
        EXPECT_EQ(error.description(), description);
    }
}

TEST(AX25Header, ReadsAddressField) {
    auto packet = APRSPacket::fromAX25(frame({"APRS", "N0CALL-9", "WIDE1-1*", "WIDE2-1"}, ">hello"));
    EXPECT_EQ(packet->format, PacketFormat::AX25);
    EXPECT_EQ(packet->destinationCallsign.description(), "APRS");
    EXPECT_EQ(packet->sourceCallsign.description(), "N0CALL-9");
    ASSERT_EQ(packet->path.size(), 2u);
    EXPECT_EQ(packet->path[0].description(), "WIDE1-1*");
    EXPECT_EQ(packet->path[1].description(), "WIDE2-1");
    EXPECT_EQ(packet->dataType, APRSDataType::STATUS);
    EXPECT_EQ(packet->comment, "hello");
    EXPECT_EQ(stringOf(*packet->payload()), ">hello");
}

TEST(AX25Header, DigipeaterLimit) {
    // Eight digipeaters use up the allowance in readAX25Header exactly; the ninth address is
    // pushed while the allowance is 0 and throws, so the message carries path.size() 9.
    auto eight = APRSPacket::fromAX25(frame(digipeaters(8), ">x"));
    EXPECT_EQ(eight->path.size(), 8u);
    expectParsingError(frame(digipeaters(9), ">x"), ParsingError::Case::specViolation,
                       "Packet violated the APRS spec - Too many digipeaters: 9");
}

TEST(AX25Header, UsedBitIsReadInThePathOnly) {
    Bytes bytes = frame({"WIDE2-1", "WIDE2-1", "WIDE2-1"}, ">x");
    bytes[6] = 0xE3;    // destination: command bit, SSID 1
    bytes[13] = 0xE2;   // source: bit 7 set, SSID 1
    bytes[20] = 0xE3;   // path: repeated, SSID 1, last address
    // fromAX25 reads the destination and source with the used flag off and the path with it on, so
    // bit 7 set on all three marks only the path entry.
    auto packet = APRSPacket::fromAX25(bytes);
    EXPECT_FALSE(packet->destinationCallsign.used());
    EXPECT_FALSE(packet->sourceCallsign.used());
    ASSERT_EQ(packet->path.size(), 1u);
    EXPECT_TRUE(packet->path[0].used());
    EXPECT_EQ(packet->path[0].description(), "WIDE2-1*");
}

TEST(AX25Header, MalformedFrames) {
    const Bytes good = frame({"APRS", "N0CALL"}, ">x");
    struct Row {
        const char* name;
        Bytes bytes;
        ParsingError::Case expected;
        std::string description;
    };
    std::vector<Row> rows;
    // Control 0x13 is reported as 19 and protocol 0xCF as 207, because the message uses
    // std::to_string of the byte value.
    rows.push_back({"control byte", frame({"APRS", "N0CALL"}, ">x", 0x13), ParsingError::Case::specViolation,
                    "Packet violated the APRS spec - Encountered AX.25 control: 19"});
    rows.push_back({"protocol id", frame({"APRS", "N0CALL"}, ">x", 0x03, 0xCF), ParsingError::Case::specViolation,
                    "Packet violated the APRS spec - Encountered invalid protocol ID: 207"});
    // The 16-byte cut keeps the 14 address bytes, control and PID, so the header checks pass and
    // the test expects noMoreBytes when nothing is left for the information; the 15-byte cut runs
    // out at the PID read.
    rows.push_back({"ends after the protocol id", Bytes(good.begin(), good.begin() + 16),
                    ParsingError::Case::noMoreBytes, "No more bytes available"});
    rows.push_back({"ends after the control byte", Bytes(good.begin(), good.begin() + 15),
                    ParsingError::Case::noMoreBytes, "No more bytes available"});
    // After the source address the cursor stands on the last byte, which the
    // control check then sees again.
    rows.push_back({"ends after the source address", Bytes(good.begin(), good.begin() + 14),
                    ParsingError::Case::specViolation,
                    "Packet violated the APRS spec - Encountered AX.25 control: " + std::to_string(good[13])});
    // Cut inside the path with the extension bit clear: the last byte is handed
    // out again until the digipeater allowance runs out.
    Bytes cut = frame({"APRS", "N0CALL", "WIDE1-1", "WIDE2-1"}, ">x");
    // Trace of the 24 bytes: WIDE1-1 at 14..20 has its extension bit clear, the next read gets
    // only bytes 21..23 and leaves the position at 23, and that byte (a character shifted left, so
    // bit 0 clear) comes back one byte at a time until the ninth path entry finds the allowance at
    // 0.
    cut.resize(24);
    rows.push_back({"cut inside the path", cut, ParsingError::Case::specViolation,
                    "Packet violated the APRS spec - Too many digipeaters: 9"});
    rows.push_back({"empty", Bytes{}, ParsingError::Case::noMoreBytes, "No more bytes available"});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        expectParsingError(row.bytes, row.expected, row.description);
    }
}

TEST(AX25Header, SourceWithExtensionBitHasNoPath) {
    auto packet = APRSPacket::fromAX25(frame({"APRS", "N0CALL"}, ">x"));
    EXPECT_TRUE(packet->path.empty());
    ASSERT_TRUE(packet->payloadRange);
    // 16 is the 7 + 7 address bytes plus control and PID, where the information starts.
    EXPECT_EQ(packet->payloadRange->lowerBound, 16u);
}

TEST(AX25Header, WritesAddressField) {
    auto packet = APRSPacket::fromTNC2("N0CALL>APRS,WIDE1-1:>x");
    const Bytes bytes = packet->toBytes(PacketFormat::AX25);
    // Three addresses of 7 bytes, control and PID, and the two information bytes ">x".
    ASSERT_EQ(bytes.size(), 21u + 2u + 2u);
    EXPECT_EQ(bytes[6], 0xE0);   // destination: command bit
    EXPECT_EQ(bytes[13], 0x60);  // source
    // 0x63 is the reserved bits 0x60, SSID 1 shifted to 0x02 and the extension bit 0x01; the
    // destination's 0xE0 is 0x60 plus the command bit.
    EXPECT_EQ(bytes[20], 0x63);  // digipeater: SSID 1, extension bit
    EXPECT_EQ(bytes[21], 0x03);
    EXPECT_EQ(bytes[22], 0xF0);
    EXPECT_EQ(stringOf(Bytes(bytes.begin() + 23, bytes.end())), ">x");
}

TEST(AX25Header, DirectPathWritesNoDigipeater) {
    auto packet = APRSPacket::fromTNC2("N0CALL>APRS:>x");
    // writeAX25Header skips entries equal to Callsign::DIRECT(), so source byte 13 takes the
    // extension bit and control follows at 14.
    packet->path = {Callsign::DIRECT()};
    const Bytes bytes = packet->toBytes(PacketFormat::AX25);
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(bytes[13] & 0x01, 0x01);
    EXPECT_EQ(bytes[14], 0x03);
}

TEST(AX25Header, NineWrittenDigipeatersAreNotReadable) {
    auto packet = APRSPacket::fromTNC2("A1BC>APRS,D1,D2,D3,D4,D5,D6,D7,D8,D9:>nine");
    const Bytes bytes = packet->toBytes(PacketFormat::AX25);
    // Eleven addresses (destination, source, D1..D9), control and PID, and the five bytes of
    // ">nine": the writer has no digipeater limit, but reading the frame back stops at the ninth.
    EXPECT_EQ(bytes.size(), 7u * 11 + 2 + 5);
    expectParsingError(bytes, ParsingError::Case::specViolation,
                       "Packet violated the APRS spec - Too many digipeaters: 9");
}

TEST(AX25Header, FramesAroundTheModemSizeLimit) {
    // The modem gives up frames of 330 bytes with their check sequence; one
    // byte less still passes and decodes.
    for (std::size_t total : {329u, 330u}) {
        SCOPED_TRACE(total);
        // The information is what remains after the 14 address bytes, control and PID, and the two
        // FCS bytes, so 311 bytes for 329; the leading ">" makes it a status.
        const std::size_t informationSize = total - 14 - 2 - 2;
        std::string information = ">" + std::string(informationSize - 1, 'x');
        AX25Packet collected;
        for (uint8_t b : AX25Packet::appendFCS(frame({"APRS", "N0CALL"}, information))) collected.append(b);
        ASSERT_EQ(collected.bytes().size(), total);
        // tooLarge turns true at MAX_FRAME_SIZE 330, yet the 330-byte frame still verifies and
        // decodes once payload() strips the check sequence.
        EXPECT_EQ(collected.tooLarge(), total >= AX25Packet::MAX_FRAME_SIZE);
        EXPECT_TRUE(collected.verifyChecksum());
        auto packet = APRSPacket::fromAX25(collected.payload());
        EXPECT_EQ(packet->comment, information.substr(1));
    }
}

TEST(AX25Header, FrameAndLineDecodeAlike) {
    for (const char* line : {"N0CALL-9>APRS,WIDE1-1*,WIDE2-1:>Net tonight", "A1BC>APZXYZ:Hello there"}) {
        SCOPED_TRACE(line);
        auto fromLine = APRSPacket::fromTNC2(line);
        // The frame is written from the parsed line and read back; the "*" on WIDE1-1 travels as
        // the has-been-repeated bit, so tnc2format gives the line unchanged, and the second line
        // covers a frame with no path.
        auto fromFrame = APRSPacket::fromAX25(fromLine->toBytes(PacketFormat::AX25));
        EXPECT_EQ(fromFrame->sourceCallsign, fromLine->sourceCallsign);
        EXPECT_EQ(fromFrame->destinationCallsign, fromLine->destinationCallsign);
        EXPECT_EQ(fromFrame->path, fromLine->path);
        EXPECT_EQ(fromFrame->comment, fromLine->comment);
        EXPECT_EQ(fromFrame->payload(), fromLine->payload());
        EXPECT_EQ(fromFrame->tnc2format(), line);
    }
}

}  // namespace
