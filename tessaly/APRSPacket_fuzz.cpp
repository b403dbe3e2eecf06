// Feeds arbitrary bytes to the packet decoder as a TNC2 line and as an AX.25
// frame, and re-encodes whatever decodes. Decoding may throw the framework's
// errors; anything else (a crash, a sanitizer report, a hang, a leak) is a bug.

#include <cstddef>
#include <cstdint>
#include <span>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/Errors.hpp"

namespace {

void exercise(std::span<const uint8_t> bytes, tessaly::PacketFormat format) {
    std::shared_ptr<tessaly::APRSPacket> packet;
    try {
        packet = tessaly::APRSPacket::fromData(bytes, format);
    } catch (const tessaly::Error&) {
        return;
    }
    (void)packet->description();
    (void)packet->nextDigipeater();
    for (auto as : {tessaly::PacketFormat::TNC2, tessaly::PacketFormat::AX25}) {
        try {
            (void)packet->toBytes(as);
        } catch (const tessaly::Error&) {
        }
    }
    auto copy = tessaly::APRSPacket::copy(*packet);
    (void)copy->tnc2format();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The first byte chooses the form, so one corpus serves both readers.
    if (size == 0) return 0;
    const auto format = (data[0] & 1) ? tessaly::PacketFormat::AX25 : tessaly::PacketFormat::TNC2;
    exercise(std::span<const uint8_t>(data + 1, size - 1), format);
    return 0;
}
