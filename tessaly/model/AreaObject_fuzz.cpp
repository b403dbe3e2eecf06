// Feeds arbitrary text to the area-object descriptor reader: it may not crash,
// and whatever it accepts must write a descriptor that it accepts again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tessaly/model/AreaObject.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto area = tessaly::AreaObject::fromDescriptor(text);
    if (!area) return 0;
    if (area->description() != text) std::abort();
    const std::string written = area->generateDescriptor();
    const auto again = tessaly::AreaObject::fromDescriptor(written);
    if (!again || again->shape() != area->shape() || again->color() != area->color()) std::abort();
    area->setLineWidth(area->lineWidth());
    return 0;
}
