#pragma once

// `openssl s_server` on a free loopback port with a throwaway authority: it
// demands a client certificate (-Verify) and checks it against that
// authority. What it prints (received data, the client certificate it
// verified, errors) is read line by line; what the test writes to it goes to
// the client.
//
//   orvia::testing::OpensslServer server(pki->serverCert, pki->serverKey, pki->authority, {"-crlf"});
//   server.writeLine("# greeting");
//   EXPECT_TRUE(server.waitForLine("user N0CALL"));

#include "tests/support/ChildProcess.hpp"
#include "tests/support/SocketEvents.hpp"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvia::testing {

class OpensslServer {
public:
    OpensslServer(const std::filesystem::path& cert, const std::filesystem::path& key,
                  const std::filesystem::path& authority, const std::vector<std::string>& options = {}) {
        {
            LoopbackServer probe;  // a port nobody uses
            port_ = probe.port();
        }
        std::string command = "exec openssl s_server -accept 127.0.0.1:" + std::to_string(port_) + " -cert '" +
                              cert.string() + "' -key '" + key.string() + "' -CAfile '" + authority.string() +
                              "' -Verify 1 -verify_return_error -naccept 1";
        for (const auto& option : options) command += " " + option;
        process_ = std::make_unique<ChildProcess>(std::vector<std::string>{"sh", "-c", command + " 2>&1"});
        if (!waitForLine("ACCEPT")) throw std::runtime_error("openssl s_server did not start: " + log_);
    }

    int port() const { return port_; }

    // Sends a line to the client (with -crlf it ends in CR LF).
    void writeLine(const std::string& line) { process_->writeLine(line); }

    // Reads the server's output until a line holds `text`; false when the
    // server ends or falls silent first.
    bool waitForLine(const std::string& text) {
        try {
            while (true) {
                const auto line = process_->readLine();
                log_ += line + "\n";
                if (line.find(text) != std::string::npos) return true;
                if (line.empty() && process_->ended()) return false;
            }
        } catch (const std::runtime_error&) {
            return false;
        }
    }

    const std::string& log() const { return log_; }

private:
    std::unique_ptr<ChildProcess> process_;
    int port_ = 0;
    std::string log_;
};

}  // namespace orvia::testing
