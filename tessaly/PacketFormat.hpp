#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaly {

// The wire form of a packet: the bytes of an AX.25 UI frame (radio: KISS, AGW,
// the software modem) or one line of TNC2 monitor text (APRS-IS).
enum class PacketFormat : uint8_t { AX25, TNC2 };

constexpr std::string_view toString(PacketFormat format) {
    return format == PacketFormat::AX25 ? "AX25" : "TNC2";
}

constexpr std::optional<PacketFormat> packetFormatFromString(std::string_view text) {
    if (text == "AX25") return PacketFormat::AX25;
    if (text == "TNC2") return PacketFormat::TNC2;
    return std::nullopt;
}

}  // namespace tessaly
