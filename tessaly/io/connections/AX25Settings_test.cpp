/*
 * Pins the new settings, the writing and reading of the stored keys, and which stored values
 * fromStored accepts or refuses.
 */
#include "tessaly/io/connections/AX25Settings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tessaly::AX25Settings;
using tessaly::StoredObject;

TEST(AX25Settings, NewValueIsHalfDuplexWithATail) {
    // These defaults are what a stored connection without the keys reads back.
    const AX25Settings settings;
    EXPECT_EQ(settings.txDelay, 50);
    EXPECT_EQ(settings.persistence, 63);
    EXPECT_EQ(settings.slotTime, 10);
    EXPECT_EQ(settings.txTail, 10);
    EXPECT_FALSE(settings.duplex);
}

TEST(AX25Settings, StoredObjectWithoutTheKeysReadsTheNewValue) {
    // Stored connections from before these keys existed must not come back
    // full duplex without a tail: the TNC would key up over other stations.
    EXPECT_EQ(AX25Settings::fromStored(StoredObject::parse(R"({"id": "X", "name": "Y"})")), AX25Settings());
}

TEST(AX25Settings, RoundTripWritesAllFiveKeysBesideTheOthers) {
    // The aggregate order is txDelay, persistence, slotTime, txTail, duplex. Every field differs
    // from the new value, so a key that was not written or read would show.
    const AX25Settings settings{30, 128, 5, 0, true};
    StoredObject object = StoredObject::parse(R"({"id": "X"})");
    settings.encode(object);
    EXPECT_EQ(object, StoredObject::parse(R"({"id": "X", "txDelay": 30, "persistence": 128, "slotTime": 5,
        "txTail": 0, "duplex": true})"));
    EXPECT_EQ(AX25Settings::fromStored(object), settings);

    // An empty object written from the new settings must read back the same.
    StoredObject fresh = StoredObject::object();
    AX25Settings().encode(fresh);
    EXPECT_EQ(AX25Settings::fromStored(fresh), AX25Settings());
}

TEST(AX25Settings, ReadsEachKeyAloneAndRefusesBadValues) {
    struct Row {
        const char* json;
        bool valid;
        AX25Settings expected;
    };
    // A whole-number float such as 40.0 reads as 40. But 12.5, a string, null, a number outside
    // 0...255 or a boolean for a number is refused, and duplex takes only true or false.
    const std::vector<Row> rows = {
        {R"({"txDelay": 0})", true, {0, 63, 10, 10, false}},
        {R"({"txDelay": 255})", true, {255, 63, 10, 10, false}},
        {R"({"persistence": 200})", true, {50, 200, 10, 10, false}},
        {R"({"slotTime": 20})", true, {50, 63, 20, 10, false}},
        {R"({"txTail": 0})", true, {50, 63, 10, 0, false}},
        {R"({"duplex": true})", true, {50, 63, 10, 10, true}},
        {R"({"txDelay": 40.0})", true, {40, 63, 10, 10, false}},
        {R"({"txDelay": 256})", false, {}},
        {R"({"txDelay": 300})", false, {}},
        {R"({"txDelay": -1})", false, {}},
        {R"({"txDelay": 12.5})", false, {}},
        {R"({"txDelay": "50"})", false, {}},
        {R"({"txDelay": null})", false, {}},
        {R"({"persistence": 1000})", false, {}},
        {R"({"slotTime": true})", false, {}},
        {R"({"txTail": -10})", false, {}},
        {R"({"duplex": 1})", false, {}},
        {R"({"duplex": "false"})", false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.json);
        const auto object = StoredObject::parse(row.json);
        if (row.valid) {
            EXPECT_EQ(AX25Settings::fromStored(object), row.expected);
        } else {
            // Each refusal is the same ConfigDecodingError, whichever key is at fault.
            EXPECT_THROW(AX25Settings::fromStored(object), tessaly::ConfigDecodingError);
        }
    }
}

}  // namespace
