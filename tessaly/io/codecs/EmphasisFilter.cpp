#include "tessaly/io/codecs/EmphasisFilter.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

namespace tessaly {

namespace {

// Both tables are symmetric; these are their first halves.
constexpr float kHalf44100[36] = {
    -0.003076732f, -0.004580748f, -0.005498025f, -0.005631505f, -0.004856768f, -0.003142627f, -0.000563159f,
    0.002700709f,  0.00637097f,   0.01009341f,   0.01346813f,   0.01608716f,   0.01757579f,   0.0176335f,
    0.01607036f,   0.01283499f,   0.008030552f,  0.001916793f,  -0.005103076f, -0.01251007f,  -0.01970977f,
    -0.026082f,    -0.03103558f,  -0.03406302f,  -0.03479015f,  -0.03301564f,  -0.02873649f,  -0.02215653f,
    -0.01367671f,  -0.003867528f, 0.006574365f,  0.0168817f,    0.02627951f,   0.03404991f,   0.03959275f,
    0.04247681f};
constexpr float kHalf48000[40] = {
    -0.001555936f, -0.003074922f, -0.004298532f, -0.005055988f, -0.005207867f, -0.00466198f,  -0.003386024f,
    -0.001415645f, 0.001143128f,  0.004117646f,  0.007278662f,  0.01035612f,   0.01305964f,   0.01510224f,
    0.01622537f,   0.0162232f,    0.01496402f,   0.01240675f,   0.008611013f,  0.00373934f,   -0.001948784f,
    -0.008111153f, -0.01434449f,  -0.02021209f,  -0.02527549f,  -0.02912772f,  -0.03142564f,  -0.03191868f,
    -0.03047148f,  -0.02707872f,  -0.02187043f,  -0.01510729f,  -0.007165972f, 0.001484604f,  0.01031443f,
    0.01876872f,   0.02630674f,   0.03244019f,   0.03676812f,   0.03900592f};

std::vector<float> mirrored(std::span<const float> half) {
    std::vector<float> full(half.begin(), half.end());
    full.insert(full.end(), half.rbegin(), half.rend());
    return full;
}

double sinc(double x) { return x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x); }

// The 48 kHz response redrawn at `rate`: the impulse response is taken as
// samples of a band-limited continuous one, interpolated (and, below 48 kHz,
// low-passed at the new Nyquist) with a Lanczos kernel, and scaled by the
// rate ratio so that every gain stays where it was.
std::vector<float> resampledDesign(double rate) {
    constexpr double kTableRate = 48000;
    constexpr double kLobes = 8;
    const auto& table = EmphasisFilter::table48000();
    const double ratio = rate / kTableRate;
    const double cutoff = std::min(1.0, ratio);
    const auto taps = static_cast<std::size_t>(std::max<long>(3, std::lround(static_cast<double>(table.size()) * ratio)));
    const double tableCentre = (static_cast<double>(table.size()) - 1) / 2;
    const double centre = (static_cast<double>(taps) - 1) / 2;
    std::vector<float> design(taps);
    for (std::size_t m = 0; m < taps; ++m) {
        const double at = tableCentre + (static_cast<double>(m) - centre) / ratio;
        double sum = 0;
        for (std::size_t k = 0; k < table.size(); ++k) {
            const double u = cutoff * (at - static_cast<double>(k));
            if (std::fabs(u) >= kLobes) continue;
            sum += table[k] * cutoff * sinc(u) * sinc(u / kLobes);
        }
        design[m] = static_cast<float>(sum / ratio);
    }
    return design;
}

}  // namespace

const std::vector<float>& EmphasisFilter::table44100() {
    static const std::vector<float> table = mirrored(kHalf44100);
    return table;
}

const std::vector<float>& EmphasisFilter::table48000() {
    static const std::vector<float> table = mirrored(kHalf48000);
    return table;
}

std::shared_ptr<const std::vector<float>> EmphasisFilter::coefficientsFor(double sampleRate) {
    // A table is shared without copying; the deleter leaves it alone.
    if (sampleRate == 44100) return {std::shared_ptr<void>(), &table44100()};
    if (sampleRate == 48000) return {std::shared_ptr<void>(), &table48000()};
    static std::mutex mutex;
    static std::map<double, std::shared_ptr<const std::vector<float>>> designs;
    std::lock_guard lock(mutex);
    auto& design = designs[sampleRate];
    if (!design) design = std::make_shared<const std::vector<float>>(resampledDesign(sampleRate));
    return design;
}

EmphasisFilter::EmphasisFilter(double sampleRate)
    : coefficients_(coefficientsFor(sampleRate)), history_(coefficients_->size() - 1, 0.0f) {}

float EmphasisFilter::apply(float sample) {
    apply(std::span<float>(&sample, 1));
    return sample;
}

void EmphasisFilter::apply(std::span<float> block) {
    const std::vector<float>& h = *coefficients_;
    const std::size_t taps = h.size();
    const std::size_t past = taps - 1;
    constexpr std::size_t kChunk = 64;
    history_.resize(past);
    history_.insert(history_.end(), block.begin(), block.end());
    // history_[past + n] is input n of the block; output n starts from the
    // newest input and walks back, each output's sum in tap order. Running
    // many outputs side by side keeps that order and lets them vectorise.
    for (std::size_t start = 0; start < block.size(); start += kChunk) {
        const std::size_t count = std::min(kChunk, block.size() - start);
        float sums[kChunk] = {};
        const float* newest = history_.data() + past + start;
        for (std::size_t i = 0; i < taps; ++i) {
            const float coefficient = h[i];
            const float* inputs = newest - i;
            if (count == kChunk) {
                for (std::size_t n = 0; n < kChunk; ++n) sums[n] += coefficient * inputs[n];
            } else {
                for (std::size_t n = 0; n < count; ++n) sums[n] += coefficient * inputs[n];
            }
        }
        std::copy_n(sums, count, block.begin() + static_cast<std::ptrdiff_t>(start));
    }
    history_.erase(history_.begin(), history_.end() - static_cast<std::ptrdiff_t>(past));
}

}  // namespace tessaly
