/*
 * Checks FrequencyInfo against fixed expectations: the standard repeater offset looked up for a
 * frequency and an optional sign, the two equality checks and which fields each one compares, and
 * the round trip through the short text descriptor. Each table test walks its rows under
 * SCOPED_TRACE, so a failing row is named by its frequency value.
 */
#include "tessaly/FrequencyInfo.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using tessaly::FrequencyInfo;
using tessaly::hertz;
using tessaly::kilohertz;
using tessaly::megahertz;
using tessaly::miles;
using tessaly::SquelchSystem;

TEST(FrequencyInfo, StandardOffsets) {
    struct Row {
        tessaly::Frequency frequency;
        std::optional<int> sign;
        tessaly::Frequency offset;
    };
    // Rows probe the band edges: 29.7 MHz still gets -100 kHz while 29.71 MHz gets none, 512.9 MHz
    // keeps +5 MHz while 513 MHz drops to zero, and 896.5 MHz is -45 MHz while 897 MHz is -39 MHz.
    // With a sign, the rows expect the table's magnitude in that direction (29.6 MHz with 1 gives
    // +100 kHz). A sign of 0 gives zero, and so does NaN.
    const std::vector<Row> rows = {
        {megahertz(29.5), std::nullopt, kilohertz(-100)},  {megahertz(29.7), std::nullopt, kilohertz(-100)},
        {megahertz(29.71), std::nullopt, megahertz(0)},    {megahertz(144), std::nullopt, kilohertz(600)},
        {megahertz(149), std::nullopt, megahertz(0)},      {megahertz(222.5), std::nullopt, megahertz(1)},
        {megahertz(223), std::nullopt, megahertz(-1.6)},   {megahertz(226), std::nullopt, megahertz(0)},
        {megahertz(431), std::nullopt, megahertz(0)},      {megahertz(435), std::nullopt, megahertz(0)},
        {megahertz(440), std::nullopt, megahertz(5)},      {megahertz(512.9), std::nullopt, megahertz(5)},
        {megahertz(513), std::nullopt, megahertz(0)},      {megahertz(806.5), std::nullopt, megahertz(30)},
        {megahertz(807), std::nullopt, megahertz(-45)},    {megahertz(896.5), std::nullopt, megahertz(-45)},
        {megahertz(897), std::nullopt, megahertz(-39)},    {megahertz(941), std::nullopt, megahertz(0)},
        {kilohertz(146940), std::nullopt, kilohertz(600)}, {megahertz(29.6), 1, kilohertz(100)},
        {megahertz(146.94), -1, kilohertz(-600)},          {megahertz(223.5), std::nullopt, megahertz(-1.6)},
        {megahertz(146.94), 0, hertz(0)},
        {megahertz(std::numeric_limits<double>::quiet_NaN()), std::nullopt, megahertz(0)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.frequency.value);
        const auto offset = FrequencyInfo::lookupStandardOffset(row.frequency, row.sign);
        EXPECT_EQ(offset, row.offset) << offset.value;
        // A zero offset may come back in any unit, so the unit is compared only when a nonzero
        // offset is expected; the value check above already compares across units.
        EXPECT_EQ(offset.unit, row.offset.value == 0 ? offset.unit : row.offset.unit);
    }
}

TEST(FrequencyInfo, Equality) {
    const FrequencyInfo base(megahertz(146.52), std::nullopt, SquelchSystem::tone(hertz(100)), kilohertz(600), false,
                             false, miles(25), std::nullopt);
    auto narrow = base;
    narrow.narrowband = true;
    auto shifted = base;
    shifted.offset = kilohertz(-600);
    // Narrowband and offset count for isEqual but not for ==. The rx changes below count for
    // neither, while the squelch kind and the range count for ==.
    for (const FrequencyInfo* other : {&narrow, &shifted}) {
        EXPECT_FALSE(base.isEqual(other));
        EXPECT_TRUE(base == *other);
    }
    auto rx = base;
    rx.rxFrequency = megahertz(147.12);
    rx.standardOffset = true;
    rx.baud = 1200;
    EXPECT_TRUE(base.isEqual(&rx));
    EXPECT_TRUE(base == rx);
    EXPECT_FALSE(base.isEqual(nullptr));

    auto inKilohertz = base;
    inKilohertz.txFrequency = kilohertz(146520);
    // Transmit frequency compares by value, so 146520 kHz equals 146.52 MHz.
    EXPECT_TRUE(base.isEqual(&inKilohertz));
    auto ctcss = base;
    ctcss.squelch = SquelchSystem::ctcss(hertz(100));
    EXPECT_FALSE(base == ctcss);
    auto noRange = base;
    noRange.range.reset();
    EXPECT_FALSE(base == noRange);
    EXPECT_EQ(kilohertz(600), megahertz(0.6));

    // A copy shares nothing with its source.
    auto copy = base;
    EXPECT_TRUE(copy.isEqual(&base));
    copy.squelch = SquelchSystem::dcs(23);
    EXPECT_EQ(base.squelch, SquelchSystem::tone(hertz(100)));
}

TEST(FrequencyInfo, DescriptorRoundTrip) {
    const FrequencyInfo info(megahertz(146.94), megahertz(146.34), SquelchSystem::tone(hertz(100)), kilohertz(-600),
                             true, true, miles(25), 1200);
    EXPECT_EQ(info.description(), "146.94 MHz t100 (-) R25m");
    // Receive frequency and baud are not in the descriptor, so the restored copy has no
    // rxFrequency. The offset comes back as -600 kHz, the value the first test's table gives
    // 146.94 MHz with sign -1.
    const auto restored = FrequencyInfo::fromDescriptor(info.description());
    EXPECT_EQ(restored.txFrequency, megahertz(146.94));
    EXPECT_EQ(restored.squelch, info.squelch);
    EXPECT_EQ(restored.offset, kilohertz(-600));
    EXPECT_TRUE(restored.standardOffset);
    EXPECT_TRUE(restored.narrowband);
    EXPECT_EQ(restored.range, miles(25));
    EXPECT_FALSE(restored.rxFrequency);

    FrequencyInfo plain(146.52);
    plain.narrowband = true;  // lost without a squelch letter
    EXPECT_EQ(plain.description(), "146.52 MHz");
    EXPECT_FALSE(FrequencyInfo::fromDescriptor(plain.description()).narrowband);

    // Empty text and text with two frequencies both parse to a default FrequencyInfo with no
    // optional field set.
    for (const char* text : {"", "146.52 and 147.52"}) {
        SCOPED_TRACE(text);
        const auto empty = FrequencyInfo::fromDescriptor(text);
        EXPECT_EQ(empty.txFrequency, megahertz(0));
        EXPECT_EQ(empty.offset, hertz(0));
        EXPECT_FALSE(empty.squelch || empty.range || empty.baud || empty.rxFrequency);
        EXPECT_FALSE(empty.narrowband || empty.standardOffset);
        EXPECT_EQ(empty.description(), "0.00   MHz");
    }
}

}  // namespace
