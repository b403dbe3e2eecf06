#pragma once

#include <chrono>

namespace tessaly {

// A moment in time. Durations in the framework are std::chrono durations.
using Date = std::chrono::system_clock::time_point;

// Seconds since 1970 as a real number, the form stored in settings and the database.
inline double secondsSince1970(Date date) {
    return std::chrono::duration<double>(date.time_since_epoch()).count();
}

inline Date dateFromSecondsSince1970(double seconds) {
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(seconds)));
}

}  // namespace tessaly
