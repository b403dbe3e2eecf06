// APRS weather fields: one letter followed by a fixed number of characters,
// in any order, after the timestamp of a positionless report ("_") or after
// the position and wind ("ccc/sss") of a weather-symbol packet:
//
//   c220 s004 g005 t077 r001 p002 P003 h50 b09900 L123 s002 #123 [signature]
//   c dir (deg)  s wind (mph)  g gust (mph)  t temp (F, "-05")  r/p/P rain (0.01")
//   h humidity (%, 00 = 100)  b pressure (0.1 mbar)  L/l luminosity (W/m2, l = +1000)
//   second s: snow (")  # raw rain counter
//
// "..." or blanks mean no value. A letter is read at most once ("s" twice);
// the first other character ends the fields.

#include <cmath>
#include <cstdio>
#include <string>

#include "tessaly/APRSDataExtension.hpp"
#include "tessaly/APRSPacket.hpp"
#include "tessaly/APRSPosition.hpp"
#include "tessaly/BufferCursor.hpp"
#include "tessaly/Device.hpp"
#include "tessaly/Symbol.hpp"
#include "tessaly/WeatherReport.hpp"
#include "tessaly/WeatherStationIdentification.hpp"

namespace tessaly {

namespace {

void appendText(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// "%0<width>.0f": whole number, exact halves to even, zero-padded, never cut.
// No decimal separator is written, so the locale cannot change the text.
void appendNumber(Bytes& out, char letter, double value, int width) {
    char buffer[48];
    const int n = std::snprintf(buffer, sizeof buffer, "%c%0*.0f", letter, width, value);
    if (n > 0) appendText(out, std::string_view(buffer, std::min<std::size_t>(std::size_t(n), sizeof buffer - 1)));
}

void appendNumberOrDots(Bytes& out, char letter, const std::optional<double>& value) {
    if (value) {
        appendNumber(out, letter, *value, 3);
    } else {
        out.push_back(static_cast<uint8_t>(letter));
        appendText(out, "...");
    }
}

// The temperature field also takes a minus sign before two characters.
std::optional<double> parseTemperature(std::string_view text) {
    if (!text.empty() && text.front() == '-') {
        const auto value = parseFieldValue(text.substr(1));
        if (!value) return std::nullopt;
        return -*value;
    }
    return parseFieldValue(text);
}

}  // namespace

void APRSPacket::decodeWeather(BufferCursor& cursor) {
    // Each letter is taken out once read; "s" is listed twice (wind, then snow).
    std::string letters = "csgtrpPhbLls#";
    bool sawSpeed = false;
    for (;;) {
        const std::optional<char32_t> peeked = cursor.peekChar();
        const char32_t next = peeked.value_or(U' ');
        if (next > 0x7F) break;
        const std::size_t at = letters.find(static_cast<char>(next));
        if (at == std::string::npos) break;
        if (!weather_) setWeather(std::make_shared<WeatherReport>(id_, timestamp));

        const char letter = static_cast<char>(cursor.nextByte());
        letters.erase(at, 1);
        const int width = letter == 'h' ? 2 : (letter == 'b' ? 5 : 3);
        const std::string text = cursor.nextChars(width, false);
        const std::optional<double> value = letter == 't' ? parseTemperature(text) : parseFieldValue(text);

        WeatherReport& report = *weather_;
        switch (letter) {
            case 'c':
                if (value) report.windDirection = *value;
                break;
            case 's':
                if (value) (sawSpeed ? report.snowfall : report.windSpeed) = *value;
                sawSpeed = true;
                break;
            case 'g':
                if (value) report.windGust = *value;
                break;
            case 't':
                if (value) report.temperature = *value;
                break;
            case 'r':
                if (value) report.rainfallLastHour = *value / 100;
                break;
            case 'p':
                if (value) report.rainfall24Hours = *value / 100;
                break;
            case 'P':
                if (value) report.rainfallSinceMidnight = *value / 100;
                break;
            case 'h':
                if (value) report.humidity = *value == 0 ? 100 : *value;
                break;
            case 'b':
                if (value) report.barometricPressure = *value / 10;
                break;
            case 'L':
                if (value) report.luminosity = *value;
                break;
            case 'l':
                if (value) report.luminosity = *value + 1000;
                break;
            case '#':
                if (value) report.rainfallRaw = *value;
                break;
            default:
                break;
        }
    }
    if (!weather_ || device) return;

    cursor.mark();
    const auto identity = identifyWeatherStation(cursor);
    std::shared_ptr<const Device> found = identity ? deviceFromWeatherStation(*identity) : nullptr;
    if (found) {
        device = std::move(found);
        cursor.clearMark();
    } else {
        cursor.rewind();
    }
}

std::shared_ptr<const Device> APRSPacket::deviceFromWeatherStation(const WeatherStationIdentity& identity) {
    return std::make_shared<const Device>(identity.vendor, identity.model, identity.deviceClass);
}

void APRSPacket::decodeWind(std::string_view text) {
    if (!weather_) setWeather(std::make_shared<WeatherReport>(id_, timestamp));
    WeatherReport& report = *weather_;
    const std::size_t slash = text.find('/');
    if (const auto direction = parseFieldValue(text.substr(0, slash))) report.windDirection = *direction;
    if (slash == std::string_view::npos) return;
    std::string_view speedText = text.substr(slash + 1);
    // Only two parts are meant; a second "/" leaves the speed unread.
    if (speedText.find('/') != std::string_view::npos) return;
    if (const auto windSpeed = parseFieldValue(speedText)) report.windSpeed = *windSpeed;
}

void APRSPacket::encodeWeather(Bytes& out, const WeatherReport& report) const {
    if (compressedPosition) {
        appendNumberOrDots(out, 'c', report.windDirection);
        appendNumberOrDots(out, 's', report.windSpeed);
    }
    appendNumberOrDots(out, 'g', report.windGust);
    appendNumberOrDots(out, 't', report.temperature);
    if (report.rainfallLastHour) appendNumber(out, 'r', *report.rainfallLastHour * 100, 3);
    if (report.rainfall24Hours) appendNumber(out, 'p', *report.rainfall24Hours * 100, 3);
    if (report.luminosity) {
        if (*report.luminosity < 1000) {
            appendNumber(out, 'L', *report.luminosity, 3);
        } else {
            appendNumber(out, 'l', *report.luminosity - 1000, 3);
        }
    } else if (report.rainfallSinceMidnight) {
        appendNumber(out, 'P', *report.rainfallSinceMidnight * 100, 3);
    }
    if (report.humidity) {
        if (*report.humidity >= 100) {
            appendText(out, "h00");
        } else {
            appendNumber(out, 'h', *report.humidity, 2);
        }
    }
    if (report.barometricPressure) appendNumber(out, 'b', *report.barometricPressure * 10, 5);
    if (report.snowfall) appendNumber(out, 's', *report.snowfall, 3);
    if (report.rainfallRaw) appendNumber(out, '#', *report.rainfallRaw, 3);
}

void APRSPacket::applyWeatherRule() {
    switch (dataType) {
        case APRSDataType::POSITION:
        case APRSDataType::POSITION_MSG:
        case APRSDataType::POSITION_TSTAMP:
        case APRSDataType::POSITION_TSTAMP_MSG: {
            const bool primary = !symbol || symbol->table().starts_with(static_cast<char>(Symbol::primaryTable));
            symbol = primary ? Symbol::weatherStation() : Symbol::weatherSite();
            break;
        }
        default:
            break;
    }
    if (weather_->windDirection && weather_->windSpeed) {
        dataExtensions = {APRSDataExtension::windDirectionAndSpeed(
            *weather_->windDirection, *weather_->windSpeed * kMetresPerSecondPerMilePerHour)};
    }
}

void APRSPacket::adoptWeatherId() {
    if (weather_) weather_->id = id_;
}

}  // namespace tessaly
