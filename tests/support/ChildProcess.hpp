#pragma once

// A peer program started by a test, talked to through its standard input and
// output (a scripted server, a tool run as a peer). Stopped by its pid when
// the object goes away.
//
//   orvia::testing::ChildProcess peer({"python3", script, "--unverified"});
//   auto port = peer.readLine();           // "PORT 40123"
//   peer.writeLine("send # keepalive");

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
        out_ = ::fdopen(output[0], "r");
    }

    ~ChildProcess() {
        if (in_ != nullptr) std::fclose(in_);
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        if (out_ != nullptr) std::fclose(out_);
    }

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void writeLine(const std::string& line) {
        std::fputs((line + "\n").c_str(), in_);
        std::fflush(in_);
    }

    // The next line without its line end; empty at the end of the output.
    std::string readLine() {
        std::string line;
        char buffer[4096];
        while (std::fgets(buffer, sizeof(buffer), out_) != nullptr) {
            line += buffer;
            if (!line.empty() && line.back() == '\n') {
                line.pop_back();
                return line;
            }
        }
        return line;
    }

    // Reads lines until one begins with `prefix`, which it returns; throws at
    // the end of the output.
    std::string waitFor(const std::string& prefix) {
        while (true) {
            auto line = readLine();
            if (line.rfind(prefix, 0) == 0) return line;
            if (line.empty() && std::feof(out_)) throw std::runtime_error("peer ended before " + prefix);
        }
    }

private:
    pid_t pid_ = 0;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

}  // namespace orvia::testing
