/*
 * Tests SerialChannel against a pseudo-terminal: the channel opens the terminal's path while the
 * test reads and writes the other side, playing the device. An Events record is shared between the
 * channel's handlers, which run on a DispatchQueue, and the test thread, which waits on its
 * condition variable for up to ten seconds. The tests cover raw transfer both ways, ordered
 * writes, the order of the final read result and the clean-up, what happens after the device goes
 * away or the channel is closed, and the error paths of openDevice and configureLine.
 */
#include "tessaly/io/connections/SerialChannel.hpp"

#include "tests/support/LogCapture.hpp"
#include "tests/support/PseudoTerminal.hpp"

#include <gtest/gtest.h>

#include <termios.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace tessaly {
namespace {

using namespace std::chrono_literals;

// The channel opens a pseudo-terminal; the test plays the device.
class SerialChannelTest : public ::testing::Test {
protected:
    // Records what the channel reports, and lets the test wait for it.
    struct Events {
        // Guards received and log, which the handlers fill on the queue's thread while the test
        // thread reads them.
        std::mutex mutex;
        std::condition_variable changed;
        Bytes received;
        std::vector<std::string> log;

        void add(std::string event) {
            std::lock_guard lock(mutex);
            log.push_back(std::move(event));
            changed.notify_all();
        }
        // The predicate runs with the mutex held; after ten seconds without it becoming true this
        // returns false, so a hung channel fails the test instead of blocking it.
        bool waitFor(const std::function<bool()>& done) {
            std::unique_lock lock(mutex);
            return changed.wait_for(lock, 10s, done);
        }
        bool waitForEvent(const std::string& event) {
            // Looks for an exact entry anywhere in the log, not only the newest one.
            return waitFor([&] { return std::find(log.begin(), log.end(), event) != log.end(); });
        }
    };

    std::shared_ptr<SerialChannel> openChannel() {
        // The handlers capture a copy of the shared_ptr, so Events stays alive even if a handler
        // runs after the fixture is gone.
        auto events = this->events;
        auto channel = SerialChannel::open(tty.path(), 9600, queue, [events] { events->add("cleanup"); });
        // Chunks are appended to received; the log gets a single "done <errno>" entry when the
        // read ends.
        channel->read([events](bool done, const Bytes& data, int error) {
            std::lock_guard lock(events->mutex);
            if (done) {
                events->log.push_back("done " + std::to_string(error));
            } else {
                events->received.insert(events->received.end(), data.begin(), data.end());
            }
            events->changed.notify_all();
        });
        return channel;
    }

    orvia::testing::PseudoTerminal tty;
    std::shared_ptr<DispatchQueue> queue = std::make_shared<DispatchQueue>("serial-test");
    std::shared_ptr<Events> events = std::make_shared<Events>();
};

// Bytes a cooked terminal would translate or swallow: CR, LF, XON, XOFF,
// DEL, Ctrl-C, Ctrl-D, and the KISS delimiters.
const Bytes awkward{0x0D, 0x0A, 0x11, 0x13, 0x7F, 0x03, 0x04, 0xC0, 0xDB, 0x00, 0xFF};

TEST_F(SerialChannelTest, CarriesEveryByteBothWaysInRawMode) {
    auto channel = openChannel();
    ASSERT_TRUE(channel);

    // Received bytes may arrive in several chunks, so the test waits until at least as many bytes
    // as were sent have gathered, then compares them all.
    ASSERT_TRUE(tty.write(awkward));
    ASSERT_TRUE(events->waitFor([&] { return events->received.size() >= awkward.size(); }));
    EXPECT_EQ(events->received, awkward);

    // Writes go out whole and in order.
    Bytes all;
    for (int i = 0; i < 20; ++i) {
        Bytes part = awkward;
        // Each part ends in its index, for example part 3 is the eleven awkward bytes followed by
        // 0x03, so a reordered or dropped write changes the bytes read back.
        part.push_back(static_cast<uint8_t>(i));
        all.insert(all.end(), part.begin(), part.end());
        channel->write(part, [events = events, i](bool done, int error) {
            events->add("wrote " + std::to_string(i) + " " + std::to_string(done) + " " + std::to_string(error));
        });
    }
    // Twenty parts of twelve bytes each, 240 bytes in all, are read back from the device side in
    // one call.
    EXPECT_EQ(tty.read(all.size()), all);
    // std::to_string prints the bool done as 1, so this is the last write reporting done with
    // error 0.
    ASSERT_TRUE(events->waitForEvent("wrote 19 1 0"));

    channel->close();
    ASSERT_TRUE(events->waitForEvent("cleanup"));
    std::lock_guard lock(events->mutex);
    // The read ends as cancelled, before the clean-up.
    const auto done = std::find(events->log.begin(), events->log.end(), "done " + std::to_string(ECANCELED));
    ASSERT_NE(done, events->log.end());
    // The index of the done entry must be below the last index, so the read ended before the final
    // event, which the next line requires to be the clean-up.
    EXPECT_LT(done - events->log.begin(), static_cast<std::ptrdiff_t>(events->log.size() - 1));
    EXPECT_EQ(events->log.back(), "cleanup");
}

TEST_F(SerialChannelTest, EndsTheReadWhenTheDeviceGoesAway) {
    auto channel = openChannel();
    // Closing the controller side makes the channel's read fail without close() having been
    // called.
    tty.closeController();
    ASSERT_TRUE(events->waitFor([&] {
        return std::any_of(events->log.begin(), events->log.end(), [](const std::string& e) { return e.starts_with("done"); });
    }));
    {
        std::lock_guard lock(events->mutex);
        // The read must have ended from the device error, not from a cancellation.
        EXPECT_NE(events->log.front(), "done " + std::to_string(ECANCELED));
    }
    // Writes after close report cancelled; the clean-up still runs once.
    channel->close();
    channel->close();
    channel->write(Bytes{1}, [events = events](bool, int error) { events->add("late " + std::to_string(error)); });
    ASSERT_TRUE(events->waitForEvent("late " + std::to_string(ECANCELED)));
    ASSERT_TRUE(events->waitForEvent("cleanup"));
    EXPECT_FALSE(channel->setModemLine(SerialChannel::ModemLine::DTR, true));
    EXPECT_EQ(channel->modemLine(SerialChannel::ModemLine::RTS), std::nullopt);
    std::lock_guard lock(events->mutex);
    // Two close() calls and a write after close still produce exactly one clean-up.
    EXPECT_EQ(std::count(events->log.begin(), events->log.end(), "cleanup"), 1);
}

TEST_F(SerialChannelTest, OpenFailsWithTheErrnoAndBadSpeedsAreLogged) {
    try {
        SerialChannel::openDevice("/nonexistent/tty");
        FAIL() << "opened a missing device";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ENOENT);
    }

    orvia::testing::LogCapture log;
    // 12345 has no termios constant, so the speed stays unchanged while the other raw settings are
    // applied.
    SerialChannel::configureLine(tty.terminal(), 12345);
    EXPECT_NE(log.text().find("error Could not set baud"), std::string::npos);
    // The rest of raw mode still applies at the old speed.
    termios attributes{};
    ASSERT_EQ(::tcgetattr(tty.terminal(), &attributes), 0);
    EXPECT_EQ(attributes.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(attributes.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    EXPECT_EQ(attributes.c_oflag & OPOST, 0u);

    // tcgetattr fails on -1, so the first message is logged and nothing else is changed.
    SerialChannel::configureLine(-1, 9600);
    EXPECT_NE(log.text().find("error Could not get file descriptor options"), std::string::npos);

    SerialChannel::configureLine(tty.terminal(), 4800);
    ASSERT_EQ(::tcgetattr(tty.terminal(), &attributes), 0);
    // A listed rate is applied; the output speed reads back as B4800.
    EXPECT_EQ(::cfgetospeed(&attributes), static_cast<speed_t>(B4800));
}

}  // namespace
}  // namespace tessaly
