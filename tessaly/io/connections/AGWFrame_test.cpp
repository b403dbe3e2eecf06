/*
 * Tests header encoding and parsing for every kind, rejection of bad headers, call-field decoding,
 * the login and raw payload layouts, the three reply parsers, and AGWFrameReader cutting streams
 * fed in pieces. Some headers are built through AGWFrame and others by hand with headerWithKind
 * and appendLE32, so that malformed fields can be set directly.
 */
#include "tessaly/io/connections/AGWFrame.hpp"

#include "tessaly/Errors.hpp"

#include <gtest/gtest.h>

using namespace tessaly;
using Kind = AGWFrame::DataKind;

namespace {

// Every other field is zero, so the payload length is 0 and both call fields read as empty call
// signs.
Bytes headerWithKind(uint8_t code) {
    Bytes header(AGWFrame::HEADER_LENGTH, 0);
    header[4] = code;
    return header;
}

// Uses the same low-byte-first order that AGWFrame::header writes at offset 28.
void appendLE32(Bytes& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

TEST(AGWFrame, EveryKindRoundTripsThroughTheHeader) {
    const std::pair<Kind, const char*> kinds[] = {
        {Kind::applicationLogin, "applicationLogin"},       {Kind::callsignRegistration, "callsignRegistration"},
        {Kind::unregisterCallsign, "unregisterCallsign"},   {Kind::portInformation, "portInformation"},
        {Kind::monitorFrames, "monitorFrames"},             {Kind::versionInfo, "versionInfo"},
        {Kind::portCapabilities, "portCapabilities"},       {Kind::stationsHeard, "stationsHeard"},
        {Kind::framesWaitingPort, "framesWaitingPort"},     {Kind::framesWaitingConn, "framesWaitingConn"},
        {Kind::sendUnproto, "sendUnproto"},                 {Kind::startAX25Connection, "startAX25Connection"},
        {Kind::connectedData, "connectedData"},             {Kind::terminateAX25Connection, "terminateAX25Connection"},
        {Kind::connectVia, "connectVia"},                   {Kind::sendUnprotoVia, "sendUnprotoVia"},
        {Kind::connectWithPID, "connectWithPID"},           {Kind::rawAX25Data, "rawAX25Data"},
        {Kind::receiveRawAX25Data, "receiveRawAX25Data"},   {Kind::connectedInfo, "connectedInfo"},
        {Kind::supervisoryInfo, "supervisoryInfo"},         {Kind::unprotoInfo, "unprotoInfo"},
        {Kind::ownInfo, "ownInfo"},
    };
    // Guards that the table covers every case; CODES and the source's name table also hold 23
    // entries.
    ASSERT_EQ(std::size(kinds), 23u);
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        const auto [kind, name] = kinds[i];
        SCOPED_TRACE(name);
        // The i-th row must match the i-th code, because toString looks up a name by that
        // position.
        EXPECT_EQ(static_cast<char>(kind), AGWFrame::CODES[i]);
        EXPECT_EQ(toString(kind), name);
        AGWFrame frame(kind, Bytes{1, 2, 3});
        frame.port = 7;
        frame.pid = 0xF0;
        frame.from = Callsign("N0CALL-9");
        frame.to = Callsign("APRS");
        const Bytes header = frame.header();
        ASSERT_EQ(header.size(), 36u);
        const AGWFrame parsed = AGWFrame::parseHeader(header);
        EXPECT_EQ(parsed.kind, kind);
        EXPECT_EQ(parsed.port, 7);
        EXPECT_EQ(parsed.pid, 0xF0);
        EXPECT_EQ(parsed.from, Callsign("N0CALL-9"));
        EXPECT_EQ(parsed.to, Callsign("APRS"));
        EXPECT_EQ(parsed.payloadLength, 3u);
        EXPECT_FALSE(parsed.payload.has_value());
        // 36 header bytes plus the 3-byte payload.
        EXPECT_EQ(frame.bytes().size(), 39u);
    }
}

// With no payload, only offset 4 holds 'R', every other byte is zero, and bytes() adds nothing to
// the header.
TEST(AGWFrame, AVersionRequestIsABareHeader) {
    Bytes expected = {0, 0, 0, 0, 'R', 0, 0, 0};
    expected.resize(36, 0);
    EXPECT_EQ(AGWFrame(Kind::versionInfo).header(), expected);
    EXPECT_EQ(AGWFrame(Kind::versionInfo).bytes(), expected);
}

TEST(AGWFrame, HeadersThatCannotBeReadAreRefused) {
    EXPECT_THROW(
        {
            try {
                // One byte short. The error case must be conversionError, and the rethrow lets
                // EXPECT_THROW see the exception.
                AGWFrame::parseHeader(Bytes(35, 0));
            } catch (const ParsingError& e) {
                EXPECT_EQ(e.errorCase(), ParsingError::Case::conversionError);
                throw;
            }
        },
        ParsingError);
    // A byte too many is refused as well; the length must be exactly 36.
    EXPECT_THROW(AGWFrame::parseHeader(Bytes(37, 0)), ParsingError);
    // Letters close to real codes, zero and 0xFF. Each must fail, with the offending byte as the
    // error's data.
    for (uint8_t code : {uint8_t{'A'}, uint8_t{'z'}, uint8_t{'E'}, uint8_t{0}, uint8_t{'e'}, uint8_t{0xFF}}) {
        SCOPED_TRACE(int(code));
        try {
            AGWFrame::parseHeader(headerWithKind(code));
            ADD_FAILURE() << "parsed";
        } catch (const ParsingError& e) {
            EXPECT_EQ(e.errorCase(), ParsingError::Case::invalidDataFound);
            EXPECT_EQ(e.data(), Bytes{code});
        }
    }
}

TEST(AGWFrame, CallFieldsReadAsCallSigns) {
    struct Row {
        const char* name;
        Bytes field;
        Callsign expected;
    };
    // Each field is copied to offset 8, the from field. With no terminator all ten bytes are read.
    // 0xC3 starts a two-byte UTF-8 sequence, but 0x28 is no continuation byte. Invalid text and
    // control characters both give the empty call sign.
    const Row rows[] = {
        {"call with SSID", {'N', 'O', 'C', 'A', 'L', 'L', '-', '9', 0, 0}, Callsign("NOCALL-9")},
        {"all zero", Bytes(10, 0), Callsign("")},
        {"no terminator", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'}, Callsign("ABCDEFGHIJ")},
        {"not UTF-8", {0xC3, 0x28, 0, 0, 0, 0, 0, 0, 0, 0}, Callsign("")},
        {"control characters", {'A', '\r', '\n', 0, 0, 0, 0, 0, 0, 0}, Callsign("")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes header = headerWithKind('K');
        std::copy(row.field.begin(), row.field.end(), header.begin() + 8);
        const auto frame = AGWFrame::parseHeader(header);
        ASSERT_TRUE(frame.from.has_value());
        EXPECT_EQ(*frame.from, row.expected);
        EXPECT_EQ(frame.from->callsign(), row.expected.callsign());
    }
}

// Only 9 of the 15 characters are written, so byte 17, the last of the from field, stays zero and
// the header stays 36 bytes.
TEST(AGWFrame, ALongCallKeepsTheHeaderAt36Bytes) {
    AGWFrame frame(Kind::rawAX25Data);
    frame.from = Callsign("VERYLONGCALL-15");
    EXPECT_EQ(frame.header().size(), 36u);
    EXPECT_EQ(frame.header()[17], 0);
}

// The 255-byte name field plus the 255-byte password field give 510, and the 36-byte header brings
// the frame to 546.
TEST(AGWFrame, TheLoginFrameIs546Bytes) {
    const Bytes payload = AGWFrame::loginPayload(Callsign("NOCALL-5"), "pa55");
    ASSERT_EQ(payload.size(), 510u);
    EXPECT_EQ(std::string(payload.begin(), payload.begin() + 8), "NOCALL-5");
    EXPECT_TRUE(std::all_of(payload.begin() + 8, payload.begin() + 255, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(std::string(payload.begin() + 255, payload.begin() + 259), "pa55");
    EXPECT_TRUE(std::all_of(payload.begin() + 259, payload.end(), [](uint8_t b) { return b == 0; }));
    const AGWFrame login(Kind::applicationLogin, payload);
    EXPECT_EQ(login.payloadLength, 510u);
    EXPECT_EQ(login.bytes().size(), 546u);
}

// The payload is a zero byte followed by 20 bytes of 0x41. Offset 36 is the first byte after the
// header.
TEST(AGWFrame, ARawFrameCarriesALeadingZeroByte) {
    Bytes payload{0};
    payload.resize(21, 0x41);
    const AGWFrame frame(Kind::rawAX25Data, payload);
    EXPECT_EQ(frame.payloadLength, 21u);
    EXPECT_EQ(frame.bytes()[36], 0);
}

TEST(AGWReplies, VersionPortListAndCapabilities) {
    // D5 07 is 2005 read little-endian, and 127 sits at offset 4. The second reply has only 5
    // bytes, one short of 6.
    EXPECT_EQ(agw::parseVersion(Bytes{0xD5, 0x07, 0, 0, 127, 0, 0, 0}), "2005.127");
    EXPECT_EQ(agw::parseVersion(Bytes{1, 0, 0, 0, 2}), std::nullopt);

    struct Row {
        std::string payload;
        std::optional<int> count;
        std::vector<std::string> names;
    };
    // "2;One;Two;Three;" keeps three names although the count is 2. "1" has no semicolon and gives
    // a count alone. "3;;A;;" drops the empty pieces. "", "x" and "2x" have no whole-number count.
    const Row rows[] = {
        {"2;Port1 A;Port2 B;", 2, {"Port1 A", "Port2 B"}},
        {"2;One;Two;Three;", 2, {"One", "Two", "Three"}},
        {"1", 1, {}},
        {"3;;A;;", 3, {"A"}},
        {"", std::nullopt, {}},
        {"x;A;", std::nullopt, {}},
        {"2x;A;", std::nullopt, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.payload);
        const auto list = agw::parsePortList(bytesOf(row.payload));
        ASSERT_EQ(list.has_value(), row.count.has_value());
        if (!list) continue;
        EXPECT_EQ(list->count, *row.count);
        EXPECT_EQ(list->names, row.names);
    }

    AGWPort port("Port1");
    port.ax25.duplex = true;
    // 11 bytes is one short of 12, so the call returns false and the baud keeps its 1200 default.
    EXPECT_FALSE(agw::applyPortCapabilities(port, Bytes(11, 9)));
    EXPECT_EQ(port.onAirBaud, 1200u);
    // Bytes 8 to 11 read as 0x00000201, which is 513, and baud code 3 maps to 9600.
    ASSERT_TRUE(agw::applyPortCapabilities(port, Bytes{3, 20, 30, 4, 63, 10, 7, 2, 0x01, 0x02, 0, 0}));
    // name and duplex are not part of the reply, so they keep their earlier values.
    EXPECT_EQ(port.name, "Port1");
    EXPECT_EQ(port.onAirBaud, 9600u);
    EXPECT_EQ(port.trafficLevel, 20);
    EXPECT_EQ(port.ax25.txDelay, 30);
    EXPECT_EQ(port.ax25.txTail, 4);
    EXPECT_EQ(port.ax25.persistence, 63);
    EXPECT_EQ(port.ax25.slotTime, 10);
    EXPECT_EQ(port.maxFrame, 7);
    EXPECT_EQ(port.ax25connections, 2);
    EXPECT_EQ(port.bytesLast2Minutes, 0x0201u);
    EXPECT_TRUE(port.ax25.duplex);

    // 0 and 7 are not listed codes and fall to 1200.
    const std::pair<uint8_t, uint32_t> bauds[] = {{0, 1200}, {1, 2400}, {2, 4800}, {3, 9600}, {7, 1200}};
    for (const auto& [code, baud] : bauds) EXPECT_EQ(agw::baudRate(code), baud) << int(code);
}

class AGWFrameReaderTest : public ::testing::Test {
protected:
    AGWFrameReader reader;
};

// A 44-byte version reply, a bare 36-byte "k" header and a 39-byte raw frame make 119 bytes. They
// are fed one byte at a time, 7 at a time so pieces straddle headers and payloads, 36 at a time,
// and all at once.
TEST_F(AGWFrameReaderTest, CutsAStreamIntoFramesWhateverThePieces) {
    Bytes stream = AGWFrame(Kind::versionInfo, Bytes{1, 0, 0, 0, 2, 0, 0, 0}).bytes();
    const Bytes k = AGWFrame(Kind::receiveRawAX25Data).bytes();
    stream.insert(stream.end(), k.begin(), k.end());
    const Bytes raw = AGWFrame(Kind::rawAX25Data, Bytes{0, 'a', 'b'}).bytes();
    stream.insert(stream.end(), raw.begin(), raw.end());

    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{36}, stream.size()}) {
        SCOPED_TRACE(piece);
        // The fixture's reader is shared, so each piece size starts from an empty reader.
        reader.reset();
        std::vector<AGWFrame> frames;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            const auto end = std::min(stream.size(), at + piece);
            auto got = reader.feed(std::span<const uint8_t>(stream.data() + at, end - at));
            frames.insert(frames.end(), got.begin(), got.end());
        }
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(frames[0].kind, Kind::versionInfo);
        EXPECT_EQ(frames[0].payload, (Bytes{1, 0, 0, 0, 2, 0, 0, 0}));
        EXPECT_EQ(frames[1].kind, Kind::receiveRawAX25Data);
        // A zero-length frame arrives with no payload at all rather than an empty one.
        EXPECT_FALSE(frames[1].payload.has_value());
        EXPECT_EQ(frames[2].payload, (Bytes{0, 'a', 'b'}));
        // After the last frame, the reader is back to wanting a header.
        EXPECT_EQ(reader.bytesWanted(), 36u);
    }
}

// 10 of the 36 header bytes leave 26. Once the header is complete, the 100-byte payload is wanted.
TEST_F(AGWFrameReaderTest, TellsHowManyBytesCompleteThePart) {
    EXPECT_EQ(reader.bytesWanted(), 36u);
    const Bytes frame = AGWFrame(Kind::rawAX25Data, Bytes(100, 1)).bytes();
    EXPECT_TRUE(reader.feed(std::span<const uint8_t>(frame.data(), 10)).empty());
    EXPECT_EQ(reader.bytesWanted(), 26u);
    EXPECT_TRUE(reader.feed(std::span<const uint8_t>(frame.data() + 10, 26)).empty());
    EXPECT_TRUE(reader.isReadingPayload());
    EXPECT_EQ(reader.bytesWanted(), 100u);
}

// The header is built by hand so the length field can exceed MAX_PAYLOAD by one. The throw resets
// the reader, so it wants a header again.
TEST_F(AGWFrameReaderTest, APayloadOverTheCapIsRefused) {
    Bytes header = AGWFrame(Kind::rawAX25Data).header();
    header.resize(28);
    appendLE32(header, AGWFrameReader::MAX_PAYLOAD + 1);
    header.resize(36, 0);
    EXPECT_THROW(reader.feed(header), ConnectionError);
    EXPECT_EQ(reader.bytesWanted(), 36u);

    // A length of exactly MAX_PAYLOAD is accepted and is then awaited in full.
    header.resize(28);
    appendLE32(header, AGWFrameReader::MAX_PAYLOAD);
    header.resize(36, 0);
    EXPECT_TRUE(reader.feed(header).empty());
    EXPECT_EQ(reader.bytesWanted(), AGWFrameReader::MAX_PAYLOAD);
}

// 'A' is not a code. The reader throws and stays out of the payload phase.
TEST_F(AGWFrameReaderTest, AHeaderOfNoKnownKindIsRefused) {
    EXPECT_THROW(reader.feed(headerWithKind('A')), ParsingError);
    EXPECT_FALSE(reader.isReadingPayload());
    EXPECT_EQ(reader.bytesWanted(), 36u);
}

}  // namespace
