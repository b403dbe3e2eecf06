#pragma once

// A block of audio: one list of single-precision samples per channel (not
// interleaved), every channel the same length, at one sample rate.

#include <cstddef>
#include <vector>

namespace tessaly {

struct PcmBuffer {
    double sampleRate = 0;
    std::vector<std::vector<float>> channels;

    std::size_t frameLength() const { return channels.empty() ? 0 : channels.front().size(); }
    double duration() const { return sampleRate > 0 ? static_cast<double>(frameLength()) / sampleRate : 0; }
};

}  // namespace tessaly
