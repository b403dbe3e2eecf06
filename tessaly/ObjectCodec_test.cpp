/*
 * Tests the codec for objects, items and relayed packets through payload helpers. Decoding runs
 * rows of plain and compressed objects and items and refuses payloads cut short. Encoding starts
 * from a fixture packet set up as the live object LEADER. It checks that names are padded and cut
 * by characters, that the comment limit shrinks with a data extension, when the compressed form
 * survives, and which errors a missing name, symbol or inner packet gives. Relayed tests decode
 * one and two levels, drop malformed inner packets, and stop deep nesting within the depth limit.
 */
#include "tessaly/APRSPacket.hpp"
#include "tessaly/Errors.hpp"
#include "tessaly/Symbol.hpp"
#include "tests/support/PacketPayloads.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono;
using tessaly::APRSDataExtension;
using tessaly::APRSDataType;
using tessaly::APRSPacket;
using tessaly::APRSTimestampMode;
using tessaly::EncodingError;
using tessaly::PacketFormat;
using tessaly::ParsingError;
using tessaly::Symbol;
using tessaly::testing::encodedPayload;
using tessaly::testing::encodeFailure;

std::shared_ptr<APRSPacket> decode(std::string_view payload) { return tessaly::testing::decodePayload(payload); }

TEST(ObjectCodec, DecodesObjectsAndItems) {
    struct Row {
        const char* payload;
        APRSDataType type;
        const char* name;
        bool killed;
        std::optional<std::string> comment;
    };
    // Only "_" marks a kill, so the "x" row reads as live; in the tab row the tab is trimmed and
    // the Latin-1 byte C9 comes back in its two-byte UTF-8 form.
    const Row rows[] = {
        {";LEADER   *092345z4903.50N/07201.75W>", APRSDataType::OBJECT, "LEADER", false, std::nullopt},
        {";LEADER   _092345z4903.50N/07201.75W>", APRSDataType::OBJECT, "LEADER", true, std::nullopt},
        {";LEADER   x092345z4903.50N/07201.75W>", APRSDataType::OBJECT, "LEADER", false, std::nullopt},
        {";  NET  AB*092345z4903.50N/07201.75W>Net", APRSDataType::OBJECT, "NET  AB", false, "Net"},
        {";\tCAF\xC9    *092345z4903.50N/07201.75W>", APRSDataType::OBJECT, "CAF\xC3\x89", false, std::nullopt},
        {";LEADER   *092345z/5L!!<*e7>7P[", APRSDataType::OBJECT, "LEADER", false, std::nullopt},
        {")AID #2!4903.50N/07201.75WA", APRSDataType::ITEM, "AID #2", false, std::nullopt},
        {")AID #2_4903.50N/07201.75WA", APRSDataType::ITEM, "AID #2", true, std::nullopt},
        {")ABCDEFGHI!4903.50N/07201.75WA", APRSDataType::ITEM, "ABCDEFGHI", false, std::nullopt},
        // Ten bytes without a marker are the whole name; the position follows.
        {")ABCDEFGHIJ4903.50N/07201.75WA", APRSDataType::ITEM, "ABCDEFGHIJ", false, std::nullopt},
        {") Q !4903.50N/07201.75WAFirst aid", APRSDataType::ITEM, " Q ", false, "First aid"},
        {")AID #2!/5L!!<*e7>7P[", APRSDataType::ITEM, "AID #2", false, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.payload);
        std::shared_ptr<APRSPacket> packet;
        ASSERT_NO_THROW(packet = decode(row.payload));
        EXPECT_EQ(packet->dataType, row.type);
        EXPECT_EQ(packet->objectName, row.name);
        EXPECT_EQ(packet->name(), row.name);
        EXPECT_EQ(packet->killed, row.killed);
        EXPECT_FALSE(packet->supportsMessaging);
        // Compressed rows carry 49.5 degrees; plain rows carry 4903.50N, which is 49 plus 3.5/60
        // degrees.
        EXPECT_NEAR(packet->latitude, packet->compressedPosition ? 49.5 : 49.0583333, 1e-5);
        ASSERT_TRUE(packet->symbol);
        EXPECT_EQ(packet->comment, row.comment);
    }
    const auto object = decode(";LEADER   *092345z4903.50N/07201.75W>");
    EXPECT_EQ(object->timestampMode, APRSTimestampMode::dhm);
    EXPECT_EQ(object->symbol->combined(), "/>");
}

TEST(ObjectCodec, RefusesPayloadsThatEndEarly) {
    // Each text stops inside the name, before the marker, inside the timestamp or inside the
    // position, so reading runs out of bytes.
    for (const char* payload : {";LEADER", ";LEADER   ", ";LEADER   *0923", ")AID", ")AID #2!4903"}) {
        SCOPED_TRACE(payload);
        try {
            decode(payload);
            ADD_FAILURE() << "decoded";
        } catch (const ParsingError& error) {
            EXPECT_EQ(error.errorCase(), ParsingError::Case::noMoreBytes);
        }
    }
}

class ObjectEncoding : public ::testing::Test {
protected:
    // A fresh packet for each test; SetUp turns it into the live plain object LEADER at 4903.50N
    // 07201.75W.
    std::shared_ptr<APRSPacket> packet = APRSPacket::make("N0CALL");

    void SetUp() override {
        packet->dataType = APRSDataType::OBJECT;
        packet->objectName = "LEADER";
        packet->compressedPosition = false;
        packet->latitude = 49 + 3.5 / 60;
        packet->longitude = -(72 + 1.75 / 60);
        packet->symbol = Symbol::lookupSymbol(U'/', U'>');
        // Day 9 at 23:45 in dhm mode goes on the air as 092345z.
        packet->timestamp = sys_days{2023y / 10 / 9} + 23h + 45min;
        packet->timestampMode = APRSTimestampMode::dhm;
    }
};

TEST_F(ObjectEncoding, WritesObjects) {
    EXPECT_EQ(encodedPayload(*packet), ";LEADER   *092345z4903.50N/07201.75W>");
    packet->killed = true;
    packet->objectName = "A VERY LONG NAME";
    // The sixteen-character name is cut to its first nine, and killed turns the marker into "_".
    EXPECT_EQ(encodedPayload(*packet), ";A VERY LO_092345z4903.50N/07201.75W>");
    // Names count characters, not bytes.
    packet->objectName = "CAF\xC3\x89";
    // Four characters in five bytes, so five blanks fill the nine-character field.
    EXPECT_EQ(encodedPayload(*packet), ";CAF\xC3\x89     _092345z4903.50N/07201.75W>");
}

TEST_F(ObjectEncoding, CommentLimitFollowsTheExtension) {
    packet->comment = std::string(60, 'c');
    // With no extension the comment is cut to 43 characters.
    EXPECT_EQ(encodedPayload(*packet), ";LEADER   *092345z4903.50N/07201.75W>" + std::string(43, 'c'));
    packet->course = 88;
    // 36 knots in metres per second; with course 88 the seven-character extension 088/036 leaves
    // 43 - 7 = 36 comment characters.
    packet->speed = 36 * 0.514444;
    EXPECT_EQ(encodedPayload(*packet), ";LEADER   *092345z4903.50N/07201.75W>088/036" + std::string(36, 'c'));
}

TEST_F(ObjectEncoding, OnlyCourseAndSpeedKeepTheCompressedForm) {
    packet->compressedPosition = true;
    packet->latitude = 49.5;
    packet->longitude = -72.75;
    packet->course = 88;
    packet->speed = 19;
    // An extension that matches the packet's own course and speed lets the compressed form stay.
    packet->dataExtensions = {APRSDataExtension::courseAndSpeed(88, 19)};
    const auto compressed = encodedPayload(*packet);
    // The 18 bytes of marker, name, state and timestamp plus the 13-byte compressed position make
    // 31.
    EXPECT_EQ(compressed.substr(0, 31), ";LEADER   *092345z/5L!!<*e7>7P\"");
    EXPECT_TRUE(packet->compressedPosition);
    const auto back = APRSPacket::fromTNC2(packet->tnc2format());
    EXPECT_EQ(back->objectName, "LEADER");
    EXPECT_TRUE(back->compressedPosition);
    EXPECT_NEAR(back->latitude, 49.5, 1e-5);
    EXPECT_NEAR(back->longitude, -72.75, 1e-5);
    EXPECT_EQ(back->symbol->combined(), "/>");

    // Any other extension, here a radio range, switches to the plain form and clears
    // compressedPosition on the packet itself; 4930.00N and 07245.00W are 49.5 and -72.75.
    packet->dataExtensions = {APRSDataExtension(APRSDataExtension::RadioRange{80467})};
    EXPECT_EQ(encodedPayload(*packet).substr(0, 37), ";LEADER   *092345z4930.00N/07245.00W>");
    EXPECT_FALSE(packet->compressedPosition);
}

TEST_F(ObjectEncoding, RefusesMissingNameOrSymbol) {
    // An empty name and a missing one give the same error.
    packet->objectName = "";
    EXPECT_EQ(encodeFailure(*packet), "Missing data for field objectName");
    packet->objectName.reset();
    EXPECT_EQ(encodeFailure(*packet), "Missing data for field objectName");
    packet->objectName = "LEADER";
    packet->symbol = nullptr;
    EXPECT_EQ(encodeFailure(*packet), "Missing data for field symbol");
}

TEST_F(ObjectEncoding, WritesItems) {
    packet->dataType = APRSDataType::ITEM;
    packet->objectName = "AID #2";
    packet->symbol = Symbol::lookupSymbol(U'/', U'A');
    EXPECT_EQ(encodedPayload(*packet), ")AID #2!4903.50N/07201.75WA");
    packet->killed = true;
    packet->objectName = "FIRST AID STATION";
    packet->comment = std::string(60, 'c');
    // The killed item writes "FIRST AID" (the first nine characters) and the marker "_", and with
    // no extension the comment is cut to 43.
    EXPECT_EQ(encodedPayload(*packet), ")FIRST AID_4903.50N/07201.75WA" + std::string(43, 'c'));

    packet->compressedPosition = true;
    packet->killed = false;
    packet->objectName = "AID #2";
    packet->comment.reset();
    // A compressed item comes back intact from its TNC2 line.
    const auto back = APRSPacket::fromTNC2(packet->tnc2format());
    EXPECT_EQ(back->dataType, APRSDataType::ITEM);
    EXPECT_EQ(back->objectName, "AID #2");
    EXPECT_TRUE(back->compressedPosition);
    EXPECT_NEAR(back->latitude, packet->latitude, 1e-5);
    EXPECT_EQ(back->symbol->combined(), "/A");

    // Three characters fall below the four-character minimum for item names.
    packet->objectName = "ABC";
    EXPECT_EQ(encodeFailure(*packet), "Object name is too short");
    packet->objectName.reset();
    EXPECT_EQ(encodeFailure(*packet), "Missing data for field objectName");
}

TEST_F(ObjectEncoding, NamesCarryNoLineEnds) {
    packet->objectName = "NET\r\nX";
    // Carriage return and line feed are dropped, leaving NETX padded to nine characters.
    EXPECT_EQ(encodedPayload(*packet), ";NETX     *092345z4903.50N/07201.75W>");
}

TEST(RelayedPackets, DecodeTheCarriedPacket) {
    // Everything after "}" is one TNC2 line, so the comment belongs to the inner packet and the
    // outer one has none.
    const auto outer = decode("}W1AW>APRS,TCPIP,N0CALL*:!4903.50N/07201.75W-Inner comment");
    EXPECT_EQ(outer->dataType, APRSDataType::THIRD_PARTY_TRAFFIC);
    EXPECT_FALSE(outer->comment);
    ASSERT_TRUE(outer->thirdParty);
    EXPECT_EQ(outer->thirdParty->sourceCallsign.description(), "W1AW");
    EXPECT_EQ(outer->thirdParty->dataType, APRSDataType::POSITION);
    EXPECT_EQ(outer->thirdParty->comment, "Inner comment");
    // With one level, unwrapping yields the carried packet itself.
    EXPECT_EQ(outer->unwrapThirdParty(), outer->thirdParty);
}

TEST(RelayedPackets, NestedTwice) {
    const auto outer = decode("}W2XYZ>APRS:}W1AW>APRS:;LEADER   *092345z4903.50N/07201.75W>");
    ASSERT_TRUE(outer->thirdParty);
    EXPECT_EQ(outer->thirdParty->dataType, APRSDataType::THIRD_PARTY_TRAFFIC);
    const auto innermost = outer->unwrapThirdParty();
    ASSERT_TRUE(innermost);
    EXPECT_EQ(innermost->dataType, APRSDataType::OBJECT);
    EXPECT_EQ(innermost->objectName, "LEADER");
}

TEST(RelayedPackets, MalformedInnerPacketIsDropped) {
    // No colon, an empty payload, an object cut short and nothing at all each leave thirdParty
    // empty, while the outer packet still decodes as relayed traffic.
    for (const char* payload : {"}no colon here", "}W1AW>APRS:", "}W1AW>APRS:;SHORT", "}"}) {
        SCOPED_TRACE(payload);
        const auto outer = decode(payload);
        EXPECT_EQ(outer->dataType, APRSDataType::THIRD_PARTY_TRAFFIC);
        EXPECT_FALSE(outer->thirdParty);
        EXPECT_FALSE(outer->unwrapThirdParty());
    }
}

TEST(RelayedPackets, DeepNestingStopsInsteadOfExhaustingTheStack) {
    std::string payload;
    // Five thousand levels far exceed the depth limit; the chain is only required to stop
    // somewhere between 2 and 8 levels.
    for (int i = 0; i < 5000; ++i) payload += "}A>B:";
    payload += "!4903.50N/07201.75W-";
    const auto outer = decode(payload);
    int depth = 0;
    for (auto packet = outer; packet->thirdParty; packet = packet->thirdParty) ++depth;
    EXPECT_GE(depth, 2);
    EXPECT_LE(depth, 8);
}

TEST(RelayedPackets, EncodeTheCarriedLine) {
    const auto inner = decode("!4903.50N/07201.75W-Hi");
    const auto outer = APRSPacket::make(tessaly::Callsign("N0CALL"), inner);
    // The carried packet follows "}" as its whole TNC2 line.
    EXPECT_EQ(encodedPayload(*outer), "}N0CALL>APRS:!4903.50N/07201.75W-Hi");
    outer->thirdParty = nullptr;
    // Without an inner packet, encoding fails instead of writing a bare "}".
    EXPECT_EQ(encodeFailure(*outer), "Missing data for field thirdParty");
}

}  // namespace
