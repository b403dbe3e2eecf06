// A scripted Mobilinkd TNC answers the configuration requests of the device
// extension over a pseudo-terminal pair made by socat: the TNC is a small
// Python program on one end that replies with canned KISS hardware frames
// and records every byte it receives; on the other end a KISS serial
// connection carries the extension's commands out and the TNC's replies back
// through its codec, as it does with a real TNC.

#include "tessaly/io/connections/KissSerialConnection.hpp"
#include "tessaly/io/connections/device_extensions/MobilinkdDeviceExtension.hpp"
#include "tessaly/platform/DispatchQueue.hpp"
#include "tests/support/ConnectionWaiters.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

// Passed to posix_spawnp so socat and python3 get the test's environment, including the PATH used
// to find them.
extern char** environ;

namespace {

using namespace tessaly;
using namespace tessaly::mobilinkd;
using namespace std::chrono_literals;
using orvia::testing::StatusWaiter;
using orvia::testing::WaitingHub;

// Opens its pty raw and appends every received byte to the record file, unbuffered. It unescapes
// KISS and, on each FEND, answers hardware frames (first byte 6) by their second byte: 0x7F gets
// every value in order, 0x7E gets capabilities, and anything else gets no reply. frame() escapes
// FEND and FESC in the code and payload. The bad replies come after the good ones so the test can
// show they do not overwrite them. The script exits on a read error or end of file.
constexpr const char* scriptedTnc = R"PY(
import os, sys, termios, tty
# Answers hardware requests with canned replies; records what the host sends.
device, record = sys.argv[1], sys.argv[2]
FEND, FESC, TFEND, TFESC = 0xC0, 0xDB, 0xDC, 0xDD
fd = os.open(device, os.O_RDWR | os.O_NOCTTY)
tty.setraw(fd, termios.TCSANOW)
out = open(record, "ab", buffering=0)

def frame(code, payload=b""):
    body = bytearray()
    for b in bytes([code]) + payload:
        body += bytes([FESC, TFEND]) if b == FEND else bytes([FESC, TFESC]) if b == FESC else bytes([b])
    return bytes([FEND, 6]) + bytes(body) + bytes([FEND])

ALL_VALUES = [
    (0x7B, b"\x01\x02"), (0x28, b"2.1.4"), (0x29, b"TNC3 2.1.1"), (0x2F, b"TNC3-0042"),
    (0x30, b"\x00\x1a\xff\x10\x20\x30"), (0x31, b"\x24\x12\x31\x02\x23\x59\x58"),
    (0x0C, b"\x00\xc0"), (0x0D, b"\xff\xfe"), (0x0E, b"\x00"), (0x11, b"\x01"),
    (0x19, b"\xfa"), (0x1B, b"\x32"), (0x79, b"\xf6"), (0x7A, b"\x0a"), (0x7C, b"\xff\xf4"),
    (0x7D, b"\x00\x0c"), (0x21, b"\x1e"), (0x22, b"\x80"), (0x23, b"\x05"), (0x24, b"\x02"),
    (0x25, b"\x00"), (0x46, b"\x01"), (0x4A, b"\x01"), (0x4C, b"\x00"), (0x50, b"\x01"),
    (0x06, b"\x0f\xa0"), (0x80, b"\x01\x01"), (0x80, b"\x03\x01\x03"),
    # Replies the host cannot use: an unknown code, and short or overlong ones
    # after the good ones, which must stay.
    (0x26, b"\x01"), (0x06, b"\x0f"), (0x31, b"\x24\x12"), (0x7B, b"\x01\x00\x00"),
]
REPLIES = {0x7F: ALL_VALUES, 0x7E: [(0x7E, b"\x13\x06")]}

escaped, buf = False, bytearray()
while True:
    try:
        data = os.read(fd, 256)
    except OSError:
        break
    if not data:
        break
    out.write(data)
    for b in data:
        if b == FEND:
            if len(buf) >= 2 and buf[0] == 6:
                for code, payload in REPLIES.get(buf[1], []):
                    os.write(fd, frame(code, payload))
            buf.clear()
        elif escaped:
            buf.append(FEND if b == TFEND else FESC if b == TFESC else b)
            escaped = False
        elif b == FESC:
            escaped = True
        else:
            buf.append(b)
)PY";

// Returns -1 when the spawn fails. No file actions are given, so the child shares the test's
// standard output and error.
pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// The shell's command -v exits with 0 only when the tool is found.
bool onPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

class MobilinkdScriptedTncTest : public ::testing::Test {
protected:
    // Order matters: the socat pair, then its links, then the script, then the TNC. The record
    // file appears only after the TNC has opened and raw-configured its end. Waiting for it
    // ensures the TNC is listening before the connection starts and sends its opening commands.
    void SetUp() override {
        if (!onPath("socat") || !onPath("python3")) GTEST_SKIP() << "socat or python3 missing";
        const auto tncEnd = (dir / "tnc").string();
        const auto hostEnd = (dir / "host").string();
        socat_ = spawn({"socat", "pty,raw,echo=0,link=" + tncEnd, "pty,raw,echo=0,link=" + hostEnd});
        ASSERT_GT(socat_, 0);
        ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(tncEnd) && std::filesystem::exists(hostEnd); }));
        std::ofstream(dir / "tnc.py") << scriptedTnc;
        tnc_ = spawn({"python3", (dir / "tnc.py").string(), tncEnd, (dir / "record").string()});
        ASSERT_GT(tnc_, 0);
        // The TNC opens its record once its line is ready.
        ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(dir / "record"); }));

        connection = std::make_shared<KissSerialConnection>("MOBILINKD", "TNC3", std::make_shared<WaitingHub>());
        connection->devicePath.set(hostEnd);
        connection->baud.set(9600);
        connection->configured.set(true);
        // The extension is created for the connection and set as its device before start, so the
        // connection's opening commands and the TNC's replies pass through it.
        extension = std::dynamic_pointer_cast<MobilinkdDeviceExtension>(
            createDeviceExtension(KissDeviceExtensionType::mobilinkd, connection));
        ASSERT_TRUE(extension);
        connection->setDevice(extension);
        // Created before start so the waiter observes the started status and later stopped.
        waiter = std::make_unique<StatusWaiter>(connection);
        connection->start();
        ASSERT_EQ(connection->status(), Connection::Status::started);
        // Runs whatever start queued on the main loop before the test begins.
        loop->drain();
    }

    // Stops and waits for the stopped status, releases the objects and drains the loop. Only then
    // does it SIGTERM and reap the TNC and socat.
    void TearDown() override {
        if (connection) {
            connection->stop();
            EXPECT_TRUE(waiter->waitFor({Connection::Status::stopped}));
        }
        waiter.reset();
        extension.reset();
        connection.reset();
        loop->drain();
        for (pid_t pid : {tnc_, socat_}) {
            if (pid > 0) {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, nullptr, 0);
            }
        }
    }

    // Waits (for outside processes and the connection's own queue, bounded)
    // until `done` holds, running the main queue, where replies are applied.
    bool waitFor(const std::function<bool()>& done) { return orvia::testing::runLoopUntil(*loop, done); }

    // Rereads the whole record file on each call, since the TNC keeps appending to it.
    Bytes recorded() const {
        std::ifstream in(dir / "record", std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    orvia::testing::LogCapture log;
    orvia::testing::TempDir dir;
    std::shared_ptr<RunLoop> loop = RunLoop::create();
    // Installs a main dispatch queue on the fixture's loop for the fixture's lifetime. It is
    // declared after loop so it is destroyed first.
    ScopedMainQueue main{std::make_shared<DispatchQueue>("main", loop)};
    std::shared_ptr<KissSerialConnection> connection;
    std::shared_ptr<MobilinkdDeviceExtension> extension;
    std::unique_ptr<StatusWaiter> waiter;

private:
    // These stay -1 unless spawned; TearDown signals only positive ids.
    pid_t socat_ = -1;
    pid_t tnc_ = -1;
};

TEST_F(MobilinkdScriptedTncTest, ReadsEditsAndSavesTheSettings) {
    // Sends the 0x7F and 0x7E requests. canEEPROMSave comes from the capabilities reply, which the
    // TNC sends after all the values, so waiting for it waits for every reply to be applied.
    extension->requestSettings();
    ASSERT_TRUE(waitFor([&] { return extension->canEEPROMSave.get(); }));

    auto& tnc = *extension;
    // Each value below comes from one of the canned replies in ALL_VALUES.
    EXPECT_EQ(tnc.apiVersion.get(), 0x0102);
    EXPECT_EQ(tnc.firmwareVersion.get(), "2.1.4");
    EXPECT_EQ(tnc.hardwareVersion.get(), "TNC3 2.1.1");
    EXPECT_EQ(tnc.serialNumber.get(), "TNC3-0042");
    EXPECT_EQ(tnc.macAddress.get(), "00:1A:FF:10:20:30");
    ASSERT_TRUE(tnc.dateTime.get());
    EXPECT_EQ(secondsSince1970(*tnc.dateTime.get()), 1735689598.0);
    EXPECT_EQ(tnc.outputGain.get(), 192);  // 00 C0, escaped on the line
    EXPECT_EQ(tnc.inputGain.get(), -2);
    EXPECT_TRUE(tnc.dcd.get());
    EXPECT_TRUE(tnc.verbosity.get());
    EXPECT_EQ(tnc.inputTwist.get(), -6);
    EXPECT_EQ(tnc.outputTwist.get(), 50);
    EXPECT_EQ(tnc.inputTwistMin.get(), -10);
    EXPECT_EQ(tnc.inputTwistMax.get(), 10);
    EXPECT_EQ(tnc.inputGainMin.get(), -12);
    EXPECT_EQ(tnc.inputGainMax.get(), 12);
    // The AX.25 values from the 0x21 to 0x25 replies land on the connection, not on the extension.
    EXPECT_EQ(connection->ax25.get(), (AX25Settings{30, 128, 5, 2, false}));
    EXPECT_TRUE(tnc.bluetoothConnectionTracking.get());
    EXPECT_TRUE(tnc.usbPowerOn.get());
    EXPECT_FALSE(tnc.usbPowerOff.get());
    EXPECT_EQ(tnc.pttChannel.get(), 1);
    EXPECT_EQ(tnc.batteryLevel.get(), 4000);
    EXPECT_EQ(tnc.modemType.get(), ModemType::AFSK1200);
    // Both 0x80 replies together give the supported modem types.
    EXPECT_EQ(tnc.supprtedModemTypes(), (std::set<ModemType>{ModemType::AFSK1200, ModemType::FSK9600}));
    EXPECT_TRUE(tnc.canTrackDCD.get());
    EXPECT_TRUE(tnc.canAdjustInput.get());
    EXPECT_FALSE(tnc.canVerbose.get());  // the capability bits came last and say no
    // Applying replies from the TNC does not mark the settings as changed.
    EXPECT_FALSE(tnc.dirty.get());
    EXPECT_EQ(connection->baud.get(), 38400);  // what a Mobilinkd TNC runs at

    // What the host cannot use is logged and leaves the values read before.
    const auto text = log.text();
    // The unknown reply code 0x26 is logged in decimal, as 38.
    EXPECT_NE(text.find("warning Unknown hardware command 38\n"), std::string::npos) << text;
    // Short replies are logged with their hex bytes, hardware prefix included. Battery level and
    // date keep their earlier good values, and the overlong 0x7B leaves apiVersion at 0x0102.
    EXPECT_NE(text.find("info Short reply ignored: 06 06 0f\n"), std::string::npos) << text;
    EXPECT_NE(text.find("info Short reply ignored: 06 31 24 12\n"), std::string::npos) << text;

    // Four edits, then a save of the changed settings and an EEPROM save. Draining runs the queued
    // writes.
    tnc.inputGain.set(5);
    tnc.dcd.set(false);
    tnc.outputGain.set(0xC0);
    tnc.modemType.set(ModemType::FSK9600);
    tnc.saveSettings();
    tnc.saveEEPROM();
    loop->drain();
    EXPECT_FALSE(tnc.dirty.get());

    // The record holds the opening commands and the two requests from setup, then only the four
    // changed settings in this order, then the EEPROM save. The output gain value 0xC0 is escaped
    // as DB DC.
    const Bytes expected = {
        0xC0, 0x06, 0x10, 0x00, 0xC0,              // verbosity off, as the line opens
        0xC0, 0x06, 0x0A, 0xC0,                    // stop transmitting
        0xC0, 0x06, 0x7F, 0xC0,                    // every value
        0xC0, 0x06, 0x7E, 0xC0,                    // capabilities
        0xC0, 0x06, 0x03, 0x02, 0xC0,              // dcd off
        0xC0, 0x06, 0x02, 0x00, 0x05, 0xC0,        // input gain 5
        0xC0, 0x06, 0x80, 0x02, 0x03, 0xC0,        // modem type 9600 baud FSK
        0xC0, 0x06, 0x01, 0x00, 0xDB, 0xDC, 0xC0,  // output gain 192, escaped
        0xC0, 0x06, 0x2A, 0xC0,                    // save to EEPROM
    };
    // Waits until enough bytes have arrived, then compares exactly, so any extra byte already
    // recorded also fails the test.
    ASSERT_TRUE(waitFor([&] { return recorded().size() >= expected.size(); }));
    EXPECT_EQ(recorded(), expected);
}

}  // namespace
