#pragma once

// An AX.25 frame as the software modem collects and sends it, with the HDLC
// frame check sequence (CRC-16/X-25):
//
//   | addresses 14..70 | control 0x03 | PID 0xF0 | information | FCS lo | FCS hi |
//
// The register starts at 0xFFFF, bits are taken least significant first with
// the reflected polynomial 0x8408, and the result is complemented.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "tessaly/Bytes.hpp"

namespace tessaly {

class AX25Packet {
public:
    // A frame being collected that reaches this size is given up.
    static constexpr std::size_t MAX_FRAME_SIZE = 330;

    AX25Packet() = default;
    // The given bytes followed by their check sequence.
    explicit AX25Packet(std::span<const uint8_t> ax25data);

    void append(uint8_t byte) { bytes_.push_back(byte); }
    const Bytes& bytes() const { return bytes_; }
    void clear() { bytes_.clear(); }

    bool tooLarge() const { return bytes_.size() >= MAX_FRAME_SIZE; }
    // The received check sequence: the last two bytes, low byte first.
    std::optional<uint16_t> fcs() const;
    // The frame without its check sequence (unchanged below 3 bytes).
    Bytes payload() const;
    bool verifyChecksum() const;

    static Bytes appendFCS(std::span<const uint8_t> ax25data);
    static uint16_t calcCRC16CCITT(std::span<const uint8_t> payload);

private:
    Bytes bytes_;
};

}  // namespace tessaly
