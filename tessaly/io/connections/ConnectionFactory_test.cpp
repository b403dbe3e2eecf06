/*
 * Checks three things with RadioConnection as the only registered class. An entry written by
 * encode comes back through decode as the same class with its base and AX.25 layers. Malformed
 * entries are refused with the expected error case. decodeList skips a bad entry and keeps the
 * rest in order. Each test builds its own factory rather than using the shared one.
 */
#include "tessaly/io/connections/ConnectionFactory.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tessaly/io/connections/APRSConnection.hpp"
#include "tessaly/io/connections/AX25Connection.hpp"
#include "tests/support/LogCapture.hpp"

namespace {

using tessaly::ConfigDecodingError;
using tessaly::StoredObject;

// A concrete connection with both an APRS and an AX.25 layer. Its id-and-name constructor leaves
// AX25Connection default-constructed.
class RadioConnection : public tessaly::APRSConnection, public tessaly::AX25Connection {
public:
    RadioConnection(std::string id, std::string name) : APRSConnection(std::move(id), std::move(name)) {}
    explicit RadioConnection(const StoredObject& stored) : APRSConnection(stored), AX25Connection(stored) {}

    std::string className() const override { return "RadioConnection"; }
    void encode(StoredObject& object) const override {
        // Writes its own AX.25 keys first and then the base's, the order the base class asks of
        // subclasses.
        encodeAX25(object);
        APRSConnection::encode(object);
    }
};

class ConnectionFactoryTest : public ::testing::Test {
protected:
    ConnectionFactoryTest() {
        factory_.registerType("RadioConnection",
                              [](const StoredObject& stored) { return std::make_shared<RadioConnection>(stored); });
    }
    tessaly::ConnectionFactory factory_;
};

TEST_F(ConnectionFactoryTest, EntryRoundTripRebuildsTheClassWithEveryLayer) {
    RadioConnection original("R1", "Kitchen TNC");
    original.callsign.set("W1AW");
    original.autoStart.set(true);
    // In AX25Settings field order: txDelay 20, persistence 100, slotTime 5, txTail 3, duplex
    // false.
    original.ax25.set({20, 100, 5, 3, false});

    const StoredObject entry = tessaly::ConnectionFactory::encode(original);
    EXPECT_EQ(entry["type"], "RadioConnection");
    ASSERT_TRUE(entry["config"].is_string()) << "the configuration is stored as JSON text";

    const auto restored = std::dynamic_pointer_cast<RadioConnection>(factory_.decode(entry));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->id(), "R1");
    EXPECT_EQ(restored->name.get(), "Kitchen TNC");
    EXPECT_EQ(restored->callsign.get(), "W1AW");
    EXPECT_TRUE(restored->autoStart.get());
    EXPECT_EQ(restored->ax25.get(), (tessaly::AX25Settings{20, 100, 5, 3, false}));
    // aprsConnection() must point at the APRSConnection subobject of the rebuilt object itself.
    EXPECT_EQ(&restored->aprsConnection(), static_cast<tessaly::APRSConnection*>(restored.get()));
}

TEST_F(ConnectionFactoryTest, RestoredRadioWithoutChannelKeysIsHalfDuplex) {
    // The stored object has only id and name, so the AX.25 fields fall back to their defaults:
    // duplex false and txTail 10.
    const StoredObject entry = {{"type", "RadioConnection"}, {"config", R"({"id": "R2", "name": "Old"})"}};
    const auto restored = std::dynamic_pointer_cast<RadioConnection>(factory_.decode(entry));
    ASSERT_NE(restored, nullptr);
    EXPECT_FALSE(restored->ax25.get().duplex);
    EXPECT_EQ(restored->ax25.get().txTail, 10);
}

TEST_F(ConnectionFactoryTest, RefusesBadEntries) {
    using Case = ConfigDecodingError::Case;
    // "config not text" puts a nested object where text is required. "tx delay over 255" shows the
    // AX.25 layer refusing 300 with valueOutOfRange.
    const std::vector<std::tuple<const char*, StoredObject, Case>> rows = {
        {"no type", {{"config", "{}"}}, Case::keyNotFound},
        {"no config", {{"type", "RadioConnection"}}, Case::keyNotFound},
        {"config not text", {{"type", "RadioConnection"}, {"config", {{"id", "R"}}}}, Case::typeMismatch},
        {"unknown type", {{"type", "Teleporter"}, {"config", R"({"id": "R", "name": "N"})"}}, Case::unknownType},
        {"config not JSON", {{"type", "RadioConnection"}, {"config", "{id:"}}, Case::corruptedText},
        {"tx delay over 255", {{"type", "RadioConnection"}, {"config", R"({"id": "R", "name": "N", "txDelay": 300})"}},
         Case::valueOutOfRange},
        {"missing name", {{"type", "RadioConnection"}, {"config", R"({"id": "R"})"}}, Case::keyNotFound},
        {"entry not an object", StoredObject::array({"RadioConnection"}), Case::notAnObject},
    };
    for (const auto& [name, entry, expected] : rows) {
        // Adds the row's label to any failure reported inside this iteration.
        SCOPED_TRACE(name);
        // Only ConfigDecodingError is caught; any other exception escapes and fails the test.
        try {
            factory_.decode(entry);
            ADD_FAILURE() << "decoded";
        } catch (const ConfigDecodingError& error) {
            EXPECT_EQ(error.errorCase(), expected) << error.what();
        }
    }
}

TEST_F(ConnectionFactoryTest, OneBadEntryDoesNotLoseTheOthers) {
    orvia::testing::LogCapture log;
    RadioConnection first("A", "First");
    RadioConnection second("B", "Second");
    const StoredObject bad = {{"type", "Teleporter"}, {"config", "{}"}};
    const StoredObject list = StoredObject::array(
        {tessaly::ConnectionFactory::encode(first), bad, tessaly::ConnectionFactory::encode(second)});

    std::vector<StoredObject> failed;
    const auto connections = factory_.decodeList(list, &failed);
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections[0]->id(), "A");
    EXPECT_EQ(connections[1]->id(), "B");
    // failed holds the refused entry itself, equal by value to the one placed in the list.
    EXPECT_EQ(failed, (std::vector<StoredObject>{bad}));
    // The log line must contain the unknown-type error's text, which names the type.
    EXPECT_NE(log.text().find("Unknown connection type \"Teleporter\""), std::string::npos) << log.text();
}

}  // namespace
