#pragma once

#include "tessaly/Date.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// A time zone of the tz database, for turning between UTC and local wall
// time. Cheap to copy; safe to use from several threads at once.
class TimeZone {
public:
    // UTC.
    TimeZone() = default;

    static TimeZone utc() { return {}; }
    // The system's zone (TZ, else /etc/localtime), looked up once per process.
    static const TimeZone& current();
    // A zone by its tz database name ("Europe/Berlin"); nothing for unknown names.
    static std::optional<TimeZone> named(std::string_view identifier);

    std::string identifier() const;

    // How far local wall time is ahead of UTC at the given moment.
    std::chrono::seconds offsetAt(Date date) const;
    // The moment at which local wall clocks show `local` (written as if it
    // were UTC). In a gap or overlap of a clock change the earlier offset wins.
    Date dateFromLocal(std::chrono::sys_seconds local) const;

private:
    struct Impl;
    explicit TimeZone(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<const Impl> impl_;  // null for UTC
};

}  // namespace tessaly
