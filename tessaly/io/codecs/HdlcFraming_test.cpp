/*
 * Tests HDLC framing and deframing against bit strings built independently. bitsOf writes stuffed,
 * least-significant-first bits, feedBits turns them into tone runs for handleBits, and Recorder
 * logs each listener callback in order. Cases cover flags, aborts, stuffing, the size limit and
 * glitch absorption in handleTone. They also cover NRZI continuity across transmissions and a
 * random round trip through encode and decode.
 */
#include "tessaly/io/codecs/HdlcDeframer.hpp"
#include "tessaly/io/codecs/HdlcFramer.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using tessaly::AX25Packet;
using tessaly::Bytes;
using tessaly::HdlcDeframer;
using tessaly::HdlcFramer;
using tessaly::LineSymbol;

// 0x7E reads the same in either bit order, so this is also its line pattern.
const std::string kFlag = "01111110";

// Bits as the line carries them: every byte least significant bit first, with
// a 0 after every five 1s when stuffed. Written apart from the framer.
std::string bitsOf(const Bytes& bytes, bool stuffed) {
    std::string out;
    int ones = 0;
    for (uint8_t byte : bytes) {
        for (int i = 0; i < 8; ++i) {
            const bool one = (byte >> i) & 1;
            out += one ? '1' : '0';
            // The count restarts after every 0, stuffed or not: 0xFF 0xFF gives 111110111 then
            // 1101111101.
            ones = one ? ones + 1 : 0;
            if (stuffed && ones == 5) {
                out += '0';
                ones = 0;
            }
        }
    }
    return out;
}

std::string frameBits(const Bytes& payload) { return bitsOf(AX25Packet::appendFCS(payload), true); }

// NRZI back to bits: an unchanged tone is a 1.
std::string bitsFromSymbols(const std::vector<LineSymbol>& symbols, LineSymbol before) {
    std::string out;
    for (LineSymbol s : symbols) {
        // The first symbol is compared with `before`, the tone the line held before the stream.
        out += s == before ? '1' : '0';
        before = s;
    }
    return out;
}

// What the deframer is told, in order.
struct Recorder : HdlcDeframer::Listener {
    std::vector<std::string> events;
    void willReceive() override { events.push_back("on"); }
    void cancelReceive() override { events.push_back("off"); }
    void didReceive(const Bytes& frame) override { events.push_back("frame " + std::to_string(frame.size())); }
    void didDiscard() override { events.push_back("bad"); }
};

// Feeds line bits as tone runs: every 0 ends a run of (ones before it) + 1.
void feedBits(HdlcDeframer& deframer, const std::string& bits) {
    // Each run counts its closing 0 as one period, so a lone 0 is 1 and a flag's six 1s and 0 make
    // 7; any 1s after the last 0 are never fed.
    int64_t run = 1;
    for (char bit : bits) {
        if (bit == '1') {
            ++run;
        } else {
            deframer.handleBits(run);
            run = 1;
        }
    }
}

Bytes patternFrame(std::size_t size) {
    Bytes frame(size);
    for (std::size_t i = 0; i < size; ++i) frame[i] = static_cast<uint8_t>(i * 37 + 11);
    return frame;
}

TEST(HdlcDeframer, RunLengthsAndFrames) {
    // 18 bytes, matching the "frame 18" events below.
    const Bytes ui = {0x82, 0xA0, 0xA4, 0xA6, 0x40, 0x40, 0x60, 0x9C, 0x60, 0x86,
                      0x82, 0x98, 0x98, 0x61, 0x03, 0xF0, 'h', 'i'};
    Bytes badFcs = AX25Packet::appendFCS(ui);
    // One flipped bit in the check sequence's high byte makes the check fail.
    badFcs.back() ^= 0x40;
    struct Case {
        const char* name;
        std::string bits;
        std::vector<std::string> events;
        HdlcDeframer::State state;
    };
    // With back-to-back flags, the second flag's leading 0 is a run of 1 that starts decoding, so
    // that flag closes an empty frame and turns the carrier off. A frame after it then reports no
    // on or off of its own. After an abort, the 0 that ends the long run is also the next flag's
    // first bit, so one flag restarts reception. The 330-byte frame aborts on its last byte, and
    // its closing flag then counts as a first flag, giving the final on.
    const Case cases[] = {
        {"one flag turns the carrier on", kFlag, {"on"}, HdlcDeframer::State::justSawFlag},
        {"flags sharing their zeros", "011111101111110", {"on"}, HdlcDeframer::State::justSawFlag},
        {"back-to-back flags: on at the first, off at the second", kFlag + kFlag, {"on", "off"},
         HdlcDeframer::State::justSawFlag},
        {"frame after one flag", kFlag + frameBits(ui) + kFlag, {"on", "frame 18", "off"},
         HdlcDeframer::State::justSawFlag},
        {"frame after two flags arrives alone", kFlag + kFlag + frameBits(ui) + kFlag, {"on", "off", "frame 18"},
         HdlcDeframer::State::justSawFlag},
        {"stuffed zero after five ones is dropped", kFlag + frameBits({0xFF, 0xFF, 0x7E, 0x3F, 0x1F}) + kFlag,
         {"on", "frame 5", "off"}, HdlcDeframer::State::justSawFlag},
        {"bad check sequence", kFlag + bitsOf(badFcs, true) + kFlag, {"on", "bad", "off"},
         HdlcDeframer::State::justSawFlag},
        {"seven ones abort", kFlag + "0" + "11111110", {"on", "off"}, HdlcDeframer::State::waiting},
        {"fifteen ones abort", kFlag + "0" + std::string(15, '1') + "0", {"on", "off"}, HdlcDeframer::State::waiting},
        {"runs before any flag are ignored", "0110100" + std::string(20, '0'), {}, HdlcDeframer::State::waiting},
        {"aborted frame is dropped, next frame after one flag decodes",
         kFlag + frameBits(ui).substr(0, 50) + "011111111" + kFlag + frameBits(ui) + kFlag,
         {"on", "off", "on", "frame 18", "off"}, HdlcDeframer::State::justSawFlag},
        {"two-byte frame is not delivered", kFlag + bitsOf({0x00, 0x00}, true) + kFlag, {"on", "bad", "off"},
         HdlcDeframer::State::justSawFlag},
        {"329 bytes with check sequence is delivered", kFlag + frameBits(patternFrame(327)) + kFlag,
         {"on", "frame 327", "off"}, HdlcDeframer::State::justSawFlag},
        {"330th byte aborts", kFlag + frameBits(patternFrame(328)) + kFlag, {"on", "off", "on"},
         HdlcDeframer::State::justSawFlag},
        {"frame after a 330-byte abort decodes",
         kFlag + frameBits(patternFrame(328)) + kFlag + kFlag + frameBits(ui) + kFlag,
         {"on", "off", "on", "off", "frame 18"}, HdlcDeframer::State::justSawFlag},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        HdlcDeframer deframer(recorder);
        feedBits(deframer, c.bits);
        EXPECT_EQ(recorder.events, c.events);
        EXPECT_EQ(deframer.state(), c.state);
    }
}

TEST(HdlcDeframer, AssemblesLeastSignificantBitFirst) {
    struct Collect : HdlcDeframer::Listener {
        Bytes frame;
        void willReceive() override {}
        void cancelReceive() override {}
        void didReceive(const Bytes& f) override { frame = f; }
    } collect;
    HdlcDeframer deframer(collect);
    const Bytes payload = {0x01, 0x80, 0x0F, 0xA5};
    const Bytes withFcs = AX25Packet::appendFCS(payload);
    // 0x01 arrives as 1 then seven 0s: a run of 2, then six runs of 1.
    std::vector<int64_t> runs = {7, 2, 1, 1, 1, 1, 1, 1};
    for (int64_t n : runs) deframer.handleBits(n);
    // bitsOf restarts its count of 1s here, which matches the line because 0x01 ended in seven 0s.
    feedBits(deframer, bitsOf(Bytes(withFcs.begin() + 1, withFcs.end()), true) + kFlag);
    EXPECT_EQ(collect.frame, payload);
    EXPECT_EQ(deframer.decodeCount(), 1);
}

TEST(HdlcDeframer, ZeroLengthRunAborts) {
    Recorder recorder;
    HdlcDeframer deframer(recorder);
    deframer.handleBits(7);
    // A zero-length run aborts even right after a flag, turning the carrier off.
    deframer.handleBits(0);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"on", "off"}));
    EXPECT_EQ(deframer.state(), HdlcDeframer::State::waiting);
}

// Tone decisions at 40 a bit: a change back within the first half bit period
// of a run is a glitch and counts with the run; a later one splits it.
TEST(HdlcDeframer, ToneRunsAbsorbGlitchesShorterThanHalfABit) {
    struct Case {
        const char* name;
        int glitch;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"no glitch", 0, {"on"}},
        {"back within half a bit", 15, {"on"}},
        {"back at half a bit", 16, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        HdlcDeframer deframer(recorder, 40);
        auto feed = [&](LineSymbol tone, int count) {
            for (int i = 0; i < count; ++i) deframer.handleTone(tone);
        };
        // Ten bit periods of mark. The first space ends them with an abort, which reports nothing
        // from waiting with the carrier off.
        feed(LineSymbol::mark, 400);
        // Seven bit periods of space (a flag) whose start flickers back to mark.
        feed(LineSymbol::space, 5);
        feed(LineSymbol::mark, c.glitch);
        // Glitch 15: the marks see at most 19 decisions, under half of 40, so all 280 stay one
        // space run of 7 periods, a flag. Glitch 16: the 16th mark sees 20, which rounds to 1
        // period and ends the space run. A new space run starts 20 spaces later and lasts only 240
        // decisions, 6 periods, so no flag follows.
        feed(LineSymbol::space, 280 - 5 - c.glitch);
        feed(LineSymbol::mark, 40);
        EXPECT_EQ(recorder.events, c.events);
    }
}

TEST(HdlcFramer, StuffsAndCodesFrames) {
    struct Case {
        const char* name;
        Bytes payload;
    };
    const Case cases[] = {
        {"ones across bytes", {0xFF, 0xFF}},
        {"flag value inside the frame", {0x7E, 0x7E, 0x00}},
        {"five ones then zero", {0x1F, 0x3E}},
        {"ui frame", {0x82, 0xA0, 0xA4, 0xA6, 0x40, 0x40, 0x60, 0x03, 0xF0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HdlcFramer framer;
        // Two opening flags and one closing flag, starting from the framer's initial mark.
        const auto symbols = framer.encode(c.payload, 2, 1);
        EXPECT_EQ(bitsFromSymbols(symbols, LineSymbol::mark), kFlag + kFlag + frameBits(c.payload) + kFlag);
        EXPECT_EQ(symbols.back(), framer.lastSymbol());
    }
}

TEST(HdlcFramer, KnownStuffingOfTwoFullBytes) {
    HdlcFramer framer;
    std::vector<LineSymbol> symbols;
    // The first byte stuffs one 0 and leaves a count of 3, so the second reaches five 1s twice: 10
    // symbols.
    EXPECT_EQ(framer.appendByte(0xFF, true, symbols), 9u);
    EXPECT_EQ(framer.appendByte(0xFF, true, symbols), 10u);
    EXPECT_EQ(bitsFromSymbols(symbols, LineSymbol::mark), "111110111" "1101111101");
    EXPECT_EQ(framer.consecutiveOnes(), 1);
    // Unstuffed (flags) neither count nor stuff.
    std::vector<LineSymbol> flag;
    // With stuffing off, the carried count of 1 neither grows nor triggers a stuffed 0.
    EXPECT_EQ(framer.appendByte(0xFF, false, flag), 8u);
}

TEST(HdlcFramer, FlagRestartsTheCountOfOnes) {
    HdlcFramer framer;
    std::vector<LineSymbol> symbols;
    // 0xF0 least significant bit first is 0000 then 1111, ending in four 1s.
    framer.appendByte(0xF0, true, symbols);
    ASSERT_EQ(framer.consecutiveOnes(), 4);
    framer.appendFlag(symbols);
    EXPECT_EQ(framer.consecutiveOnes(), 0);
    // Its first bit is a 1. Had the flag kept the count of 4, that bit would make five and stuff a
    // 0, giving 9.
    EXPECT_EQ(framer.appendByte(0x01, true, symbols), 8u);
}

TEST(HdlcFramer, NrziCarriesAcrossTransmissions) {
    HdlcFramer framer;
    const Bytes payload = {0x82, 0xA0, 0x03, 0xF0, 0x41};
    const auto first = framer.encode(payload, 1, 1);
    const LineSymbol after = framer.lastSymbol();
    ASSERT_EQ(after, first.back());
    const auto second = framer.encode(payload, 1, 1);
    // The next flag starts with a 0, a change from where the first ended.
    EXPECT_NE(second.front(), after);
    EXPECT_EQ(bitsFromSymbols(second, after), kFlag + frameBits(payload) + kFlag);
    // Both read back from one continuous stream.
    std::vector<LineSymbol> stream = first;
    stream.insert(stream.end(), second.begin(), second.end());
    // decode idles at mark first, and the first flag's leading 0 changes to space, as the framer's
    // first symbol did.
    EXPECT_EQ(HdlcDeframer::decode(stream), (std::vector<Bytes>{payload, payload}));
}

TEST(HdlcFraming, RandomFramesRoundTrip) {
    std::mt19937 random(1202);
    HdlcFramer framer;
    std::vector<LineSymbol> stream;
    std::vector<Bytes> sent;
    for (int i = 0; i < 200; ++i) {
        // Up to 327 bytes, or 329 with the check sequence, the largest the size-limit cases
        // deliver.
        Bytes frame(1 + random() % 327);
        // 0xFF for about a quarter of the bytes gives long runs of 1s and so frequent stuffing.
        for (auto& b : frame) b = static_cast<uint8_t>(random() % 4 == 0 ? 0xFF : random());
        // One to three opening flags; tone and count of 1s carry over from the previous encode.
        const auto symbols = framer.encode(frame, 1 + static_cast<int>(random() % 3), 1);
        stream.insert(stream.end(), symbols.begin(), symbols.end());
        // One byte frames are only a check sequence and a byte: still a frame.
        sent.push_back(frame);
    }
    const auto received = HdlcDeframer::decode(stream);
    ASSERT_EQ(received.size(), sent.size());
    // Frames must come back in the order sent.
    for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_TRUE(received[i] == sent[i]) << "frame " << i;
}

}  // namespace
