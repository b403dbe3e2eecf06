#pragma once

// HDLC deframing of 1200-baud AFSK from tone runs. The receiver never sees
// bits, only how long each tone lasted before it changed, counted in bit
// periods. NRZI makes every change a 0 bit and every further period of the
// same tone a 1 bit, so a run of n periods carries n - 1 ones and then a 0:
//
//   n = 1..5   n-1 one bits, then a 0
//   n = 6      five one bits, then a stuffed 0 (dropped)
//   n = 7      0111111 + 0: a flag (frame boundary)
//   n = 0, 8+  abort (noise, or no carrier)
//
// Bits are assembled least significant first; between two flags they make
// one AX.25 frame whose last two bytes are its check sequence (low byte first).

#include "tessaly/AX25Packet.hpp"
#include "tessaly/Bytes.hpp"
#include "tessaly/io/codecs/HdlcFramer.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tessaly {

class HdlcDeframer {
public:
    enum class State : uint8_t { waiting = 0, justSawFlag = 1, decoding = 2 };

    // Told of carrier changes and of every verified frame, synchronously from
    // handleBits().
    class Listener {
    public:
        virtual ~Listener() = default;
        // The carrier went on: a first flag after silence or an abort.
        virtual void willReceive() = 0;
        // The carrier went off: the flag that ends what followed, or an abort.
        virtual void cancelReceive() = 0;
        // A frame whose check sequence verified, without its two check bytes.
        virtual void didReceive(const Bytes& frame) = 0;
        // A frame that ended at a flag and failed its check.
        virtual void didDiscard() {}
    };

    explicit HdlcDeframer(Listener& listener) : listener_(listener) {}

    // A tone that lasted `bitPeriods` bit periods has changed.
    void handleBits(int64_t bitPeriods);

    State state() const { return state_; }
    bool dataCarrier() const { return dataCarrier_; }
    int64_t decodeCount() const { return decodeCount_; }

    // The frames (without check sequence) carried by a sequence of line
    // symbols, one per bit period, as a fresh receiver decodes them after the
    // line idled at mark.
    static std::vector<Bytes> decode(std::span<const LineSymbol> symbols);

private:
    void shiftIn(bool one);
    void handleByte();
    void handleFlag();
    void abort();
    void carrierOn();
    void carrierOff();

    Listener& listener_;
    State state_ = State::waiting;
    bool dataCarrier_ = false;
    uint8_t data_ = 0;
    int bitCount_ = 0;
    std::optional<AX25Packet> ax25Packet_;
    int64_t decodeCount_ = 0;
};

}  // namespace tessaly
