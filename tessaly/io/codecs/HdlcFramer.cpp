/*
 * Turns bytes into NRZI line symbols, inserting a 0 after five 1s inside a frame. Flags take the
 * same byte path unstuffed and then clear the count of 1s. encode wraps the frame and its
 * AX25Packet check sequence in the requested flags, carrying on from the tone and count left by
 * earlier calls.
 */
#include "tessaly/io/codecs/HdlcFramer.hpp"

#include "tessaly/AX25Packet.hpp"

namespace tessaly {

void HdlcFramer::appendBit(bool one, std::vector<LineSymbol>& out) {
    if (!one) lastSymbol_ = lastSymbol_ == LineSymbol::mark ? LineSymbol::space : LineSymbol::mark;
    out.push_back(lastSymbol_);
}

std::size_t HdlcFramer::appendByte(uint8_t byte, bool stuffing, std::vector<LineSymbol>& out) {
    const std::size_t before = out.size();
    for (int i = 0; i < 8; ++i) {
        const bool one = (byte >> i) & 1;
        appendBit(one, out);
        if (!stuffing) continue;
        if (!one) {
            consecutiveOnes_ = 0;
            continue;
        }
        // Take 0xFF from a count of 0: five 1s, a stuffed 0, then three 1s, giving 9 symbols and a
        // count of 3.
        if (++consecutiveOnes_ >= 5) {
            appendBit(false, out);
            consecutiveOnes_ = 0;
        }
    }
    return out.size() - before;
}

std::size_t HdlcFramer::appendFlag(std::vector<LineSymbol>& out) {
    const std::size_t count = appendByte(FLAG, false, out);
    // A receiver restarts its count of 1 bits at every flag; carrying ours
    // across one would stuff a 0 where the receiver takes it for data.
    consecutiveOnes_ = 0;
    return count;
}

std::vector<LineSymbol> HdlcFramer::encode(std::span<const uint8_t> frame, int openingFlags, int closingFlags) {
    const AX25Packet withFcs(frame);
    std::vector<LineSymbol> out;
    // Negative flag counts add nothing here, and their loops run zero times.
    const auto flags = static_cast<std::size_t>((openingFlags > 0 ? openingFlags : 0) + (closingFlags > 0 ? closingFlags : 0));
    out.reserve(flags * 8 + withFcs.bytes().size() * 10);
    for (int i = 0; i < openingFlags; ++i) appendFlag(out);
    for (uint8_t byte : withFcs.bytes()) appendByte(byte, true, out);
    for (int i = 0; i < closingFlags; ++i) appendFlag(out);
    return out;
}

}  // namespace tessaly
