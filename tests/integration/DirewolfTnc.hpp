#pragma once

// direwolf run as a TNC for one test: it reads its audio from a FIFO that the
// test fills with gen_packets output, and its transmitter goes to the null
// device, while its output (which the test reads) reports every frame it
// decodes or sends.
//
//   orvia::testing::DirewolfTnc direwolf(dir, "KISSPORT " + std::to_string(port) + "\n");
//   ASSERT_TRUE(direwolf.running());
//   ASSERT_TRUE(direwolf.waitForOutput(std::regex("Ready to accept KISS TCP")));
//   ASSERT_TRUE(direwolf.play({"WB2OSZ-5>APDW16:>heard on the air"}));

#include "tests/integration/DirewolfTools.hpp"
#include "tests/integration/PeerProcess.hpp"
#include "tests/support/FakeAPRSManager.hpp"

#include "tessaly/APRSPacket.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace orvia::testing {

inline bool haveDirewolf() { return haveTool("direwolf") && haveTool("gen_packets"); }

// An information field a careless link would cut or translate: line ends,
// flow control, the KISS frame marks.
inline const tessaly::Bytes awkwardInfo{'>', 'r', 'a', 'w', ' ', 0x0D, 0x0A, 0x11, 0x13, 0xC0, 0xDB};
// How direwolf reports sending a frame from N0CALL-7 with that field: the
// control characters as <0x..>, the others as they are.
inline const std::string awkwardInfoSent =
    std::string(R"(\[0L\] N0CALL-7>APRS:>raw <0x0d><0x0a><0x11><0x13>)") + "\xC0\xDB";

// A packet played to direwolf as audio, and what must arrive of it.
inline const std::string heardOnTheAir = "WB2OSZ-5>APDW16:!4237.14NS07120.83W#PHG7140Heard on the air";

inline void expectHeardOnTheAir(const FakeAPRSManager::Received& received) {
    EXPECT_EQ(received.format, tessaly::PacketFormat::AX25);
    auto packet = tessaly::APRSPacket::fromAX25(received.data);
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->sourceCallsign.description(), "WB2OSZ-5");
    EXPECT_NE(tessaly::stringOf(received.data).find("Heard on the air"), std::string::npos);
}

// A TCP port on loopback that nobody uses now, below 49152 (direwolf refuses
// higher ones) and below the ports the system hands out to outgoing
// connections (which could take it before the peer binds it): bound and
// released, for a peer told to listen there. Zero when none could be had.
inline int freeLoopbackPort() {
    static std::minstd_rand pick(static_cast<unsigned>(::getpid()) ^
                                 static_cast<unsigned>(std::random_device()()));
    int lowestOutgoing = 32768;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> lowestOutgoing;
    const int first = 10000;
    const int end = lowestOutgoing > first + 1000 ? std::min(lowestOutgoing, 49152) : 49152;
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = first + static_cast<int>(pick() % static_cast<unsigned>(end - first));
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return 0;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        ::close(fd);
        if (free) return port;
    }
    return 0;
}

class DirewolfTnc {
public:
    // `config`: lines added to the one-channel 1200 bit/s configuration (the
    // network ports; "AGWPORT 0" and "KISSPORT 0" switch them off);
    // `arguments`: added to the command line (such as "-p" for the
    // pseudo-terminal KISS TNC).
    DirewolfTnc(const std::filesystem::path& dir, const std::string& config,
                const std::vector<std::string>& arguments = {})
        : dir_(dir) {
        {
            std::ofstream file(dir_ / "direwolf.conf");
            file << "ADEVICE stdin null\nACHANNELS 1\nCHANNEL 0\nMYCALL N0CALL\nMODEM 1200\n" << config;
        }
        if (::mkfifo((dir_ / "audio").c_str(), 0600) != 0) return;
        // Held open for writing (O_RDWR does not wait for a reader): direwolf
        // reads its audio from here and ends when it is closed.
        audio_ = ::open((dir_ / "audio").c_str(), O_RDWR);
        if (audio_ < 0) return;
        std::vector<std::string> argv{"direwolf", "-t", "0"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        argv.insert(argv.end(), {"-c", (dir_ / "direwolf.conf").string(), "-r", "44100", "-"});
        process_ = std::make_unique<PeerProcess>(argv, dir_ / "direwolf.log", (dir_ / "audio").string());
    }
    ~DirewolfTnc() {
        if (audio_ >= 0) ::close(audio_);
        if (process_) process_->stop();
    }
    DirewolfTnc(const DirewolfTnc&) = delete;
    DirewolfTnc& operator=(const DirewolfTnc&) = delete;

    bool running() const { return process_ && process_->running(); }
    std::string output() const { return process_ ? process_->output() : std::string(); }
    std::optional<std::string> waitForOutput(const std::regex& pattern, std::size_t group = 0) {
        return process_ ? process_->waitForOutput(pattern, group) : std::nullopt;
    }

    enum class Listening { yes, portTaken, silent };
    // Whether direwolf listens on `port` for `clients` ("AGW", "KISS TCP").
    // A port it cannot bind (another program took it after it was chosen)
    // it reports and then goes on without.
    Listening listensFor(const std::string& clients, int port) {
        const auto said = waitForOutput(std::regex("(Ready to accept " + clients + " client application 0 on port " +
                                                   std::to_string(port) + ")|Bind failed"),
                                        1);
        if (!said) return Listening::silent;
        return said->empty() ? Listening::portTaken : Listening::yes;
    }

    // Modulates the TNC2 lines with gen_packets and plays them into
    // direwolf's audio input, followed by a second of silence to end on.
    ::testing::AssertionResult play(const std::vector<std::string>& lines) {
        {
            std::ofstream text(dir_ / "packets.txt");
            for (const auto& line : lines) text << line << "\n";
        }
        const auto wav = dir_ / "packets.wav";
        const auto made = runCommand("gen_packets -r 44100 -o '" + wav.string() + "' '" +
                                     (dir_ / "packets.txt").string() + "'");
        if (!made) return ::testing::AssertionFailure() << "gen_packets did not run";
        std::ifstream in(wav, std::ios::binary);
        std::vector<char> samples((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (samples.size() <= 44) return ::testing::AssertionFailure() << "gen_packets made no audio: " << *made;
        samples.erase(samples.begin(), samples.begin() + 44);  // the WAV header
        samples.resize(samples.size() + 44100 * 2, 0);
        std::size_t written = 0;
        while (written < samples.size()) {
            const auto n = ::write(audio_, samples.data() + written, samples.size() - written);
            if (n <= 0) return ::testing::AssertionFailure() << "direwolf's audio input closed";
            written += static_cast<std::size_t>(n);
        }
        return ::testing::AssertionSuccess();
    }

private:
    std::filesystem::path dir_;
    int audio_ = -1;
    std::unique_ptr<PeerProcess> process_;
};

}  // namespace orvia::testing
