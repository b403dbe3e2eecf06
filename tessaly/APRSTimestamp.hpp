#pragma once

// APRS timestamps, the seven or eight characters in front of a position,
// object, status or weather report:
//
//   DDHHMMz   day, hour, minute          UTC
//   DDHHMM/   day, hour, minute          the receiver's local time (read only)
//   HHMMSSh   hour, minute, second       UTC
//   MMDDHHMM  month, day, hour, minute   UTC
//
// Whatever the form leaves out (year, month, day) comes from today's date in
// the receiver's time zone; nothing is moved into the past or future.

#include "tessaly/APRSTimestampMode.hpp"
#include "tessaly/Bytes.hpp"
#include "tessaly/Date.hpp"
#include "tessaly/TimeZone.hpp"
#include "tessaly/platform/LocalizedStrings.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// Texts for people: the keys "dhm.short" ... and "dhm.long" ... of the
// strings table "APRSTimestampMode"; a missing key shows the key.
std::string description(APRSTimestampMode mode, const LocalizedStrings& strings = LocalizedStrings::standard());
std::string longDescription(APRSTimestampMode mode, const LocalizedStrings& strings = LocalizedStrings::standard());

struct APRSTimestamp {
    APRSTimestampMode mode = APRSTimestampMode::hms;
    Date date;

    friend bool operator==(const APRSTimestamp&, const APRSTimestamp&) = default;
};

// Builds the timestamp from its wire pieces: `digits` is the text of the
// first six characters, `indicator` the seventh byte and, only when the
// indicator is none of "z", "/" and "h", `minuteSecondByte` the eighth.
// A two-character group that is not a number leaves its field at its
// smallest value (month and day 1, else 0); out-of-range fields carry over
// (day 32 becomes the next month's first).
APRSTimestamp makeAPRSTimestamp(std::string_view digits, uint8_t indicator, uint8_t minuteSecondByte, Date now,
                                const TimeZone& zone = TimeZone::current());

// True when the indicator byte ends a seven-character form.
inline bool isSevenCharacterTimestamp(uint8_t indicator) {
    return indicator == 'z' || indicator == '/' || indicator == 'h';
}

// The wire text of `date` in the given mode, in UTC: "ddHHmmz", "HHmmssh" or
// "MMddHHmm". The local "/" form is never written.
std::string formatAPRSTimestamp(Date date, APRSTimestampMode mode);
void appendAPRSTimestamp(Bytes& out, Date date, APRSTimestampMode mode);

}  // namespace tessaly
