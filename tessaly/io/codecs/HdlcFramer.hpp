#pragma once

// HDLC framing of AX.25 frames for 1200-baud AFSK, as line symbols (one per
// bit period):
//
//   0x7E ... 0x7E | address .. information | FCS lo | FCS hi | 0x7E | 0x7E ...
//   opening flags | bit-stuffed, each byte least significant bit first    | closing flags
//
// Inside the frame a 0 follows every run of five 1 bits (bit stuffing), so
// only a flag carries six 1 bits in a row. NRZI: a 0 bit changes the tone
// (mark <-> space), a 1 bit keeps it.
//
// The line state (the tone last sent, the 1 bits in a row) carries over from
// one byte to the next and from one transmission to the next.

#include <cstdint>
#include <span>
#include <vector>

namespace tessaly {

enum class LineSymbol : uint8_t { mark = 0, space = 1 };

class HdlcFramer {
public:
    static constexpr uint8_t FLAG = 0x7E;

    // Appends the symbols of one byte's 8 bits, least significant first, and
    // the stuffed 0s among them when `stuffing` is on; returns how many.
    std::size_t appendByte(uint8_t byte, bool stuffing, std::vector<LineSymbol>& out);
    // One flag, never stuffed. It ends any run of 1 bits, so the frame after
    // it starts counting afresh.
    std::size_t appendFlag(std::vector<LineSymbol>& out);

    // A whole transmission: `openingFlags` flags, the frame followed by its
    // check sequence (low byte first), stuffed, then `closingFlags` flags.
    std::vector<LineSymbol> encode(std::span<const uint8_t> frame, int openingFlags, int closingFlags);

    LineSymbol lastSymbol() const { return lastSymbol_; }
    int consecutiveOnes() const { return consecutiveOnes_; }

private:
    void appendBit(bool one, std::vector<LineSymbol>& out);

    LineSymbol lastSymbol_ = LineSymbol::mark;
    int consecutiveOnes_ = 0;
};

}  // namespace tessaly
