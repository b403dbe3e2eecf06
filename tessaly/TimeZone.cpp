/*
 * Wraps an ICU time zone behind a shared, immutable Impl. A TimeZone without an Impl stands for
 * UTC, and every method answers that case without calling ICU. Offsets are asked of ICU in
 * milliseconds and turned back into whole seconds.
 */
#include "tessaly/TimeZone.hpp"

#include <unicode/basictz.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace tessaly {

struct TimeZone::Impl {
    std::unique_ptr<icu::TimeZone> zone;
};

namespace {

constexpr double kMillisPerSecond = 1000.0;

}  // namespace

const TimeZone& TimeZone::current() {
    static const TimeZone zone = [] {
        auto impl = std::make_shared<Impl>();
        impl->zone.reset(icu::TimeZone::createDefault());
        // If ICU gives no default zone, the process falls back to UTC.
        if (!impl->zone) return TimeZone();
        return TimeZone(std::move(impl));
    }();
    return zone;
}

std::optional<TimeZone> TimeZone::named(std::string_view identifier) {
    const auto id = icu::UnicodeString::fromUTF8(icu::StringPiece(identifier.data(), static_cast<int32_t>(identifier.size())));
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(id));
    // ICU returns its unknown zone rather than null for a name it does not know, so that result
    // also gives no zone.
    if (!zone || *zone == icu::TimeZone::getUnknown()) return std::nullopt;
    auto impl = std::make_shared<Impl>();
    impl->zone = std::move(zone);
    return TimeZone(std::move(impl));
}

std::string TimeZone::identifier() const {
    if (!impl_) return "UTC";
    icu::UnicodeString id;
    impl_->zone->getID(id);
    std::string text;
    id.toUTF8String(text);
    return text;
}

std::chrono::seconds TimeZone::offsetAt(Date date) const {
    if (!impl_) return std::chrono::seconds(0);
    // ICU dates are milliseconds since 1970, held as a double.
    const double millis = std::chrono::duration<double, std::milli>(date.time_since_epoch()).count();
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    impl_->zone->getOffset(millis, false, raw, dst, status);
    if (U_FAILURE(status)) return std::chrono::seconds(0);
    // raw and dst are in milliseconds, and dividing by 1000 drops any part below a second.
    return std::chrono::seconds((raw + dst) / 1000);
}

Date TimeZone::dateFromLocal(std::chrono::sys_seconds local) const {
    if (!impl_) return Date(local);
    const double millis = static_cast<double>(local.time_since_epoch().count()) * kMillisPerSecond;
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // Only a BasicTimeZone lets the caller choose the offset in a gap or overlap, and FORMER takes
    // the one in force before the change. Other zones read the time as local through getOffset's
    // second argument.
    if (const auto* basic = dynamic_cast<const icu::BasicTimeZone*>(impl_->zone.get())) {
        basic->getOffsetFromLocal(millis, UCAL_TZ_LOCAL_FORMER, UCAL_TZ_LOCAL_FORMER, raw, dst, status);
    } else {
        impl_->zone->getOffset(millis, true, raw, dst, status);
    }
    if (U_FAILURE(status)) return Date(local);
    // Local wall time minus the offset gives UTC: 12:00 local at an offset of +3600 s is 11:00
    // UTC.
    return Date(local - std::chrono::seconds((raw + dst) / 1000));
}

}  // namespace tessaly
