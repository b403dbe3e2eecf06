// The Mobilinkd extension wired to a real KISS serial connection on a
// pseudo-terminal: what it sends reaches the line as hardware frames, what
// the TNC answers comes back through the connection's codec, and the two
// never keep each other alive.

#include "tessaly/io/connections/device_extensions/MobilinkdKissPort.hpp"

#include "tessaly/Errors.hpp"
#include "tessaly/io/connections/KissSerialConnection.hpp"
#include "tessaly/io/connections/KissTcpConnection.hpp"
#include "tessaly/platform/DispatchQueue.hpp"
#include "tessaly/platform/NotificationCenter.hpp"
#include "tests/support/ConnectionWaiters.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/PseudoTerminal.hpp"
#include "tests/support/SocketEvents.hpp"
#include "tests/support/TcpConnectionFixture.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace tessaly::mobilinkd {
namespace {

using namespace std::chrono_literals;
using orvia::testing::PseudoTerminal;
using orvia::testing::StatusWaiter;
using orvia::testing::WaitingHub;

// Each test gets a fresh run loop serving as the main queue and a pseudo-terminal in place of the
// TNC's serial line. The serial connection starts at 9600 baud, so the extension's switch to 38400
// is visible.
class MobilinkdKissPortTest : public ::testing::Test {
protected:
    MobilinkdKissPortTest() {
        connection->devicePath.set(tty.path());
        connection->baud.set(9600);
        connection->configured.set(true);
    }

    // Replies and status changes are delivered on the loop, so tests drain it until a condition
    // holds before they check model values.
    bool drainUntil(const std::function<bool()>& done) { return orvia::testing::runLoopUntil(*loop, done); }

    std::shared_ptr<RunLoop> loop = RunLoop::create();
    ScopedMainQueue main{std::make_shared<DispatchQueue>("main", loop)};
    PseudoTerminal tty;
    std::shared_ptr<KissSerialConnection> connection =
        std::make_shared<KissSerialConnection>("MOBILINKD", "TNC3", std::make_shared<WaitingHub>());
};

// The factory raises the baud and the encoded form stores the extension as deviceExt 1. A restored
// connection changes from 9600 to 38400 only when it starts.
TEST_F(MobilinkdKissPortTest, TheFactoryWiresTheExtensionToItsConnectionAt38400Baud) {
    auto extension = std::dynamic_pointer_cast<MobilinkdDeviceExtension>(
        createDeviceExtension(KissDeviceExtensionType::mobilinkd, connection));
    ASSERT_TRUE(extension);
    EXPECT_EQ(extension->type(), KissDeviceExtensionType::mobilinkd);
    EXPECT_EQ(connection->baud.get(), 38400);
    connection->setDevice(extension);
    EXPECT_EQ(connection->encoded()["deviceExt"], 1);

    // A restored Mobilinkd connection gets its extension, and its line speed,
    // before its line opens.
    auto stored = connection->encoded();
    // The stored speed is put back to 9600 and the path points at this pseudo-terminal, so the
    // check after start() shows that starting is what raises the speed.
    stored["baud"] = 9600;
    stored["devicePath"] = tty.path();
    auto restored = std::make_shared<KissSerialConnection>(stored);
    EXPECT_EQ(restored->baud.get(), 9600);
    StatusWaiter waiter(restored);
    restored->start();
    EXPECT_EQ(restored->baud.get(), 38400);
    EXPECT_TRUE(std::dynamic_pointer_cast<MobilinkdDeviceExtension>(restored->device()));
    // Opening the line switches the TNC's verbosity off.
    EXPECT_EQ(tty.read(5), (Bytes{0xC0, 0x06, 0x10, 0x00, 0xC0}));
    restored->stop();
    EXPECT_TRUE(waiter.waitFor({Connection::Status::stopped}));
}

TEST_F(MobilinkdKissPortTest, RepliesComeBackThroughTheConnectionsCodecOnlyForItsOwnConnection) {
    auto extension = MobilinkdDeviceExtension::forConnection(connection);
    connection->setDevice(extension);
    StatusWaiter waiter(connection);
    connection->start();
    ASSERT_EQ(tty.read(5), (Bytes{0xC0, 0x06, 0x10, 0x00, 0xC0}));
    // Waiting for the input twist to reach 6 ties the test to the extension's first reset before
    // anything else is sent or read.
    ASSERT_TRUE(drainUntil([&] { return extension->inputTwist.get() == 6; }));  // the first reset

    extension->requestBatteryLevel();
    EXPECT_EQ(tty.read(4), (Bytes{0xC0, 0x06, 0x06, 0xC0}));
    // The battery reply, then a KISS parameter reply that sets the connection's own settings.
    ASSERT_TRUE(tty.write(Bytes{0xC0, 0x06, 0x06, 0x0F, 0xA0, 0xC0, 0xC0, 0x06, 0x21, 0x1E, 0xC0}));
    ASSERT_TRUE(drainUntil([&] { return connection->ax25.get().txDelay == 30; }));
    EXPECT_EQ(extension->batteryLevel.get(), 4000);

    // Another connection's command, and a notification without a command.
    auto other = std::make_shared<KissSerialConnection>("OTHER", "other", std::make_shared<WaitingHub>());
    auto& center = NotificationCenter::defaultCenter();
    // This battery reply of 0x0001 is posted for a different connection, so it must leave this
    // extension's level at 4000.
    center.post(KissCodec::kissCommandReceived, std::shared_ptr<KissConnection>(other),
                {{"packet", KissComand(6, 0x06, Bytes{0x00, 0x01})}});
    {
        orvia::testing::LogCapture log;
        // A packet that is not a KissComand is logged as an error and dropped.
        center.post(KissCodec::kissCommandReceived, std::shared_ptr<KissConnection>(connection), {{"packet", 42}});
        loop->drain();
        // The empty sync waits for work already queued on the connection's queue, so the capture
        // holds the error before it closes.
        connection->queue()->sync([] {});
        EXPECT_NE(log.text().find("error Notification did not contain a KISS command"), std::string::npos)
            << log.text();
    }
    // The level is still 4000 because neither notification reached the extension's model.
    EXPECT_EQ(extension->batteryLevel.get(), 4000);

    connection->stop();
    EXPECT_TRUE(waiter.waitFor({Connection::Status::stopped}));
}

TEST_F(MobilinkdKissPortTest, PortFollowsTheConnectionAndHoldsItWeakly) {
    auto extension = MobilinkdDeviceExtension::forConnection(connection);
    connection->setDevice(extension);
    const auto& port = extension->port();
    // Before start the port reports neither started nor connected, since both are read from the
    // connection.
    EXPECT_FALSE(port->isStarted());
    EXPECT_FALSE(port->isConnected());
    {
        // A stopped connection refuses commands with its warning.
        orvia::testing::LogCapture log;
        // Requests still go through the connection while it is stopped, and the connection logs a
        // warning instead of writing.
        extension->requestStopTransmitting();
        EXPECT_NE(log.text().find("warning Trying to send command KISS Command: 6:10 - "), std::string::npos)
            << log.text();
    }
    {
        StatusWaiter waiter(connection);
        connection->start();
        ASSERT_EQ(tty.read(5).size(), 5u);
        EXPECT_TRUE(port->isStarted());
        // The connected flag is set on the loop after start, so the port reads started at once but
        // connected only after a drain.
        loop->drain();
        EXPECT_TRUE(port->isConnected());
        // setAX25 writes straight into the connection's ax25 setting, and ax25() reads the same
        // value back.
        port->setAX25(AX25Settings{1, 2, 3, 4, true});
        EXPECT_EQ(connection->ax25.get(), (AX25Settings{1, 2, 3, 4, true}));
        EXPECT_EQ(port->ax25(), connection->ax25.get());
        connection->stop();
        ASSERT_TRUE(waiter.waitFor({Connection::Status::stopped}));
    }

    // The connection owns the extension, not the other way round.
    std::weak_ptr<KissSerialConnection> weakConnection = connection;
    std::weak_ptr<MobilinkdDeviceExtension> weakExtension = extension;
    // keptPort holds its own shared pointer to the port, so it outlives the extension and shows
    // how a port behaves once its connection is gone.
    auto keptPort = port;
    extension.reset();
    connection.reset();
    // Work still running on the connection's queue may hold it a moment longer.
    EXPECT_TRUE(drainUntil([&] { return weakConnection.expired() && weakExtension.expired(); }));
    EXPECT_FALSE(keptPort->isStarted());
    EXPECT_EQ(keptPort->ax25(), AX25Settings{});
    // With no connection left, the send throws ConnectionError instead of sending anything.
    EXPECT_THROW(keptPort->sendHardwareFrame(hardwareFrame(HardwareCommand::hwStopTX)), ConnectionError);
}

class MobilinkdOverTcpTest : public orvia::testing::TcpConnectionFixture<KissTcpConnection> {};

// This repeats the battery request and its 4000 mV reply over a loopback TCP server that accepts
// the connection, in place of a pseudo-terminal.
TEST_F(MobilinkdOverTcpTest, CommandsAndRepliesTravelOverAKissTcpLink) {
    orvia::testing::LoopbackServer tnc;
    auto watched = std::make_shared<orvia::testing::LinkWatching<KissTcpConnection>>(
        "MOBILINKD-TCP", "TNC3 on the network", std::make_shared<WaitingHub>());
    connection = watched;
    auto extension = std::dynamic_pointer_cast<MobilinkdDeviceExtension>(
        createDeviceExtension(KissDeviceExtensionType::mobilinkd, connection));
    ASSERT_TRUE(extension);
    connection->setDevice(extension);
    connection->server.set("127.0.0.1");
    connection->port.set(tnc.port());
    StatusWaiter waiter(connection);
    connection->start();
    tnc.accept();
    ASSERT_TRUE(waiter.waitFor({Connection::Status::started}));
    ASSERT_TRUE(watched->waitForLinks(1));

    extension->requestBatteryLevel();
    EXPECT_EQ(tnc.receive(4), "\xC0\x06\x06\xC0");
    tnc.send(std::string("\xC0\x06\x06\x0F\xA0\xC0", 6));
    EXPECT_TRUE(orvia::testing::runLoopUntil(*loop, [&] { return extension->batteryLevel.get() == 4000; }));
}

}  // namespace
}  // namespace tessaly::mobilinkd
