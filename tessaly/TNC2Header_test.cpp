/*
 * Checks how APRSPacket reads and writes TNC2 lines. Reading splits the header at ">" and ",",
 * strips trailing line ends and decodes the payload; writing turns the fields back into a header.
 * Table tests run each row under SCOPED_TRACE, so a failure names its row. The writing tests start
 * from a parsed packet and then set its destination and path by hand, so the header they check is
 * built from those fields.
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
using tessaly::Callsign;
using tessaly::EncodingError;
using tessaly::PacketFormat;
using tessaly::ParsingError;
using tessaly::stringOf;

// Each entry's description keeps its "*" when the entry is used, so the starred text shows the
// used mark.
std::vector<std::string> pathTexts(const APRSPacket& packet) {
    std::vector<std::string> texts;
    for (const auto& entry : packet.path) texts.push_back(entry.description());
    return texts;
}

std::string payloadText(APRSPacket& packet) {
    auto payload = packet.payload();
    return payload ? stringOf(*payload) : std::string("<none>");
}

TEST(TNC2Header, ReadsHeaderFields) {
    struct Row {
        const char* name;
        std::string line;
        std::string source;
        std::string destination;
        std::vector<std::string> path;
        std::string payload;
    };
    // A ">" in the header ends a field just as "," does. Only the first colon ends the header, so
    // a message payload keeps its own leading ":". Line ends are stripped only at the end, and two
    // separators in a row give an empty callsign.
    const std::vector<Row> rows = {
        {"plain", "N0CALL-9>APRS,WIDE1-1,WIDE2-1:>hello", "N0CALL-9", "APRS", {"WIDE1-1", "WIDE2-1"}, ">hello"},
        {"no path", "N0CALL>APRS:>x y", "N0CALL", "APRS", {}, ">x y"},
        {"used mark on the second entry only", "A1BC>APRS,WIDE1-1,WIDE2-1*:>x", "A1BC", "APRS",
         {"WIDE1-1", "WIDE2-1*"}, ">x"},
        {"nine digipeaters", "A1BC>APRS,D1,D2,D3,D4,D5,D6,D7,D8,D9:>x", "A1BC", "APRS",
         {"D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9"}, ">x"},
        {"APRS-IS q construct", "A1BC-5>APRS,TCPIP*,qAC,T2TEST:>x", "A1BC-5", "APRS", {"TCPIP*", "qAC", "T2TEST"},
         ">x"},
        {"three > separators", "A1BC>APRS>D1>D2:>x", "A1BC", "APRS", {"D1", "D2"}, ">x"},
        {"first colon only", "A1BC>APRS::N0CALL   :hi:there", "A1BC", "APRS", {}, ":N0CALL   :hi:there"},
        {"CR LF stripped", "A1BC>APRS:>x\r\n", "A1BC", "APRS", {}, ">x"},
        {"LF stripped", "A1BC>APRS:>x\n", "A1BC", "APRS", {}, ">x"},
        {"several line ends stripped", "A1BC>APRS:>x\n\r\r\n", "A1BC", "APRS", {}, ">x"},
        {"inner line ends stay", "A1BC>APRS:>x\ry\r\n", "A1BC", "APRS", {}, ">x\ry"},
        {"doubled separator gives an empty call", "A1BC>APRS,,D1:>x", "A1BC", "APRS", {"", "D1"}, ">x"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto packet = APRSPacket::fromTNC2(row.line);
        EXPECT_EQ(packet->sourceCallsign.description(), row.source);
        EXPECT_EQ(packet->destinationCallsign.description(), row.destination);
        EXPECT_EQ(pathTexts(*packet), row.path);
        EXPECT_EQ(payloadText(*packet), row.payload);
        EXPECT_EQ(packet->format, PacketFormat::TNC2);
    }
}

TEST(TNC2Header, OnlyTheStarredEntryIsUsed) {
    // Reading takes "*" on each entry as it stands: WIDE1-1 before the starred WIDE2-1 is not
    // marked used, although writing would count it as passed.
    auto packet = APRSPacket::fromTNC2("A1BC>APRS,WIDE1-1,WIDE2-1*:>x");
    ASSERT_EQ(packet->path.size(), 2u);
    EXPECT_FALSE(packet->path[0].used());
    EXPECT_TRUE(packet->path[1].used());
}

TEST(TNC2Header, LineEndsDoNotChangeRawData) {
    auto bare = APRSPacket::fromTNC2("A1BC>APRS:>status text");
    // Only the bytes before the trailing line ends are copied, so every ending, doubled ones
    // included, gives the same rawData and payload range as the bare line.
    for (const char* ending : {"\r\n", "\n", "\r", "\r\n\r\n"}) {
        SCOPED_TRACE(::testing::PrintToString(ending));
        auto packet = APRSPacket::fromTNC2(std::string("A1BC>APRS:>status text") + ending);
        EXPECT_EQ(packet->rawData, bare->rawData);
        EXPECT_EQ(packet->payloadRange, bare->payloadRange);
        EXPECT_EQ(packet->comment, bare->comment);
    }
}

// The two bytes of "É" plus the nine of "A1BC>APRS" put the colon at byte 11, so the payload
// starts at byte 12, and the source call becomes "ÉA1BC".
TEST(TNC2Header, PayloadRangeStartsAfterTheColonInBytes) {
    // "É" takes two bytes in UTF-8: the range counts bytes, not characters.
    auto packet = APRSPacket::fromTNC2("\xC3\x89" "A1BC>APRS:>x");
    ASSERT_TRUE(packet->payloadRange);
    EXPECT_EQ(packet->payloadRange->lowerBound, 12u);
    EXPECT_EQ(payloadText(*packet), ">x");
}

TEST(TNC2Header, RefusesMalformedLines) {
    struct Row {
        const char* name;
        std::string line;
        ParsingError::Case expected;
        std::string description;
    };
    // A header of one field has no destination, and line-end stripping stops just after the colon,
    // so "A1BC>APRS:\r\n" leaves an empty payload just as "A1BC>APRS:" does.
    const std::vector<Row> rows = {
        {"no colon", "A1BC>APRS,WIDE1-1", ParsingError::Case::missingInformation,
         "Missing information no colon in packet string A1BC>APRS,WIDE1-1"},
        {"single header field", "A1BC:>x", ParsingError::Case::missingInformation,
         "Missing information no destination in packet string A1BC:>x"},
        {"empty payload", "A1BC>APRS:", ParsingError::Case::noMoreBytes, "No more bytes available"},
        {"empty payload after line ends", "A1BC>APRS:\r\n", ParsingError::Case::noMoreBytes,
         "No more bytes available"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            APRSPacket::fromTNC2(row.line);
            ADD_FAILURE() << "no error";
        } catch (const ParsingError& error) {
            EXPECT_EQ(error.errorCase(), row.expected);
            EXPECT_EQ(error.description(), row.description);
        }
    }
}

// These bytes are not valid UTF-8, so fromData hands them to ICU's detection, and the line is
// parsed from the converted text.
TEST(TNC2Header, NonUTF8BytesAreReadInTheirDetectedCharacterSet) {
    // "Grüße aus Köln" in ISO 8859-1.
    const Bytes latin1 = bytesOf("DL1ABC>APRS:>Gr\xFC\xDF" "e aus K\xF6ln");
    auto packet = APRSPacket::fromData(latin1, PacketFormat::TNC2);
    EXPECT_EQ(packet->dataType, APRSDataType::STATUS);
    EXPECT_EQ(packet->comment, "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln");
    // rawData holds the UTF-8 form of the line, not the received bytes.
    EXPECT_EQ(stringOf(packet->rawData), "DL1ABC>APRS:>Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln");
}

TEST(TNC2Header, UTF8BytesAreTakenAsTheyAre) {
    const Bytes utf8 = bytesOf("DL1ABC>APRS:>Gr\xC3\xBC\xC3\x9F" "e");
    // Valid UTF-8 goes to fromTNC2 unconverted, so rawData equals the input byte for byte.
    auto packet = APRSPacket::fromData(utf8, PacketFormat::TNC2);
    EXPECT_EQ(packet->rawData, utf8);
}

TEST(TNC2Header, WritesHeader) {
    struct Row {
        const char* name;
        std::vector<Callsign> path;
        std::string header;
    };
    // With WIDE1-1* and WIDE2-1* both used, the last used index is 1, so WIDE1-1 loses its "*" and
    // WIDE2-1 keeps it. DIRECT entries are skipped wherever they stand.
    const std::vector<Row> rows = {
        {"no path", {}, "N0CALL-9>APORV1:"},
        {"only the last used entry is starred",
         {Callsign("WIDE1-1*"), Callsign("WIDE2-1*"), Callsign("WIDE2-2")},
         "N0CALL-9>APORV1,WIDE1-1,WIDE2-1*,WIDE2-2:"},
        {"DIRECT is left out", {Callsign::DIRECT()}, "N0CALL-9>APORV1:"},
        {"DIRECT among others", {Callsign("WIDE1-1"), Callsign::DIRECT(), Callsign("WIDE2-1")},
         "N0CALL-9>APORV1,WIDE1-1,WIDE2-1:"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto packet = APRSPacket::fromTNC2("N0CALL-9>APRS:>hello");
        packet->destinationCallsign = Callsign("APORV1");
        packet->path = row.path;
        // Writing takes the "*" off a copy of the description, so the loop below sees each path
        // entry keep its used flag.
        EXPECT_EQ(stringOf(packet->toBytes(PacketFormat::TNC2)), row.header + ">hello");
        // The packet's own path keeps its marks.
        EXPECT_EQ(packet->path.size(), row.path.size());
        for (std::size_t i = 0; i < row.path.size(); ++i) EXPECT_EQ(packet->path[i].used(), row.path[i].used());
    }
}

TEST(TNC2Header, NeverWritesLineBreaksOrNUL) {
    // A received payload may carry CR, LF or NUL inside; written to APRS-IS it
    // would split the line or cut it, so encoding refuses it.
    for (std::string inner : {std::string("a\rb"), std::string("a\nb"), std::string("a\0b", 3)}) {
        SCOPED_TRACE(::testing::PrintToString(inner));
        // Reading keeps inner CR, LF and NUL in the payload; only writing to TNC2 refuses them.
        auto packet = APRSPacket::fromTNC2("N0CALL>APRS:>" + inner);
        try {
            packet->toBytes(PacketFormat::TNC2);
            ADD_FAILURE() << "no error";
        } catch (const EncodingError& error) {
            EXPECT_EQ(error.errorCase(), EncodingError::Case::incorrectState);
            EXPECT_EQ(error.description(), "TNC2 payload contains CR, LF or NUL");
        }
        // tnc2format gives an empty string where toBytes throws.
        EXPECT_EQ(packet->tnc2format(), "");
        // The frame form carries any byte.
        EXPECT_NO_THROW(packet->toBytes(PacketFormat::AX25));
    }
}

TEST(TNC2Header, RoundTripKeepsLine) {
    // Each line has at most one starred entry and no DIRECT, so writing it back gives the same
    // text; the second read checks that the written line decodes to the same comment.
    for (const char* line : {"N0CALL-9>APRS,WIDE1-1,WIDE2-1*:>status", "A1BC>APRS,TCPIP*,qAC,T2TEST:Hello world",
                             "A1BC>APRS,D1,D2,D3,D4,D5,D6,D7,D8,D9:>nine"}) {
        SCOPED_TRACE(line);
        auto packet = APRSPacket::fromTNC2(line);
        EXPECT_EQ(packet->tnc2format(), line);
        auto again = APRSPacket::fromTNC2(packet->tnc2format());
        EXPECT_EQ(again->tnc2format(), line);
        EXPECT_EQ(again->comment, packet->comment);
    }
}

}  // namespace
