// Our modulator's audio, decoded by direwolf's atest.

#include "tests/integration/DirewolfTools.hpp"

#include "tessaly/io/audio/WavFile.hpp"
#include "tessaly/io/codecs/Bell202Modulator.hpp"
#include "tests/support/AfskTestAudio.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <random>

namespace {

using tessaly::Bytes;

// Frames of every length class, their information bytes chosen to stuff often.
std::vector<Bytes> testFrames(int count) {
    // A fixed seed renders the same frames on every run, so a failure can be repeated.
    std::mt19937 random(4104);
    std::vector<Bytes> frames;
    for (int i = 0; i < count; ++i) {
        Bytes info = tessaly::bytesOf("=4903.50N/07201.75W- #" + std::to_string(i) + " ");
        // Adds 0 to 199 bytes to each info field, spreading the frames over many lengths.
        const std::size_t extra = random() % 200;
        for (std::size_t k = 0; k < extra; ++k) {
            // 0xFF, 0xFC and 0x3F hold runs of six or more ones, and 0x7E is the flag pattern, so
            // each forces bit stuffing. The fifth choice is a printable byte from 0x20 to 0x7E.
            const uint8_t kinds[] = {0xFF, 0x7E, 0x3F, 0xFC, static_cast<uint8_t>(0x20 + random() % 0x5F)};
            info.push_back(kinds[random() % 5]);
        }
        frames.push_back(orvia::testing::uiFrame("APZ001", "N0CALL", info));
    }
    return frames;
}

TEST(Bell202Direwolf, AtestDecodesEveryFrameWeRender) {
    // Fails rather than skips when atest is missing.
    ASSERT_TRUE(orvia::testing::haveTool("atest")) << "direwolf's atest is not installed (scripts/setup)";
    orvia::testing::TempDir dir;
    const auto frames = testFrames(40);
    struct Case {
        double rate;
        uint8_t txDelay;
    };
    // The default 0.5 s of flags, and the shortest preamble we send.
    const Case cases[] = {{44100, 50}, {48000, 50}, {44100, 0}, {48000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, txDelay " << int(c.txDelay));
        tessaly::AX25Settings settings;
        settings.txDelay = c.txDelay;
        tessaly::Bell202Modulator modulator({}, std::make_shared<orvia::testing::NullAudioOutput>(), c.rate, settings, 0);
        tessaly::PcmBuffer recording;
        recording.sampleRate = c.rate;
        recording.channels.resize(1);
        auto& samples = recording.channels[0];
        for (const auto& frame : frames) {
            const auto buffer = modulator.createBuffer(frame);
            // Half volume, like a sound card fed at a sensible level, and a pause between transmissions.
            for (float s : buffer->channels[0]) samples.push_back(0.5f * s);
            // c.rate / 5 zero samples is 0.2 s of silence: 8820 at 44100 Hz, 9600 at 48000 Hz.
            samples.insert(samples.end(), static_cast<std::size_t>(c.rate / 5), 0.0f);
        }
        const auto wav = dir / ("ours-" + std::to_string(static_cast<int>(c.rate)) + ".wav");
        tessaly::WavFile::write(wav, recording);
        // runAtest returns how many frames atest decoded. All 40 must come back in every case.
        const int decoded = orvia::testing::runAtest(wav);
        std::cout << "atest decoded " << decoded << " of " << frames.size() << " frames rendered at " << c.rate
                  << " Hz, txDelay " << int(c.txDelay) << "\n";
        EXPECT_EQ(decoded, static_cast<int>(frames.size()));
    }
}

}  // namespace
