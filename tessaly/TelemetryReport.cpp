/*
 * Holds the value logic of telemetry channels: turning a raw value into a calibrated number, a
 * byte or display text, and growing a report's channel list on demand so that any channel index
 * can be set. Every setter goes through grownTo, so the list never has gaps, and getChannelValue
 * gives a default channel past its end instead of growing it.
 */
#include "tessaly/TelemetryReport.hpp"

#include <fmt/format.h>

#include <cmath>

namespace tessaly {

double TelemetryValue::analogValue() const {
    // With any coefficient missing the raw value is returned unchanged; a=0, b=0.5, c=-10 and
    // v=100 give 0.5·100 − 10 = 40.
    if (!coefficientA || !coefficientB || !coefficientC) return value;
    return *coefficientA * value * value + *coefficientB * value + *coefficientC;
}

uint8_t TelemetryValue::binaryValue() const {
    // NaN, infinities, zero and negatives give 0, and values from 255 up give 255. The cast
    // truncates anything in between, so 5.9 becomes 5.
    if (!std::isfinite(value) || value <= 0) return 0;
    if (value >= 255) return 255;
    return static_cast<uint8_t>(value);
}

std::string TelemetryValue::description() const {
    if (!analog) {
        std::string bits;
        // Each low bit is inserted at the front, so 6 builds "0", "10", then "110". A zero byte
        // never enters the loop, which is why "0" is returned for it.
        for (unsigned byte = binaryValue(); byte != 0; byte >>= 1) bits.insert(bits.begin(), char('0' + (byte & 1)));
        return bits.empty() ? "0" : bits;
    }
    // fmt ignores the process locale: a decimal point, never a comma.
    std::string text = fmt::format("{:.2f}", analogValue());
    if (unit) text.append(" ").append(*unit);
    return text;
}

TelemetryValue& TelemetryReport::grownTo(std::size_t channel) {
    // Resizing fills the new places with default channels: analog, value 0.
    if (channels.size() <= channel) channels.resize(channel + 1);
    return channels[channel];
}

void TelemetryReport::setChannel(std::size_t channel, TelemetryValue value) { grownTo(channel) = std::move(value); }

// The analog flag is left alone, so a channel made digital stays digital.
void TelemetryReport::setChannelValue(std::size_t channel, double value) { grownTo(channel).value = value; }

void TelemetryReport::setChannelValue(std::size_t channel, uint8_t value) {
    TelemetryValue& target = grownTo(channel);
    target.value = value;
    target.analog = false;
}

void TelemetryReport::setChannelBits(std::size_t channel, std::string_view bitString) {
    unsigned value = 0;
    bool valid = !bitString.empty();
    for (char c : bitString) {
        // A value above 0x7F already holds eight bits, so a further character would pass 255:
        // "111111111" stores 0, while leading zeros are harmless ("000000001" stores 1).
        if ((c != '0' && c != '1') || value > 0x7F) {
            valid = false;
            break;
        }
        value = value << 1 | unsigned(c == '1');
    }
    setChannelValue(channel, static_cast<uint8_t>(valid ? value : 0));
}

TelemetryValue TelemetryReport::getChannelValue(std::size_t channel) const {
    // A copy is returned, and a missing channel is not added to the list.
    return channel < channels.size() ? channels[channel] : TelemetryValue{};
}

}  // namespace tessaly
