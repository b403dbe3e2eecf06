// Our demodulator on direwolf's noise ladder: gen_packets -n 100 makes 100
// frames under rising noise. The counts stay inside a band: a drop is a
// regression, a jump is suspicious. Direwolf's own count of the same audio
// (atest) is printed beside ours.

#include "tests/integration/DirewolfTools.hpp"

#include "tessaly/io/audio/WavFile.hpp"
#include "tessaly/io/codecs/GoertzelDemodulator.hpp"
#include "tessaly/platform/Log.hpp"
#include "tests/support/AfskTestAudio.hpp"
#include "tests/support/ReferenceAfskReceiver.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

// Feeds the whole first channel to the demodulator in one call, then reads how many frames it
// decoded.
int64_t ourCount(const tessaly::PcmBuffer& audio, bool emphasis) {
    tessaly::GoertzelDemodulator demodulator({}, std::nullopt, audio.sampleRate, emphasis);
    demodulator.processSamples(audio.channels[0]);
    return demodulator.decodeCount();
}

// Runs the full Goertzel reference receiver on the same samples with the same emphasis flag, so
// its count can be compared with ours frame for frame.
int64_t referenceCount(const tessaly::PcmBuffer& audio, bool emphasis) {
    orvia::testing::ReferenceAfskReceiver reference(audio.sampleRate, emphasis);
    reference.process(audio.channels[0]);
    return reference.decodeCount();
}

// One ladder run: the sample rate given to gen_packets, whether the audio is de-emphasised before
// decoding, the emphasis flag passed to both receivers, and the inclusive band of frames out of
// 100 that ours must decode.
struct LadderCase {
    int rate;
    bool deemphasis;
    bool emphasis;
    int64_t low, high;
};

class GoertzelDirewolf : public ::testing::TestWithParam<LadderCase> {};

TEST_P(GoertzelDirewolf, NoiseLadder) {
    const LadderCase& c = GetParam();
    // Unlike the decode_aprs tests, this fails rather than skips when gen_packets is missing.
    ASSERT_TRUE(orvia::testing::haveTool("gen_packets")) << "direwolf is not installed (scripts/setup)";
    auto& logger = tessaly::log::logger();
    const auto level = logger.level();
    // Quiets the logger to warnings while 100 frames are decoded; the level read just before is
    // put back at the end.
    logger.set_level(spdlog::level::warn);
    orvia::testing::TempDir dir;

    const auto flat = dir / "ladder.wav";
    ASSERT_TRUE(orvia::testing::runCommand("gen_packets -n 100 -r " + std::to_string(c.rate) + " -o '" +
                                           flat.string() + "'"));
    auto audio = tessaly::WavFile::read(flat);
    ASSERT_EQ(audio.sampleRate, c.rate);
    // atest must hear exactly what our receivers hear. It keeps the flat file unless de-emphasis
    // rewrites the audio into a second file.
    auto heard = flat;
    if (c.deemphasis) {
        audio.channels[0] = orvia::testing::deemphasized(std::move(audio.channels[0]), audio.sampleRate);
        heard = dir / "ladder-deemphasised.wav";
        tessaly::WavFile::write(heard, audio);
    }
    // Both our demodulator and the reference see the same, possibly de-emphasised, samples.
    const int64_t ours = ourCount(audio, c.emphasis);
    const int64_t reference = referenceCount(audio, c.emphasis);
    const int direwolf = orvia::testing::runAtest(heard);
    std::cout << "noise ladder, " << c.rate << " Hz, " << (c.deemphasis ? "750 us de-emphasis" : "flat")
              << ", emphasis " << (c.emphasis ? "on" : "off") << ": ours " << ours << ", full Goertzel pass "
              << reference << ", direwolf atest " << direwolf << " of 100\n";
    EXPECT_GE(ours, c.low);
    EXPECT_LE(ours, c.high);
    // The sliding sums decide as the full pass does: never fewer frames.
    EXPECT_GE(ours, reference);
    // Direwolf's count is only printed for comparison; it just has to decode at least one frame.
    EXPECT_GT(direwolf, 0);
    logger.set_level(level);
}

// Four runs: each rate flat with emphasis off, band 60 to 75, and de-emphasised with emphasis on,
// band 55 to 75.
INSTANTIATE_TEST_SUITE_P(Ladder, GoertzelDirewolf,
                         ::testing::Values(LadderCase{44100, false, false, 60, 75},
                                           LadderCase{44100, true, true, 55, 75},
                                           LadderCase{48000, false, false, 60, 75},
                                           LadderCase{48000, true, true, 55, 75}),
                         [](const ::testing::TestParamInfo<LadderCase>& info) {
                             // De-emphasis and emphasis are on or off together in every case, so
                             // the name is built from one flag, for example
                             // "48000FlatEmphasisOff".
                             return std::to_string(info.param.rate) +
                                    (info.param.deemphasis ? "DeemphasisedEmphasisOn" : "FlatEmphasisOff");
                         });

}  // namespace
