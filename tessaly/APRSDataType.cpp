/*
 * Keeps one table row per data type with its name, hidden flag and classification. A 256-entry
 * byte-to-row index built at compile time serves toString, isHidden and classification. The
 * identifier set and the list of all cases come from the same rows, so each row must appear once
 * and the counts of 35 must agree. Name lookup scans the rows, and classifications map to text and
 * from raw numbers.
 */
#include "tessaly/APRSDataType.hpp"

namespace tessaly {

namespace {

using C = PacketClassification;

// One data type's properties, as read by toString, isHidden and classification.
struct Row {
    APRSDataType type;
    std::string_view name;
    bool hidden;
    PacketClassification classification;
};

// Rows are in ascending identifier order, one per enumerator. INVALID is at index 13, and rowOf
// falls back to that index.
constexpr std::array<Row, 35> kRows{{
    {APRSDataType::MIC_E_REV0, "MIC_E_REV0", false, C::station},
    {APRSDataType::MIC_E_OLD_REV0, "MIC_E_OLD_REV0", false, C::station},
    {APRSDataType::POSITION, "POSITION", false, C::station},
    {APRSDataType::UNUSED_34, "UNUSED_34", true, C::unsupported},
    {APRSDataType::PEET_BROS_WX, "PEET_BROS_WX", false, C::station},
    {APRSDataType::RAW_GPS, "RAW_GPS", false, C::station},
    {APRSDataType::DFJR, "DFJR", false, C::unsupported},
    {APRSDataType::RESERVED_MAP_FEATURE, "RESERVED_MAP_FEATURE", true, C::unsupported},
    {APRSDataType::MIC_E_OLD_TMD700, "MIC_E_OLD_TMD700", false, C::station},
    {APRSDataType::UNUSED_40, "UNUSED_40", true, C::unsupported},
    {APRSDataType::ITEM, "ITEM", false, C::object},
    {APRSDataType::PEET_BROS_WX2, "PEET_BROS_WX2", false, C::station},
    {APRSDataType::RESERVED_SHELTER_DATA, "RESERVED_SHELTER_DATA", true, C::unsupported},
    {APRSDataType::INVALID, "INVALID", true, C::unsupported},
    {APRSDataType::UNUSED_45, "UNUSED_45", true, C::unsupported},
    {APRSDataType::RESERVED_SPACE_WEATHER, "RESERVED_SPACE_WEATHER", true, C::unsupported},
    {APRSDataType::POSITION_TSTAMP, "POSITION_TSTAMP", false, C::station},
    {APRSDataType::MESSAGE, "MESSAGE", false, C::message},
    {APRSDataType::OBJECT, "OBJECT", false, C::object},
    {APRSDataType::STATION_CAPABILITIES, "STATION_CAPABILITIES", false, C::station},
    {APRSDataType::POSITION_MSG, "POSITION_MSG", false, C::station},
    {APRSDataType::STATUS, "STATUS", false, C::station},
    {APRSDataType::QUERY, "QUERY", false, C::query},
    {APRSDataType::POSITION_TSTAMP_MSG, "POSITION_TSTAMP_MSG", false, C::station},
    {APRSDataType::TELEMETRY, "TELEMETRY", false, C::station},
    {APRSDataType::MAIDENHEAD_BEACON, "MAIDENHEAD_BEACON", false, C::unsupported},
    {APRSDataType::UNUSED_92, "UNUSED_92", true, C::unsupported},
    {APRSDataType::UNUSED_93, "UNUSED_93", true, C::unsupported},
    {APRSDataType::UNUSED_94, "UNUSED_94", true, C::unsupported},
    {APRSDataType::WEATHER_REPORT, "WEATHER_REPORT", false, C::station},
    {APRSDataType::MIC_E, "MIC_E", false, C::station},
    {APRSDataType::USER_DEFINED, "USER_DEFINED", false, C::unsupported},
    {APRSDataType::XX_TNC_STREAM_SWITCH_124, "XX_TNC_STREAM_SWITCH_124", true, C::unsupported},
    {APRSDataType::THIRD_PARTY_TRAFFIC, "THIRD_PARTY_TRAFFIC", false, C::unsupported},
    {APRSDataType::XX_TNC_STREAM_SWITCH_126, "XX_TNC_STREAM_SWITCH_126", true, C::unsupported},
}};

// Row index by identifier byte; -1 for bytes that are no identifier.
constexpr std::array<int8_t, 256> makeIndex() {
    // Every byte starts at -1, so a byte with no row reads as missing. An int8_t can hold every
    // row index because there are fewer than 128 rows.
    std::array<int8_t, 256> index{};
    for (auto& i : index) i = -1;
    // If a byte appeared in two rows, the later row's index would win.
    for (std::size_t i = 0; i < kRows.size(); ++i) index[static_cast<uint8_t>(kRows[i].type)] = static_cast<int8_t>(i);
    return index;
}

constexpr auto kIndex = makeIndex();

constexpr const Row& rowOf(APRSDataType type) {
    // Every enumerator has a row; a value cast from an unknown byte falls back to INVALID.
    int8_t i = kIndex[static_cast<uint8_t>(type)];
    // 13 is the position of the INVALID row in kRows, so moving rows above it changes the
    // fallback.
    return kRows[i >= 0 ? static_cast<std::size_t>(i) : 13];
}

constexpr std::array<bool, 256> makeIdentifierSet() {
    // Value-initialisation leaves every byte false. Only the bytes of rows are set, and
    // dataTypeFromRaw rejects all the others.
    std::array<bool, 256> set{};
    for (const auto& row : kRows) set[static_cast<uint8_t>(row.type)] = true;
    return set;
}

constexpr std::array<APRSDataType, 35> makeAllCases() {
    std::array<APRSDataType, 35> all{};
    // Copies the types in row order, which is identifier order.
    for (std::size_t i = 0; i < kRows.size(); ++i) all[i] = kRows[i].type;
    return all;
}

}  // namespace

const std::array<APRSDataType, 35> allAPRSDataTypes = makeAllCases();

namespace detail {
const std::array<bool, 256> isDataTypeIdentifier = makeIdentifierSet();
}  // namespace detail

std::string_view toString(PacketClassification classification) {
    switch (classification) {
        case C::unsupported: return "unsupported";
        case C::station: return "station";
        case C::object: return "object";
        case C::message: return "message";
        case C::query: return "query";
    }
    // Reached only for a value outside the five enumerators, such as one cast from an unchecked
    // number.
    return "unsupported";
}

std::optional<PacketClassification> packetClassificationFromRaw(int rawValue) {
    // Accepts exactly 0 to 4, the raw values of the five enumerators. Anything else, such as -1 or
    // 5, gives nothing.
    if (rawValue < 0 || rawValue > 4) return std::nullopt;
    return static_cast<PacketClassification>(rawValue);
}

std::string dataTypeChar(APRSDataType type) {
    const auto byte = static_cast<uint8_t>(type);
    // Every identifier is below 0x80, so its code point is one UTF-8 byte.
    return std::string(1, static_cast<char>(byte));
}

std::string_view toString(APRSDataType type) { return rowOf(type).name; }

// An exact, case-sensitive match found by a linear scan of the rows. An unknown name gives
// nothing.
std::optional<APRSDataType> dataTypeFromString(std::string_view name) {
    for (const auto& row : kRows) {
        if (row.name == name) return row.type;
    }
    return std::nullopt;
}

bool isHidden(APRSDataType type) { return rowOf(type).hidden; }

PacketClassification classification(APRSDataType type) { return rowOf(type).classification; }

}  // namespace tessaly
