#include "tessaly/PeetParser.hpp"

#include <array>
#include <chrono>
#include <ctime>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/BufferCursor.hpp"
#include "tessaly/WeatherReport.hpp"
#include "tessaly/platform/Uuid.hpp"

namespace tessaly {

namespace {

// 255 steps to the full turn, so 255 is exactly 360 degrees.
double directionDegrees(double steps) { return steps * 360 / 255; }

template <std::size_t N>
std::array<double, N + 1> readFields(BufferCursor& cursor) {
    std::array<double, N + 1> fields{};  // 1-based, as the record layouts count them
    for (std::size_t i = 1; i <= N; ++i) fields[i] = cursor.nextHexEncodedInt16();
    return fields;
}

// The current local year, month and hour with the record's day of the month
// and minute, taken as UTC; out-of-range days and minutes carry over.
Date recordDate(Date now, double day, double minute) {
    const std::time_t seconds = Date::clock::to_time_t(now);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return now;
    using namespace std::chrono;
    const sys_days monthStart = year_month_day(year(local.tm_year + 1900), month(unsigned(local.tm_mon + 1)), std::chrono::day(1));
    return Date(time_point_cast<Date::duration>(monthStart + days(static_cast<int>(day) - 1) + hours(local.tm_hour) +
                                                 minutes(static_cast<int>(minute))));
}

void skipHeader(BufferCursor& cursor, std::string_view header) {
    for (char c : header) {
        const auto next = cursor.peekNext();
        if (!next || *next != static_cast<uint8_t>(c)) return;
        cursor.nextByte();
    }
}

// Both record layouts open with the same five fields: wind speed, wind
// direction, temperature, rain of the last 24 hours and barometric pressure.
template <std::size_t N>
std::shared_ptr<WeatherReport> reportWithLeadingFields(const std::array<double, N>& f, Date now,
                                                      const std::optional<Uuid>& id) {
    auto report = std::make_shared<WeatherReport>(id ? *id : Uuid::generate(), now);
    report->windSpeed = f[1] / 10 / kKilometresPerHourPerMilePerHour;
    report->windDirection = directionDegrees(f[2]);
    report->temperature = f[3] / 10;
    report->rainfall24Hours = f[4] / 100;
    report->barometricPressure = f[5];
    return report;
}

}  // namespace

std::shared_ptr<WeatherReport> PeetParser::parseDataLogRecord(BufferCursor& cursor, Date now,
                                                              std::optional<Uuid> id) {
    skipHeader(cursor, "!");
    const auto f = readFields<13>(cursor);
    auto report = reportWithLeadingFields(f, now, id);
    report->humidity = f[7];
    // Field 9 holds a day as well; field 10 is the one kept.
    report->timestamp = recordDate(now, f[10], f[11]);
    report->rainfallSinceMidnight = f[12] / 100;
    return report;
}

std::shared_ptr<WeatherReport> PeetParser::parsePacketRecord(BufferCursor& cursor, Date now,
                                                             std::optional<Uuid> id) {
    skipHeader(cursor, "ULTW");
    const auto f = readFields<14>(cursor);
    auto report = reportWithLeadingFields(f, now, id);
    report->humidity = f[9];
    // Field 10 holds a day as well; field 12 is the one kept.
    report->timestamp = recordDate(now, f[12], f[11]);
    report->rainfallSinceMidnight = f[13] / 100;
    return report;
}

void APRSPacket::decodePeetWeather(BufferCursor& cursor, std::string_view header) {
    // The report takes the packet's id.
    auto report = header == "!!" ? PeetParser::parseDataLogRecord(cursor, Date::clock::now(), id_)
                                 : PeetParser::parsePacketRecord(cursor, Date::clock::now(), id_);
    setWeather(report);
    timestamp = report->timestamp;
}

}  // namespace tessaly
