// Whole packets through the codec: decode, encode afresh from the decoded
// fields, decode again; and the dispatch rules that need the position and
// timestamp codecs (status timestamps, frozen payloads).

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/Symbol.hpp"
#include "tests/support/CommaLocale.hpp"
#include "tests/support/PacketExpectations.hpp"

namespace {

using tessaly::APRSDataType;
using tessaly::APRSPacket;
using tessaly::APRSTimestampMode;
using tessaly::Callsign;
using tessaly::PacketFormat;
using tessaly::stringOf;

// The packet as if built here: no received bytes, so every encode writes the
// payload from the fields.
std::shared_ptr<APRSPacket> asLocal(std::shared_ptr<APRSPacket> packet) {
    // Without received bytes toBytes calls encodePayload and does not copy rawData. Clearing
    // payloadRange keeps an old slice from being applied.
    packet->rawData.clear();
    packet->payloadRange.reset();
    // The decoders leave the altitude out of what is written; a sender asks for it.
    packet->includeAltitude = packet->altitude != 0;
    return packet;
}

// All fields must match, with floating-point values allowed to differ by up to 1e-9.
void expectSameFields(const APRSPacket& again, const APRSPacket& first) {
    orvia::testing::expectSamePacketFields(again, first, 1e-9);
}

// Each line is decoded, written again from the fields in both TNC2 and AX.25 form, decoded once
// more and compared with the first decoding. The lines cover uncompressed, compressed, object,
// killed, item, third-party and timestamped status packets.
TEST(PacketRoundTrip, EncodeThenDecodeKeepsTheFields) {
    const std::vector<std::string> lines = {
        "N0CALL-9>APRS,WIDE1-1,WIDE2-1:!4903.50N/07201.75W-Test 001234",
        "N0CALL-9>APRS,WIDE1-1*,WIDE2-1:=4903.50N/07201.75W>088/036Moving",
        "DL1ABC>APDR16:!5007.45N/00841.12E-/A=000390 Club station",
        "VK2XYZ-7>APRS:@092345z3351.21S/15112.43E>270/015Sydney mobile",
        "VK2XYZ-7>APRS:/234517h3351.21S/15112.43E>",
        "K4ABC>APRS,WIDE1-1:!/5L!!<*e7>7P[Compressed mobile",
        "K4ABC>APRS:=/5L!!<*e7> sT",
        "W1AW>APRS,WIDE2-1:;LEADER   *092345z4903.50N/07201.75W>088/036Object live",
        "W1AW>APRS:;EVENT-1  _092345z4903.50N/07201.75W>killed object",
        "W1AW>APRS:)AID #2!4903.50N/07201.75WA First aid",
        "W1AW>APRS:)AID #2_4903.50N/07201.75WA",
        "IGATE>APRS:}N0CALL>APRS,TCPIP,IGATE*:!4903.50N/07201.75W-relayed",
        "N0CALL>APRS:>092345zNet tonight",
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line);
        auto first = APRSPacket::fromTNC2(line);
        // This is a separate decoding, so writing it can change its fields, such as the status
        // timestamp mode, without touching first.
        auto local = asLocal(APRSPacket::fromTNC2(line));
        for (PacketFormat format : {PacketFormat::TNC2, PacketFormat::AX25}) {
            SCOPED_TRACE(format == PacketFormat::TNC2 ? "TNC2" : "AX25");
            const auto bytes = local->toBytes(format);
            auto again = format == PacketFormat::TNC2 ? APRSPacket::fromTNC2(stringOf(bytes))
                                                      : APRSPacket::fromAX25(bytes);
            expectSameFields(*again, *first);
            // A third-party packet carries a whole inner packet, which must also survive the round
            // trip.
            if (first->thirdParty) expectSameFields(*again->thirdParty, *first->thirdParty);
        }
    }
}

TEST(PacketRoundTrip, StatusWithTimestamp) {
    auto packet = APRSPacket::fromTNC2("N0CALL>APRS:>092345zNet tonight");
    EXPECT_EQ(packet->dataType, APRSDataType::STATUS);
    EXPECT_EQ(packet->timestampMode, APRSTimestampMode::dhm);
    EXPECT_EQ(packet->comment, "Net tonight");
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(packet->timestamp.time_since_epoch());
    // "092345z" is day 09 at 23:45, so the seconds into the day are 23*3600 + 45*60 = 85500; the
    // day itself is not checked.
    EXPECT_EQ(seconds.count() % 86400, 23 * 3600 + 45 * 60);
}

TEST(PacketRoundTrip, StatusIsWrittenWithDayHourMinuteAndCut) {
    // The setup writes 09:05:30 on day 11 with a 60-character comment. encodeStatus forces
    // day-hour-minute, so the header becomes "110905z" with the seconds dropped, and the comment
    // is cut to 55 characters: 50 "a" and 5 "b".
    auto packet = APRSPacket::make(Callsign("N0CALL"));
    packet->dataType = APRSDataType::STATUS;
    packet->timestampMode = APRSTimestampMode::hms;
    packet->timestamp = std::chrono::sys_days(std::chrono::year(2024) / 6 / 11) + std::chrono::hours(9) +
                        std::chrono::minutes(5) + std::chrono::seconds(30);
    packet->comment = std::string(50, 'a') + "bbbbbccccc";
    const std::string line = packet->tnc2format();
    EXPECT_EQ(line, "N0CALL>APORV1:>110905z" + std::string(50, 'a') + "bbbbb");
    // The forced mode stays on the packet after writing.
    EXPECT_EQ(packet->timestampMode, APRSTimestampMode::dhm);
}

TEST(PacketRoundTrip, PayloadFreezesAtItsFirstRead) {
    auto build = [] {
        auto packet = APRSPacket::make(Callsign("N0CALL-9"));
        packet->dataType = APRSDataType::POSITION;
        packet->latitude = 49.5;
        packet->longitude = -72.75;
        packet->symbol = tessaly::Symbol::lookupSymbol(U'/', U'>');
        // Set by hand so the bytes do not depend on the beacon setting that make reads.
        packet->compressedPosition = false;
        return packet;
    };
    auto fresh = build();
    const auto before = fresh->toBytes(PacketFormat::TNC2);
    fresh->latitude = 50.25;
    // While nothing has read the payload, each toBytes encodes again from the fields, so the new
    // latitude shows, and toBytes itself stores nothing in rawData.
    EXPECT_NE(fresh->toBytes(PacketFormat::TNC2), before);
    EXPECT_TRUE(fresh->rawData.empty());

    auto frozen = build();
    // After payload() has been read, later toBytes calls must return the same bytes even though
    // latitude changes.
    const auto payload = frozen->payload();
    ASSERT_TRUE(payload);
    const auto frozenBytes = frozen->toBytes(PacketFormat::TNC2);
    frozen->latitude = 50.25;
    EXPECT_EQ(frozen->toBytes(PacketFormat::TNC2), frozenBytes);
    EXPECT_EQ(frozen->payload(), payload);
}

// The program runs under the user's locale; a decimal comma there must change
// neither what is read from the air nor a byte of what is written to it.
TEST(PacketRoundTrip, AirTextIgnoresTheProcessLocale) {
    // Each line carries numbers that could be read or written with a decimal separator: PHG,
    // altitude, frequency, tone, range, negative weather values, telemetry values, Mic-E, a
    // message and an object.
    const std::vector<std::string> lines = {
        "N0CALL-9>APRS:!4903.50N/07201.75W#PHG5132/A=001234 146.940MHz T088 -060 R25m Club",
        "N0CALL-9>APRS:=/5L!!<*e7>7P[Compressed mobile",
        "N0CALL>APRS:!4903.50N/07201.75W_220/004g005t-05r001p002P003h50b09900",
        "N0CALL>APRS:T#005,12.5,0.25,199,3,4,10101010",
        "N0CALL-9>SSSPPP-2,WIDE2-2:`(+\x1cn\"O>/>Hello",
        "N0CALL>APRS::N1CALL   :Hi there{AB}CD",
        "N0CALL>APRS:;LEADER   *092345z4903.50N/07201.75W>088/036 146.52 T100",
    };
    struct Reading {
        std::shared_ptr<APRSPacket> packet;
        std::string written;
    };
    auto readAndWrite = [](const std::string& line) {
        Reading reading{APRSPacket::fromTNC2(line), {}};
        reading.written = asLocal(APRSPacket::fromTNC2(line))->tnc2format();
        return reading;
    };
    // Reference readings are taken first, before the comma locale is switched on.
    std::vector<Reading> inCLocale;
    for (const auto& line : lines) inCLocale.push_back(readAndWrite(line));

    // CommaLocale switches the process to a decimal-comma locale while it is in scope. The test is
    // skipped where no such locale can be built, because nothing would then be compared.
    orvia::testing::CommaLocale comma;
    if (!comma.available()) GTEST_SKIP() << "localedef could not build a decimal-comma locale";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const Reading reading = readAndWrite(lines[i]);
        ASSERT_FALSE(inCLocale[i].written.empty());
        // The bytes written, the decoded fields and the text description must all match between
        // the two locales.
        EXPECT_EQ(reading.written, inCLocale[i].written);
        orvia::testing::expectSamePacketFields(*reading.packet, *inCLocale[i].packet);
        EXPECT_EQ(reading.packet->description(), inCLocale[i].packet->description());
    }
}

}  // namespace
