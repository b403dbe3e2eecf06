// Feeds arbitrary text to the announcement reader, writes what it read in
// every style and reads the short form back. Nothing may crash, hang or
// leave the bounds of the text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "tessaly/FrequencyInfoFormatter.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const auto info = tessaly::FrequencyInfoFormatter::extractFrequency(text);
    if (!info) return 0;
    tessaly::FrequencyInfoFormatter formatter;
    for (auto style : {tessaly::FrequencyInfoFormatter::UnitStyle::short_,
                       tessaly::FrequencyInfoFormatter::UnitStyle::medium}) {
        formatter.unitStyle = style;
        (void)formatter.string(*info);
    }
    (void)tessaly::FrequencyInfo::fromDescriptor(info->description());
    return 0;
}
