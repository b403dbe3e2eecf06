/*
 * Builds and compares voice-channel announcements and maps a frequency to its band's standard
 * repeater offset. Text is read through FrequencyInfoFormatter's parser in fromDescriptor and
 * written by its shared short-style instance in description.
 */
#include "tessaly/FrequencyInfo.hpp"

#include <cmath>
#include <string>

#include "tessaly/FrequencyInfoFormatter.hpp"

namespace tessaly {

FrequencyInfo::FrequencyInfo(Frequency txFrequency, std::optional<Frequency> rxFrequency,
                             std::optional<SquelchSystem> squelch, Frequency offset, bool standardOffset,
                             bool narrowband, std::optional<Length> range, std::optional<int64_t> baud)
    : txFrequency(txFrequency),
      rxFrequency(rxFrequency),
      squelch(squelch),
      offset(offset),
      standardOffset(standardOffset),
      narrowband(narrowband),
      range(range),
      baud(baud) {}

FrequencyInfo::FrequencyInfo(double txFrequencyMhz)
    : FrequencyInfo(megahertz(txFrequencyMhz), std::nullopt, std::nullopt, hertz(0), false, false, std::nullopt,
                    std::nullopt) {}

FrequencyInfo FrequencyInfo::fromDescriptor(std::string_view descriptor) {
    // Text the formatter rejects, such as one holding two frequencies or none, falls back to 0 MHz
    // with nothing else set instead of an empty result.
    if (auto info = FrequencyInfoFormatter::frequency(descriptor)) return *info;
    return FrequencyInfo(0.0);
}

Frequency FrequencyInfo::lookupStandardOffset(Frequency frequency, std::optional<int> sign) {
    struct Band {
        double low;
        double high;  // exclusive
        Frequency offset;
    };
    // First band containing the frequency wins; overlapping bands are
    // therefore reached only above the end of the band before them.
    static constexpr Band kBands[] = {
        {144, 149, kilohertz(600)},    {220, 223, megahertz(1)},   {222, 226, megahertz(-1.6)},
        {420, 431, megahertz(5)},      {440, 513, megahertz(5)},   {698, 807, megahertz(30)},
        {806, 897, megahertz(-45)},    {896, 941, megahertz(-39)},
    };
    const double x = frequency.valueIn(FrequencyUnit::megahertz);
    Frequency offset = megahertz(0);
    // The 10 m repeater range is checked ahead of the table, with both ends included: 29.62 MHz
    // gives -100 kHz.
    if (x >= 29.5 && x <= 29.7) {
        offset = kilohertz(-100);
    } else {
        for (const Band& band : kBands) {
            if (x >= band.low && x < band.high) {
                offset = band.offset;
                break;
            }
        }
    }
    // Only the magnitude is kept, so the sign replaces the table's own: 850 MHz with +1 gives +45
    // MHz, and 146.94 MHz with -1 gives -600 kHz. Without a sign the table's signed value stands.
    if (sign) offset.value = std::fabs(offset.value) * *sign;
    return offset;
}

std::string FrequencyInfo::description() const { return FrequencyInfoFormatter::shared().string(*this); }

bool FrequencyInfo::isEqual(const FrequencyInfo* other) const {
    // rxFrequency, standardOffset and baud take no part here either.
    return other != nullptr && *this == *other && narrowband == other->narrowband && offset == other->offset;
}

bool operator==(const FrequencyInfo& a, const FrequencyInfo& b) {
    return a.txFrequency == b.txFrequency && a.squelch == b.squelch && a.range == b.range;
}

}  // namespace tessaly
