/*
 * Tests the Bell 202 transmitter. It checks how many HDLC flags txDelay and txTail turn into, and
 * the layout of one transmission: leading silence, then one tone per framed bit. It also checks
 * the fractional bit length carried from byte to byte, the oscillator phase and line state carried
 * from one transmission to the next, the optional keying-tone channel, the delegate and output
 * calls around transmit(), and the settings the constructor refuses. Each bit period's tone is
 * found by correlating it with 1200 Hz and 2200 Hz, then compared with the symbols HdlcFramer
 * gives for the same frame and flag counts.
 */
#include "tessaly/io/codecs/Bell202Modulator.hpp"

#include "tessaly/Errors.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using tessaly::AX25Settings;
using tessaly::Bell202Modulator;
using tessaly::Bytes;
using tessaly::HdlcFramer;
using tessaly::LineSymbol;
using tessaly::PcmBuffer;

// Keeps what it is given; plays nothing until told to.
struct CapturingOutput : tessaly::AudioOutput {
    // When set, schedule() writes into this log, so its order against a delegate sharing the same
    // vector can be checked.
    std::vector<std::string>* log = nullptr;
    std::vector<std::shared_ptr<const PcmBuffer>> buffers;
    // Completions are held, not called, so a test decides when the audio counts as played and can
    // fire one after the delegate is gone.
    std::vector<std::function<void()>> completions;
    int starts = 0;
    int stops = 0;
    void start() override { ++starts; }
    void stop() override { ++stops; }
    void schedule(std::shared_ptr<const PcmBuffer> buffer, std::function<void()> played) override {
        if (log) log->push_back("schedule");
        buffers.push_back(std::move(buffer));
        completions.push_back(std::move(played));
    }
};

struct RecordingDelegate : tessaly::ChannelDelegate {
    std::vector<std::string> log;
    void willTransmit() override { log.push_back("willTransmit"); }
    void didTransmit() override { log.push_back("didTransmit"); }
};

// No assertion depends on these exact bytes, since the expected symbols always come from
// HdlcFramer encoding the same frame.
const Bytes kFrame = {0x82, 0xA0, 0xA4, 0xA6, 0x40, 0x40, 0x60, 0x9C, 0x60, 0x86, 0x82, 0x98, 0x98, 0x61,
                      0x03, 0xF0, '>', 'T', 'e', 's', 't', 0xFF, 0xFF, 0x7E};

AX25Settings timing(uint8_t txDelay, uint8_t txTail) {
    AX25Settings settings;
    settings.txDelay = txDelay;
    settings.txTail = txTail;
    return settings;
}

// The delegate is left empty, so these modulators report to nobody; only the transmit() test wires
// one in.
Bell202Modulator makeModulator(double rate, AX25Settings settings = {}, float freqPTT = 0) {
    return Bell202Modulator({}, std::make_shared<CapturingOutput>(), rate, settings, freqPTT);
}

// The tone of one bit period, by correlating it with both tones.
LineSymbol toneOf(const std::vector<float>& samples, std::size_t start, std::size_t length, double rate) {
    // Squared magnitude of the correlation with a complex tone at freq; the window has no taper,
    // so the comparison only holds while the window stays inside one bit.
    auto power = [&](double freq) {
        double re = 0, im = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const double phase = 2 * M_PI * freq * static_cast<double>(i) / rate;
            re += samples[start + i] * std::cos(phase);
            im += samples[start + i] * std::sin(phase);
        }
        return re * re + im * im;
    };
    // A tie counts as space.
    return power(1200) > power(2200) ? LineSymbol::mark : LineSymbol::space;
}

TEST(Bell202Modulator, FlagsFromTxDelayAndTxTail) {
    struct Case {
        uint8_t txDelay, txTail;
        int opening, closing;
    };
    // The expected counts fit floor(1.5 × txDelay) with a minimum of 2, and 1 + floor(1.5 ×
    // txTail). A flag of 8 bits at 1200 bit/s lasts 6.67 ms, so 0.5 s holds 75 flags.
    const Case cases[] = {
        {50, 10, 75, 16},  // 0.5 s of flags before, one closing flag and 15 more after
        {30, 5, 45, 8},
        {2, 1, 3, 2},
        {1, 1, 2, 2},
        {0, 0, 2, 1},  // still two opening flags: the first only sets the tone after silence
        {255, 255, 382, 383},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "txDelay " << int(c.txDelay) << ", txTail " << int(c.txTail));
        const auto modulator = makeModulator(48000, timing(c.txDelay, c.txTail));
        EXPECT_EQ(modulator.openingFlags(), c.opening);
        EXPECT_EQ(modulator.closingFlags(), c.closing);
    }
}

TEST(Bell202Modulator, TransmissionLayoutCarriesTheFramedBits) {
    struct Case {
        double rate;
        uint8_t txDelay, txTail;
        std::size_t silence;
    };
    // The silence counts fit floor(0.004 × rate) + 1: 192 + 1 at 48 kHz, 176.4 → 176 + 1 at 44.1
    // kHz, and 384 + 1 at 96 kHz.
    const Case cases[] = {{48000, 50, 10, 193}, {44100, 50, 10, 177}, {48000, 0, 0, 193}, {96000, 20, 3, 385}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, txDelay " << int(c.txDelay));
        auto modulator = makeModulator(c.rate, timing(c.txDelay, c.txTail));
        const auto buffer = modulator.createBuffer(kFrame);
        ASSERT_EQ(buffer->channels.size(), 1u);
        EXPECT_EQ(buffer->sampleRate, c.rate);
        const auto& samples = buffer->channels[0];

        HdlcFramer framer;
        // A fresh framer starts from the same line state as a fresh modulator, so it gives the
        // symbols the buffer should carry.
        const auto symbols = framer.encode(kFrame, modulator.openingFlags(), modulator.closingFlags());
        const double perBit = c.rate / 1200;
        const double expected = static_cast<double>(c.silence) + perBit * static_cast<double>(symbols.size());
        // Fractional bit lengths are carried, so the length is within one sample of silence plus
        // perBit per symbol, not a sum of rounded counts.
        EXPECT_NEAR(static_cast<double>(samples.size()), expected, 1.0);
        for (std::size_t i = 0; i < c.silence; ++i) ASSERT_EQ(samples[i], 0.0f) << "sample " << i;
        // The sample at index silence may be zero, being sin of the starting phase 0, so the first
        // one checked for tone is the next.
        EXPECT_GT(std::fabs(samples[c.silence + 1]), 0.0f);

        int wrong = 0;
        for (std::size_t bit = 0; bit < symbols.size(); ++bit) {
            // Windows sit on the exact fractional grid: at 44.1 kHz bit 3 starts round(110.25) =
            // 110 samples past the silence. A length of 35 out of 36.75 keeps the window clear of
            // the next bit whichever way the start rounded.
            const auto start = c.silence + static_cast<std::size_t>(std::lround(perBit * static_cast<double>(bit)));
            const auto length = static_cast<std::size_t>(perBit) - 1;
            if (toneOf(samples, start, length, c.rate) != symbols[bit]) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
        // The line state left after the frame must match the framer's, so the next transmission
        // starts from the right symbol.
        EXPECT_EQ(modulator.lastSymbol(), framer.lastSymbol());
    }
}

TEST(Bell202Modulator, BitsLastRateOver1200SamplesOnAverage) {
    struct Case {
        double rate;
        uint32_t minPerByte, maxPerByte;
        uint32_t per100Bytes;
    };
    // 44.1 kHz: 36.75 samples a bit, so 294 a byte with the fraction carried.
    const Case cases[] = {{48000, 320, 320, 32000}, {44100, 293, 295, 29400}, {22050, 146, 148, 14700}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        auto modulator = makeModulator(c.rate);
        // One buffer collects all 100 bytes, so its count must equal the sum of what each
        // modulate() call reported.
        Bell202Modulator::SampleBuffer samples;
        uint32_t total = 0;
        for (int i = 0; i < 100; ++i) {
            // i * 29 wraps in uint8_t, giving a varied byte sequence rather than one repeated
            // value.
            const uint32_t added = modulator.modulate(static_cast<uint8_t>(i * 29), false, samples);
            // At 22.05 kHz a bit is 18.375 samples and a byte 147, so a single byte may come out
            // one sample short or long as the carried fraction crosses a whole sample.
            EXPECT_GE(added, c.minPerByte);
            EXPECT_LE(added, c.maxPerByte);
            total += added;
        }
        EXPECT_NEAR(total, c.per100Bytes, 1);
        EXPECT_EQ(samples.count(), total);
    }
}

TEST(Bell202Modulator, PhaseAndLineStateContinueAcrossTransmissions) {
    // One modulator and one framer are kept across all three transmissions, so both carry their
    // state forward.
    auto modulator = makeModulator(44100, timing(5, 2));
    HdlcFramer framer;
    std::vector<float> tone;
    std::vector<LineSymbol> symbols;
    for (int i = 0; i < 3; ++i) {
        // Read before createBuffer(), since creating the buffer advances the oscillator.
        const float phaseBefore = modulator.ddsPhase();
        const auto buffer = modulator.createBuffer(kFrame);
        const auto& samples = buffer->channels[0];
        // The oscillator picks up where the last transmission left it.
        EXPECT_FLOAT_EQ(samples[177], std::sin(phaseBefore));
        // Only the tone after the 177 silent samples is kept, so the joined signal should look
        // like one unbroken transmission.
        tone.insert(tone.end(), samples.begin() + 177, samples.end());
        const auto framed = framer.encode(kFrame, modulator.openingFlags(), modulator.closingFlags());
        symbols.insert(symbols.end(), framed.begin(), framed.end());
        EXPECT_EQ(modulator.lastSymbol(), framer.lastSymbol());
    }
    // No jump anywhere: a step between samples never exceeds the space
    // tone's phase step (sin has slope at most 1).
    const float maxStep = 13823.007f / 44100 + 1e-4f;
    for (std::size_t i = 1; i < tone.size(); ++i) {
        ASSERT_LE(std::fabs(tone[i] - tone[i - 1]), maxStep) << "sample " << i;
    }
    // The three transmissions, run together, carry the framer's symbols.
    const double perBit = 44100.0 / 1200;
    int wrong = 0;
    for (std::size_t bit = 0; bit < symbols.size(); ++bit) {
        // Bits are placed on one grid across the joined tone, which only lines up if the
        // fractional sample remainder also carries from one transmission to the next. A window of
        // 35 samples stays inside the 36.75 of a bit.
        const auto start = static_cast<std::size_t>(std::lround(perBit * static_cast<double>(bit)));
        if (toneOf(tone, start, 35, 44100) != symbols[bit]) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(Bell202Modulator, KeyingToneChannel) {
    struct Case {
        float freqPTT;
        std::size_t channels;
    };
    // A keying tone of zero or below means none, and the buffer stays mono.
    const Case cases[] = {{0, 1}, {-5, 1}, {1750, 2}, {400, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.freqPTT);
        auto modulator = makeModulator(48000, timing(10, 2), c.freqPTT);
        EXPECT_EQ(modulator.channels(), c.channels);
        const auto buffer = modulator.createBuffer(kFrame);
        ASSERT_EQ(buffer->channels.size(), c.channels);
        if (c.channels < 2) continue;
        const auto& tone = buffer->channels[1];
        ASSERT_EQ(tone.size(), buffer->channels[0].size());
        // The keying tone starts at phase zero on the very first sample, not after the silence.
        EXPECT_EQ(tone[0], 0.0f);
        // A full-scale sine of that frequency over the whole buffer, silence included.
        int crossings = 0;
        float peak = 0;
        for (std::size_t i = 1; i < tone.size(); ++i) {
            if ((tone[i - 1] < 0) != (tone[i] < 0)) ++crossings;
            peak = std::max(peak, std::fabs(tone[i]));
        }
        // There are two sign changes per cycle, so crossings / 2 divided by the duration in
        // seconds estimates the frequency; a 1750 Hz tone gives 3500 crossings per second.
        EXPECT_NEAR(crossings / 2.0 / buffer->duration(), c.freqPTT, 2.0);
        EXPECT_NEAR(peak, 1.0f, 1e-3f);
    }
}

TEST(Bell202Modulator, TransmitQueuesTheAudioAndReportsIt) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto output = std::make_shared<CapturingOutput>();
    // The output logs into the delegate's vector, so the calls from both sides appear in one
    // order.
    output->log = &delegate->log;
    Bell202Modulator modulator(delegate, output, 48000, {}, 0);
    modulator.start();
    // A second start() must not start the output again.
    modulator.start();
    EXPECT_TRUE(modulator.running());
    EXPECT_EQ(output->starts, 1);

    modulator.transmit(kFrame);
    ASSERT_EQ(output->buffers.size(), 1u);
    // willTransmit comes before the audio is scheduled, and didTransmit waits for the output's
    // completion.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"willTransmit", "schedule"}));
    output->completions[0]();
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"willTransmit", "schedule", "didTransmit"}));

    // A completion after the delegate is gone goes nowhere.
    modulator.transmit(kFrame);
    delegate.reset();
    // Firing the completion after the last strong reference to the delegate is dropped must
    // neither reach it nor fail.
    output->completions[1]();

    modulator.stop();
    // stop() also takes effect once: the output sees a single stop.
    modulator.stop();
    EXPECT_FALSE(modulator.running());
    EXPECT_EQ(output->stops, 1);
}

TEST(Bell202Modulator, RefusesUnusableSettings) {
    struct Case {
        double rate;
        float freqPTT;
    };
    // Refused: a rate of zero, a negative rate, NaN, 4000 Hz or 1e7 Hz; an infinite keying tone;
    // or a keying tone of 24000 Hz, the Nyquist frequency at 48 kHz.
    const Case cases[] = {{0, 0},
                          {-48000, 0},
                          {std::numeric_limits<double>::quiet_NaN(), 0},
                          {4000, 0},
                          {1e7, 0},
                          {48000, std::numeric_limits<float>::infinity()},
                          {48000, 24000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, tone " << c.freqPTT);
        EXPECT_THROW(makeModulator(c.rate, {}, c.freqPTT), tessaly::ConnectionError);
    }
    // A missing output throws a different exception type from the settings errors.
    EXPECT_THROW(Bell202Modulator({}, nullptr, 48000, {}, 0), std::invalid_argument);
}

}  // namespace
