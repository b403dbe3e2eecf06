/*
 * Derives the bit period, window length and Goertzel coefficients from the sample rate, and builds
 * the phase tables each Tone needs to slide its running sum. Re-anchoring recomputes both tones'
 * sums straight from the window, with the newest sample as phase origin. It then restarts the step
 * count that indexes the slide table.
 */
#include "tessaly/io/codecs/GoertzelToneDetector.hpp"

#include "tessaly/io/codecs/SampleRate.hpp"

#include <cmath>

namespace tessaly {

float GoertzelToneDetector::samplesPerBitAt(double sampleRate) { return static_cast<float>(sampleRate) / 1200.0f; }

int GoertzelToneDetector::windowSizeAt(double sampleRate) {
    // At 44.1 kHz: 36.75 samples per bit, and 36.75 * 1.35 = 49.6125, so 49 samples.
    return static_cast<int>(std::floor(samplesPerBitAt(sampleRate) * 1.35f));
}

float GoertzelToneDetector::coefficientAt(float frequency, double sampleRate) {
    return 2.0f * std::cos(frequency / static_cast<float>(sampleRate) * 6.283185f);
}

// Members initialize in declaration order, so the rate passes through checkedSampleRate before any
// other initializer uses it.
GoertzelToneDetector::GoertzelToneDetector(double sampleRate)
    : samplesPerBit_(samplesPerBitAt(checkedSampleRate(sampleRate))),
      windowSize_(windowSizeAt(sampleRate)),
      markCoefficient_(coefficientAt(1200, sampleRate)),
      spaceCoefficient_(coefficientAt(2200, sampleRate)),
      window_(windowSize_, 0.0f),
      mark_(markCoefficient_, windowSize_),
      space_(spaceCoefficient_, windowSize_) {}

GoertzelToneDetector::Tone::Tone(float coefficient, int windowSize) {
    // The frequency the single-precision coefficient stands for.
    const double w = std::acos(static_cast<double>(coefficient) / 2);
    // e^(i w N) carries a leaving sample, N steps older than the entering one, onto the entering
    // sample's phase.
    wrapRe_ = std::cos(w * windowSize);
    wrapIm_ = std::sin(w * windowSize);
    phasor_.resize(REANCHOR_INTERVAL + 1);
    for (std::size_t m = 0; m < phasor_.size(); ++m) {
        const double angle = -w * static_cast<double>(m);
        phasor_[m] = {std::cos(angle), std::sin(angle)};
    }
    byAge_.resize(static_cast<std::size_t>(windowSize));
    for (std::size_t a = 0; a < byAge_.size(); ++a) {
        const double angle = w * static_cast<double>(a);
        byAge_[a] = {std::cos(angle), std::sin(angle)};
    }
}

void GoertzelToneDetector::Tone::reanchor(const RingBuffer<float>& window) {
    // Oldest first: the oldest kept sample is count - 1 samples before the newest.
    double re = 0, im = 0;
    // Pre-decremented: in a full 49-sample window the oldest sample gets age 48 and the newest
    // gets age 0, the new origin.
    auto age = static_cast<std::size_t>(window.count());
    for (float sample : window) {
        const Phasor& p = byAge_[--age];
        re += p.re * static_cast<double>(sample);
        im += p.im * static_cast<double>(sample);
    }
    sumRe_ = re;
    sumIm_ = im;
}

void GoertzelToneDetector::reanchor() {
    mark_.reanchor(window_);
    space_.reanchor(window_);
    sinceAnchor_ = 0;
}

}  // namespace tessaly
