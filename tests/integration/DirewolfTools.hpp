#pragma once

// Running direwolf's command-line tools (gen_packets, atest, decode_aprs) as
// peers of the software modem and the packet codec, and building the AX.25
// frames they exchange.

#include "tessaly/Bytes.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include <unistd.h>

namespace orvia::testing {

// Runs a shell command; its standard output and error, or none when it could not start.
inline std::optional<std::string> runCommand(const std::string& command) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    std::array<char, 4096> chunk{};
    while (std::size_t got = std::fread(chunk.data(), 1, chunk.size(), pipe)) out.append(chunk.data(), got);
    const int status = ::pclose(pipe);
    if (status == -1) return std::nullopt;
    return out;
}

inline bool haveTool(const std::string& name) {
    auto out = runCommand("command -v " + name);
    return out && !out->empty();
}

// The number atest reports in "N from FILE" (or "N packets decoded"), -1 when absent.
inline int atestCount(const std::string& output) {
    std::smatch match;
    if (std::regex_search(output, match, std::regex(R"((\d+) packets decoded in)"))) return std::stoi(match[1]);
    if (std::regex_search(output, match, std::regex(R"((\d+) from )"))) return std::stoi(match[1]);
    return -1;
}

inline int runAtest(const std::filesystem::path& wav) {
    auto out = runCommand("atest '" + wav.string() + "'");
    return out ? atestCount(*out) : -1;
}

// An AX.25 UI frame (no check sequence): destination, source, control 0x03,
// PID 0xF0, information.
inline tessaly::Bytes uiFrame(const std::string& destination, const std::string& source, const tessaly::Bytes& info) {
    tessaly::Bytes frame;
    auto address = [&](const std::string& call, int ssid, bool last) {
        for (std::size_t i = 0; i < 6; ++i) {
            const char c = i < call.size() ? call[i] : ' ';
            frame.push_back(static_cast<uint8_t>(c << 1));
        }
        frame.push_back(static_cast<uint8_t>(0x60 | (ssid << 1) | (last ? 1 : 0)));
    };
    address(destination, 0, false);
    address(source, 7, true);
    frame.push_back(0x03);
    frame.push_back(0xF0);
    frame.insert(frame.end(), info.begin(), info.end());
    return frame;
}

// What decode_aprs says about one TNC2 monitor line, without its colour codes;
// none when it could not run.
inline std::optional<std::string> decodeAprs(const std::string& line) {
    const std::filesystem::path input =
        std::filesystem::temp_directory_path() / ("decode_aprs_" + std::to_string(::getpid()) + ".txt");
    {
        std::FILE* file = std::fopen(input.c_str(), "w");
        if (!file) return std::nullopt;
        std::fputs((line + "\n").c_str(), file);
        std::fclose(file);
    }
    auto out = runCommand("decode_aprs < '" + input.string() + "'");
    std::filesystem::remove(input);
    if (!out) return std::nullopt;
    return std::regex_replace(*out, std::regex("\x1b\\[[0-9;]*[A-Za-z]"), "");
}

}  // namespace orvia::testing
