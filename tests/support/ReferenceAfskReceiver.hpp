#pragma once

// The AFSK receiver computed the slow, literal way, to hold the fast one to:
// the emphasis filter summed over the input history newest first, in index
// order, and, for every sample, a full single-precision Goertzel pass over
// the whole window (oldest to newest) for each tone. Its tone decisions feed
// the same deframer. Plain pointer loops keep it bearable in debug builds.

#include "tessaly/io/codecs/EmphasisFilter.hpp"
#include "tessaly/io/codecs/GoertzelToneDetector.hpp"
#include "tessaly/io/codecs/HdlcDeframer.hpp"

#include <cmath>
#include <optional>
#include <span>
#include <vector>

namespace orvia::testing {

class ReferenceAfskReceiver {
public:
    ReferenceAfskReceiver(double sampleRate, bool emphasis)
        : samplesPerBit_(tessaly::GoertzelToneDetector::samplesPerBitAt(sampleRate)),
          windowSize_(tessaly::GoertzelToneDetector::windowSizeAt(sampleRate)),
          markCoefficient_(tessaly::GoertzelToneDetector::coefficientAt(1200, sampleRate)),
          spaceCoefficient_(tessaly::GoertzelToneDetector::coefficientAt(2200, sampleRate)),
          window_(static_cast<std::size_t>(windowSize_), 0.0f),
          deframer_(counter_, samplesPerBit_) {
        if (emphasis) {
            const auto coefficients = tessaly::EmphasisFilter::coefficientsFor(sampleRate);
            filter_.assign(coefficients->begin(), coefficients->end());
            inputs_.assign(filter_.size(), 0.0f);
        }
    }

    // The tone decision for one more sample; none while the window fills.
    std::optional<tessaly::LineSymbol> decide(float sample) {
        if (!filter_.empty()) {
            const float* newest = keep(inputs_, sample, filter_.size());
            const float* h = filter_.data();
            float sum = 0;
            for (std::size_t i = 0; i < filter_.size(); ++i) sum += h[i] * *(newest - i);
            sample = sum;
        }
        const float* newest = keep(window_, sample, static_cast<std::size_t>(windowSize_));
        if (seen_ < windowSize_) ++seen_;
        if (seen_ < windowSize_) return std::nullopt;
        const float* oldest = newest - (windowSize_ - 1);
        markPower_ = goertzel(oldest, markCoefficient_);
        spacePower_ = goertzel(oldest, spaceCoefficient_);
        return markPower_ - spacePower_ > 0 ? tessaly::LineSymbol::mark : tessaly::LineSymbol::space;
    }

    void process(std::span<const float> samples) {
        for (float sample : samples) {
            if (auto tone = decide(std::isnan(sample) ? 0.0f : sample)) deframer_.handleTone(*tone);
        }
    }

    int64_t decodeCount() const { return deframer_.decodeCount(); }
    const std::vector<tessaly::Bytes>& frames() const { return counter_.frames; }
    float markPower() const { return markPower_; }
    float spacePower() const { return spacePower_; }

private:
    // Appends to a run of samples that starts with `keep` zeros; the newest.
    static const float* keep(std::vector<float>& samples, float sample, std::size_t keep) {
        if (samples.size() >= (std::size_t{1} << 16)) samples.erase(samples.begin(), samples.end() - static_cast<std::ptrdiff_t>(keep));
        samples.push_back(sample);
        return samples.data() + samples.size() - 1;
    }

    float goertzel(const float* oldest, float coefficient) const {
        float s1 = 0, s2 = 0;
        for (int i = 0; i < windowSize_; ++i) {
            const float s = oldest[i] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    }

    struct Counter : tessaly::HdlcDeframer::Listener {
        std::vector<tessaly::Bytes> frames;
        void willReceive() override {}
        void cancelReceive() override {}
        void didReceive(const tessaly::Bytes& frame) override { frames.push_back(frame); }
    };

    float samplesPerBit_;
    int windowSize_;
    float markCoefficient_;
    float spaceCoefficient_;
    std::vector<float> filter_;
    std::vector<float> inputs_;
    std::vector<float> window_;
    int seen_ = 0;
    Counter counter_;
    tessaly::HdlcDeframer deframer_;
    float markPower_ = 0;
    float spacePower_ = 0;
};

}  // namespace orvia::testing
