/*
 * Tests SerialPort's equality, hash and baud list, and runs the scanner over a fake /dev and /sys
 * tree built in a temporary folder. The tree checks which device files count as serial ports, how
 * /dev/serial/by-id links rename them and the numeric ordering of the result.
 */
#include "tessaly/io/connections/SerialPortScanner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "tests/support/TempDir.hpp"

namespace {

namespace fs = std::filesystem;
using tessaly::SerialPort;

// Makes the parent folders, then creates or overwrites the file with `content`, which is empty by
// default; the unnamed stream closes at the end of the statement.
void touch(const fs::path& file, const std::string& content = {}) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << content;
}

// a and b differ only in name and share a path, so they are equal, hash alike and fill one slot of
// the set: three ports give size 2. Two empty paths also compare equal, and a plain IODevice never
// equals a SerialPort.
TEST(SerialPort, EqualityAndHashFollowThePath) {
    const SerialPort a("usb-FTDI-if00", "ttyUSB", "0", "/dev/ttyUSB0");
    const SerialPort b("ttyUSB0", "ttyUSB", "0", "/dev/ttyUSB0");
    const SerialPort c("usb-FTDI-if00", "ttyUSB", "1", "/dev/ttyUSB1");
    const SerialPort noPath1("one", "", "", "");
    const SerialPort noPath2("two", "", "", "");
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a.isEqual(b));
    EXPECT_FALSE(a == c);
    EXPECT_EQ(noPath1, noPath2);
    EXPECT_EQ(std::hash<SerialPort>()(a), std::hash<SerialPort>()(b));
    const std::unordered_set<SerialPort> ports{a, b, c};
    EXPECT_EQ(ports.size(), 2u);
    EXPECT_FALSE(a.isEqual(tessaly::IODevice("usb-FTDI-if00")));
}

TEST(SerialPort, BaudChoices) {
    EXPECT_EQ(SerialPort::baudChoices.size(), 8u);
    EXPECT_EQ(SerialPort::baudChoices.front(), 300);
    EXPECT_EQ(SerialPort::baudChoices.back(), 115200);
    EXPECT_EQ(std::count(SerialPort::baudChoices.begin(), SerialPort::baudChoices.end(), 2400), 0);
}

TEST(SerialPortScanner, ListsSerialDevicesUnderTheirStableNames) {
    orvia::testing::TempDir dir;
    const fs::path dev = dir / "dev";
    const fs::path sys = dir / "sys";
    // Near misses sit beside real ports: "ttyUSB" has no number, "ttyUSBx" has a non-digit suffix,
    // and tty0, null and sda1 belong to no serial family. The expected list leaves all of them
    // out.
    for (const char* name : {"ttyUSB0", "ttyACM10", "ttyACM2", "rfcomm0", "ttyS0", "ttyS1", "ttyAMA0", "tty0",
                             "ttyUSB", "ttyUSBx", "null", "sda1"}) {
        touch(dev / name);
    }
    // ttyS0 reports UART type 4 and is listed; ttyS1 reports 0 and is dropped, as is ttyS-less
    // tty0.
    touch(sys / "class/tty/ttyS0/type", "4\n");
    touch(sys / "class/tty/ttyS1/type", "0\n");
    fs::create_directories(dev / "serial/by-id");
    // The link is relative to by-id and resolves to dev/ttyACM2, which then shows under the stable
    // name. The second link points at ttyUSB9, which has no device file, and yields no entry.
    fs::create_symlink("../../ttyACM2", dev / "serial/by-id/usb-Mobilinkd_TNC3-if00");
    fs::create_symlink("../../ttyUSB9", dev / "serial/by-id/usb-gone-if00");

    const auto ports = tessaly::SerialPortScanner(dev, sys).scan();
    std::vector<std::string> seen;
    for (const auto& port : ports) {
        seen.push_back(port.name() + "|" + port.baseName() + "|" + port.suffix() + "|" +
                       fs::path(port.path()).lexically_relative(dev).string());
    }
    // Order follows the path with numbers compared as numbers: ttyACM2 (shown by its by-id name)
    // comes before ttyACM10, though "10" sorts before "2" as text.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "rfcomm0|rfcomm|0|rfcomm0",
                        "usb-Mobilinkd_TNC3-if00|ttyACM|2|ttyACM2",
                        "ttyACM10|ttyACM|10|ttyACM10",
                        "ttyAMA0|ttyAMA|0|ttyAMA0",
                        "ttyS0|ttyS|0|ttyS0",
                        "ttyUSB0|ttyUSB|0|ttyUSB0",
                    }));
}

// The same missing folder serves as both roots, and scan returns an empty list instead of
// throwing.
TEST(SerialPortScanner, MissingFoldersGiveNoDevices) {
    orvia::testing::TempDir dir;
    EXPECT_TRUE(tessaly::SerialPortScanner(dir / "nothing", dir / "nothing").scan().empty());
}

}  // namespace
