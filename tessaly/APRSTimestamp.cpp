/*
 * Decodes wire timestamps: the first six characters are split into code points, read as up to
 * three two-character groups and assigned to fields by the indicator byte. Fields the form lacks
 * come from today's date in the given zone, out-of-range values carry through calendar and
 * duration arithmetic, and only the "/" form is converted from local time. Formatting writes the
 * UTC fields back as two-digit pairs.
 */
#include "tessaly/APRSTimestamp.hpp"

#include "tessaly/WholeNumber.hpp"

#include <algorithm>
#include <array>
#include <chrono>

namespace tessaly {

namespace {

using namespace std::chrono;

// Splits UTF-8 text into code points; a byte that does not start a valid
// sequence stands for itself.
int splitCodePoints(std::string_view text, std::array<char32_t, 8>& out) {
    int count = 0;
    size_t i = 0;
    while (i < text.size() && count < static_cast<int>(out.size())) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Lead bytes 110xxxxx, 1110xxxx and 11110xxx start 2-, 3- and 4-byte sequences; any other
        // byte, a sequence cut off by the end, or a non-continuation byte inside one makes the
        // lead stand alone as its byte value.
        int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
        if (i + static_cast<size_t>(length) > text.size()) length = 1;
        // The mask keeps the lead's payload bits: for the bytes C3 A9, 0xC3 & 0x1F = 0x03, then
        // (0x03 << 6) | 0x29 = 0xE9.
        char32_t cp = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                length = 1;
                cp = lead;
                break;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        out[static_cast<size_t>(count++)] = cp;
        i += static_cast<size_t>(length);
    }
    return count;
}

// A group of characters as a whole number; non-ASCII characters are no digits.
std::optional<int> parseGroup(const char32_t* chars, int count) {
    // count is 1 or 2 here: group caps it with min(2, ...) and the mdhm tail passes 2, so the
    // buffer fits.
    char ascii[2];
    for (int i = 0; i < count; ++i) {
        if (chars[i] > 0x7F) return std::nullopt;
        ascii[i] = static_cast<char>(chars[i]);
    }
    const auto value = parseWholeNumber(std::string_view(ascii, static_cast<size_t>(count)));
    if (!value) return std::nullopt;
    return static_cast<int>(*value);
}

std::optional<int> group(const std::array<char32_t, 8>& chars, int count, int index) {
    const int start = index * 2;
    // A group past the last character reads as no number, so its field keeps the default; a last
    // group with one character is parsed alone.
    if (start >= count) return std::nullopt;
    return parseGroup(chars.data() + start, std::min(2, count - start));
}

// Days since 1970 of a possibly out-of-range month and day, carried the way a
// lenient calendar does (month 13 is January of the next year, day 0 the last
// day of the month before).
sys_days lenientDays(int year, int month, int day) {
    const int monthIndex = month - 1;
    // Floor division by 12: month 13 gives index 12 and carry 1 (January next year); month 0 gives
    // index -1 and carry -((11 + 1) / 12) = -1, so month 12 of the year before.
    const int yearCarry = monthIndex >= 0 ? monthIndex / 12 : -((11 - monthIndex) / 12);
    const int normalisedMonth = monthIndex - yearCarry * 12 + 1;
    const sys_days first = year_month_day{std::chrono::year{year + yearCarry},
                                          std::chrono::month{static_cast<unsigned>(normalisedMonth)}, std::chrono::day{1}};
    return first + days{day - 1};
}

}  // namespace

std::string description(APRSTimestampMode mode, const LocalizedStrings& strings) {
    return strings.localizedString(std::string(toString(mode)) + ".short", "APRSTimestampMode");
}

std::string longDescription(APRSTimestampMode mode, const LocalizedStrings& strings) {
    return strings.localizedString(std::string(toString(mode)) + ".long", "APRSTimestampMode");
}

APRSTimestamp makeAPRSTimestamp(std::string_view digits, uint8_t indicator, uint8_t minuteSecondByte, Date now,
                                const TimeZone& zone) {
    // Shifting by the zone's offset before taking the day makes the missing year, month and day
    // the receiver's local date, even for UTC forms.
    const auto localNow = floor<seconds>(now) + zone.offsetAt(now);
    const year_month_day today{floor<days>(localNow)};

    std::array<char32_t, 8> chars{};
    const int count = splitCodePoints(digits, chars);
    const auto first = group(chars, count, 0);
    const auto second = group(chars, count, 1);
    const auto third = group(chars, count, 2);

    int year = static_cast<int>(today.year());
    int month = static_cast<int>(static_cast<unsigned>(today.month()));
    int day = static_cast<int>(static_cast<unsigned>(today.day()));
    int hour = 0, minute = 0, second_ = 0;
    APRSTimestamp result;
    bool local = false;
    switch (indicator) {
        case '/':
            local = true;
            [[fallthrough]];
        case 'z':
            result.mode = APRSTimestampMode::dhm;
            day = first.value_or(1);
            hour = second.value_or(0);
            minute = third.value_or(0);
            break;
        case 'h':
            result.mode = APRSTimestampMode::hms;
            hour = first.value_or(0);
            minute = second.value_or(0);
            second_ = third.value_or(0);
            break;
        // Any other indicator, 0 included, is read as the eight-character month-day-hour-minute
        // form.
        default: {
            result.mode = APRSTimestampMode::mdhm;
            month = first.value_or(1);
            day = second.value_or(1);
            hour = third.value_or(0);
            // The seventh and eighth bytes hold the minute digits, each byte taken as one
            // character, so a byte above 0x7F is no digit and leaves minute 0.
            const std::array<char32_t, 2> tail{indicator, minuteSecondByte};
            minute = parseGroup(tail.data(), 2).value_or(0);
            break;
        }
    }
    // Hours, minutes and seconds are added as durations, so hour 34 or minute 60 carries into the
    // next day or hour.
    const sys_seconds wall = lenientDays(year, month, day) + hours{hour} + minutes{minute} + seconds{second_};
    // Only "/" goes through dateFromLocal; the other forms treat the wall time as UTC.
    result.date = local ? zone.dateFromLocal(wall) : Date(wall);
    return result;
}

std::string formatAPRSTimestamp(Date date, APRSTimestampMode mode) {
    const auto secondsSinceEpoch = floor<seconds>(date);
    // floor, not truncation toward zero, keeps moments before 1970 on the right day and time of
    // day.
    const auto day = floor<days>(secondsSinceEpoch);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> time{secondsSinceEpoch - day};
    const auto two = [](unsigned value, char* out) {
        // Writes the last two decimal digits of value; every field written here is below 100.
        out[0] = static_cast<char>('0' + value / 10 % 10);
        out[1] = static_cast<char>('0' + value % 10);
    };
    char text[8];
    switch (mode) {
        case APRSTimestampMode::dhm:
            two(static_cast<unsigned>(ymd.day()), text);
            two(static_cast<unsigned>(time.hours().count()), text + 2);
            two(static_cast<unsigned>(time.minutes().count()), text + 4);
            text[6] = 'z';
            return std::string(text, 7);
        case APRSTimestampMode::hms:
            two(static_cast<unsigned>(time.hours().count()), text);
            two(static_cast<unsigned>(time.minutes().count()), text + 2);
            two(static_cast<unsigned>(time.seconds().count()), text + 4);
            text[6] = 'h';
            return std::string(text, 7);
        case APRSTimestampMode::mdhm:
            two(static_cast<unsigned>(ymd.month()), text);
            two(static_cast<unsigned>(ymd.day()), text + 2);
            two(static_cast<unsigned>(time.hours().count()), text + 4);
            two(static_cast<unsigned>(time.minutes().count()), text + 6);
            return std::string(text, 8);
    }
    return {};
}

void appendAPRSTimestamp(Bytes& out, Date date, APRSTimestampMode mode) {
    const std::string text = formatAPRSTimestamp(date, mode);
    out.insert(out.end(), text.begin(), text.end());
}

}  // namespace tessaly
