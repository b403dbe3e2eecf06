// How fast the AFSK demodulator runs: seconds of audio decoded per CPU second
// ("x_realtime") on a 10-minute 48 kHz recording of frames in noise, with and
// without the emphasis filter. For scale, the same decisions computed with a
// full Goertzel pass over the window for every sample, on its first minute.

#include "tessaly/io/codecs/Bell202Modulator.hpp"
#include "tessaly/io/codecs/GoertzelDemodulator.hpp"
#include "tessaly/platform/Log.hpp"
#include "tests/support/AfskTestAudio.hpp"
#include "tests/support/ReferenceAfskReceiver.hpp"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Builds one ten-minute, 48 kHz recording of modulated random frames in Gaussian noise and times
// two receivers on it. recording() creates it on first use, before any timing loop starts.
// decodeRecording runs a new GoertzelDemodulator over the whole recording each iteration and
// reports decoded against sent frames. fullPassFirstMinute runs the reference receiver over the
// first 60 seconds only. Both report x_realtime, and each is registered with the emphasis flag off
// and on.
constexpr double kRate = 48000;
constexpr double kMinutes = 10;

// frames counts only frames written out completely; samples holds mono floats at kRate.
struct Recording {
    std::vector<float> samples;
    int frames = 0;
};

// A frame of 40 to 200 bytes every second or so, in steady background noise.
const Recording& recording() {
    // A function-local static, so all four benchmarks share one recording and it is built exactly
    // once.
    static const Recording made = [] {
        Recording r;
        tessaly::AX25Settings settings;
        settings.txDelay = 30;
        settings.txTail = 5;
        tessaly::Bell202Modulator modulator({}, std::make_shared<orvia::testing::NullAudioOutput>(), kRate, settings, 0);
        // A fixed seed makes frame lengths, frame bytes and noise identical in every run, since
        // one generator supplies all three.
        std::mt19937 random(600);
        const auto total = static_cast<std::size_t>(kRate * 60 * kMinutes);
        r.samples.reserve(total);
        while (r.samples.size() < total) {
            tessaly::Bytes frame(40 + random() % 160);
            for (auto& b : frame) b = static_cast<uint8_t>(random());
            const auto buffer = modulator.createBuffer(frame);
            // A frame that would run past the end is dropped rather than cut, which also ends the
            // loop, so frames never counts a partial frame.
            if (r.samples.size() + buffer->frameLength() > total) break;
            // Only channel 0 is used, halved before noise with standard deviation 0.05 is added.
            for (float s : buffer->channels[0]) r.samples.push_back(0.5f * s);
            ++r.frames;
            // 0.4 s of silence, 19,200 samples at 48 kHz, follows each frame, clamped so the
            // vector never grows past total.
            r.samples.resize(std::min(total, r.samples.size() + static_cast<std::size_t>(kRate * 0.4)), 0.0f);
        }
        // Pads to exactly total, 48000 × 60 × 10 = 28,800,000 samples, whether the loop stopped
        // early or not.
        r.samples.resize(total, 0.0f);
        std::normal_distribution<float> noise(0, 0.05f);
        // Noise covers both frames and gaps, so the receiver never sees pure silence.
        for (float& s : r.samples) s += noise(random);
        return r;
    }();
    return made;
}

// Raises the log threshold to warn so lower-level messages are not emitted while timing.
void quietLog() { tessaly::log::logger().set_level(spdlog::level::warn); }

void decodeRecording(benchmark::State& state, bool emphasis) {
    quietLog();
    const Recording& audio = recording();
    int64_t decoded = 0;
    for (auto _ : state) {
        // A new demodulator per iteration starts from empty state, so decodeCount reflects one
        // pass only.
        tessaly::GoertzelDemodulator demodulator({}, std::nullopt, kRate, emphasis);
        demodulator.processSamples(audio.samples);
        decoded = demodulator.decodeCount();
        benchmark::DoNotOptimize(decoded);
    }
    const double seconds = static_cast<double>(audio.samples.size()) / kRate;
    // An iteration-invariant rate multiplies the value by the iteration count and divides by
    // elapsed time: 600 s of audio per iteration over CPU seconds gives the real-time factor.
    state.counters["x_realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
    // Holds the count from the last iteration; each pass sees the same input, so it should not
    // change between passes.
    state.counters["decoded"] = static_cast<double>(decoded);
    state.counters["sent"] = audio.frames;
}

void fullPassFirstMinute(benchmark::State& state, bool emphasis) {
    quietLog();
    const Recording& audio = recording();
    // The first 48000 × 60 = 2,880,000 samples.
    const std::span<const float> minute(audio.samples.data(), static_cast<std::size_t>(kRate * 60));
    for (auto _ : state) {
        orvia::testing::ReferenceAfskReceiver reference(kRate, emphasis);
        reference.process(minute);
        benchmark::DoNotOptimize(reference.decodeCount());
    }
    // Same rate rule as decodeRecording, with 60 seconds of audio per iteration.
    state.counters["x_realtime"] = benchmark::Counter(60, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK_CAPTURE(decodeRecording, emphasis_off, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeRecording, emphasis_on, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fullPassFirstMinute, emphasis_off, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fullPassFirstMinute, emphasis_on, true)->Unit(benchmark::kMillisecond);

}  // namespace
