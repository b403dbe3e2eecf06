#pragma once

// A peer program started by a test, talked to through its standard input and
// output (a scripted server, a tool run as a peer). Stopped by its pid when
// the object goes away.
//
//   orvia::testing::ChildProcess peer({"python3", script, "--unverified"});
//   auto port = peer.readLine();           // "PORT 40123"
//   peer.writeLine("send # keepalive");

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace orvia::testing {

class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> args) {
        int input[2];
        int output[2];
        if (::pipe(input) != 0 || ::pipe(output) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int spawned = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        if (spawned != 0) {
            ::close(input[1]);
            ::close(output[0]);
            throw std::runtime_error("cannot start " + args[0]);
        }
        in_ = ::fdopen(input[1], "w");
        output_ = output[0];
    }

    ~ChildProcess() {
        if (in_ != nullptr) std::fclose(in_);
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        ::close(output_);
    }

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void writeLine(const std::string& line) {
        std::fputs((line + "\n").c_str(), in_);
        std::fflush(in_);
    }

    // The next line without its line end; empty at the end of the output.
    // Throws when no whole line comes within `timeout`: a peer that stays
    // silent fails the test instead of hanging it.
    std::string readLine(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::string line;
        while (true) {
            const auto newline = pending_.find('\n');
            if (newline != std::string::npos) {
                line = pending_.substr(0, newline);
                pending_.erase(0, newline + 1);
                return line;
            }
            if (ended_) {
                line = std::move(pending_);
                pending_.clear();
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) throw std::runtime_error("peer said nothing more within the time-out");
            pollfd ready{output_, POLLIN, 0};
            if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            const auto got = ::read(output_, buffer, sizeof(buffer));
            if (got <= 0) {
                ended_ = true;
            } else {
                pending_.append(buffer, static_cast<std::size_t>(got));
            }
        }
    }

    // True once the output has ended and every line of it has been read.
    bool ended() const { return ended_ && pending_.empty(); }

    // Reads lines until one begins with `prefix`, which it returns; throws at
    // the end of the output or when none comes within `timeout`.
    std::string waitFor(const std::string& prefix, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) throw std::runtime_error("peer never said " + prefix);
            auto line = readLine(left);
            if (line.rfind(prefix, 0) == 0) return line;
            if (line.empty() && ended_ && pending_.empty()) throw std::runtime_error("peer ended before " + prefix);
        }
    }

private:
    pid_t pid_ = 0;
    FILE* in_ = nullptr;
    int output_ = -1;
    std::string pending_;
    bool ended_ = false;
};

}  // namespace orvia::testing
