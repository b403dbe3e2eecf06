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

#include <cmath>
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

    // `samplesPerBit` is how many tone decisions handleTone() gets per bit
    // period (at least 1).
    explicit HdlcDeframer(Listener& listener, float samplesPerBit = 1);

    // One tone decision. A change of tone ends the run in progress, which
    // lasted its decisions / samplesPerBit bit periods, rounded half away from
    // zero; a change after less than half a bit period is a glitch and counts
    // as part of the run in progress.
    void handleTone(LineSymbol tone) {
        if (tone != currentFreq_) {
            const auto bits = static_cast<int64_t>(std::round(static_cast<float>(samplesThisFreq_) / samplesPerBit_));
            if (bits >= 1) {
                handleBits(bits);
                currentFreq_ = tone;
                samplesThisFreq_ = 0;
            }
        }
        // Any run this long has long since aborted; the cap keeps the count exact in a float.
        if (samplesThisFreq_ < kLongestRun) ++samplesThisFreq_;
    }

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
    static constexpr int64_t kLongestRun = int64_t{1} << 24;

    void shiftIn(bool one);
    void handleByte();
    void handleFlag();
    void abort();
    void carrierOn();
    void carrierOff();

    Listener& listener_;
    float samplesPerBit_;
    LineSymbol currentFreq_ = LineSymbol::mark;
    int64_t samplesThisFreq_ = 0;
    State state_ = State::waiting;
    bool dataCarrier_ = false;
    uint8_t data_ = 0;
    int bitCount_ = 0;
    std::optional<AX25Packet> ax25Packet_;
    int64_t decodeCount_ = 0;
};

}  // namespace tessaly
