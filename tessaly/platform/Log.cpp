/*
 * Holds the process-wide spdlog logger that the TLOG macros write through, and maps the
 * framework's levels to names and to spdlog levels. A lazily built LoggerSlot starts with an
 * info-level console logger on standard error. setLogger appends a replacement and repoints an
 * atomic raw pointer at it. logger() reads that pointer without a lock, while setLogger and
 * sharedLogger take the slot's mutex.
 */
#include "tessaly/platform/Log.hpp"

#include <spdlog/sinks/stdout_color_sinks.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace tessaly::log {

namespace {

std::shared_ptr<spdlog::logger> makeConsoleLogger() {
    // The _mt sink is used because any thread may log. The pattern prints the time with
    // milliseconds, the coloured level, then the source file, function and line from the
    // source_loc that TLOG_AT passes, and then the message.
    auto made = std::make_shared<spdlog::logger>("orvia", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    made->set_level(spdlog::level::info);
    made->set_pattern("%H:%M:%S.%e %^%l%$ %s.%!:%# - %v");
    return made;
}

// Every logger ever installed stays alive, so a caller that read the current
// pointer just before a replacement never writes through a dangling one.
struct LoggerSlot {
    std::mutex mutex;
    std::vector<std::shared_ptr<spdlog::logger>> installed;
    std::atomic<spdlog::logger*> current{nullptr};

    LoggerSlot() {
        installed.push_back(makeConsoleLogger());
        current.store(installed.back().get());
    }
};

LoggerSlot& slot() {
    static LoggerSlot instance;
    return instance;
}

}  // namespace

std::string_view levelName(Level level) {
    switch (level) {
        case Level::verbose: return "VERBOSE";
        case Level::debug: return "DEBUG";
        case Level::info: return "INFO";
        case Level::warning: return "WARNING";
        case Level::error: return "ERROR";
    }
    return "ERROR";
}

spdlog::level::level_enum toSpdlog(Level level) {
    switch (level) {
        case Level::verbose: return spdlog::level::trace;
        case Level::debug: return spdlog::level::debug;
        case Level::info: return spdlog::level::info;
        case Level::warning: return spdlog::level::warn;
        case Level::error: return spdlog::level::err;
    }
    return spdlog::level::err;
}

// The acquire load pairs with the release store in setLogger, so a thread that sees the new
// pointer also sees the logger fully built.
spdlog::logger& logger() { return *slot().current.load(std::memory_order_acquire); }

std::shared_ptr<spdlog::logger> sharedLogger() {
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    for (const auto& installed : s.installed) {
        // Finds the owning shared_ptr for the current raw pointer, so the caller gets shared
        // ownership of the current logger.
        if (installed.get() == s.current.load()) return installed;
    }
    return s.installed.back();
}

void setLogger(std::shared_ptr<spdlog::logger> replacement) {
    if (!replacement) return;
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    s.installed.push_back(std::move(replacement));
    s.current.store(s.installed.back().get(), std::memory_order_release);
}

}  // namespace tessaly::log
