#pragma once

// Telemetry: one report of a station's sensors, five analog channels (0 to 4)
// and one channel of eight digital bits (5), filled from the "T#" payload,
// from comments and from Mic-E packets. Channel definitions (names, units,
// equation coefficients, bit senses) are stored with the values they apply to.
//
// A report is shared by reference between a packet and its copies; a
// TelemetryValue is a plain value.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/Date.hpp"

namespace tessaly {

struct TelemetryValue {
    // False for the digital bits.
    bool analog = true;
    // The raw value as received (for the bits: the byte value 0 to 255).
    double value = 0;
    std::optional<std::string> name;
    std::optional<std::string> unit;
    // The equation a·v² + b·v + c.
    std::optional<double> coefficientA;
    std::optional<double> coefficientB;
    std::optional<double> coefficientC;
    std::optional<uint8_t> bitSense;

    // a·v² + b·v + c when all three coefficients are there, else the value.
    double analogValue() const;
    // The value as a byte, truncated towards zero; a value that is not a
    // finite number reads as 0, one outside 0 to 255 as the nearer end.
    uint8_t binaryValue() const;
    // Digital: binaryValue() in base 2 without leading zeros ("101");
    // analog: analogValue() with two decimals (always a decimal point), then a
    // blank and the unit when there is one.
    std::string description() const;

    friend bool operator==(const TelemetryValue&, const TelemetryValue&) = default;
};

class TelemetryReport {
public:
    explicit TelemetryReport(Date timestamp) : timestamp(timestamp) {}

    // The sequence text as received (three characters on the wire).
    std::optional<std::string> sequence;
    Date timestamp;
    std::optional<std::string> projectTitle;
    // By channel index; grown with default channels (analog, value 0) as needed.
    std::vector<TelemetryValue> channels;

    // Every setter first grows `channels` to hold the index.
    void setChannel(std::size_t channel, TelemetryValue value);
    // The value only; the channel's other fields stay.
    void setChannelValue(std::size_t channel, double value);
    // The value, and the channel becomes digital.
    void setChannelValue(std::size_t channel, uint8_t value);
    // The text as a base-2 number, first character most significant; empty
    // text or anything but a base-2 number below 256 stores 0.
    void setChannelBits(std::size_t channel, std::string_view bitString);
    // The channel, or a default channel past the end of the list.
    TelemetryValue getChannelValue(std::size_t channel) const;

private:
    TelemetryValue& grownTo(std::size_t channel);
};

}  // namespace tessaly
