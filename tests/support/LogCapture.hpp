#pragma once

// Routes the shared framework logger into a string while alive, so a test can
// check what was logged (and keep expected errors out of the test output).
//
//   orvia::testing::LogCapture log;
//   ...;
//   EXPECT_NE(log.text().find("error settings file"), std::string::npos);
//
// Lines read "<level> <message>", level as spdlog names it ("error", "warning").

#include <spdlog/sinks/ostream_sink.h>

#include <memory>
#include <sstream>
#include <string>

#include "tessaly/platform/Log.hpp"

namespace orvia::testing {

class LogCapture {
public:
    LogCapture() : previous_(tessaly::log::sharedLogger()) {
        auto logger =
            std::make_shared<spdlog::logger>("capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(out_));
        logger->set_pattern("%l %v");
        logger->set_level(spdlog::level::trace);
        tessaly::log::setLogger(std::move(logger));
    }
    ~LogCapture() { tessaly::log::setLogger(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const { return out_.str(); }

private:
    std::ostringstream out_;
    std::shared_ptr<spdlog::logger> previous_;
};

}  // namespace orvia::testing
