#pragma once

// Which of the two Bell 202 tones (mark 1200 Hz, space 2200 Hz) is stronger
// over the newest 1.35 bit periods of audio, decided for every sample.
//
// The power of a tone over the window is what a Goertzel filter run over the
// whole window gives,
//
//   P = |sum over the window of x[k] * e^(-i w k)|^2,   2 cos(w) = coefficient,
//
// kept up to date as the window slides instead of being recomputed: each new
// sample adds its term and the sample leaving the window takes its term
// away. The sum is kept in double precision against a phase origin that is
// moved up to the newest sample every so often, recomputing the sum from the
// window there, so rounding never builds up; a window of digital silence has
// exactly no power, as a full Goertzel pass would give.

#include "tessaly/RingBuffer.hpp"
#include "tessaly/io/codecs/HdlcFramer.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace tessaly {

class GoertzelToneDetector {
public:
    // How many samples pass between two re-anchorings of the sums.
    static constexpr int REANCHOR_INTERVAL = 512;

    // `sampleRate` in Hz, 8 kHz to 384 kHz (else ConnectionError).
    explicit GoertzelToneDetector(double sampleRate);

    // Adds one sample; the stronger tone once the window is full, none before.
    // Equal powers (silence among them) count as space.
    std::optional<LineSymbol> add(float sample) {
        const float leaving = window_.replete() ? *window_.begin() : 0.0f;
        window_.add(sample);
        zeroRun_ = sample == 0.0f ? (zeroRun_ > windowSize_ ? zeroRun_ : zeroRun_ + 1) : 0;
        if (++sinceAnchor_ == REANCHOR_INTERVAL || zeroRun_ == windowSize_) {
            reanchor();
        } else {
            mark_.slide(sample, leaving, sinceAnchor_);
            space_.slide(sample, leaving, sinceAnchor_);
        }
        if (!window_.replete()) return std::nullopt;
        return markPower() - spacePower() > 0 ? LineSymbol::mark : LineSymbol::space;
    }

    double markPower() const { return mark_.power(); }
    double spacePower() const { return space_.power(); }

    float samplesPerBit() const { return samplesPerBit_; }
    int windowSize() const { return windowSize_; }
    float markCoefficient() const { return markCoefficient_; }
    float spaceCoefficient() const { return spaceCoefficient_; }
    const RingBuffer<float>& window() const { return window_; }

    // samplesPerBit and windowSize at `sampleRate`, in single precision:
    // rate / 1200, and floor of that times 1.35.
    static float samplesPerBitAt(double sampleRate);
    static int windowSizeAt(double sampleRate);
    // 2 cos(2 pi f / rate), in single precision.
    static float coefficientAt(float frequency, double sampleRate);

private:
    // The running sum of one tone. Complex arithmetic is spelled out: the
    // library's operator* guards every product against infinities, a branch
    // per multiplication that the finite samples here never need.
    class Tone {
    public:
        Tone(float coefficient, int windowSize);
        void slide(float entering, float leaving, int step) {
            const auto& p = phasor_[static_cast<std::size_t>(step)];
            const double dr = static_cast<double>(entering) - static_cast<double>(leaving) * wrapRe_;
            const double di = -static_cast<double>(leaving) * wrapIm_;
            sumRe_ += p.re * dr - p.im * di;
            sumIm_ += p.re * di + p.im * dr;
        }
        void reanchor(const RingBuffer<float>& window);
        double power() const { return sumRe_ * sumRe_ + sumIm_ * sumIm_; }

    private:
        struct Phasor {
            double re, im;
        };
        double sumRe_ = 0, sumIm_ = 0;
        double wrapRe_, wrapIm_;      // e^(i w N): moves a leaving term to the origin
        std::vector<Phasor> phasor_;  // e^(-i w m), m samples after the origin
        std::vector<Phasor> byAge_;   // e^(i w a), a samples before the origin
    };

    void reanchor();

    float samplesPerBit_;
    int windowSize_;
    float markCoefficient_;
    float spaceCoefficient_;
    RingBuffer<float> window_;
    Tone mark_;
    Tone space_;
    int sinceAnchor_ = 0;
    int zeroRun_ = 0;
};

}  // namespace tessaly
