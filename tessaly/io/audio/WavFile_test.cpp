/*
 * Round-trip, clipping and failure tests for WavFile, each writing into its own temporary
 * directory.
 */
#include "tessaly/io/audio/WavFile.hpp"

#include "tessaly/Errors.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

using tessaly::PcmBuffer;
using tessaly::WavFile;

// A chirp at 0.9 amplitude, kept inside -1.0 .. 1.0 so nothing clips. Each channel's phase is
// offset by its index, so a swapped channel would show as a difference.
PcmBuffer sweep(double rate, std::size_t channels, std::size_t frames) {
    PcmBuffer buffer;
    buffer.sampleRate = rate;
    for (std::size_t c = 0; c < channels; ++c) {
        std::vector<float> samples(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            samples[i] = static_cast<float>(0.9 * std::sin(0.001 * static_cast<double>(i * i) + static_cast<double>(c)));
        }
        buffer.channels.push_back(std::move(samples));
    }
    return buffer;
}

TEST(WavFile, RoundTrips) {
    struct Case {
        const char* name;
        double rate;
        std::size_t channels, frames;
        WavFile::Encoding encoding;
        float tolerance;
    };
    // The 16-bit tolerance of 1/16384 is two quantisation steps of 1/32768, and float files must
    // match exactly. The empty case checks that a file of zero frames reads back with its rate and
    // channel count.
    const Case cases[] = {
        {"mono 16-bit", 44100, 1, 50000, WavFile::Encoding::pcm16, 1.0f / 16384},
        {"stereo 16-bit", 48000, 2, 20000, WavFile::Encoding::pcm16, 1.0f / 16384},
        {"mono float", 22050, 1, 1000, WavFile::Encoding::float32, 0},
        {"empty", 8000, 1, 0, WavFile::Encoding::pcm16, 0},
    };
    orvia::testing::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto written = sweep(c.rate, c.channels, c.frames);
        // Every case overwrites the same file, so each read sees only its own write.
        WavFile::write(dir / "a.wav", written, c.encoding);
        const auto read = WavFile::read(dir / "a.wav");
        EXPECT_EQ(read.sampleRate, c.rate);
        ASSERT_EQ(read.channels.size(), c.channels);
        ASSERT_EQ(read.frameLength(), c.frames);
        float worst = 0;
        for (std::size_t ch = 0; ch < c.channels; ++ch) {
            for (std::size_t i = 0; i < c.frames; ++i) {
                worst = std::max(worst, std::fabs(read.channels[ch][i] - written.channels[ch][i]));
            }
        }
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST(WavFile, SixteenBitClipsInsteadOfWrapping) {
    orvia::testing::TempDir dir;
    PcmBuffer loud;
    loud.sampleRate = 8000;
    loud.channels = {{2.0f, -3.0f, 0.5f}};
    WavFile::write(dir / "loud.wav", loud);
    const auto read = WavFile::read(dir / "loud.wav");
    ASSERT_EQ(read.frameLength(), 3u);
    // The largest 16-bit sample reads back as 32767/32768, within 1e-3 of 1.0.
    EXPECT_NEAR(read.channels[0][0], 1.0f, 1e-3f);
    EXPECT_NEAR(read.channels[0][1], -1.0f, 1e-3f);
    EXPECT_NEAR(read.channels[0][2], 0.5f, 1e-3f);
}

TEST(WavFile, Failures) {
    orvia::testing::TempDir dir;
    EXPECT_THROW(WavFile::read(dir / "missing.wav"), tessaly::IOError);
    // This file exists but is not audio, so read gives OperationError rather than IOError.
    std::ofstream(dir / "text.wav") << "RIFF but not really a wave file";
    EXPECT_THROW(WavFile::read(dir / "text.wav"), tessaly::OperationError);

    PcmBuffer uneven;
    uneven.sampleRate = 8000;
    uneven.channels = {{0.1f, 0.2f}, {0.1f}};
    EXPECT_THROW(WavFile::write(dir / "b.wav", uneven), tessaly::OperationError);
    // A default PcmBuffer has rate 0, below the required 1 Hz.
    PcmBuffer noRate;
    noRate.channels = {{0.1f}};
    EXPECT_THROW(WavFile::write(dir / "c.wav", noRate), tessaly::OperationError);
    EXPECT_THROW(WavFile::write(dir / "c.wav", PcmBuffer{8000, {}}), tessaly::OperationError);
    // sf_open cannot create a file in a directory that does not exist.
    EXPECT_THROW(WavFile::write(dir / "no-such-dir" / "d.wav", sweep(8000, 1, 10)), tessaly::OperationError);
}

}  // namespace
