/*
 * Tests the receiver end to end on audio from Bell202Modulator. Frames must be recovered at every
 * sample rate with and without emphasis, and carrier notifications must bracket each frame. Byte
 * buffers of any size and alignment must decode alike, noisy audio must give the same frames as a
 * reference receiver, and hostile sample values must do no harm. The tests also check the expected
 * log lines. Audio is built from seeded random frames, and decode() runs a fresh demodulator over
 * it in one call.
 */
#include "tessaly/io/codecs/GoertzelDemodulator.hpp"

#include "tessaly/io/codecs/Bell202Modulator.hpp"
#include "tests/support/AfskTestAudio.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/ReferenceAfskReceiver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using tessaly::Bytes;
using tessaly::GoertzelDemodulator;

// Keeps the delegate events in order, together with the frames delivered, to compare with what was
// sent.
struct RecordingDelegate : tessaly::ChannelDelegate {
    std::vector<std::string> events;
    std::vector<Bytes> frames;
    void willReceive() override { events.push_back("willReceive"); }
    void cancelReceive() override { events.push_back("cancelReceive"); }
    void didReceive(const Bytes& data) override {
        events.push_back("didReceive");
        frames.push_back(data);
    }
};

std::vector<Bytes> someFrames(int count) {
    // A fixed seed makes every call with the same count return the same frames.
    std::mt19937 random(4103);
    std::vector<Bytes> frames;
    for (int i = 0; i < count; ++i) {
        Bytes frame = {0x82, 0xA0, 0xA4, 0xA6, 0x40, 0x40, 0x60, 0x9C, 0x60, 0x86, 0x82, 0x98, 0x98, 0x61, 0x03, 0xF0};
        const std::size_t info = 1 + random() % 120;
        // About one info byte in three is 0xFF, eight ones in a row, so bit stuffing is exercised.
        for (std::size_t k = 0; k < info; ++k) frame.push_back(static_cast<uint8_t>(random() % 3 ? random() : 0xFF));
        frames.push_back(frame);
    }
    return frames;
}

// The frames as our modulator plays them, each followed by a pause.
std::vector<float> transmissions(double rate, const std::vector<Bytes>& frames, uint8_t txDelay = 50) {
    tessaly::AX25Settings settings;
    settings.txDelay = txDelay;
    tessaly::Bell202Modulator modulator({}, std::make_shared<orvia::testing::NullAudioOutput>(), rate, settings, 0);
    std::vector<float> audio;
    for (const auto& frame : frames) {
        const auto buffer = modulator.createBuffer(frame);
        for (float s : buffer->channels[0]) audio.push_back(0.5f * s);
        // A tenth of a second of silence after each frame lets the carrier drop before the next
        // preamble.
        audio.insert(audio.end(), static_cast<std::size_t>(rate / 10), 0.0f);
    }
    return audio;
}

struct Decoded {
    // The delegate is created with the result, so it outlives the demodulator that reported to it.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    int64_t count = 0;
};

Decoded decode(double rate, bool emphasis, const std::vector<float>& audio) {
    Decoded decoded;
    GoertzelDemodulator demodulator(decoded.delegate, std::nullopt, rate, emphasis);
    // The whole recording goes in one call; splitting it into blocks is tested separately.
    demodulator.processSamples(audio);
    decoded.count = demodulator.decodeCount();
    return decoded;
}

TEST(GoertzelDemodulator, DecodesOurModulatorAtEveryRate) {
    const auto frames = someFrames(6);
    // Emphasis is for the audio of a de-emphasising receiver: it gets that.
    struct Case {
        double rate;
        bool emphasis;
        uint8_t txDelay;
    };
    // txDelay 0 still decodes, because the modulator always sends at least two opening flags. The
    // 8 kHz, 11.025 kHz and 96 kHz emphasis cases use resampled designs.
    const Case cases[] = {
        {44100, false, 50}, {44100, true, 50}, {48000, false, 50}, {48000, true, 50}, {8000, false, 20},
        {8000, true, 20},   {11025, true, 20}, {22050, false, 20}, {96000, true, 20},  {48000, false, 0},
        {44100, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, emphasis " << c.emphasis << ", txDelay "
                                          << int(c.txDelay));
        auto audio = transmissions(c.rate, frames, c.txDelay);
        // Only the emphasis cases are de-emphasised first, giving the band-pass something to undo.
        if (c.emphasis) audio = orvia::testing::deemphasized(std::move(audio), c.rate);
        const auto decoded = decode(c.rate, c.emphasis, audio);
        EXPECT_EQ(decoded.count, static_cast<int64_t>(frames.size()));
        ASSERT_EQ(decoded.delegate->frames.size(), frames.size());
        for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(decoded.delegate->frames[i] == frames[i]) << i;
    }
}

// A preamble of flags: carrier on at the first, off at the second, and the
// frame arrives by itself.
TEST(GoertzelDemodulator, CarrierNotificationsAroundEachFrame) {
    const auto frames = someFrames(3);
    const auto decoded = decode(48000, true, transmissions(48000, frames));
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        expected.insert(expected.end(), {"willReceive", "cancelReceive", "didReceive"});
    }
    EXPECT_EQ(decoded.delegate->events, expected);
}

// Feeding the same audio in blocks of any size, or as bytes at any
// alignment, decodes the same.
TEST(GoertzelDemodulator, BuffersOfAnySizeAndAlignment) {
    const auto frames = someFrames(3);
    const auto audio = transmissions(44100, frames, 10);
    // Three spare bytes let the floats start one byte in, so no sample is aligned to 4 bytes.
    std::vector<unsigned char> bytes(audio.size() * sizeof(float) + 3);
    std::memcpy(bytes.data() + 1, audio.data(), audio.size() * sizeof(float));

    auto delegate = std::make_shared<RecordingDelegate>();
    GoertzelDemodulator demodulator(delegate, std::string("uid"), 44100, true);
    const std::size_t total = audio.size() * sizeof(float);
    std::size_t offset = 0;
    // Sizes run 5, 38, 269, 1886, 13205, …, and most are not a multiple of 4.
    for (std::size_t size = 5; offset < total; size = size * 7 % 40000 + 3) {
        // A trailing part of a sample is no sample: the next buffer starts with it again.
        const auto count = static_cast<uint32_t>(std::min(size, total - offset));
        demodulator.processBuffer(bytes.data() + 1 + offset, count);
        // Only whole samples advance the offset: a count of 5 moves on 4 bytes and sends the fifth
        // again with the next buffer.
        offset += count / sizeof(float) * sizeof(float);
    }
    EXPECT_EQ(demodulator.decodeCount(), 3);
    EXPECT_EQ(delegate->frames, frames);
    EXPECT_EQ(demodulator.inputDeviceUID(), "uid");
}

// Tone decisions from the sliding sums are those of a full Goertzel pass per
// sample, so noisy audio decodes to the same frames.
TEST(GoertzelDemodulator, DecodesWhatTheFullPassDecodes) {
    for (bool emphasis : {false, true}) {
        SCOPED_TRACE(emphasis);
        const auto frames = someFrames(16);
        auto audio = transmissions(44100, frames, 8);
        std::mt19937 random(11);
        std::normal_distribution<float> noise(0, 1);
        std::size_t i = 0;
        // Noise rises in 16 steps from none to a standard deviation of 0.6 (0.04 × 15), so later
        // frames are lost and the count falls between the bounds below.
        for (float& s : audio) s += 0.04f * static_cast<float>(i++ * 16 / audio.size()) * noise(random);

        orvia::testing::ReferenceAfskReceiver reference(44100, emphasis);
        reference.process(audio);
        const auto decoded = decode(44100, emphasis, audio);
        EXPECT_GT(reference.decodeCount(), 2);
        EXPECT_LT(reference.decodeCount(), 16);
        // Matching counts and frames show the sliding sums reach the same decisions as the full
        // pass, even where noise tips them.
        EXPECT_EQ(decoded.count, reference.decodeCount());
        EXPECT_EQ(decoded.delegate->frames, reference.frames());
    }
}

TEST(GoertzelDemodulator, BadInputNeverUpsetsIt) {
    const auto frames = someFrames(4);
    const auto clean = transmissions(48000, frames, 20);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> uniform(-1, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // Frames decoded without and with emphasis; -1: only no harm done.
    struct Case {
        const char* name;
        std::vector<float> audio;
        int64_t decoded, decodedWithEmphasis;
    };
    std::vector<Case> cases;
    cases.push_back({"silence", std::vector<float>(480000, 0.0f), 0, 0});
    std::vector<float> noise(480000);
    for (float& s : noise) s = uniform(random);
    cases.push_back({"white noise", noise, -1, -1});
    std::vector<float> clipped = clean;
    for (float& s : clipped) s = std::clamp(60.0f * s, -1.0f, 1.0f);
    cases.push_back({"hard clipping", clipped, 4, 4});
    std::vector<float> offset = clean;
    for (float& s : offset) s = 0.4f * s + 0.5f;
    // The band-pass removes an offset; the bare tone detector has no defence.
    cases.push_back({"DC offset", offset, -1, 4});
    std::vector<float> sprinkled = clean;
    // Every 997th sample is replaced: with NaN when the index is not a multiple of 3, otherwise
    // with +inf for odd indices and −inf for even ones.
    for (std::size_t i = 0; i < sprinkled.size(); i += 997) sprinkled[i] = i % 3 ? nan : (i % 2 ? inf : -inf);
    cases.push_back({"scattered NaN and infinities", sprinkled, -1, -1});
    cases.push_back({"nothing but NaN", std::vector<float>(100000, nan), 0, 0});
    std::vector<float> huge = clean;
    // Peaks reach half the float maximum and are capped at 1e15 on the way in; as with hard
    // clipping, all frames are expected back.
    for (float& s : huge) s *= std::numeric_limits<float>::max();
    cases.push_back({"full float range", huge, 4, 4});
    std::vector<float> tiny = clean;
    // 1e-30 is tiny but still a normal float, and all four frames are expected back.
    for (float& s : tiny) s *= 1e-30f;
    cases.push_back({"far below any noise floor", tiny, 4, 4});

    for (const auto& c : cases) {
        for (bool emphasis : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", emphasis " << emphasis);
            const auto decoded = decode(48000, emphasis, c.audio);
            const int64_t expected = emphasis ? c.decodedWithEmphasis : c.decoded;
            // A negative expectation checks only that nothing failed and that no empty frame was
            // delivered.
            if (expected >= 0) {
                EXPECT_EQ(decoded.count, expected);
            }
            for (const auto& frame : decoded.delegate->frames) EXPECT_GE(frame.size(), 1u);
        }
    }
}

TEST(GoertzelDemodulator, LogsItsSettingsAndFrames) {
    orvia::testing::LogCapture log;
    {
        GoertzelDemodulator demodulator({}, std::nullopt, 48000, true);
        // A rate with a fraction shows how the log formats it, as 44100.5.
        GoertzelDemodulator other({}, std::nullopt, 44100.5, false);
        demodulator.processSamples(transmissions(48000, someFrames(1), 10));
        demodulator.recordingDidStart();
        demodulator.recordingDidStop();
    }
    const std::string text = log.text();
    // Each line is matched as a level name followed by the message; whole rates print with one
    // decimal, as in 48000.0.
    for (const char* line : {"debug Sample rate 48000.0 filter enabled", "debug Sample rate 44100.5 filter disabled",
                             "info 1 packets decoded", "debug Audio queue is running",
                             "debug Audio queue is stopped"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }

    // A frame whose check sequence fails is only logged.
    auto delegate = std::make_shared<RecordingDelegate>();
    GoertzelDemodulator demodulator(delegate, std::nullopt, 48000, false);
    tessaly::HdlcFramer framer;
    std::vector<tessaly::LineSymbol> symbols;
    // Five flags of preamble before the bytes, and one flag to close.
    for (int i = 0; i < 5; ++i) framer.appendFlag(symbols);
    // The frame is built from raw bytes, and the test expects its check sequence to fail.
    for (uint8_t b : Bytes{0x82, 0xA0, 0x03, 0xF0, 0x41, 0x12, 0x34}) framer.appendByte(b, true, symbols);
    framer.appendFlag(symbols);
    std::vector<float> audio;
    float phase = 0;
    for (auto symbol : symbols) {
        // 40 samples per bit at 48 kHz is 1200 bit/s; the phase runs on across bits, so the tone
        // has no jumps.
        for (int k = 0; k < 40; ++k) {
            audio.push_back(std::sin(phase));
            phase += static_cast<float>(2 * M_PI * (symbol == tessaly::LineSymbol::mark ? 1200 : 2200) / 48000);
        }
    }
    // 100 ms of silence after the closing flag.
    audio.insert(audio.end(), 4800, 0.0f);
    demodulator.processSamples(audio);
    // TLOG_VERBOSE output shows up at the trace level in the captured text.
    EXPECT_NE(log.text().find("trace Packet discarded. Bad CRC"), std::string::npos);
    EXPECT_TRUE(delegate->frames.empty());
    EXPECT_EQ(demodulator.decodeCount(), 0);
}

}  // namespace
