#pragma once

// The voice channel a station, object or item announces in its comment:
// where to call it, the repeater offset, the squelch tone or code, the
// coverage range and rarely a data rate. Stored as its description, the
// compact announcement text ("146.94 MHz T100 -060 R25m"), and read back
// with fromDescriptor().
//
// Held by reference (std::shared_ptr) by packets and entities; not
// synchronized.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tessaly/Measurement.hpp"
#include "tessaly/SquelchSystem.hpp"

namespace tessaly {

class FrequencyInfo {
public:
    FrequencyInfo(Frequency txFrequency, std::optional<Frequency> rxFrequency, std::optional<SquelchSystem> squelch,
                  Frequency offset, bool standardOffset, bool narrowband, std::optional<Length> range,
                  std::optional<int64_t> baud);
    // Only the transmit frequency, in megahertz; no offset, squelch or range.
    explicit FrequencyInfo(double txFrequencyMhz);
    // Reads announcement text; a text without exactly one frequency gives
    // 0 MHz with nothing else set. Never fails.
    static FrequencyInfo fromDescriptor(std::string_view descriptor);

    // The standard repeater offset of the band `frequency` lies in (0 MHz
    // outside every band). With a sign, its magnitude times the sign.
    static Frequency lookupStandardOffset(Frequency frequency, std::optional<int> sign = std::nullopt);

    Frequency txFrequency;
    // Not part of the text forms.
    std::optional<Frequency> rxFrequency;
    std::optional<SquelchSystem> squelch;
    // Signed: negative when the input lies below txFrequency.
    Frequency offset;
    // The band's standard offset, written "(+)" or "(-)".
    bool standardOffset;
    bool narrowband;
    std::optional<Length> range;
    std::optional<int64_t> baud;

    // The short announcement text.
    std::string description() const;

    // Transmit frequency, squelch, narrowband, offset and range equal. Nothing
    // is equal to no object.
    bool isEqual(const FrequencyInfo* other) const;
    // Transmit frequency, squelch and range equal (narrowband and offset take
    // no part).
    friend bool operator==(const FrequencyInfo& a, const FrequencyInfo& b);
};

}  // namespace tessaly
