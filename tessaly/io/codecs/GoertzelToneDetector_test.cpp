/*
 * Tests the tone detector in four ways. It checks the window length and coefficients derived from
 * several sample rates, and that out-of-range rates throw. It checks that no decision comes before
 * the window fills. It checks that sliding powers and decisions agree with a reference receiver's
 * full pass over modulated frames, and that power is exactly zero once a window of silence follows
 * loud input.
 */
#include "tessaly/io/codecs/GoertzelToneDetector.hpp"

#include "tessaly/Errors.hpp"
#include "tessaly/io/codecs/Bell202Modulator.hpp"
#include "tests/support/AfskTestAudio.hpp"
#include "tests/support/ReferenceAfskReceiver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using tessaly::GoertzelToneDetector;
using tessaly::LineSymbol;

// AFSK frames with noise, loud passages and stretches of digital silence.
std::vector<float> testSignal(double rate) {
    tessaly::AX25Settings settings;
    settings.txDelay = 10;
    tessaly::Bell202Modulator modulator({}, std::make_shared<orvia::testing::NullAudioOutput>(), rate, settings, 0);
    std::mt19937 random(202);
    std::normal_distribution<float> noise(0, 1);
    std::vector<float> signal;
    for (int i = 0; i < 12; ++i) {
        tessaly::Bytes frame(20 + i * 7);
        for (auto& b : frame) b = static_cast<uint8_t>(random());
        // Every fourth frame (i = 3, 7, 11) is 6000 times louder than the rest.
        const float gain = i % 4 == 3 ? 3000.0f : 0.5f;
        const float noiseLevel = 0.05f * static_cast<float>(i % 5);
        const auto buffer = modulator.createBuffer(frame);
        for (float s : buffer->channels[0]) signal.push_back(gain * s + noiseLevel * noise(random));
        // Adds rate / 20 zeros after every frame, which is 2205 at 44.1 kHz and many times any
        // window, so the silence re-anchoring is reached.
        signal.insert(signal.end(), static_cast<std::size_t>(rate / 20), 0.0f);
    }
    return signal;
}

TEST(GoertzelToneDetector, WindowAndCoefficientsFromTheRate) {
    struct Case {
        double rate;
        float samplesPerBit;
        int windowSize;
    };
    // 44100 / 1200 = 36.75, and floor(36.75 * 1.35 = 49.6125) = 49; 8000 / 1200 * 1.35 = 9.
    const Case cases[] = {
        {44100, 36.75f, 49}, {48000, 40.0f, 54}, {8000, 8000.0f / 1200, 9}, {22050, 18.375f, 24}, {96000, 80, 108},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const GoertzelToneDetector detector(c.rate);
        EXPECT_FLOAT_EQ(detector.samplesPerBit(), c.samplesPerBit);
        EXPECT_EQ(detector.windowSize(), c.windowSize);
        EXPECT_FLOAT_EQ(detector.markCoefficient(), static_cast<float>(2 * std::cos(2 * M_PI * 1200 / c.rate)));
        EXPECT_FLOAT_EQ(detector.spaceCoefficient(), static_cast<float>(2 * std::cos(2 * M_PI * 2200 / c.rate)));
    }
    // Zero, negative, below 8 kHz, above 384 kHz and NaN all throw.
    for (double rate : {0.0, -1.0, 7999.0, 1e6, std::nan("")}) {
        EXPECT_THROW(GoertzelToneDetector{rate}, tessaly::ConnectionError) << rate;
    }
}

TEST(GoertzelToneDetector, FirstDecisionWhenTheWindowIsFull) {
    GoertzelToneDetector detector(48000);
    // The 48 kHz window holds 54 samples: 53 adds give nothing, and the 54th decides.
    for (int i = 1; i < 54; ++i) ASSERT_FALSE(detector.add(0.5f)) << "sample " << i;
    EXPECT_TRUE(detector.add(0.5f));
}

// The sliding sums give the powers of a full Goertzel pass over the window
// and so the same decisions, short of ties within single-precision rounding.
TEST(GoertzelToneDetector, SamePowersAndDecisionsAsAFullPass) {
    for (double rate : {44100.0, 48000.0, 11025.0}) {
        SCOPED_TRACE(rate);
        const auto signal = testSignal(rate);
        GoertzelToneDetector detector(rate);
        orvia::testing::ReferenceAfskReceiver reference(rate, false);
        std::size_t decisions = 0, ties = 0;
        double worst = 0;
        for (std::size_t i = 0; i < signal.size(); ++i) {
            const auto ours = detector.add(signal[i]);
            const auto theirs = reference.decide(signal[i]);
            ASSERT_EQ(ours.has_value(), theirs.has_value());
            if (!ours) continue;
            ++decisions;
            const double mark = reference.markPower(), space = reference.spacePower();
            // The 1e-30 term keeps the ratio defined when both powers are zero.
            const double scale = mark + space + 1e-30;
            worst = std::max({worst, std::fabs(detector.markPower() - mark) / scale,
                              std::fabs(detector.spacePower() - space) / scale});
            if (*ours != *theirs) {
                ++ties;
                // A differing decision passes only as a near-tie, where single-precision rounding
                // can tip the sign.
                EXPECT_LT(std::fabs(mark - space) / scale, 1e-4) << "sample " << i;
            }
        }
        EXPECT_LT(worst, 1e-4);
        // Fewer than one disagreement per 10000 decisions.
        EXPECT_LT(ties * 10000, decisions) << ties << " ties of " << decisions;
    }
}

TEST(GoertzelToneDetector, DigitalSilenceHasNoPower) {
    GoertzelToneDetector detector(44100);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> loud(-1e6f, 1e6f);
    for (int i = 0; i < 1000; ++i) detector.add(loud(random));
    // The 49th zero makes zeroRun_ equal the 49-sample window and forces a re-anchor that sums
    // exact zeros; later slides add only exact zeros.
    for (int i = 0; i < 49; ++i) detector.add(0.0f);
    for (int i = 0; i < 2000; ++i) {
        // Equal zero powers decide space.
        ASSERT_EQ(detector.add(0.0f), LineSymbol::space) << "sample " << i;
        ASSERT_EQ(detector.markPower(), 0.0);
        ASSERT_EQ(detector.spacePower(), 0.0);
    }
}

}  // namespace
