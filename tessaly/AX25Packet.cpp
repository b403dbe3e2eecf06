/*
 * Computes and checks the HDLC check sequence with a 256-entry table built at compile time:
 * calcCRC16CCITT folds each byte into the register through the table, appendFCS adds the result
 * low byte first, and fcs and verifyChecksum read the last two bytes back and compare them with
 * the CRC of the bytes before them.
 */
#include "tessaly/AX25Packet.hpp"

#include <array>

namespace tessaly {

namespace {

constexpr std::array<uint16_t, 256> makeCrcTable() {
    std::array<uint16_t, 256> table{};
    // Each entry is the register after eight reflected shift steps on one byte value, so the main
    // loop handles a whole byte per look-up.
    for (unsigned byte = 0; byte < 256; ++byte) {
        uint16_t reg = static_cast<uint16_t>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            reg = (reg & 1) ? static_cast<uint16_t>((reg >> 1) ^ 0x8408) : static_cast<uint16_t>(reg >> 1);
        }
        table[byte] = reg;
    }
    return table;
}

constexpr auto kCrcTable = makeCrcTable();

}  // namespace

AX25Packet::AX25Packet(std::span<const uint8_t> ax25data) : bytes_(appendFCS(ax25data)) {}

std::optional<uint16_t> AX25Packet::fcs() const {
    if (bytes_.size() < 2) return std::nullopt;
    return static_cast<uint16_t>(bytes_[bytes_.size() - 1] * 256 + bytes_[bytes_.size() - 2]);
}

Bytes AX25Packet::payload() const {
    if (bytes_.size() < 3) return bytes_;
    return Bytes(bytes_.begin(), bytes_.end() - 2);
}

bool AX25Packet::verifyChecksum() const {
    auto received = fcs();
    if (!received) return false;
    std::span<const uint8_t> body(bytes_);
    // At exactly two bytes the body is the whole buffer, so the CRC is taken over the same two
    // bytes that fcs reads as the received value.
    if (bytes_.size() >= 3) body = body.first(bytes_.size() - 2);
    return calcCRC16CCITT(body) == *received;
}

Bytes AX25Packet::appendFCS(std::span<const uint8_t> ax25data) {
    Bytes out(ax25data.begin(), ax25data.end());
    uint16_t crc = calcCRC16CCITT(ax25data);
    out.push_back(static_cast<uint8_t>(crc & 0xFF));
    out.push_back(static_cast<uint8_t>(crc >> 8));
    return out;
}

uint16_t AX25Packet::calcCRC16CCITT(std::span<const uint8_t> payload) {
    uint16_t reg = 0xFFFF;
    for (uint8_t byte : payload) {
        // The register's low byte xor the input byte picks the entry, and the register moves right
        // by a whole byte, as the reflected table expects.
        reg = static_cast<uint16_t>((reg >> 8) ^ kCrcTable[(reg ^ byte) & 0xFF]);
    }
    return static_cast<uint16_t>(~reg);
}

}  // namespace tessaly
