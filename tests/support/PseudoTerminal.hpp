#pragma once

// A pseudo-terminal pair standing in for a serial device: the code under
// test opens path() like any serial device; the test plays the device on the
// controlling side.
//
//   orvia::testing::PseudoTerminal tty;
//   auto channel = SerialChannel::open(tty.path(), 9600, queue, ...);
//   tty.write({0xC0, 0x00, ...});
//   auto bytes = tty.read(5);           // waits up to 10 s for 5 bytes

#include "tessaly/Bytes.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace orvia::testing {

// Up to `count` bytes from `fd`, waiting at most `timeout` for them to arrive.
inline tessaly::Bytes readWithin(int fd, std::size_t count, std::chrono::milliseconds timeout) {
    tessaly::Bytes bytes;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (bytes.size() < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
        uint8_t chunk[512];
        const auto n = ::read(fd, chunk, std::min(sizeof chunk, count - bytes.size()));
        if (n <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

class PseudoTerminal {
public:
    PseudoTerminal() {
        termios raw{};
        ::cfmakeraw(&raw);
        char name[256] = {};
        if (::openpty(&controller_, &terminal_, name, &raw, nullptr) != 0) {
            ADD_FAILURE() << "openpty failed";
            return;
        }
        path_ = name;
    }
    ~PseudoTerminal() {
        closeController();
        if (terminal_ >= 0) ::close(terminal_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& path() const { return path_; }
    // The terminal side as this object holds it open (so the pair stays up
    // while the code under test closes and reopens it).
    int terminal() const { return terminal_; }

    bool write(const tessaly::Bytes& bytes) {
        return ::write(controller_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // Up to `count` bytes, waiting at most `timeout` for them to arrive.
    tessaly::Bytes read(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return readWithin(controller_, count, timeout);
    }

    // The device goes away: the other side's reads end.
    void closeController() {
        if (controller_ >= 0) ::close(controller_);
        controller_ = -1;
    }

private:
    int controller_ = -1;
    int terminal_ = -1;
    std::string path_;
};

}  // namespace orvia::testing
