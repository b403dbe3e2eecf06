#pragma once

// Compares what two decodes of the same packet found: header, position,
// symbol, motion, object fields and comment.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/Symbol.hpp"

namespace orvia::testing {

inline std::string symbolText(const tessaly::APRSPacket& packet) {
    return packet.symbol ? packet.symbol->combined() : "<none>";
}

// `tolerance` allows for coordinates that went through a text form once more.
inline void expectSamePacketFields(const tessaly::APRSPacket& actual, const tessaly::APRSPacket& expected,
                                   double tolerance = 0) {
    EXPECT_EQ(actual.dataType, expected.dataType);
    EXPECT_EQ(actual.sourceCallsign, expected.sourceCallsign);
    EXPECT_EQ(actual.destinationCallsign, expected.destinationCallsign);
    EXPECT_EQ(actual.path, expected.path);
    EXPECT_LE(std::fabs(actual.latitude - expected.latitude), tolerance);
    EXPECT_LE(std::fabs(actual.longitude - expected.longitude), tolerance);
    EXPECT_EQ(symbolText(actual), symbolText(expected));
    EXPECT_EQ(actual.course, expected.course);
    EXPECT_EQ(actual.speed, expected.speed);
    EXPECT_EQ(actual.altitude, expected.altitude);
    EXPECT_EQ(actual.range, expected.range);
    EXPECT_EQ(actual.objectName, expected.objectName);
    EXPECT_EQ(actual.killed, expected.killed);
    EXPECT_EQ(actual.comment, expected.comment);
    EXPECT_EQ(actual.compressedPosition, expected.compressedPosition);
    EXPECT_EQ(actual.supportsMessaging, expected.supportsMessaging);
    EXPECT_EQ(actual.timestampMode, expected.timestampMode);
    EXPECT_EQ(actual.thirdParty != nullptr, expected.thirdParty != nullptr);
}

}  // namespace orvia::testing
