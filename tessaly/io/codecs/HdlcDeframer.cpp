#include "tessaly/io/codecs/HdlcDeframer.hpp"

#include <stdexcept>

namespace tessaly {

HdlcDeframer::HdlcDeframer(Listener& listener, float samplesPerBit)
    : listener_(listener), samplesPerBit_(samplesPerBit) {
    if (!(samplesPerBit >= 1)) throw std::invalid_argument("A bit period needs at least one tone decision");
}

void HdlcDeframer::handleBits(int64_t bitPeriods) {
    if (bitPeriods <= 0 || bitPeriods >= 8) {
        abort();
        return;
    }
    if (bitPeriods == 7) {
        handleFlag();
        return;
    }
    if (state_ == State::waiting) return;
    if (state_ == State::justSawFlag) state_ = State::decoding;
    for (int64_t i = 1; i < bitPeriods; ++i) {
        shiftIn(true);
        // A frame grown too long gives up the rest of the run with it.
        if (state_ == State::waiting) return;
    }
    // After five ones the 0 is a stuffed bit, not data.
    if (bitPeriods != 6) shiftIn(false);
}

void HdlcDeframer::shiftIn(bool one) {
    data_ = static_cast<uint8_t>((data_ >> 1) | (one ? 0x80 : 0x00));
    if (++bitCount_ == 8) handleByte();
}

void HdlcDeframer::handleByte() {
    if (!ax25Packet_) ax25Packet_.emplace();
    ax25Packet_->append(data_);
    data_ = 0;
    bitCount_ = 0;
    if (ax25Packet_->tooLarge()) abort();
}

void HdlcDeframer::handleFlag() {
    data_ = 0;
    bitCount_ = 0;
    switch (state_) {
        case State::waiting:
            state_ = State::justSawFlag;
            carrierOn();
            return;
        case State::justSawFlag:
            return;
        case State::decoding:
            break;
    }
    if (ax25Packet_) {
        // Fewer than three bytes hold nothing but (at most) a check sequence.
        const bool good = ax25Packet_->bytes().size() >= 3 && ax25Packet_->verifyChecksum();
        if (good) {
            ++decodeCount_;
            listener_.didReceive(ax25Packet_->payload());
        } else {
            listener_.didDiscard();
        }
        ax25Packet_.reset();
    }
    state_ = State::justSawFlag;
    carrierOff();
}

void HdlcDeframer::abort() {
    state_ = State::waiting;
    // What was collected can never verify; kept, it would be glued in front of
    // the next frame when only one flag separates them.
    ax25Packet_.reset();
    carrierOff();
}

void HdlcDeframer::carrierOn() {
    if (dataCarrier_) return;
    dataCarrier_ = true;
    listener_.willReceive();
}

void HdlcDeframer::carrierOff() {
    if (!dataCarrier_) return;
    dataCarrier_ = false;
    listener_.cancelReceive();
}

std::vector<Bytes> HdlcDeframer::decode(std::span<const LineSymbol> symbols) {
    struct Collector : Listener {
        std::vector<Bytes> frames;
        void willReceive() override {}
        void cancelReceive() override {}
        void didReceive(const Bytes& frame) override { frames.push_back(frame); }
    } collector;
    HdlcDeframer deframer(collector);
    // The line idled at mark for longer than any frame bit before the first symbol.
    for (int i = 0; i < 8; ++i) deframer.handleTone(LineSymbol::mark);
    for (LineSymbol symbol : symbols) deframer.handleTone(symbol);
    return std::move(collector.frames);
}

}  // namespace tessaly
