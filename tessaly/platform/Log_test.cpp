/*
 * Checks the level names, and checks that the macros reach the installed logger with the source
 * location. The test installs a logger that writes to a string stream, then puts back the one
 * sharedLogger() returned, so the global logger is left as it was.
 */
#include "tessaly/platform/Log.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <sstream>

namespace {

TEST(Log, LevelNames) {
    using tessaly::log::Level;
    EXPECT_EQ(tessaly::log::levelName(Level::verbose), "VERBOSE");
    EXPECT_EQ(tessaly::log::levelName(Level::warning), "WARNING");
    EXPECT_EQ(tessaly::log::levelName(Level::error), "ERROR");
}

TEST(Log, WritesWithSourceAndSkipsDisabledLevels) {
    std::ostringstream out;
    auto previous = tessaly::log::sharedLogger();
    auto captured = std::make_shared<spdlog::logger>("test", std::make_shared<spdlog::sinks::ostream_sink_st>(out));
    captured->set_pattern("%l %s:%# %v");
    captured->set_level(spdlog::level::info);
    tessaly::log::setLogger(captured);

    int formatted = 0;
    auto expensive = [&formatted] { return ++formatted; };
    TLOG_DEBUG("hidden {}", expensive());
    TLOG_WARNING("shown {}", 42);
    tessaly::log::setLogger(previous);

    // expensive() sits in the macro arguments, which are evaluated only inside the should_log
    // branch. Debug is below the info threshold, so the counter stays 0.
    EXPECT_EQ(formatted, 0) << "a disabled level must not build its message";
    EXPECT_NE(out.str().find("warning Log_test.cpp:"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("shown 42"), std::string::npos);
    EXPECT_EQ(out.str().find("hidden"), std::string::npos);
}

}  // namespace
