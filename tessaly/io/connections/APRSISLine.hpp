#pragma once

// One line from an APRS-IS server, as read up to its "\r\n" (at most 512
// bytes). A line that begins with "#" is the server talking:
//
//   # aprsc 2.1.19-g730c5c0                                   greeting
//   # logresp N0CALL-9 verified, server T2TEST                answer to the login
//   # logresp N0CALL-9 unverified, server T2TEST              (receive only)
//   # 13 Dec 2026 22:41:00 GMT T2TEST 192.0.2.1:14580         keep-alive
//
// every other line is a packet in TNC2 text, handed on as the bytes read.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tessaly::aprsis {

enum class LoginVerification { verified, unverified };

struct ServerLine {
    bool isServerMessage = false;
    // The line as UTF-8 text without its line end; empty when it is not UTF-8.
    std::string text;
    // For a "logresp" line: what the server made of the login.
    std::optional<LoginVerification> login;
};

ServerLine readServerLine(std::span<const uint8_t> line);

}  // namespace tessaly::aprsis
