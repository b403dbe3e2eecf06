#pragma once

// The receive half of the software modem: mono samples in, AX.25 frames out.
//
//   samples -> [emphasis band-pass] -> Goertzel mark/space over 1.35 bits
//           -> tone runs, counted in bit periods -> HDLC deframer -> delegate
//
// Decoding runs synchronously on the caller's thread; every delegate call is
// made from inside processSamples()/processBuffer(). Samples that are not
// finite count as silence and magnitudes are capped, so no input can upset
// the arithmetic.

#include "tessaly/io/codecs/EmphasisFilter.hpp"
#include "tessaly/io/codecs/GoertzelToneDetector.hpp"
#include "tessaly/io/codecs/HdlcDeframer.hpp"
#include "tessaly/io/connections/ChannelDelegate.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tessaly {

class GoertzelDemodulator {
public:
    // `sampleRate` is the input device's nominal rate in Hz, 8 kHz to 384 kHz
    // (else ConnectionError); `emphasis` puts the band-pass before the
    // tone detector. The delegate is told of carrier changes and frames.
    GoertzelDemodulator(std::weak_ptr<ChannelDelegate> delegate, std::optional<std::string> inputDeviceUID,
                        double sampleRate, bool emphasis);

    GoertzelDemodulator(const GoertzelDemodulator&) = delete;
    GoertzelDemodulator& operator=(const GoertzelDemodulator&) = delete;

    // A block of captured audio: byteCount / 4 single-precision samples in
    // machine byte order (any trailing partial sample is ignored).
    void processBuffer(const void* bytes, uint32_t byteCount);
    void processSamples(std::span<const float> samples);

    // The capture reports that it runs or has stopped; only logged.
    void recordingDidStart();
    void recordingDidStop();

    const std::optional<std::string>& inputDeviceUID() const { return inputDeviceUID_; }
    bool emphasis() const { return filter_.has_value(); }
    const EmphasisFilter* filter() const { return filter_ ? &*filter_ : nullptr; }
    const GoertzelToneDetector& detector() const { return detector_; }
    float samplesPerBit() const { return detector_.samplesPerBit(); }
    int windowSize() const { return detector_.windowSize(); }
    HdlcDeframer::State state() const { return deframer_.state(); }
    bool dataCarrier() const { return deframer_.dataCarrier(); }
    // Frames delivered since creation.
    int64_t decodeCount() const { return deframer_.decodeCount(); }

private:
    class Receiver : public HdlcDeframer::Listener {
    public:
        explicit Receiver(GoertzelDemodulator& owner) : owner_(owner) {}
        void willReceive() override;
        void cancelReceive() override;
        void didReceive(const Bytes& frame) override;
        void didDiscard() override;

    private:
        GoertzelDemodulator& owner_;
    };

    std::weak_ptr<ChannelDelegate> delegate_;
    std::optional<std::string> inputDeviceUID_;
    std::optional<EmphasisFilter> filter_;
    GoertzelToneDetector detector_;
    Receiver receiver_;
    HdlcDeframer deframer_;
};

}  // namespace tessaly
