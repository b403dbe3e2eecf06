// What a packet holds before anything is assigned to it. The rest of the
// program relies on these starting values (a packet built for sending asks
// for messaging support and carries course and speed unless told otherwise),
// so each is one row here.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/model/Config.hpp"
#include "tests/support/InitialValueRows.hpp"
#include "tests/support/ScopedConfig.hpp"

namespace {

using tessaly::APRSPacket;
using tessaly::Callsign;
template <class T>
using Row = orvia::testing::InitialValueRow<T>;
using orvia::testing::expectRows;

// ConfigStoreTest provides store_, through which rows register, store and remove settings.
class PacketInitialValues : public orvia::testing::ConfigStoreTest {};

TEST_F(PacketInitialValues, PacketBuiltForSending) {
    // Taking the time before and after the call brackets the moment of make, so the timestamp
    // check shows it is taken when the packet is built.
    const auto before = std::chrono::system_clock::now();
    const auto made = APRSPacket::make(Callsign("N0CALL-9"));
    const auto after = std::chrono::system_clock::now();

    const std::vector<Row<APRSPacket>> rows = {
        {"dataType", [](const APRSPacket& p) { EXPECT_EQ(p.dataType, tessaly::APRSDataType::INVALID); }},
        {"supportsMessaging", [](const APRSPacket& p) { EXPECT_TRUE(p.supportsMessaging); }},
        {"destinationCallsign",
         [](const APRSPacket& p) {
             EXPECT_EQ(p.destinationCallsign, tessaly::Config::softwareToCall());
             // The destination text "APORV1" is the same one
             // StatusIsWrittenWithDayHourMinuteAndCut expects in its written header.
             EXPECT_EQ(p.destinationCallsign.description(), "APORV1");
         }},
        {"path", [](const APRSPacket& p) { EXPECT_TRUE(p.path.empty()); }},
        {"scope", [](const APRSPacket& p) { EXPECT_EQ(p.scope.rawValue(), 0); }},
        {"timestamp",
         [&](const APRSPacket& p) {
             EXPECT_GE(p.timestamp, before);
             EXPECT_LE(p.timestamp, after);
         }},
        {"timestampMode", [](const APRSPacket& p) { EXPECT_EQ(p.timestampMode, tessaly::APRSTimestampMode::hms); }},
        {"micEStatus", [](const APRSPacket& p) { EXPECT_FALSE(p.micEStatus); }},
        // The registered default of "beacon-position-type" is not 1.
        {"compressedPosition", [](const APRSPacket& p) { EXPECT_FALSE(p.compressedPosition); }},
        {"includeAltitude", [](const APRSPacket& p) { EXPECT_FALSE(p.includeAltitude); }},
        {"includeCourseSpeed", [](const APRSPacket& p) { EXPECT_TRUE(p.includeCourseSpeed); }},
        {"horizontalAccuracy", [](const APRSPacket& p) { EXPECT_EQ(p.horizontalAccuracy, -1); }},
        {"verticalAccuracy", [](const APRSPacket& p) { EXPECT_EQ(p.verticalAccuracy, 10); }},
        {"latitude, longitude",
         [](const APRSPacket& p) {
             EXPECT_EQ(p.latitude, 0);
             EXPECT_EQ(p.longitude, 0);
         }},
        {"speed, course, altitude",
         [](const APRSPacket& p) {
             EXPECT_EQ(p.speed, 0);
             EXPECT_EQ(p.course, 0);
             EXPECT_EQ(p.altitude, 0);
         }},
        {"dataExtensions", [](const APRSPacket& p) { EXPECT_TRUE(p.dataExtensions.empty()); }},
        {"thirdParty", [](const APRSPacket& p) { EXPECT_FALSE(p.thirdParty); }},
        {"payloadRange", [](const APRSPacket& p) { EXPECT_FALSE(p.payloadRange); }},
        {"destinationContainsMicEData", [](const APRSPacket& p) { EXPECT_FALSE(p.destinationContainsMicEData); }},
        {"connectionId", [](const APRSPacket& p) { EXPECT_FALSE(p.connectionId()); }},
        {"new", [](const APRSPacket& p) { EXPECT_FALSE(p.new_); }},
        {"repeated", [](const APRSPacket& p) { EXPECT_FALSE(p.repeated); }},
        {"maidenheadGrid", [](const APRSPacket& p) { EXPECT_FALSE(p.maidenheadGrid); }},
        {"range", [](const APRSPacket& p) { EXPECT_FALSE(p.range); }},
        {"directivity", [](const APRSPacket& p) { EXPECT_FALSE(p.directivity); }},
        {"proximity", [](const APRSPacket& p) { EXPECT_FALSE(p.proximity); }},
        {"weather", [](const APRSPacket& p) { EXPECT_FALSE(p.weather()); }},
        {"telemetry", [](const APRSPacket& p) { EXPECT_FALSE(p.telemetry); }},
        {"frequency", [](const APRSPacket& p) { EXPECT_FALSE(p.frequency); }},
        {"comment", [](const APRSPacket& p) { EXPECT_FALSE(p.comment); }},
        {"message", [](const APRSPacket& p) { EXPECT_FALSE(p.message); }},
        {"symbol", [](const APRSPacket& p) { EXPECT_FALSE(p.symbol); }},
        {"capabilities", [](const APRSPacket& p) { EXPECT_FALSE(p.capabilities); }},
        {"killed", [](const APRSPacket& p) { EXPECT_FALSE(p.killed); }},
        {"objectName", [](const APRSPacket& p) { EXPECT_FALSE(p.objectName); }},
        {"device", [](const APRSPacket& p) { EXPECT_FALSE(p.device); }},
    };
    // expectRows runs each row's check on the made packet and labels any failure with the row's
    // field name.
    expectRows("APRSPacket", *made, rows);
    // The source keeps the SSID passed to make.
    EXPECT_EQ(made->sourceCallsign.description(), "N0CALL-9");
}

// Whether a packet starts compressed follows "beacon-position-type" as it
// stands when the packet is made, registered default included.
TEST_F(PacketInitialValues, PacketCompressionFollowsTheBeaconSettingWhenMade) {
    // For each row: a value registered as the default or none, a value stored over it or none, and
    // whether a new packet should start compressed.
    struct SettingRow {
        const char* name;
        std::optional<tessaly::DefaultsValue> registered;
        std::optional<tessaly::DefaultsValue> stored;
        bool compressed;
    };
    // Only a value of exactly 1 compresses, matching decodePayload's beaconPositionTypeRaw() == 1,
    // and a stored value wins over the registered one. 0, 2, an unknown 9 and -1 all mean
    // uncompressed.
    const std::vector<SettingRow> rows = {
        {"registered default only", std::nullopt, std::nullopt, false},
        {"registered 1, nothing stored", int64_t{1}, std::nullopt, true},
        {"stored 0", std::nullopt, int64_t{0}, false},
        {"stored 1 (compressed)", std::nullopt, int64_t{1}, true},
        {"stored 2", std::nullopt, int64_t{2}, false},
        {"stored 9, no such type", std::nullopt, int64_t{9}, false},
        {"stored -1", std::nullopt, int64_t{-1}, false},
        {"stored 1 over a registered 0", int64_t{0}, int64_t{1}, true},
    };
    const std::string key(tessaly::kPrefBeaconPositionType);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Registering the program's defaults again at the start of each row means the row's own
        // registration, if any, is laid over them.
        tessaly::Config::registerDefaults();
        if (row.registered) store_.registerDefaults({{key, *row.registered}});
        if (row.stored) {
            store_.set(key, *row.stored);
        } else {
            // With the key removed, the registered value alone decides the result.
            store_.removeObject(key);
        }
        const auto made = APRSPacket::make(Callsign("N0CALL"));
        // A status packet has no position of its own, so decodePayload also takes its position
        // form from the setting, and decoded packets follow the same rule as made ones.
        const auto decoded = APRSPacket::fromTNC2("N0CALL>APRS:>status text");
        EXPECT_EQ(made->compressedPosition, row.compressed);
        EXPECT_EQ(decoded->compressedPosition, row.compressed);

        // Fixed when made: a later change of the setting does not reach it.
        store_.set(key, int64_t{row.compressed ? 0 : 1});
        EXPECT_EQ(made->compressedPosition, row.compressed);
    }
}

}  // namespace
