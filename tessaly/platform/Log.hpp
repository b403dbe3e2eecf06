#pragma once

// The one global logger of the framework and the program. Every call carries
// its source file, function and line; the message is only formatted when the
// level is enabled.
//
//   TLOG_DEBUG("frame of {} bytes from {}", size, callsign);

#include <spdlog/spdlog.h>

#include <memory>
#include <string_view>

namespace tessaly::log {

enum class Level { verbose, debug, info, warning, error };

// "VERBOSE", "DEBUG", "INFO", "WARNING", "ERROR".
std::string_view levelName(Level level);
spdlog::level::level_enum toSpdlog(Level level);

// The shared logger; created on first use with a console destination.
spdlog::logger& logger();
std::shared_ptr<spdlog::logger> sharedLogger();
// Replaces the shared logger (the program installs its destinations at start).
void setLogger(std::shared_ptr<spdlog::logger> logger);


}  // namespace tessaly::log

#define TLOG_AT(level, ...)                                                                   \
    do {                                                                                      \
        auto& tlogLogger_ = ::tessaly::log::logger();                                         \
        const auto tlogLevel_ = ::tessaly::log::toSpdlog(level);                              \
        if (tlogLogger_.should_log(tlogLevel_)) {                                             \
            tlogLogger_.log(::spdlog::source_loc{__FILE__, __LINE__, __func__}, tlogLevel_,         \
                            __VA_ARGS__);                                                     \
        }                                                                                     \
    } while (false)

#define TLOG_VERBOSE(...) TLOG_AT(::tessaly::log::Level::verbose, __VA_ARGS__)
#define TLOG_DEBUG(...) TLOG_AT(::tessaly::log::Level::debug, __VA_ARGS__)
#define TLOG_INFO(...) TLOG_AT(::tessaly::log::Level::info, __VA_ARGS__)
#define TLOG_WARNING(...) TLOG_AT(::tessaly::log::Level::warning, __VA_ARGS__)
#define TLOG_ERROR(...) TLOG_AT(::tessaly::log::Level::error, __VA_ARGS__)
