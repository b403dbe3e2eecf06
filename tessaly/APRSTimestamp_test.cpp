/*
 * Tests decoding of the four timestamp forms against fixed "now" moments and zones, including
 * lenient parsing and carrying, then UTC formatting, round trips, named time zones and the
 * strings-table descriptions. Dates are compared as UTC text built by iso.
 */
#include "tessaly/APRSTimestamp.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono;
using tessaly::APRSTimestampMode;
using tessaly::Date;
using tessaly::TimeZone;

// Hour, minute and second default to zero, so utc(y, m, d) is midnight UTC.
Date utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
    return Date(sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s});
}

// Uses floor so dates before 1970 still split into the right day and time.
std::string iso(Date date) {
    const auto secs = floor<seconds>(date);
    const auto dayPoint = floor<days>(secs);
    const year_month_day ymd{dayPoint};
    const hh_mm_ss<seconds> t{secs - dayPoint};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02ld:%02ld:%02ld", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<long>(t.hours().count()), static_cast<long>(t.minutes().count()),
                  static_cast<long>(t.seconds().count()));
    return text;
}

tessaly::APRSTimestamp parse(std::string_view wire, Date now, const TimeZone& zone) {
    // Bytes are split as a caller would: a missing seventh or eighth byte becomes 0, which
    // makeAPRSTimestamp reads as the mdhm form.
    const uint8_t indicator = static_cast<uint8_t>(wire.size() > 6 ? wire[6] : 0);
    const uint8_t extra = static_cast<uint8_t>(wire.size() > 7 ? wire[7] : 0);
    // substr counts bytes, so a two-byte character leaves five characters in the digits.
    return tessaly::makeAPRSTimestamp(wire.substr(0, 6), indicator, extra, now, zone);
}

TEST(APRSTimestamp, ModeTextRoundTrips) {
    for (auto mode : {APRSTimestampMode::dhm, APRSTimestampMode::hms, APRSTimestampMode::mdhm}) {
        EXPECT_EQ(tessaly::timestampModeFromString(tessaly::toString(mode)), mode);
    }
    // Names are case-sensitive and empty text matches no mode.
    EXPECT_FALSE(tessaly::timestampModeFromString("DHM"));
    EXPECT_FALSE(tessaly::timestampModeFromString(""));
}

TEST(APRSTimestamp, DecodesTheFourForms) {
    const auto newYork = TimeZone::named("America/New_York");
    // The rows dereference this zone, so the test stops if the time-zone database lacks it.
    ASSERT_TRUE(newYork);
    struct Row {
        const char* wire;
        Date now;
        TimeZone zone;
        APRSTimestampMode mode;
        const char* expected;  // UTC
    };
    // 10:00 UTC on 2023-12-12 supplies the year and month, and for hms the day, of most rows.
    const Date december12 = utc(2023, 12, 12, 10);
    // Carry traces: "13010000" gives month 13, index 12, carry 1, so 2024-01-01; "00010000" gives
    // month 0, carry -1, so December 2022; "236000h" adds 60 minutes to 23:00, reaching midnight
    // of the 13th; "AB0923 5" has no month number and a blank in its minute, so month 1 and minute
    // 0.
    const Row rows[] = {
        {"092345z", december12, TimeZone::utc(), APRSTimestampMode::dhm, "2023-12-09 23:45:00"},
        {"234517h", december12, TimeZone::utc(), APRSTimestampMode::hms, "2023-12-12 23:45:17"},
        {"10092345", december12, TimeZone::utc(), APRSTimestampMode::mdhm, "2023-10-09 23:45:00"},
        // Local time: 23:45 in New York in December is 04:45 UTC the next day.
        {"092345/", december12, *newYork, APRSTimestampMode::dhm, "2023-12-10 04:45:00"},
        // Summer time applies to a July reading.
        {"092345/", utc(2023, 7, 12, 10), *newYork, APRSTimestampMode::dhm, "2023-07-10 03:45:00"},
        // The "z" form stays UTC whatever the receiver's zone.
        {"092345z", december12, *newYork, APRSTimestampMode::dhm, "2023-12-09 23:45:00"},
        // Evening in New York is already tomorrow in UTC: today's local date
        // is combined with the UTC time of day.
        {"234517h", utc(2023, 12, 13, 2), *newYork, APRSTimestampMode::hms, "2023-12-12 23:45:17"},
        // A group that is no number takes the field's smallest value.
        {"09AB45z", december12, TimeZone::utc(), APRSTimestampMode::dhm, "2023-12-09 00:45:00"},
        {"  2345z", december12, TimeZone::utc(), APRSTimestampMode::dhm, "2023-12-01 23:45:00"},
        {"AB0923 5", december12, TimeZone::utc(), APRSTimestampMode::mdhm, "2023-01-09 23:00:00"},
        // Out-of-range fields carry into the next unit.
        {"322345z", december12, TimeZone::utc(), APRSTimestampMode::dhm, "2024-01-01 23:45:00"},
        {"312345z", utc(2023, 11, 5), TimeZone::utc(), APRSTimestampMode::dhm, "2023-12-01 23:45:00"},
        {"13010000", december12, TimeZone::utc(), APRSTimestampMode::mdhm, "2024-01-01 00:00:00"},
        {"00010000", december12, TimeZone::utc(), APRSTimestampMode::mdhm, "2022-12-01 00:00:00"},
        {"002345z", december12, TimeZone::utc(), APRSTimestampMode::dhm, "2023-11-30 23:45:00"},
        {"236000h", december12, TimeZone::utc(), APRSTimestampMode::hms, "2023-12-13 00:00:00"},
        // A sign is part of a number.
        {"+92345z", december12, TimeZone::utc(), APRSTimestampMode::dhm, "2023-12-09 23:45:00"},
        // The groups count characters, not bytes: "\u00E92", "34" (carried) and "5".
        {"\xC3\xA9" "2345z", december12, TimeZone::utc(), APRSTimestampMode::dhm, "2023-12-02 10:05:00"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.wire);
        const auto stamp = parse(row.wire, row.now, row.zone);
        // The mode is checked as well as the moment, since "/" and "z" both decode as dhm.
        EXPECT_EQ(stamp.mode, row.mode);
        EXPECT_EQ(iso(stamp.date), row.expected);
    }
}

TEST(APRSTimestamp, FormatsInUTCAndTruncatesSeconds) {
    // The 999 ms are dropped, not rounded, since formatting floors to whole seconds.
    const Date date = utc(2023, 10, 9, 23, 45, 17) + milliseconds(999);
    EXPECT_EQ(tessaly::formatAPRSTimestamp(date, APRSTimestampMode::dhm), "092345z");
    EXPECT_EQ(tessaly::formatAPRSTimestamp(date, APRSTimestampMode::hms), "234517h");
    EXPECT_EQ(tessaly::formatAPRSTimestamp(date, APRSTimestampMode::mdhm), "10092345");
    // Single-digit fields are zero-padded to two characters.
    EXPECT_EQ(tessaly::formatAPRSTimestamp(utc(2024, 1, 1), APRSTimestampMode::dhm), "010000z");
    // Before 1970 the day still floors correctly.
    EXPECT_EQ(tessaly::formatAPRSTimestamp(utc(1969, 12, 31, 23, 59, 58), APRSTimestampMode::hms), "235958h");
}

// dhm and mdhm read back exactly because now lies in the same year and, for dhm, the same month as
// when.
TEST(APRSTimestamp, WrittenFormsReadBackTheSameMoment) {
    const Date now = utc(2023, 12, 12, 10);
    const Date when = utc(2023, 12, 9, 7, 5, 0);
    for (auto mode : {APRSTimestampMode::dhm, APRSTimestampMode::mdhm}) {
        const auto text = tessaly::formatAPRSTimestamp(when, mode);
        const auto stamp = parse(text, now, TimeZone::utc());
        EXPECT_EQ(stamp.mode, mode) << text;
        EXPECT_EQ(iso(stamp.date), iso(when)) << text;
    }
    // hms keeps only the time of day, so the source moment shares now's date to read back
    // unchanged.
    const auto stamp = parse(tessaly::formatAPRSTimestamp(utc(2023, 12, 12, 7, 5, 9), APRSTimestampMode::hms), now,
                             TimeZone::utc());
    EXPECT_EQ(iso(stamp.date), "2023-12-12 07:05:09");
}

// Unknown names give nothing; Berlin is UTC+1 in January and UTC+2 in July, so local noon on 1
// July is 10:00 UTC.
TEST(TimeZone, NamedZonesAndOffsets) {
    EXPECT_FALSE(TimeZone::named("Not/AZone"));
    const auto berlin = TimeZone::named("Europe/Berlin");
    ASSERT_TRUE(berlin);
    EXPECT_EQ(berlin->identifier(), "Europe/Berlin");
    EXPECT_EQ(berlin->offsetAt(utc(2023, 1, 1)), hours(1));
    EXPECT_EQ(berlin->offsetAt(utc(2023, 7, 1)), hours(2));
    EXPECT_EQ(TimeZone::utc().offsetAt(utc(2023, 7, 1)), seconds(0));
    EXPECT_EQ(berlin->dateFromLocal(floor<seconds>(utc(2023, 7, 1, 12))), utc(2023, 7, 1, 10));
}

}  // namespace

namespace {

TEST(APRSTimestamp, DescriptionsComeFromTheStringsTable) {
    const auto& strings = tessaly::LocalizedStrings::standard();
    // These expected texts hold only while the standard table keeps them.
    EXPECT_EQ(tessaly::description(APRSTimestampMode::dhm, strings), "DHM");
    EXPECT_EQ(tessaly::longDescription(APRSTimestampMode::mdhm, strings), "Month, day, hour and minute (UTC)");
    // Without the table the key shows.
    const tessaly::LocalizedStrings empty(tessaly::Resources("/nonexistent"));
    EXPECT_EQ(tessaly::description(APRSTimestampMode::hms, empty), "hms.short");
    EXPECT_EQ(tessaly::longDescription(APRSTimestampMode::hms, empty), "hms.long");
}

}  // namespace
