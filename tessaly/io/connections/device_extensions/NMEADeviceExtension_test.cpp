/*
 * Tests the NMEA extension on its own and through a serial connection on a pseudo terminal.
 * Sentences must reach a recording receiver and other lines the log. Opening and closing must
 * switch and restore the beacon source. An extension made for a connection must take the
 * connection's name at that moment. Each test gets its own recorder and a config store whose
 * settings it changes.
 */
#include "tessaly/io/connections/device_extensions/NMEADeviceExtension.hpp"

#include "tessaly/io/connections/KissSerialConnection.hpp"
#include "tessaly/model/Config.hpp"
#include "tests/support/ConnectionWaiters.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/PseudoTerminal.hpp"
#include "tests/support/ScopedConfig.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace tessaly {
namespace {

using namespace std::chrono_literals;

// The GPS side as the extension sees it: what it is handed, in order.
class SentenceRecorder : public ChannelDelegate {
public:
    // Runs on whatever thread the extension calls from; the lock and notify let waitFor() on the
    // test thread see each sentence.
    void didReceive(const Bytes& data) override {
        std::lock_guard lock(mutex);
        sentences.emplace_back(data.begin(), data.end());
        changed.notify_all();
    }
    // True once at least `count` sentences have arrived, false if 10 seconds pass first.
    bool waitFor(std::size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return sentences.size() >= count; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> sentences;
};

class NMEADeviceExtensionTest : public orvia::testing::ConfigStoreTest {
protected:
    std::shared_ptr<SentenceRecorder> gps = std::make_shared<SentenceRecorder>();
};

TEST_F(NMEADeviceExtensionTest, SentencesGoToTheReceiverAndOtherLinesAreLogged) {
    NMEADeviceExtension extension("TNC with GPS");
    const std::string rmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";
    orvia::testing::LogCapture log;
    // With no receiver yet, the sentence is only logged, under the extension's name.
    extension.handleIncomingMessage(rmc);
    EXPECT_NE(log.text().find("debug TNC with GPS: no position source takes $GPRMC"), std::string::npos)
        << log.text();

    extension.setSentenceReceiver(gps);
    extension.handleIncomingMessage(rmc);
    // Lines without a leading "$" and the KISS command must not reach the receiver; the accented
    // sentence checks that its bytes pass through unchanged.
    extension.handleIncomingMessage("cmd:");
    extension.handleIncomingMessage("$GPGGA,éàü");
    extension.handleIncomingKissCommand(KissComand(6, 0x28, Bytes{0x01}));
    EXPECT_EQ(gps->sentences, (std::vector<std::string>{rmc, "$GPGGA,éàü"}));
    EXPECT_NE(log.text().find("debug cmd:\n"), std::string::npos) << log.text();
}

TEST_F(NMEADeviceExtensionTest, OpeningSwitchesTheBeaconToGpsAndClosingPutsItBack) {
    struct Row {
        const char* name;
        BeaconSource before;
    };
    const Row rows[] = {{"manual", BeaconSource::manual}, {"location services", BeaconSource::locationServices},
                        {"gps", BeaconSource::gps}};
    // Each starting value, gps included, must come back exactly after one open/close pair, even
    // with a second open in between.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Config::setBeaconSource(row.before);
        NMEADeviceExtension extension("TNC");
        extension.initDevice();
        EXPECT_EQ(Config::beaconSource(), BeaconSource::gps);
        extension.initDevice();  // opened again without closing: the first setting is kept
        extension.shutdownDevice();
        EXPECT_EQ(Config::beaconSource(), row.before);
        // Closing what never opened changes nothing.
        Config::setBeaconSource(BeaconSource::locationServices);
        extension.shutdownDevice();
        EXPECT_EQ(Config::beaconSource(), BeaconSource::locationServices);
    }
}

TEST_F(NMEADeviceExtensionTest, MadeForAConnectionItIsNamedAsTheConnectionWas) {
    auto connection = std::make_shared<KissSerialConnection>("K", "Kenwood with GPS", nullptr);
    auto made = createDeviceExtension(KissDeviceExtensionType::nmea, connection);
    auto nmea = std::dynamic_pointer_cast<NMEADeviceExtension>(made);
    ASSERT_TRUE(nmea);
    EXPECT_EQ(nmea->type(), KissDeviceExtensionType::nmea);
    // Renaming after creation shows the name was copied, not read live; the extension made
    // afterwards sees the new name.
    connection->name.set("Renamed");
    EXPECT_EQ(nmea->name(), "Kenwood with GPS");
    auto second = std::dynamic_pointer_cast<NMEADeviceExtension>(
        createDeviceExtension(KissDeviceExtensionType::nmea, connection));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->name(), "Renamed");
    // 36 is the length of a UUID in its hyphenated text form.
    EXPECT_EQ(nmea->id().size(), 36u);
    EXPECT_NE(nmea->id(), second->id());
}

TEST_F(NMEADeviceExtensionTest, SentencesPrintedByTheTncBetweenFramesReachTheReceiver) {
    orvia::testing::PseudoTerminal tty;
    auto hub = std::make_shared<orvia::testing::WaitingHub>();
    auto connection = std::make_shared<KissSerialConnection>("NMEA", "TNC", hub);
    connection->devicePath.set(tty.path());
    connection->configured.set(true);
    auto nmea = std::make_shared<NMEADeviceExtension>("TNC");
    nmea->setSentenceReceiver(gps);
    connection->setDevice(nmea);
    Config::setBeaconSource(BeaconSource::manual);
    orvia::testing::StatusWaiter waiter(connection);
    // The check right after start() expects opening the channel to have switched the beacon source
    // already.
    connection->start();
    EXPECT_EQ(Config::beaconSource(), BeaconSource::gps);

    Bytes line = bytesOf("$GPGLL,4916.45,N,12311.12,W,225444,A*31\r\n");
    const Bytes frame = KissCodec::encode(Bytes{0x41}, 0);
    // A KISS frame goes ahead of the NMEA text, as a TNC prints between frames; the frame must
    // reach the hub, and the text, without its CR LF, the receiver.
    line.insert(line.begin(), frame.begin(), frame.end());
    ASSERT_TRUE(tty.write(line));
    ASSERT_TRUE(gps->waitFor(1));
    EXPECT_EQ(gps->sentences[0], "$GPGLL,4916.45,N,12311.12,W,225444,A*31");
    ASSERT_TRUE(hub->waitForFrames(1));

    // Stopping must restore the manual setting saved when the channel opened.
    connection->stop();
    ASSERT_TRUE(waiter.waitFor({Connection::Status::stopped}));
    EXPECT_EQ(Config::beaconSource(), BeaconSource::manual);
}

}  // namespace
}  // namespace tessaly
