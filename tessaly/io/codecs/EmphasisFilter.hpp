#pragma once

// The receiver's emphasis filter: a linear-phase FIR band-pass that lifts
// space (2200 Hz) about 6 dB over mark (1200 Hz), undoing the de-emphasis of
// an FM receiver's audio. Gains: about 0.32 at 1200 Hz, 0.66 at 2200 Hz, 0.91
// at the peak near 1850 Hz, below 0.1 under 900 Hz and above 3000 Hz.
//
// Two tables are fixed, one for 44.1 kHz (72 taps) and one for 48 kHz (80
// taps). A table only has those gains at the rate it was designed for, so at
// any other rate the 48 kHz impulse response is resampled to that rate.
//
//   y[n] = sum over i of h[i] * x[n - i], i = 0 .. taps-1, added in that order

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace tessaly {

class EmphasisFilter {
public:
    explicit EmphasisFilter(double sampleRate);

    // The output for one new input sample.
    float apply(float sample);
    // Filters a block in place; the same outputs as apply() sample by sample.
    void apply(std::span<float> block);

    std::span<const float> coefficients() const { return *coefficients_; }
    std::size_t factorCount() const { return coefficients_->size(); }

    // The fixed tables, built on first use and shared.
    static const std::vector<float>& table44100();
    static const std::vector<float>& table48000();
    // The coefficients used at `sampleRate` (one of the tables, or a design
    // of the same response); designs are shared between filters of one rate.
    static std::shared_ptr<const std::vector<float>> coefficientsFor(double sampleRate);

private:
    std::shared_ptr<const std::vector<float>> coefficients_;
    // The last taps-1 inputs, oldest first, followed by room for a block.
    std::vector<float> history_;
};

}  // namespace tessaly
