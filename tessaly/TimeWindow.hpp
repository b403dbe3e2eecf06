#pragma once

// A span of time the stores and views select their rows in: packet history,
// message lists, stations heard, telemetry graphs, timeline replay. Most
// windows are built around "station-clear-time", the age after which a
// station leaves the live view, so a recent span means the same everywhere.
// The setting is read at each construction. Nothing requires start <= end.

#include <chrono>

#include "tessaly/Date.hpp"

namespace tessaly {

struct TimeWindow {
    using Seconds = std::chrono::duration<double>;

    Date start;
    Date end;

    TimeWindow(Date start, Date end) : start(start), end(end) {}
    // The clear time up to now.
    TimeWindow();
    // The clear time before and after `middle`.
    static TimeWindow around(Date middle);
    // `interval` up to `date`.
    static TimeWindow before(Seconds interval, Date date) { return {date - toDate(interval), date}; }
    // `interval` from `date` on.
    static TimeWindow after(Seconds interval, Date date) { return {date, date + toDate(interval)}; }

    // Seconds since 1970-01-01 00:00 UTC, fractions kept.
    double startSeconds() const { return secondsSince1970(start); }
    double endSeconds() const { return secondsSince1970(end); }

    // The window moved by `offset` (negative moves back).
    TimeWindow advance(Seconds offset) const { return {start + toDate(offset), end + toDate(offset)}; }

    friend bool operator==(const TimeWindow&, const TimeWindow&) = default;

private:
    static Date::duration toDate(Seconds seconds) { return std::chrono::duration_cast<Date::duration>(seconds); }
};

}  // namespace tessaly
