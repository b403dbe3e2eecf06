#pragma once

// Audio helpers shared by the software modem's tests and benchmarks.

#include "tessaly/io/audio/AudioOutput.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvia::testing {

// An output that drops what it is given: for rendering with createBuffer().
struct NullAudioOutput : tessaly::AudioOutput {
    void start() override {}
    void stop() override {}
    void schedule(std::shared_ptr<const tessaly::PcmBuffer>, std::function<void()>) override {}
};

// What a receiver's 750 us de-emphasis makes of flat audio (space some 5 dB
// below mark), brought back to a peak of 0.9.
inline std::vector<float> deemphasized(std::vector<float> audio, double rate) {
    const double alpha = 1 - std::exp(-1 / (750e-6 * rate));
    double y = 0;
    float peak = 0;
    for (float& s : audio) {
        y += alpha * (s - y);
        s = static_cast<float>(y);
        peak = std::max(peak, std::fabs(s));
    }
    if (peak > 0) {
        for (float& s : audio) s *= 0.9f / peak;
    }
    return audio;
}

}  // namespace orvia::testing
