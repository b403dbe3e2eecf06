/*
 * Drives KissSerialConnection over a pseudo-terminal whose other end plays the TNC, with a
 * WaitingHub standing in for the packet hub. The tests cover the stored keys and their defaults,
 * framing in both directions, the lifecycle (start, stop, restart, failed start, sleep and wake),
 * dropping writes while stopped, release while work is queued, and the Kenwood start-up on a
 * virtual clock. Most tests wait on a StatusWaiter or the hub rather than sleeping, because reads
 * and write completions are handled on the connection's queue, not on the test thread.
 */
#include "tessaly/io/connections/KissSerialConnection.hpp"

#include "tessaly/APRSPacket.hpp"
#include "tessaly/io/connections/device_extensions/GenericDeviceExtension.hpp"
#include "tessaly/io/connections/device_extensions/KenwoodD710DeviceExtension.hpp"
#include "tessaly/model/Events.hpp"
#include "tessaly/platform/Clock.hpp"
#include "tessaly/platform/NotificationCenter.hpp"
#include "tests/support/ConnectionWaiters.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/PseudoTerminal.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace tessaly {
namespace {

using namespace std::chrono_literals;
using orvia::testing::PseudoTerminal;
using orvia::testing::StatusWaiter;
using orvia::testing::WaitingHub;

// An extension that records what the connection hands it.
class RecordingExtension : public GenericDeviceExtension {
public:
    // The counters are atomic because the test reads them on its own thread while the connection
    // may call these on another.
    void initDevice() override { ++inits; }
    void shutdownDevice() override { ++shutdowns; }
    // Text lines arrive on the connection's queue, so each one is stored under the mutex and wakes
    // any waitForLines().
    void handleIncomingMessage(const std::string& message) override {
        std::lock_guard lock(mutex);
        lines.push_back(message);
        changed.notify_all();
    }
    // Returns false after 10 s if fewer than `count` lines have arrived, so a lost line fails the
    // test instead of hanging it.
    bool waitForLines(std::size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return lines.size() >= count; });
    }

    std::atomic<int> inits{0};
    std::atomic<int> shutdowns{0};
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> lines;
};

// A data frame containing the KISS marks 0xC0 and 0xDB, which the codec must escape, so its
// encoded form is longer than the frame itself; tests compare whole encoded frames against it.
const Bytes awkwardFrame{0x82, 0xA0, 0xA4, 0xA6, 0x40, 0x40, 0x60, 0x9C, 0x60, 0x86, 0x82, 0x98, 0x98, 0xE1,
                         0x03, 0xF0, '>', 0x0D, 0x0A, 0x11, 0x13, 0xC0, 0xDB};

class KissSerialConnectionTest : public ::testing::Test {
protected:
    // Every test using this talks to the same pseudo-terminal; configured is set so that start()
    // opens the device instead of treating the connection as unconfigured.
    std::shared_ptr<KissSerialConnection> makeConnection() {
        auto connection = std::make_shared<KissSerialConnection>("KISS-TEST", "TNC", hub);
        connection->devicePath.set(tty.path());
        connection->configured.set(true);
        return connection;
    }

    PseudoTerminal tty;
    std::shared_ptr<WaitingHub> hub = std::make_shared<WaitingHub>();
};

// New connections use 38400 baud, but a stored object without "baud" gets 9600, so erasing the key
// checks the restore default and not the constructor's.
TEST_F(KissSerialConnectionTest, StoresItsKeysAndDefaults) {
    auto fresh = std::make_shared<KissSerialConnection>("A", "new", hub);
    EXPECT_EQ(fresh->baud.get(), 38400);
    EXPECT_EQ(fresh->device()->type(), KissDeviceExtensionType::generic);
    auto stored = fresh->encoded();
    EXPECT_TRUE(stored["devicePath"].is_null());
    EXPECT_EQ(stored["deviceExt"], 0);
    EXPECT_EQ(stored["baud"], 38400);
    // A new connection stores a txTail of 10 among its AX.25 settings.
    EXPECT_EQ(stored["txTail"], 10);

    stored.erase("baud");
    stored["devicePath"] = "/dev/ttyUSB0";
    stored["deviceExt"] = 3;
    auto restored = std::make_shared<KissSerialConnection>(stored);
    EXPECT_EQ(restored->baud.get(), 9600);
    EXPECT_EQ(restored->devicePath.get(), std::optional<std::string>("/dev/ttyUSB0"));
    // deviceExt 3 becomes a Kenwood extension bound to the restored connection itself, as the
    // pointer comparison shows.
    auto kenwood = std::dynamic_pointer_cast<KenwoodD710DeviceExtension>(restored->device());
    ASSERT_TRUE(kenwood);
    EXPECT_EQ(kenwood->connection().get(), static_cast<KissConnection*>(restored.get()));
    EXPECT_EQ(restored->encoded()["deviceExt"], 3);

    // A kind this build cannot make is kept as it was stored.
    stored["deviceExt"] = 2;
    orvia::testing::LogCapture log;
    EXPECT_EQ(std::make_shared<KissSerialConnection>(stored)->encoded()["deviceExt"], 2);

    struct Row {
        const char* name;
        StoredObject deviceExt;
    };
    // A null row stands for the key being erased; each of the others writes its value, and every
    // case must fail to decode.
    const Row bad[] = {{"missing", StoredObject()}, {"out of range", 4}, {"negative", -1}, {"text", "1"}};
    for (const auto& row : bad) {
        SCOPED_TRACE(row.name);
        auto object = stored;
        if (row.deviceExt.is_null()) {
            object.erase("deviceExt");
        } else {
            object["deviceExt"] = row.deviceExt;
        }
        EXPECT_THROW(KissSerialConnection{object}, ConfigDecodingError);
    }
}

TEST_F(KissSerialConnectionTest, StoredFormRoundTripsEveryLayersKeys) {
    auto original = std::make_shared<KissSerialConnection>("ID-7", "Shack TNC", hub);
    original->autoStart.set(true);
    original->configured.set(true);
    original->callsign.set("W1AW");
    original->ssid.set("5");
    original->path.set({Callsign("WIDE1-1"), Callsign("WIDE2-2")});
    // The five fields appear in the stored form below as txDelay, persistence, slotTime, txTail
    // and duplex, in that order, and the path is stored as one comma-separated string.
    original->ax25.set(AX25Settings{30, 128, 5, 2, true});
    original->devicePath.set("/dev/ttyACM0");
    original->baud.set(57600);
    original->setDevice(createDeviceExtension(KissDeviceExtensionType::kenwoodD710, original));
    const auto stored = original->encoded();
    EXPECT_EQ(stored, StoredObject::parse(R"({"id": "ID-7", "name": "Shack TNC", "autoReconnect": false,
        "autoStart": true, "configured": true, "transmitEnabled": false, "callsign": "W1AW", "ssid": "5",
        "digipeaterPath": "WIDE1-1,WIDE2-2", "txDelay": 30, "persistence": 128, "slotTime": 5, "txTail": 2,
        "duplex": true, "devicePath": "/dev/ttyACM0", "deviceExt": 3, "baud": 57600})"));

    auto restored = std::make_shared<KissSerialConnection>(stored);
    EXPECT_EQ(restored->encoded(), stored);
    EXPECT_EQ(restored->status(), Connection::Status::stopped);

    // Written before the channel keys existed: half duplex with a tail, the
    // values of a new connection, never a TNC keying up over the channel.
    auto old = StoredObject::parse(R"({"id": "OLD", "name": "Old TNC", "deviceExt": 0})");
    // An object with only the required keys restores to default AX.25 settings; an out-of-range
    // txDelay such as 300 makes decoding fail.
    EXPECT_EQ(KissSerialConnection(old).ax25.get(), AX25Settings());
    old["txDelay"] = 300;
    EXPECT_THROW(KissSerialConnection{old}, ConfigDecodingError);
}

TEST_F(KissSerialConnectionTest, CarriesFramesBothWaysAndStopsWhenTheDeviceGoesAway) {
    auto connection = makeConnection();
    auto extension = std::make_shared<RecordingExtension>();
    connection->setDevice(extension);
    StatusWaiter waiter(connection);
    connection->start();
    // start() has already reached started when it returns, and the extension's initDevice() ran
    // once during it.
    EXPECT_EQ(connection->status(), Connection::Status::started);
    EXPECT_EQ(extension->inits, 1);

    // From the TNC: text, a data frame with every awkward byte, a command.
    Bytes incoming = bytesOf("TNC ready\r\n");
    // Port 0 makes it a data frame, which goes to the hub; the text line in front of it goes to
    // the extension with its CR LF removed.
    const auto frame = KissCodec::encode(awkwardFrame, 0);
    incoming.insert(incoming.end(), frame.begin(), frame.end());
    ASSERT_TRUE(tty.write(incoming));
    ASSERT_TRUE(hub->waitForFrames(1));
    EXPECT_EQ(hub->received()[0].data, awkwardFrame);
    EXPECT_EQ(hub->received()[0].format, PacketFormat::AX25);
    ASSERT_TRUE(extension->waitForLines(1));
    EXPECT_EQ(extension->lines[0], "TNC ready");

    // To the TNC: a data frame, escaped, then a command.
    connection->send(awkwardFrame);
    EXPECT_EQ(tty.read(frame.size()), frame);
    connection->sendCommand(KissComand(KissComand::Code::hardware, 0x28, Bytes{0x01}));
    // A hardware command with subcommand 0x28 and data 0x01 is framed as FEND, 0x06, 0x28, 0x01,
    // FEND: 5 bytes.
    EXPECT_EQ(tty.read(5), (Bytes{0xC0, 0x06, 0x28, 0x01, 0xC0}));
    connection->sendCommand(KissComand::withValue(KissComand::Code::txDelay, std::nullopt, 50));
    // txDelay with the value 50 and no subcommand becomes FEND, 0x01, 50, FEND: 4 bytes.
    EXPECT_EQ(tty.read(4), (Bytes{0xC0, 0x01, 50, 0xC0}));

    // The device goes away in the middle of a frame: the partial frame is
    // dropped and the connection stops itself.
    ASSERT_TRUE(tty.write(Bytes{0xC0, 0x00, 0x41, 0x42}));
    tty.closeController();
    ASSERT_TRUE(waiter.waitFor({Connection::Status::stopped}));
    EXPECT_EQ(hub->received().size(), 1u);
}

TEST_F(KissSerialConnectionTest, RefusesCommandsUnlessStartedAndCountsWrittenPackets) {
    auto connection = makeConnection();
    {
        orvia::testing::LogCapture log;
        connection->sendCommand(KissComand::withValue(KissComand::Code::txDelay, std::nullopt, 50));
        EXPECT_NE(log.text().find("warning Trying to send command KISS Command: 1 - 2 to connection in state stopped"),
                  std::string::npos);
    }
    StatusWaiter waiter(connection);
    connection->start();
    // Each one-byte packet is framed as FEND, 0x00, 0x41, FEND, so three of them make 12 bytes on
    // the line.
    for (int i = 0; i < 3; ++i) connection->send(Bytes{0x41});
    EXPECT_EQ(tty.read(12).size(), 12u);
    // Completions come from the serial line's own thread and are counted on
    // the connection's queue, some time after the bytes are out.
    for (int i = 0; i < 2000 && connection->packetsSent() < 3; ++i) std::this_thread::sleep_for(5ms);
    connection->queue()->sync([] {});
    EXPECT_EQ(connection->packetsSent(), 3);

    connection->stop();
    ASSERT_TRUE(waiter.waitFor({Connection::Status::stopped}));
    // A second stop on a stopped connection does nothing and leaves it stopped.
    connection->stop();
    EXPECT_EQ(connection->status(), Connection::Status::stopped);

    // Started again on the same device: works as before.
    connection->start();
    ASSERT_TRUE(tty.write(KissCodec::encode(Bytes{0x42}, 0)));
    ASSERT_TRUE(hub->waitForFrames(1));
    connection->stop();
}

TEST_F(KissSerialConnectionTest, StartsWithoutADevicePathAsUnconfiguredAndFailsOnAMissingDevice) {
    auto connection = std::make_shared<KissSerialConnection>("X", "none", hub);
    connection->start();
    // Without a device path the start must not end in error.
    EXPECT_NE(connection->status(), Connection::Status::error);
    connection->stop();

    connection->devicePath.set("/nonexistent/ttyKISS");
    connection->configured.set(true);
    // Once a path and configured are set, a device that cannot be opened makes start() throw.
    EXPECT_THROW(connection->start(), std::system_error);
}

TEST_F(KissSerialConnectionTest, AFailedStartEndsInErrorAndALaterStartTriesAgain) {
    orvia::testing::TempDir dir;
    // The link is not created yet, so the first open fails with "No such file or directory" and
    // the error message keeps the exception text.
    const auto link = dir / "tnc";
    auto connection = makeConnection();
    connection->devicePath.set(link.string());
    std::string failure;
    try {
        connection->start();
    } catch (const std::system_error& error) {
        failure = error.what();
    }
    EXPECT_NE(failure.find("No such file or directory"), std::string::npos) << failure;
    EXPECT_EQ(connection->status(), Connection::Status::error);
    EXPECT_EQ(connection->errorMessage().get(), std::optional<std::string>(failure));

    // The device arrives: the next start opens it.
    std::filesystem::create_symlink(tty.path(), link);
    StatusWaiter waiter(connection);
    connection->start();
    EXPECT_EQ(connection->status(), Connection::Status::started);
    // A successful start clears the error message left by the failed one.
    EXPECT_EQ(connection->errorMessage().get(), std::nullopt);
    ASSERT_TRUE(tty.write(KissCodec::encode(Bytes{0x44}, 0)));
    ASSERT_TRUE(hub->waitForFrames(1));
    connection->stop();
    EXPECT_TRUE(waiter.waitFor({Connection::Status::stopped}));
}

TEST_F(KissSerialConnectionTest, RestartClosesTheLineAndItsDeviceBeforeOpeningThemAgain) {
    auto connection = makeConnection();
    auto extension = std::make_shared<RecordingExtension>();
    connection->setDevice(extension);
    StatusWaiter waiter(connection);
    connection->start();
    ASSERT_EQ(connection->status(), Connection::Status::started);

    {
        orvia::testing::LogCapture log;
        // The log must not show "Channel still open": the old channel is closed before the new one
        // opens; the counts below show one shutdown and a second init.
        EXPECT_NO_THROW(connection->restart());
        // Nothing may still be logging into the capture when it goes.
        connection->queue()->sync([] {});
        EXPECT_EQ(log.text().find("Channel still open"), std::string::npos) << log.text();
    }
    EXPECT_EQ(connection->status(), Connection::Status::started);
    EXPECT_EQ(extension->shutdowns, 1);
    EXPECT_EQ(extension->inits, 2);

    // The reopened line works both ways.
    ASSERT_TRUE(tty.write(KissCodec::encode(Bytes{0x45}, 0)));
    ASSERT_TRUE(hub->waitForFrames(1));
    EXPECT_EQ(hub->received()[0].data, Bytes{0x45});
    connection->send(Bytes{0x46});
    // 0x46 framed as a data frame: FEND, 0x00, 0x46, FEND.
    EXPECT_EQ(tty.read(4), (Bytes{0xC0, 0x00, 0x46, 0xC0}));
    connection->stop();
    EXPECT_TRUE(waiter.waitFor({Connection::Status::stopped}));
}

TEST_F(KissSerialConnectionTest, AStoppedConnectionSendsNothingAndIsNotStartedByAPacket) {
    auto connection = makeConnection();
    connection->transmitEnabled.set(true);
    orvia::testing::LogCapture log;

    // With transmitting enabled and an all scope, the hub hands the packet to the stopped
    // connection, which must log it and not start.
    auto packet = APRSPacket::make("N0CALL-1");
    packet->scope = Scope::all();
    hub->transmit(packet);
    connection->send(Bytes{0x41});
    connection->queue()->sync([] {});

    EXPECT_EQ(connection->status(), Connection::Status::stopped);
    EXPECT_TRUE(tty.read(1, 100ms).empty());
    EXPECT_EQ(connection->packetsSent(), 0);
    EXPECT_NE(log.text().find("TNC is stopped; packet from N0CALL-1 not sent"), std::string::npos) << log.text();
    // The one-byte send is framed before the write is dropped, which is why 4 bytes are reported.
    EXPECT_NE(log.text().find("TNC is stopped: 4 bytes not sent"), std::string::npos) << log.text();
}

TEST_F(KissSerialConnectionTest, ReleasedWhileRunningItGoesAndItsQueuedWorkIsDropped) {
    auto connection = makeConnection();
    connection->start();
    ASSERT_EQ(connection->status(), Connection::Status::started);
    // Work queued for it everywhere: a write, delayed start-up text, a
    // command frame on its way to the main queue, frames still arriving.
    connection->send(Bytes{0x41});
    // Ten seconds out, so this text is still pending when the last reference goes.
    connection->sendASCIICommand("LATER\r\n", 10s);
    ASSERT_TRUE(tty.write(Bytes{0xC0, 0x06, 0x28, 0x01, 0xC0}));
    ASSERT_TRUE(tty.write(KissCodec::encode(Bytes{0x42}, 0)));
    std::weak_ptr<KissSerialConnection> weak = connection;
    connection.reset();
    // What runs meanwhile on its queue holds it for a moment at most.
    for (int i = 0; i < 2000 && !weak.expired(); ++i) std::this_thread::sleep_for(5ms);
    // The connection must be destroyed within 10 s despite the queued write, the delayed text and
    // the incoming frames.
    EXPECT_TRUE(weak.expired());
}

TEST_F(KissSerialConnectionTest, StartsAgainOnWakeOnlyWhenItsDeviceIsPresent) {
    orvia::testing::TempDir dir;
    const auto link = dir / "tnc";
    std::filesystem::create_symlink(tty.path(), link);
    auto connection = makeConnection();
    connection->devicePath.set(link.string());
    StatusWaiter waiter(connection);
    connection->start();
    ASSERT_EQ(connection->status(), Connection::Status::started);

    // Sleep then wake with the device present must reach started again and keep receiving.
    connection->sleep();
    connection->wake();
    ASSERT_TRUE(waiter.waitFor({Connection::Status::started}));
    ASSERT_TRUE(tty.write(KissCodec::encode(Bytes{0x43}, 0)));
    ASSERT_TRUE(hub->waitForFrames(1));

    connection->sleep();
    std::filesystem::remove(link);
    connection->wake();
    // With the link removed, wake must not start the connection.
    EXPECT_NE(connection->status(), Connection::Status::started);
}

TEST_F(KissSerialConnectionTest, KenwoodStartUpRunsOnTheConnectionsQueueInVirtualTime) {
    // The virtual clock replaces the default one, so the extension's delays pass only when
    // advance() is called; the previous clock is restored at the end.
    auto clock = std::make_shared<VirtualClock>();
    auto previous = setDefaultClock(clock);
    auto connection = makeConnection();
    connection->setDevice(createDeviceExtension(KissDeviceExtensionType::kenwoodD710, connection));
    connection->start();  // returns at once: nothing waits for the radio
    EXPECT_EQ(connection->status(), Connection::Status::started);

    connection->send(Bytes{0x41});  // held until the TNC is in KISS mode
    // The packet is held until the start-up text is out: "KISS ON", then nothing until 300 ms
    // pass, then "RESTART", then nothing until another 1000 ms pass, and only then the packet
    // frame.
    EXPECT_EQ(stringOf(tty.read(9)), "KISS ON\r\n");
    EXPECT_TRUE(tty.read(1, 100ms).empty());
    clock->advance(300ms);
    EXPECT_EQ(stringOf(tty.read(9)), "RESTART\r\n");
    EXPECT_TRUE(tty.read(1, 100ms).empty());
    clock->advance(1000ms);
    EXPECT_EQ(tty.read(4), (Bytes{0xC0, 0x00, 0x41, 0xC0}));
    connection->stop();
    connection.reset();
    setDefaultClock(previous);
}

TEST(KissDeviceExtensions, KenwoodDoesNothingOnAnotherKindOfConnection) {
    // With an empty connection reference the Kenwood extension's initDevice() must not throw.
    KenwoodD710DeviceExtension unattached{std::weak_ptr<KissConnection>()};
    EXPECT_NO_THROW(unattached.initDevice());
    EXPECT_EQ(unattached.type(), KissDeviceExtensionType::kenwoodD710);
    orvia::testing::LogCapture log;
    GenericDeviceExtension generic;
    // The generic extension logs a received text line at debug level.
    generic.handleIncomingMessage("cmd:");
    EXPECT_NE(log.text().find("debug cmd:"), std::string::npos);
    // Raw kinds run from 0 to 3; 4 has no kind.
    EXPECT_EQ(kissDeviceExtensionTypeFromRaw(4), std::nullopt);
    EXPECT_EQ(kissDeviceExtensionTypeFromRaw(3), KissDeviceExtensionType::kenwoodD710);
}

}  // namespace
}  // namespace tessaly
