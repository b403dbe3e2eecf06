// A KISS serial connection against real peers on pseudo-terminals: a socat
// pty pair (raw transport, the far end played by the test) and direwolf as a
// KISS TNC with its audio from a pipe.

#include "tessaly/APRSPacket.hpp"
#include "tessaly/io/connections/KissSerialConnection.hpp"
#include "tessaly/io/connections/SerialChannel.hpp"
#include "tessaly/model/Events.hpp"
#include "tessaly/platform/NotificationCenter.hpp"
#include "tests/integration/DirewolfTnc.hpp"
#include "tests/integration/DirewolfTools.hpp"
#include "tests/integration/PeerProcess.hpp"
#include "tests/support/ConnectionWaiters.hpp"
#include "tests/support/PseudoTerminal.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <mutex>

namespace {

using namespace std::chrono_literals;
using orvia::testing::PeerProcess;
using orvia::testing::StatusWaiter;
using orvia::testing::WaitingHub;
using orvia::testing::TempDir;
using tessaly::Bytes;
using tessaly::Connection;
using tessaly::KissCodec;
using tessaly::KissSerialConnection;

using orvia::testing::awkwardInfo;

// Polls up to 1000 times at 10 ms, about ten seconds, for socat to create its link. It returns
// true as soon as the path exists.
bool waitForPath(const std::filesystem::path& path) {
    for (int i = 0; i < 1000; ++i) {
        if (std::filesystem::exists(path)) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(KissSerialPeers, SocatPtyPairCarriesRawFramesBothWaysAndTheFarEndClosing) {
    if (!orvia::testing::haveTool("socat")) GTEST_SKIP() << "socat is not installed";
    TempDir dir;
    const auto near = dir / "near";
    const auto far = dir / "far";
    // socat joins two pseudo-terminals and links them at near and far. They are raw with echo off,
    // so every byte passes unchanged in both directions.
    PeerProcess socat({"socat", "pty,raw,echo=0,link=" + near.string(), "pty,raw,echo=0,link=" + far.string()},
                      dir / "socat.log");
    ASSERT_TRUE(socat.running());
    ASSERT_TRUE(waitForPath(near) && waitForPath(far)) << socat.output();

    // O_NOCTTY keeps the test process from taking the pty as its controlling terminal.
    const int farFd = ::open(far.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(farFd, 0);
    // The far end is set to the same 9600 baud the connection uses.
    tessaly::SerialChannel::configureLine(farFd, 9600);

    auto hub = std::make_shared<WaitingHub>();
    auto connection = std::make_shared<KissSerialConnection>("SOCAT", "socat", hub);
    connection->devicePath.set(near.string());
    connection->baud.set(9600);
    connection->configured.set(true);
    // The waiter is attached before start so it sees every status change that follows.
    StatusWaiter waiter(connection);
    connection->start();
    ASSERT_EQ(connection->status(), Connection::Status::started);

    const Bytes frame = orvia::testing::uiFrame("APRS", "N0CALL", awkwardInfo);
    // Port 0 KISS encoding of the frame gives the exact bytes the far end must read.
    const Bytes kiss = KissCodec::encode(frame, 0);

    // Ours to the far end: every byte intact.
    connection->send(frame);
    EXPECT_EQ(orvia::testing::readWithin(farFd, kiss.size(), 20s), kiss);

    // The far end to ours: two frames around a text line.
    Bytes incoming = kiss;
    // A text line sits between the two frames. The connection must still deliver both frames
    // intact and nothing for the text.
    const Bytes text = tessaly::bytesOf("cmd:\r\n");
    incoming.insert(incoming.end(), text.begin(), text.end());
    incoming.insert(incoming.end(), kiss.begin(), kiss.end());
    ASSERT_EQ(::write(farFd, incoming.data(), incoming.size()), static_cast<ssize_t>(incoming.size()));
    ASSERT_TRUE(hub->waitForFrames(2));
    EXPECT_EQ(hub->received()[0].data, frame);
    EXPECT_EQ(hub->received()[1].data, frame);

    // The far end goes away in the middle of a frame.
    const Bytes partial{0xC0, 0x00, 0x82, 0xA0};
    ASSERT_EQ(::write(farFd, partial.data(), partial.size()), static_cast<ssize_t>(partial.size()));
    ::close(farFd);
    socat.stop();
    // Either status ends the wait, but the next line requires a clean stop. The unfinished frame
    // must not reach the hub, so the count stays at two.
    EXPECT_TRUE(waiter.waitFor({Connection::Status::stopped, Connection::Status::error}));
    EXPECT_EQ(connection->status(), Connection::Status::stopped);
    EXPECT_EQ(hub->received().size(), 2u);
}

// Starts direwolf with the given AGWPORT and KISSPORT lines and the -p option. It then takes the
// pseudo-terminal path direwolf prints as group 1 of the regex.
class DirewolfKissTnc : public ::testing::Test {
protected:
    void SetUp() override {
        if (!orvia::testing::haveDirewolf()) GTEST_SKIP() << "direwolf is not installed";
        direwolf = std::make_unique<orvia::testing::DirewolfTnc>(dir.path(), "AGWPORT 0\nKISSPORT 0\n",
                                                                 std::vector<std::string>{"-p"});
        ASSERT_TRUE(direwolf->running());
        const auto pty = direwolf->waitForOutput(std::regex(R"(Virtual KISS TNC is available on (\S+))"), 1);
        ASSERT_TRUE(pty) << direwolf->output();
        ttyPath = *pty;
    }

    TempDir dir;
    std::unique_ptr<orvia::testing::DirewolfTnc> direwolf;
    std::string ttyPath;
};

TEST_F(DirewolfKissTnc, SendsOurFrameAndDeliversTheFramesItDecodes) {
    auto hub = std::make_shared<WaitingHub>();
    auto connection = std::make_shared<KissSerialConnection>("DW", "direwolf", hub);
    // No baud is set here, unlike the socat test.
    connection->devicePath.set(ttyPath);
    connection->configured.set(true);
    connection->start();
    ASSERT_EQ(connection->status(), Connection::Status::started);

    // Ours, through direwolf's transmitter: it decodes the KISS frame and
    // reports what it sends, the awkward bytes shown as <0x..>.
    connection->send(orvia::testing::uiFrame("APRS", "N0CALL", awkwardInfo));
    // Waits for direwolf's log to show the frame it transmits, with the awkward info bytes in its
    // <0x..> notation.
    const auto sent = direwolf->waitForOutput(std::regex(orvia::testing::awkwardInfoSent));
    EXPECT_TRUE(sent) << direwolf->output();

    // Direwolf's, from audio that gen_packets made.
    ASSERT_TRUE(direwolf->play({orvia::testing::heardOnTheAir}));
    ASSERT_TRUE(hub->waitForFrames(1)) << direwolf->output();
    orvia::testing::expectHeardOnTheAir(hub->received()[0]);
    connection->stop();
}

}  // namespace
