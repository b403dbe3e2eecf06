/*
 * Tests StoredReader on JSON parsed from text. A table reads each value as uint8_t, as optional
 * uint16_t and as int64_t, recording the error case each read should give. Further tests check the
 * exact error descriptions and the results for absent or null keys.
 */
#include "tessaly/io/connections/StoredConfig.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using tessaly::ConfigDecodingError;
using tessaly::StoredObject;
using tessaly::StoredReader;
using Case = ConfigDecodingError::Case;

// Each row is wrapped as {"n": value}, and ok (no case) means the read must succeed. 256 fits
// uint16_t but not uint8_t. -9223372036854775808 takes the magnitude-2^63 path, and
// 18446744073709551615 is unsigned but too large for int64_t.
TEST(StoredReader, IntegersFitTheirFieldOrAreRefused) {
    struct Row {
        const char* value;
        std::optional<Case> u8;   // none: accepted
        std::optional<Case> u16;
        std::optional<Case> i64;
    };
    const auto ok = std::nullopt;
    const std::vector<Row> rows = {
        {"0", ok, ok, ok},
        {"255", ok, ok, ok},
        {"256", Case::valueOutOfRange, ok, ok},
        {"65536", Case::valueOutOfRange, Case::valueOutOfRange, ok},
        {"-1", Case::valueOutOfRange, Case::valueOutOfRange, ok},
        {"-9223372036854775808", Case::valueOutOfRange, Case::valueOutOfRange, ok},
        {"18446744073709551615", Case::valueOutOfRange, Case::valueOutOfRange, Case::valueOutOfRange},
        {"8.0", ok, ok, ok},
        {"8.5", Case::typeMismatch, Case::typeMismatch, Case::typeMismatch},
        {"1e300", Case::valueOutOfRange, Case::valueOutOfRange, Case::valueOutOfRange},
        {"\"8\"", Case::typeMismatch, Case::typeMismatch, Case::typeMismatch},
        {"true", Case::typeMismatch, Case::typeMismatch, Case::typeMismatch},
        {"null", Case::typeMismatch, Case::typeMismatch, Case::typeMismatch},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        const auto object = StoredObject::parse(std::string(R"({"n": )") + row.value + "}");
        const StoredReader reader(object);
        // With no throw, expected must be empty; with a throw, the case must match and the key
        // must be "n". Only ConfigDecodingError is caught, so any other exception fails the test.
        const auto check = [&](const std::optional<Case>& expected, auto read) {
            try {
                read();
                EXPECT_FALSE(expected.has_value()) << "accepted";
            } catch (const ConfigDecodingError& error) {
                EXPECT_EQ(error.errorCase(), expected) << error.what();
                EXPECT_EQ(error.key(), "n");
            }
        };
        check(row.u8, [&] { return reader.integer<uint8_t>("n"); });
        // The key is present, so optionalInteger must give the same errors as integer.
        check(row.u16, [&] { return reader.optionalInteger<uint16_t>("n"); });
        check(row.i64, [&] { return reader.integer<int64_t>("n"); });
    }
}

// 300 exceeds uint8_t and name holds a number. id and deviceExt are absent, and keyNotFound is
// raised before any range check.
TEST(StoredReader, DescriptionsNameTheKey) {
    const auto object = StoredObject::parse(R"({"txDelay": 300, "name": 3})");
    const StoredReader reader(object);
    const std::vector<std::pair<std::function<void()>, std::string>> rows = {
        {[&] { (void)reader.integer<uint8_t>("txDelay"); }, "Value 300 for key \"txDelay\" is out of range"},
        {[&] { (void)reader.text("name"); }, "Expected text for key \"name\""},
        {[&] { (void)reader.text("id"); }, "No value for key \"id\""},
        {[&] { (void)reader.integer<uint8_t>("deviceExt"); }, "No value for key \"deviceExt\""},
    };
    for (const auto& [read, text] : rows) {
        SCOPED_TRACE(text);
        try {
            read();
            ADD_FAILURE() << "accepted";
        } catch (const ConfigDecodingError& error) {
            EXPECT_EQ(error.description(), text);
        }
    }
}

// A null value makes has true but optionalText none; flag returns the default it is given, here
// true.
TEST(StoredReader, AbsentOptionalKeysGiveTheirDefaults) {
    const auto object = StoredObject::parse(R"({"nothing": null})");
    const StoredReader reader(object);
    EXPECT_EQ(reader.optionalText("callsign"), std::nullopt);
    EXPECT_EQ(reader.optionalText("nothing"), std::nullopt);
    EXPECT_TRUE(reader.flag("duplex", true));
    EXPECT_EQ(reader.optionalInteger<uint8_t>("txTail"), std::nullopt);
    EXPECT_EQ(reader.optionalNumber("rate"), std::nullopt);
    EXPECT_FALSE(reader.has("callsign"));
    EXPECT_TRUE(reader.has("nothing"));
}

}  // namespace
