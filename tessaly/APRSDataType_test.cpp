/*
 * Tests that every data type round-trips through its byte, its name and its character, and that
 * every other byte is rejected. Also checks the Mic-E and hidden flags, the classifications and
 * the raw classification range.
 */
#include "tessaly/APRSDataType.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

using tessaly::APRSDataType;
using tessaly::PacketClassification;

TEST(APRSDataType, EveryIdentifierRoundTrips) {
    std::set<uint8_t> identifiers;
    for (APRSDataType type : tessaly::allAPRSDataTypes) {
        SCOPED_TRACE(std::string(toString(type)));
        const uint8_t byte = tessaly::rawValue(type);
        // Collecting the bytes both counts the distinct identifiers and records which bytes must
        // be rejected below.
        identifiers.insert(byte);
        EXPECT_EQ(tessaly::dataTypeFromRaw(byte), type);
        EXPECT_EQ(tessaly::dataTypeFromString(toString(type)), type);
        EXPECT_EQ(tessaly::dataTypeChar(type), std::string(1, static_cast<char>(byte)));
    }
    // 35 distinct bytes means no two cases share an identifier.
    EXPECT_EQ(identifiers.size(), 35u);
    // In identifier order.
    EXPECT_TRUE(std::is_sorted(tessaly::allAPRSDataTypes.begin(), tessaly::allAPRSDataTypes.end()));
    // Every byte not collected above must map to nothing, so the identifier set has no extra
    // entries.
    for (int byte = 0; byte < 256; ++byte) {
        if (!identifiers.count(static_cast<uint8_t>(byte))) {
            EXPECT_FALSE(tessaly::dataTypeFromRaw(static_cast<uint8_t>(byte))) << byte;
        }
    }
}

TEST(APRSDataType, Properties) {
    struct Row {
        APRSDataType type;
        const char* name;
        bool micE;
        bool hidden;
        PacketClassification classification;
    };
    // A sample that covers all five classifications and both values of each flag.
    const Row rows[] = {
        {APRSDataType::MIC_E_REV0, "MIC_E_REV0", true, false, PacketClassification::station},
        {APRSDataType::MIC_E_OLD_TMD700, "MIC_E_OLD_TMD700", true, false, PacketClassification::station},
        {APRSDataType::MIC_E, "MIC_E", true, false, PacketClassification::station},
        {APRSDataType::POSITION, "POSITION", false, false, PacketClassification::station},
        {APRSDataType::RAW_GPS, "RAW_GPS", false, false, PacketClassification::station},
        {APRSDataType::DFJR, "DFJR", false, false, PacketClassification::unsupported},
        {APRSDataType::INVALID, "INVALID", false, true, PacketClassification::unsupported},
        {APRSDataType::UNUSED_34, "UNUSED_34", false, true, PacketClassification::unsupported},
        {APRSDataType::RESERVED_SPACE_WEATHER, "RESERVED_SPACE_WEATHER", false, true,
         PacketClassification::unsupported},
        {APRSDataType::ITEM, "ITEM", false, false, PacketClassification::object},
        {APRSDataType::OBJECT, "OBJECT", false, false, PacketClassification::object},
        {APRSDataType::MESSAGE, "MESSAGE", false, false, PacketClassification::message},
        {APRSDataType::QUERY, "QUERY", false, false, PacketClassification::query},
        {APRSDataType::MAIDENHEAD_BEACON, "MAIDENHEAD_BEACON", false, false, PacketClassification::unsupported},
        {APRSDataType::THIRD_PARTY_TRAFFIC, "THIRD_PARTY_TRAFFIC", false, false, PacketClassification::unsupported},
        {APRSDataType::XX_TNC_STREAM_SWITCH_126, "XX_TNC_STREAM_SWITCH_126", false, true,
         PacketClassification::unsupported},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(toString(row.type), row.name);
        EXPECT_EQ(tessaly::isMicE(row.type), row.micE);
        EXPECT_EQ(tessaly::isHidden(row.type), row.hidden);
        EXPECT_EQ(tessaly::classification(row.type), row.classification);
    }
    int hidden = 0;
    // Each bool adds 0 or 1. The unused and reserved identifiers together with INVALID make 12.
    for (APRSDataType type : tessaly::allAPRSDataTypes) hidden += tessaly::isHidden(type);
    EXPECT_EQ(hidden, 12);
}

TEST(APRSDataType, ClassificationRawValues) {
    // -1 and 5 lie just outside 0 to 4 and must give nothing. Each value inside must map to the
    // enumerator with that number.
    for (int raw = -1; raw <= 5; ++raw) {
        SCOPED_TRACE(raw);
        auto classification = tessaly::packetClassificationFromRaw(raw);
        EXPECT_EQ(classification.has_value(), raw >= 0 && raw <= 4);
        if (classification) {
            EXPECT_EQ(static_cast<int>(*classification), raw);
        }
    }
}

}  // namespace
