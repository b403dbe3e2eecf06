#pragma once

// A private session bus with a real gnome-keyring-daemon on it, for the tests
// of the keychain. The Secret Service client keeps its connection to the bus
// for the life of the process, so there is one keyring per test program:
// started by the first test that asks for it, stopped when the program ends.
//
//   if (!orvia::testing::PrivateKeyring::start()) GTEST_SKIP() << "no keyring";
//
// The keyring's files go under $XDG_DATA_HOME (the test main's private tree).

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace orvia::testing {

class PrivateKeyring {
public:
    // True when the keyring is up (now or from an earlier call).
    static bool start() {
        static PrivateKeyring keyring;
        return keyring.ready_;
    }

    ~PrivateKeyring() {
        for (pid_t pid : {keyringPid_, busPid_}) {
            if (pid <= 0) continue;
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }

private:
    PrivateKeyring() {
        // The bus prints its address and its pid, then forks away: its pid is
        // how it is stopped.
        FILE* bus = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        if (bus == nullptr) return;
        char address[512] = {};
        char pid[32] = {};
        const bool read = std::fgets(address, sizeof(address), bus) != nullptr && std::fgets(pid, sizeof(pid), bus) != nullptr;
        ::pclose(bus);
        if (!read) return;
        std::string busAddress(address);
        while (!busAddress.empty() && (busAddress.back() == '\n' || busAddress.back() == '\r')) busAddress.pop_back();
        busPid_ = static_cast<pid_t>(std::atoi(pid));
        ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);

        // The daemon reads the login keyring's password on standard input and
        // creates the keyring, unlocked, when there is none.
        int input[2];
        if (::pipe(input) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        std::vector<std::string> args = {"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"};
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int spawned = ::posix_spawnp(&keyringPid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        if (spawned != 0) {
            keyringPid_ = 0;
            ::close(input[1]);
            return;
        }
        const char secret[] = "orvia-test";
        (void)!::write(input[1], secret, sizeof(secret) - 1);
        ::close(input[1]);

        // Ready once the daemon owns the Secret Service name on the bus.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (std::system("dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                            "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null "
                            "| grep -q 'boolean true'") == 0) {
                ready_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    pid_t busPid_ = 0;
    pid_t keyringPid_ = 0;
    bool ready_ = false;
};

}  // namespace orvia::testing
