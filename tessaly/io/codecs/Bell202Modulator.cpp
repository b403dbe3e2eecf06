/*
 * Turns AX.25 frame bytes into Bell 202 audio and hands it to an AudioOutput. The HdlcFramer turns
 * each byte or flag into NRZI line symbols in a scratch list. appendBitPeriod renders each symbol
 * as one bit period of sine at the mark or space increment, while a separate bit clock decides how
 * many samples that period gets. Oscillator, bit clock and framer state are members, so
 * consecutive calls continue one unbroken waveform.
 */
#include "tessaly/io/codecs/Bell202Modulator.hpp"

#include "tessaly/AX25Packet.hpp"
#include "tessaly/Errors.hpp"
#include "tessaly/io/codecs/SampleRate.hpp"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

namespace tessaly {

namespace {

constexpr float kTwoPiMark = 7539.822f;    // 2 pi x 1200 Hz
constexpr float kTwoPiSpace = 13823.007f;  // 2 pi x 2200 Hz

}  // namespace

Bell202Modulator::Bell202Modulator(std::weak_ptr<ChannelDelegate> delegate, std::shared_ptr<AudioOutput> output,
                                   double sampleRate, const AX25Settings& ax25, float freqPTT)
    : delegate_(std::move(delegate)),
      output_(std::move(output)),
      ax25_(ax25),
      audioSampleRate_(static_cast<float>(sampleRate)),
      freqPTT_(freqPTT),
      channels_(freqPTT > 0 ? 2 : 1) {
    checkedSampleRate(sampleRate);
    // A keying tone of 0 or below passes this check and means none; NaN, or a tone at or above
    // half the rate, is rejected.
    if (!std::isfinite(freqPTT) || freqPTT >= sampleRate / 2) {
        throw ConnectionError::ioFailed(fmt::format("Unsupported keying tone {} Hz", freqPTT));
    }
    if (!output_) throw std::invalid_argument("A modulator needs an audio output");
    // Radians per sample: at 48 kHz the mark increment is 2 pi x 1200 / 48000, about 0.157.
    phaseIncMark_ = kTwoPiMark / audioSampleRate_;
    phaseIncSpace_ = kTwoPiSpace / audioSampleRate_;
    // The bit clock uses the mark increment because 1200 baud equals the mark frequency, so it
    // gains 2 pi per bit. That gives 40 samples a bit at 48 kHz and an average of 36.75 at 44.1
    // kHz.
    phaseIncSymbol_ = kTwoPiMark / audioSampleRate_;
    phaseIncPTT_ = freqPTT_ * TWO_PI / audioSampleRate_;
    symbols_.reserve(16);
}

void Bell202Modulator::start() {
    if (running_) return;
    // running_ is set only after the output starts, so a start that throws leaves the modulator
    // stopped.
    output_->start();
    running_ = true;
}

void Bell202Modulator::stop() {
    if (!running_) return;
    output_->stop();
    running_ = false;
}

int Bell202Modulator::openingFlags() const {
    // A txDelay of 30 is 300 ms, and 0.3 x 150 gives 45 flags; the cast truncates any fraction.
    const int flags = static_cast<int>(ax25_.txDelay / 100.0 * BYTES_PER_SECOND);
    // A receiver finds a frame start at a flag's closing 0, a change from the
    // tone before it; after silence the first flag's leading 0 is no visible
    // change, so that flag only sets the tone and a second one starts the frame.
    return flags > 1 ? flags : 2;
}

// A txTail of 0 still gives the one flag that ends the frame.
int Bell202Modulator::closingFlags() const { return 1 + static_cast<int>(ax25_.txTail / 100.0 * BYTES_PER_SECOND); }

void Bell202Modulator::appendBitPeriod(Symbol tone, SampleBuffer& into) {
    const float step = tone == Symbol::mark ? phaseIncMark_ : phaseIncSpace_;
    // Samples are emitted until the bit clock reaches 2 pi, and subtracting 2 pi afterwards keeps
    // the overshoot. At 44.1 kHz this makes periods of 37 and 36 samples that average 36.75.
    // Wrapping the oscillator phase keeps float precision from drifting.
    while (symbolPhase_ < TWO_PI) {
        into.append(std::sin(ddsPhase_));
        ddsPhase_ += step;
        symbolPhase_ += phaseIncSymbol_;
        if (ddsPhase_ > TWO_PI) ddsPhase_ -= TWO_PI;
    }
    symbolPhase_ -= TWO_PI;
}

void Bell202Modulator::appendSymbols(std::size_t from, SampleBuffer& into) {
    for (std::size_t i = from; i < symbols_.size(); ++i) appendBitPeriod(symbols_[i], into);
    symbols_.clear();
}

uint32_t Bell202Modulator::modulate(uint8_t byte, bool stuffing, SampleBuffer& into) {
    const std::size_t before = into.count();
    symbols_.clear();
    // Flags go through appendFlag unstuffed, because stuffing would break their run of six ones;
    // frame bytes are stuffed.
    if (!stuffing && byte == HdlcFramer::FLAG) {
        framer_.appendFlag(symbols_);
    } else {
        framer_.appendByte(byte, stuffing, symbols_);
    }
    appendSymbols(0, into);
    return static_cast<uint32_t>(into.count() - before);
}

std::shared_ptr<PcmBuffer> Bell202Modulator::createBuffer(std::span<const uint8_t> bytes) {
    const AX25Packet frame(bytes);
    SampleBuffer samples;
    // At 48 kHz this is 192, and the <= loop appends 193 zero samples.
    const auto silence = static_cast<int>(audioSampleRate_ * 0.004f);
    for (int i = 0; i <= silence; ++i) samples.append(0);
    for (int i = 0, n = openingFlags(); i < n; ++i) modulate(HdlcFramer::FLAG, false, samples);
    for (uint8_t byte : frame.bytes()) modulate(byte, true, samples);
    for (int i = 0, n = closingFlags(); i < n; ++i) modulate(HdlcFramer::FLAG, false, samples);

    auto buffer = std::make_shared<PcmBuffer>();
    buffer->sampleRate = audioSampleRate_;
    // The length is read before the samples are moved out, and the keying channel is made that
    // long. Its phase starts at 0 on each transmission, unlike the data tone.
    const std::size_t length = samples.count();
    buffer->channels.push_back(std::move(samples.data));
    if (freqPTT_ > 0) {
        std::vector<float> tone(length);
        float phase = 0;
        for (float& sample : tone) {
            sample = std::sin(phase);
            phase += phaseIncPTT_;
            if (phase > TWO_PI) phase -= TWO_PI;
        }
        buffer->channels.push_back(std::move(tone));
    }
    return buffer;
}

void Bell202Modulator::transmit(std::span<const uint8_t> bytes) {
    auto buffer = createBuffer(bytes);
    // The buffer is built before willTransmit. The callback holds its own weak copy of the
    // delegate, so a delegate that is gone by then is skipped.
    if (auto delegate = delegate_.lock()) delegate->willTransmit();
    output_->schedule(std::move(buffer), [delegate = delegate_] {
        if (auto strong = delegate.lock()) strong->didTransmit();
    });
}

}  // namespace tessaly
