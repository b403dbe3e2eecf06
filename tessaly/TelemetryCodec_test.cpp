/*
 * Checks decoding and encoding of the "T#" telemetry payload through the shared helpers:
 * decodePayload reads a payload text, while encodedPayload and encodeFailure give the written
 * payload or the error text for a packet built by hand. The decoding rows trace the fixed 28-byte
 * window in which the values are read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/Errors.hpp"
#include "tessaly/TelemetryReport.hpp"
#include "tests/support/PacketPayloads.hpp"

namespace {

using tessaly::APRSDataType;
using tessaly::APRSPacket;
using tessaly::TelemetryReport;
using tessaly::testing::decodePayload;
using tessaly::testing::encodedPayload;
using tessaly::testing::encodeFailure;

TEST(TelemetryCodec, DecodesReports) {
    struct Row {
        std::string payload;
        std::string sequence;
        std::vector<double> analog;  // channels 0 to 4
        double bits;
        std::string comment;
    };
    // In the third row the window "1,2,3,4,5,00000001Hello worl" is 28 bytes, so the bits piece
    // "00000001Hello worl" is not a bit string and stores 0, and only "d" is left for the comment.
    const std::vector<Row> rows = {
        {"T#005,199,000,255,073,123,01101001 Hello", "005", {199, 0, 255, 73, 123}, 105, " Hello"},
        {"T#MIC,1,2,3,4,5,00000001", "MIC", {1, 2, 3, 4, 5}, 1, ""},
        // Short values let the window take in the comment's first characters.
        {"T#MIC,1,2,3,4,5,00000001Hello world", "MIC", {1, 2, 3, 4, 5}, 0, "d"},
        {"T#001199,000,255,073,123,01101001", "001", {199, 0, 255, 73, 123}, 105, ""},
        {"T#001,1.5,-2,3e1,,x,11", "001", {1.5, -2, 30, 0, 0}, 3, ""},
        {"T#002,7,8", "002", {7, 8, 0, 0, 0}, 0, ""},
        {"T#003", "003", {0, 0, 0, 0, 0}, 0, ""},
        {"T#7", "7", {0, 0, 0, 0, 0}, 0, ""},
        {"T#004, 12,13", "004", {0, 13, 0, 0, 0}, 0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.payload);
        const auto packet = decodePayload(row.payload);
        EXPECT_EQ(packet->dataType, APRSDataType::TELEMETRY);
        ASSERT_TRUE(packet->telemetry);
        const TelemetryReport& report = *packet->telemetry;
        EXPECT_EQ(report.sequence, row.sequence);
        EXPECT_EQ(report.timestamp, packet->timestamp);
        ASSERT_EQ(report.channels.size(), 6u);
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(report.channels[i].value, row.analog[i]) << i;
            EXPECT_TRUE(report.channels[i].analog) << i;
        }
        EXPECT_EQ(report.channels[5].value, row.bits);
        EXPECT_FALSE(report.channels[5].analog);
        EXPECT_EQ(packet->comment, row.comment);
    }
}

TEST(TelemetryCodec, RefusesMalformedReports) {
    struct Row {
        std::string payload;
        tessaly::ParsingError::Case error;
        std::string text;
    };
    const std::vector<Row> rows = {
        {"T001,199,000,255,073,123,01101001", tessaly::ParsingError::Case::specViolation,
         "Packet violated the APRS spec - Missing sequence number pound sign"},
        {"T#", tessaly::ParsingError::Case::noMoreBytes, "No more bytes available"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.payload);
        try {
            decodePayload(row.payload);
            ADD_FAILURE() << "decoded";
        } catch (const tessaly::ParsingError& error) {
            EXPECT_EQ(error.errorCase(), row.error);
            EXPECT_STREQ(error.what(), row.text.c_str());
        }
    }
    // A telemetry identifier with nothing after it.
    EXPECT_THROW(decodePayload("T"), tessaly::ParsingError);
}

TEST(TelemetryCodec, EncodesReports) {
    auto packet = APRSPacket::make("N0CALL");
    packet->dataType = APRSDataType::TELEMETRY;
    // Telemetry is read from the packet's report, so a telemetry packet without one cannot be
    // encoded.
    EXPECT_EQ(encodeFailure(*packet), "Missing data for field telemetry");

    auto report = std::make_shared<TelemetryReport>(packet->timestamp);
    packet->telemetry = report;
    // A report with no channels writes only the sequence "000" and its comma.
    EXPECT_EQ(encodedPayload(*packet), "T#000,");

    report->sequence = "7";
    for (std::size_t i = 0; i < 5; ++i) report->setChannelValue(i, i == 0 ? 1.5 : double(i + 1));
    report->setChannelValue(5, uint8_t{170});
    // Each analog value is written in three places with no decimals: 1.5 becomes 002. Channel 5
    // holds 170, written as all eight bits, 10101010.
    EXPECT_EQ(encodedPayload(*packet), "T#7,002,002,003,004,005,10101010");

    report->sequence = "12345";
    report->setChannelValue(1, -5.0);
    report->setChannelValue(6, 3.0);  // later channels are bits too
    packet->comment = std::string(40, 'c');
    // The sequence is cut to its first three characters and -5 is written as "-05". Channel 6,
    // with index past 4, is written as bits (3 gives 00000011), and the 40-character comment is
    // cut to 36.
    EXPECT_EQ(encodedPayload(*packet), "T#123,002,-05,003,004,005,10101010,00000011" + std::string(36, 'c'));
}

TEST(TelemetryCodec, EncodedReportsDecodeAgain) {
    const auto first = decodePayload("T#005,199,000,255,073,123,01101001 Hello");
    first->rawData.clear();
    first->payloadRange.reset();
    // The received bytes and the payload range are cleared, and the written payload must still
    // match the original text, with each value in three digits and the bits byte 105 as 01101001.
    EXPECT_EQ(encodedPayload(*first), "T#005,199,000,255,073,123,01101001 Hello");
}

}  // namespace
