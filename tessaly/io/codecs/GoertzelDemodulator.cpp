/*
 * Turns captured float audio into AX.25 frames. Samples are sanitised and copied into 256-sample
 * blocks, optionally band-passed in place, then fed one at a time to the tone detector, whose tone
 * reports drive the HDLC deframer. The nested Receiver takes the deframer's callbacks and passes
 * them on to the delegate while it still exists.
 */
#include "tessaly/io/codecs/GoertzelDemodulator.hpp"

#include "tessaly/io/codecs/SampleRate.hpp"
#include "tessaly/platform/Log.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace tessaly {

namespace {

// Samples handled per pass of the filter.
constexpr std::size_t kBlock = 256;
// Far beyond any sound card's full scale, far below what float sums overflow at.
constexpr float kLoudest = 1e15f;

// NaN becomes silence and infinities are capped at ±1e15, so the filter and detector sums never
// see a non-finite value.
float sanitized(float sample) {
    if (std::isnan(sample)) return 0.0f;
    return std::clamp(sample, -kLoudest, kLoudest);
}

}  // namespace

// Member order matters: detector_ must exist before deframer_ reads its samplesPerBit(), and
// receiver_ before deframer_ is handed it.
GoertzelDemodulator::GoertzelDemodulator(std::weak_ptr<ChannelDelegate> delegate,
                                         std::optional<std::string> inputDeviceUID, double sampleRate, bool emphasis)
    : delegate_(std::move(delegate)),
      inputDeviceUID_(std::move(inputDeviceUID)),
      detector_(sampleRate),
      receiver_(*this),
      deframer_(receiver_, detector_.samplesPerBit()) {
    if (emphasis) filter_.emplace(sampleRate);
    TLOG_DEBUG("Sample rate {} filter {}", sampleRateText(sampleRate), emphasis ? "enabled" : "disabled");
}

void GoertzelDemodulator::processBuffer(const void* bytes, uint32_t byteCount) {
    // Only whole samples count: 10 bytes give 2 samples, and the last 2 bytes are dropped.
    const std::size_t count = byteCount / sizeof(float);
    TLOG_VERBOSE("Processing {} samples", count);
    std::array<float, kBlock> block;
    const auto* from = static_cast<const unsigned char*>(bytes);
    for (std::size_t start = 0; start < count; start += kBlock) {
        const std::size_t n = std::min(kBlock, count - start);
        // Copying with memcpy lets the bytes sit at any alignment, which reading them directly as
        // floats would not allow.
        std::memcpy(block.data(), from + start * sizeof(float), n * sizeof(float));
        processSamples(std::span<const float>(block.data(), n));
    }
}

void GoertzelDemodulator::processSamples(std::span<const float> samples) {
    std::array<float, kBlock> block;
    for (std::size_t start = 0; start < samples.size(); start += kBlock) {
        const std::size_t n = std::min(kBlock, samples.size() - start);
        // The copy is needed in any case, because the filter works in place and the caller's
        // samples are const.
        for (std::size_t i = 0; i < n; ++i) block[i] = sanitized(samples[start + i]);
        const std::span<float> part(block.data(), n);
        if (filter_) filter_->apply(part);
        for (float sample : part) {
            if (auto tone = detector_.add(sample)) deframer_.handleTone(*tone);
        }
    }
}

void GoertzelDemodulator::recordingDidStart() { TLOG_DEBUG("Audio queue is running"); }

void GoertzelDemodulator::recordingDidStop() { TLOG_DEBUG("Audio queue is stopped"); }

// Each forward locks the weak delegate; once the delegate is gone, the event is dropped.
void GoertzelDemodulator::Receiver::willReceive() {
    if (auto delegate = owner_.delegate_.lock()) delegate->willReceive();
}

void GoertzelDemodulator::Receiver::cancelReceive() {
    if (auto delegate = owner_.delegate_.lock()) delegate->cancelReceive();
}

void GoertzelDemodulator::Receiver::didReceive(const Bytes& frame) {
    // The deframer's count already includes this frame when it is logged.
    TLOG_INFO("{} packets decoded", owner_.deframer_.decodeCount());
    if (auto delegate = owner_.delegate_.lock()) delegate->didReceive(frame);
}

void GoertzelDemodulator::Receiver::didDiscard() { TLOG_VERBOSE("Packet discarded. Bad CRC"); }

}  // namespace tessaly
