/*
 * Builds the windows that depend on the station-clear-time setting, converting its seconds into
 * Date ticks on every call, so a changed setting applies to the next window built.
 */
#include "tessaly/TimeWindow.hpp"

#include "tessaly/model/Config.hpp"

namespace tessaly {

namespace {

Date::duration clearTime() {
    return std::chrono::duration_cast<Date::duration>(TimeWindow::Seconds(Config::stationClearTime()));
}

}  // namespace

TimeWindow::TimeWindow() : end(std::chrono::system_clock::now()) { start = end - clearTime(); }

TimeWindow TimeWindow::around(Date middle) { return {middle - clearTime(), middle + clearTime()}; }

}  // namespace tessaly
