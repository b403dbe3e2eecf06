#pragma once

// Bell 202 AFSK at 1200 baud: mark 1200 Hz, space 2200 Hz. One transmission:
//
//   ~4 ms silence | txDelay x 10 ms of flags | frame + FCS, stuffed | flag | txTail x 10 ms of flags
//
// The tone is synthesised phase-continuously: the oscillator phase never
// jumps at a bit boundary, and a bit lasts rate / 1200 samples on average
// (the fraction carried in the bit clock's phase). The line state (NRZI tone,
// oscillator and bit-clock phases) carries over from one transmission to the
// next. With a keying-tone frequency above 0 the audio has a second channel
// holding that tone for the whole transmission.

#include "tessaly/io/audio/AudioOutput.hpp"
#include "tessaly/io/audio/PcmBuffer.hpp"
#include "tessaly/io/codecs/HdlcFramer.hpp"
#include "tessaly/io/connections/AX25Settings.hpp"
#include "tessaly/io/connections/ChannelDelegate.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tessaly {

class Bell202Modulator {
public:
    using Symbol = LineSymbol;

    // A growable list of samples that starts with room for 640,000 (over 13 s
    // at 48 kHz), so a frame is built without growing it.
    class SampleBuffer {
    public:
        SampleBuffer() { data.reserve(640000); }
        void append(float sample) { data.push_back(sample); }
        std::size_t count() const { return data.size(); }
        std::vector<float> data;
    };

    static constexpr float TWO_PI = 6.283185f;
    static constexpr double BYTES_PER_SECOND = 150;  // 1200 bit/s

    // `sampleRate` is the output's rate in Hz, 8 kHz to 384 kHz; `freqPTT`
    // is the keying tone in Hz, 0 or below for none, under half the rate
    // (else ConnectionError); `output` is required (else std::invalid_argument).
    // Only txDelay and txTail of `ax25` are used.
    Bell202Modulator(std::weak_ptr<ChannelDelegate> delegate, std::shared_ptr<AudioOutput> output, double sampleRate,
                     const AX25Settings& ax25, float freqPTT);

    // Opens the output (its failure passes on); does nothing while running.
    void start();
    // Closes the output; does nothing when stopped.
    void stop();
    bool running() const { return running_; }

    // Renders one frame (addresses to information field, no check sequence)
    // and queues it on the output, telling the delegate willTransmit() first
    // and didTransmit() once it has been played.
    void transmit(std::span<const uint8_t> bytes);

    // The audio of one transmission of `bytes`.
    std::shared_ptr<PcmBuffer> createBuffer(std::span<const uint8_t> bytes);

    // Appends one byte's bits (least significant first, stuffed when asked) to
    // `into`; returns the number of samples added.
    uint32_t modulate(uint8_t byte, bool stuffing, SampleBuffer& into);

    // Flags before and after the frame: txDelay and txTail in 10 ms units at
    // 150 bytes a second, and always at least two opening flags.
    int openingFlags() const;
    int closingFlags() const;

    float audioSampleRate() const { return audioSampleRate_; }
    uint32_t channels() const { return channels_; }
    Symbol lastSymbol() const { return framer_.lastSymbol(); }
    int consecutiveOnes() const { return framer_.consecutiveOnes(); }
    float ddsPhase() const { return ddsPhase_; }
    float symbolPhase() const { return symbolPhase_; }

private:
    void appendSymbols(std::size_t from, SampleBuffer& into);
    void appendBitPeriod(Symbol tone, SampleBuffer& into);

    std::weak_ptr<ChannelDelegate> delegate_;
    std::shared_ptr<AudioOutput> output_;
    AX25Settings ax25_;
    float audioSampleRate_;
    float freqPTT_;
    uint32_t channels_;
    float phaseIncMark_;
    float phaseIncSpace_;
    float phaseIncSymbol_;
    float phaseIncPTT_;
    HdlcFramer framer_;
    std::vector<Symbol> symbols_;
    float ddsPhase_ = 0;
    float symbolPhase_ = 0;
    bool running_ = false;
};

}  // namespace tessaly
