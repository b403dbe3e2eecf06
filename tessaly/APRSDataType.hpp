#pragma once

// The APRS data type identifier: the first byte of every payload.
//
//   payload = | identifier (1 byte) | type-specific fields ... |
//
// Identifiers that no decoder claims are read as status text, identifier
// included.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// What a packet describes, derived from its data type.
enum class PacketClassification : int { unsupported = 0, station = 1, object = 2, message = 3, query = 4 };

std::string_view toString(PacketClassification classification);
std::optional<PacketClassification> packetClassificationFromRaw(int rawValue);
inline constexpr std::array<PacketClassification, 5> allPacketClassifications{
    PacketClassification::unsupported, PacketClassification::station, PacketClassification::object,
    PacketClassification::message, PacketClassification::query};

enum class APRSDataType : uint8_t {
    MIC_E_REV0 = 0x1C,
    MIC_E_OLD_REV0 = 0x1D,
    POSITION = 0x21,
    UNUSED_34 = 0x22,
    PEET_BROS_WX = 0x23,
    RAW_GPS = 0x24,
    DFJR = 0x25,
    RESERVED_MAP_FEATURE = 0x26,
    MIC_E_OLD_TMD700 = 0x27,
    UNUSED_40 = 0x28,
    ITEM = 0x29,
    PEET_BROS_WX2 = 0x2A,
    RESERVED_SHELTER_DATA = 0x2B,
    INVALID = 0x2C,
    UNUSED_45 = 0x2D,
    RESERVED_SPACE_WEATHER = 0x2E,
    POSITION_TSTAMP = 0x2F,
    MESSAGE = 0x3A,
    OBJECT = 0x3B,
    STATION_CAPABILITIES = 0x3C,
    POSITION_MSG = 0x3D,
    STATUS = 0x3E,
    QUERY = 0x3F,
    POSITION_TSTAMP_MSG = 0x40,
    TELEMETRY = 0x54,
    MAIDENHEAD_BEACON = 0x5B,
    UNUSED_92 = 0x5C,
    UNUSED_93 = 0x5D,
    UNUSED_94 = 0x5E,
    WEATHER_REPORT = 0x5F,
    MIC_E = 0x60,
    USER_DEFINED = 0x7B,
    XX_TNC_STREAM_SWITCH_124 = 0x7C,
    THIRD_PARTY_TRAFFIC = 0x7D,
    XX_TNC_STREAM_SWITCH_126 = 0x7E,
};

// The 35 cases in identifier order.
extern const std::array<APRSDataType, 35> allAPRSDataTypes;

namespace detail {
// Indexed by byte: 1 where the byte is an identifier.
extern const std::array<bool, 256> isDataTypeIdentifier;
}  // namespace detail

// The case with this identifier byte, or nothing for any other byte.
inline std::optional<APRSDataType> dataTypeFromRaw(uint8_t rawValue) {
    if (!detail::isDataTypeIdentifier[rawValue]) return std::nullopt;
    return static_cast<APRSDataType>(rawValue);
}

constexpr uint8_t rawValue(APRSDataType type) { return static_cast<uint8_t>(type); }
// The identifier as a one-character text (the byte as the character's code point, UTF-8).
std::string dataTypeChar(APRSDataType type);
// The case name, e.g. "POSITION", "RAW_GPS".
std::string_view toString(APRSDataType type);
std::optional<APRSDataType> dataTypeFromString(std::string_view name);

constexpr bool isMicE(APRSDataType type) {
    return type == APRSDataType::MIC_E_REV0 || type == APRSDataType::MIC_E_OLD_REV0 ||
           type == APRSDataType::MIC_E_OLD_TMD700 || type == APRSDataType::MIC_E;
}

// True exactly for the unused and reserved identifiers and INVALID.
bool isHidden(APRSDataType type);
PacketClassification classification(APRSDataType type);

}  // namespace tessaly

template <>
struct std::hash<tessaly::APRSDataType> {
    std::size_t operator()(tessaly::APRSDataType type) const noexcept { return static_cast<uint8_t>(type); }
};
