// The packet codec against direwolf, a real APRS peer:
//  - direwolf's gen_packets turns TNC2 lines into 1200-baud AFSK audio and its
//    atest demodulates that audio and dumps each frame in hexadecimal; our
//    decode of every frame must equal our decode of the line it came from;
//  - our TNC2 lines and AX.25 frames go to decode_aprs, which must accept them
//    with the position, symbol, course and speed we meant.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/Errors.hpp"
#include "tessaly/Symbol.hpp"
#include "tests/integration/DirewolfTools.hpp"
#include "tests/support/PacketExpectations.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using tessaly::APRSDataType;
using tessaly::APRSPacket;
using tessaly::Bytes;
using tessaly::Callsign;
using tessaly::PacketFormat;

bool haveDirewolf() {
    using orvia::testing::haveTool;
    return haveTool("gen_packets") && haveTool("atest") && haveTool("decode_aprs");
}

// Runs a shell command and returns what it printed, without colour codes.
std::string run(const std::string& command) {
    static const std::regex colour("\x1B\\[[0-9;]*[A-Za-z]");
    return std::regex_replace(orvia::testing::runCommand(command).value_or(""), colour, "");
}

void writeLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    std::ofstream out(file);
    for (const auto& line : lines) out << line << "\n";
}

// The frames of atest's hexadecimal dump ("  000:  82 a0 ... ascii"), in order.
std::vector<Bytes> framesFromHexDump(const std::string& dump) {
    std::vector<Bytes> frames;
    std::istringstream in(dump);
    std::string line;
    static const std::regex row("^  ([0-9a-f]{3}):  ((?:[0-9a-f]{2} )+)");
    while (std::getline(in, line)) {
        std::smatch match;
        if (!std::regex_search(line, match, row)) continue;
        if (match[1] == "000") frames.emplace_back();
        if (frames.empty()) continue;
        std::istringstream bytes(match[2]);
        std::string hex;
        while (bytes >> hex) frames.back().push_back(static_cast<uint8_t>(std::stoul(hex, nullptr, 16)));
    }
    return frames;
}

void expectSameDecode(const APRSPacket& fromFrame, const APRSPacket& fromLine) {
    orvia::testing::expectSamePacketFields(fromFrame, fromLine);
}

TEST(DirewolfPacketCodec, FramesFromTheModemDecodeLikeTheirLines) {
    if (!haveDirewolf()) GTEST_SKIP() << "direwolf tools not installed";
    const std::vector<std::string> lines = {
        "N0CALL-9>APRS,WIDE1-1,WIDE2-1:!4903.50N/07201.75W>088/036 Heading north",
        "DL1ABC>APDR16,WIDE2-2:=5007.45N/00841.12E-PHG5132 Club station /A=000390",
        "VK2XYZ-7>APRS:@092345z3351.21S/15112.43E>270/015Sydney mobile",
        "K4ABC>APRS,WIDE1-1:!/5L!!<*e7>7P[Compressed mobile",
        "OH2XYZ>APRS:=/5L!!<*e7>{?!Compressed with range",
        "W1AW>APRS,WIDE2-1:;LEADER   *092345z4903.50N/07201.75W>088/036Object live",
        "W1AW>APRS:;EVENT-1  _092345z4903.50N/07201.75W>killed object",
        "W1AW>APRS:)AID #2!4903.50N/07201.75WA First aid",
        "IGATE>APRS:}N0CALL>APRS,TCPIP,IGATE*:!4903.50N/07201.75W-relayed",
        "N0CALL>APRS,DIGI1*,DIGI2*,WIDE2*:>Net tonight at 8",
        "N0CALL-5>APRS:[IO91wm]Maidenhead beacon",
    };
    orvia::testing::TempDir dir;
    writeLines(dir / "lines.txt", lines);
    const std::string wav = (dir / "lines.wav").string();
    run("gen_packets -o " + wav + " " + (dir / "lines.txt").string());
    std::vector<Bytes> frames = framesFromHexDump(run("atest -h " + wav));
    ASSERT_EQ(frames.size(), lines.size());
    // gen_packets keeps the line feed of each input line in the information
    // field; the line itself has none.
    for (auto& frame : frames) {
        if (!frame.empty() && frame.back() == '\n') frame.pop_back();
    }

    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        auto fromLine = APRSPacket::fromTNC2(lines[i]);
        auto fromFrame = APRSPacket::fromAX25(frames[i]);
        expectSameDecode(*fromFrame, *fromLine);
        // And our own frame of the line decodes alike.
        auto fromOurFrame = APRSPacket::fromAX25(fromLine->toBytes(PacketFormat::AX25));
        expectSameDecode(*fromOurFrame, *fromLine);
    }
}

struct Beacon {
    const char* name;
    double latitude;
    double longitude;
    char table;
    char code;
    double course;  // degrees
    double speed;   // metres per second
    bool compressed;
};

struct DirewolfReading {
    double latitude = 0;
    double longitude = 0;
    std::optional<double> mph;
    std::optional<double> course;
    std::string symbolLine;  // the line naming the packet kind and the symbol
};

// Reads decode_aprs's "N 49 03.5000, W 072 01.7500, 41 MPH, course 88" lines.
std::vector<DirewolfReading> readDecodeAprs(const std::string& output) {
    std::vector<DirewolfReading> readings;
    std::istringstream in(output);
    std::string line;
    std::string previous;
    static const std::regex position(R"(^([NS]) (\d+) ([\d.]+), ([EW]) (\d+) ([\d.]+)(.*)$)");
    static const std::regex mph(R"(, (\d+) MPH)");
    static const std::regex course(R"(, course (\d+))");
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, position)) {
            DirewolfReading r;
            r.latitude = (std::stod(m[2]) + std::stod(m[3]) / 60) * (m[1] == "N" ? 1 : -1);
            r.longitude = (std::stod(m[5]) + std::stod(m[6]) / 60) * (m[4] == "E" ? 1 : -1);
            const std::string rest = m[7];
            std::smatch v;
            if (std::regex_search(rest, v, mph)) r.mph = std::stod(v[1]);
            if (std::regex_search(rest, v, course)) r.course = std::stod(v[1]);
            r.symbolLine = previous;
            readings.push_back(r);
        }
        previous = line;
    }
    return readings;
}

std::string hexLine(const Bytes& bytes) {
    std::string out;
    char buffer[4];
    for (uint8_t b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02x ", b);
        out += buffer;
    }
    return out;
}

TEST(DirewolfPacketCodec, DecodeAprsAcceptsOurPackets) {
    if (!haveDirewolf()) GTEST_SKIP() << "direwolf tools not installed";
    const std::vector<Beacon> beacons = {
        {"plain car", 49.058333, -72.029166, '/', '>', 88, 18.52, false},
        {"plain house south east", -33.85, 151.2, '/', '-', 0, 0, false},
        {"plain jogger", 51.5, -0.12, '/', '[', 135, 2.5, false},
        {"compressed car", 49.5, -72.75, '/', '>', 88, 18.52, true},
        {"compressed truck", -12.4, 130.8, '/', 'k', 200, 25, true},
        {"digipeater overlay", 60.17, 24.94, 'S', '#', 0, 0, false},
    };
    std::vector<std::string> ours;
    std::vector<std::string> references;
    std::vector<std::shared_ptr<APRSPacket>> decodedOwn;
    std::vector<std::string> frames;
    for (const auto& beacon : beacons) {
        auto packet = APRSPacket::make(Callsign("N0CALL-9"));
        packet->dataType = APRSDataType::POSITION;
        packet->latitude = beacon.latitude;
        packet->longitude = beacon.longitude;
        packet->symbol = tessaly::Symbol::lookupSymbol(static_cast<char32_t>(beacon.table),
                                                       static_cast<char32_t>(beacon.code));
        packet->course = beacon.course;
        packet->speed = beacon.speed;
        packet->compressedPosition = beacon.compressed;
        packet->comment = "Orvia test";
        const std::string line = packet->tnc2format();
        ASSERT_FALSE(line.empty()) << beacon.name;
        ours.push_back(line);
        frames.push_back(hexLine(packet->toBytes(PacketFormat::AX25)));
        decodedOwn.push_back(APRSPacket::fromTNC2(line));
        // The same symbol in a line written by hand, to learn direwolf's name for it.
        references.push_back(std::string("N0CALL>APRS:!0000.00N") + beacon.table + "00000.00E" + beacon.code);
    }

    orvia::testing::TempDir dir;
    writeLines(dir / "ours.txt", ours);
    writeLines(dir / "frames.txt", frames);
    writeLines(dir / "references.txt", references);
    const std::string outputOurs = run("decode_aprs " + (dir / "ours.txt").string());
    const auto fromLines = readDecodeAprs(outputOurs);
    const auto fromFrames = readDecodeAprs(run("decode_aprs " + (dir / "frames.txt").string()));
    const auto reference = readDecodeAprs(run("decode_aprs " + (dir / "references.txt").string()));
    ASSERT_EQ(fromLines.size(), beacons.size()) << outputOurs;
    ASSERT_EQ(fromFrames.size(), beacons.size());
    ASSERT_EQ(reference.size(), beacons.size());

    for (std::size_t i = 0; i < beacons.size(); ++i) {
        SCOPED_TRACE(std::string(beacons[i].name) + ": " + ours[i]);
        const auto& own = *decodedOwn[i];
        for (const auto* reading : {&fromLines[i], &fromFrames[i]}) {
            // Positions: the same point as our own decode, to the direwolf print resolution.
            EXPECT_NEAR(reading->latitude, own.latitude, 1e-5);
            EXPECT_NEAR(reading->longitude, own.longitude, 1e-5);
            // Symbol: direwolf names it as it names the hand-written one.
            // "Position, normal car (side view), <device>, ...": the second field.
            const auto symbolName = [](const std::string& text) {
                const std::size_t start = text.find(", ");
                if (start == std::string::npos) return std::string();
                return text.substr(start + 2, text.find(',', start + 2) - start - 2);
            };
            EXPECT_EQ(symbolName(reading->symbolLine), symbolName(reference[i].symbolLine));
            if (beacons[i].speed > 0 || beacons[i].course > 0) {
                ASSERT_TRUE(reading->course && reading->mph);
                EXPECT_NEAR(*reading->course, own.course, 4.0);
                // Our decoders keep whole metres per second (±1.1 mph); direwolf prints whole mph.
                EXPECT_NEAR(*reading->mph, own.speed / 0.44704, 2.25);
                // And what we meant to send.
                EXPECT_NEAR(*reading->course, beacons[i].course, 4.0);
                EXPECT_NEAR(*reading->mph, beacons[i].speed / 0.44704, 0.1 * beacons[i].speed / 0.44704 + 1.5);
            }
        }
    }
}

}  // namespace
