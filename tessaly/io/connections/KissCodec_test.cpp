/*
 * Checks the KISS decoder and encoder. The fixture records each delivered data frame, text line or
 * command as a short string, so a whole sequence of results can be compared at once. The tests
 * cover escaping and how broken escapes recover, the hardware subcommand byte, and text lines
 * mixed in between frames. They also cover reset() and flushFrame(), the length caps and their log
 * messages, and posting commands to the main queue as notifications sent by a connection.
 */
#include "tessaly/io/connections/KissCodec.hpp"

#include "tessaly/HexText.hpp"
#include "tessaly/platform/DispatchQueue.hpp"
#include "tessaly/platform/NotificationCenter.hpp"
#include "tests/support/LogCapture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly {
namespace {

// Everything the codec reported, in order, as short texts:
// "data 41 42", "line abc", "cmd 6:40 01 02" (subcommand after the colon).
class KissCodecTest : public ::testing::Test {
protected:
    // The handlers only append to events while decode() runs, so each recorded string shows what
    // the codec delivered, in the order it delivered it.
    KissCodec codec{KissCodec::Handlers{
        [this](const Bytes& data) { events.push_back("data " + hexEncoded(data)); },
        [this](const std::string& line) { events.push_back("line " + line); },
        [this](const KissComand& command) {
            // The command number is printed in decimal, whole type byte included, so a port-1 data
            // frame with type byte 0x10 shows as "cmd 16".
            std::string text = "cmd " + std::to_string(command.command);
            // The colon part appears only when a subcommand is present, e.g. type 6 with
            // subcommand 0x28 gives "cmd 6:40".
            if (command.subcommand) text += ":" + std::to_string(*command.subcommand);
            events.push_back(text + " " + hexEncoded(command.data));
        },
    }};
    std::vector<std::string> events;
};

TEST_F(KissCodecTest, DecodesTheByteTable) {
    struct Row {
        const char* name;
        Bytes input;
        std::vector<std::string> expected;
    };
    // The rows show the decoder's rules. The byte after a type-6 byte is always taken as the
    // subcommand, even when it is 0xC0, which gives 6:192. A type byte other than 0 is a command,
    // not data. An empty data frame delivers nothing. Text is trimmed of surrounding blanks, and
    // Latin-1 0xE9 becomes UTF-8 C3 A9.
    const Row rows[] = {
        {"repeated FENDs before a data frame", {0xC0, 0xC0, 0xC0, 0x00, 0x41, 0x42, 0xC0}, {"data 41 42"}},
        {"empty data frame", {0xC0, 0x00, 0xC0}, {}},
        {"line ends inside a frame are payload", {0xC0, 0x00, 0x41, 0x0A, 0x0D, 0x42, 0xC0}, {"data 41 0a 0d 42"}},
        {"escapes", {0xC0, 0x00, 0xDB, 0xDC, 0xDB, 0xDD, 0xC0}, {"data c0 db"}},
        {"FEND after FESC is lost, frame goes on", {0xC0, 0x00, 0x41, 0xDB, 0xC0, 0x42, 0xC0}, {"data 41 42"}},
        {"broken escape loses one byte", {0xC0, 0x00, 0x41, 0xDB, 0x43, 0x42, 0xC0}, {"data 41 42"}},
        {"TX delay", {0xC0, 0x01, 0x32, 0xC0}, {"cmd 1 32"}},
        {"persistence", {0xC0, 0x02, 0x3F, 0xC0}, {"cmd 2 3f"}},
        {"slot time", {0xC0, 0x03, 0x0A, 0xC0}, {"cmd 3 0a"}},
        {"TX tail", {0xC0, 0x04, 0x0A, 0xC0}, {"cmd 4 0a"}},
        {"duplex", {0xC0, 0x05, 0x01, 0xC0}, {"cmd 5 01"}},
        {"hardware with subcommand", {0xC0, 0x06, 0x28, 0x01, 0x02, 0xC0}, {"cmd 6:40 01 02"}},
        {"hardware subcommand may be FEND", {0xC0, 0x06, 0xC0, 0x05, 0xC0}, {"cmd 6:192 05"}},
        {"hardware payload escaped", {0xC0, 0x06, 0x01, 0xDB, 0xDC, 0xC0}, {"cmd 6:1 c0"}},
        {"return command 0xFF", {0xC0, 0xFF, 0x41, 0xC0}, {"cmd 255 41"}},
        {"port 1 data frame is a command", {0xC0, 0x10, 0x41, 0xC0}, {"cmd 16 41"}},
        {"command after hardware has no subcommand",
         {0xC0, 0x06, 0x28, 0x01, 0xC0, 0xC0, 0x01, 0x32, 0xC0},
         {"cmd 6:40 01", "cmd 1 32"}},
        {"text line CR LF", {'a', 'b', 'c', 0x0D, 0x0A}, {"line abc"}},
        {"blank line delivers nothing", {' ', ' ', 0x0D, 0x0A}, {}},
        {"text ended by FEND", {'a', 'b', 'c', 0xC0, 0x00, 0x41, 0xC0}, {"line abc", "data 41"}},
        {"Latin-1 text", {' ', 'x', 0xE9, '\t', 0x0A}, {"line x\xC3\xA9"}},
        {"text between frames",
         {0xC0, 0x00, 0x41, 0xC0, '$', 'G', 'P', 0x0D, 0x0A, 0xC0, 0x00, 0x42, 0xC0},
         {"data 41", "line $GP", "data 42"}},
    };
    // Each row starts from a reset codec and an empty record, so no row sees bytes left over from
    // an earlier one.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        events.clear();
        codec.reset();
        codec.decode(row.input);
        EXPECT_EQ(events, row.expected);
        // Every row ends with its closing byte, so the decoder must be back to waiting for a FEND
        // and not sitting inside a frame.
        EXPECT_EQ(codec.state(), KissCodec::State::WaitFEND);
    }
}

TEST_F(KissCodecTest, EncodesWithEscapes) {
    // Type 0 with payload C0 41 DB: C0 becomes DB DC, DB becomes DB DD, and the type byte and two
    // FENDs wrap the result.
    EXPECT_EQ(KissCodec::encode(Bytes{0xC0, 0x41, 0xDB}, 0), (Bytes{0xC0, 0x00, 0xDB, 0xDC, 0x41, 0xDB, 0xDD, 0xC0}));
    EXPECT_EQ(KissCodec::encode(Bytes{}, 6), (Bytes{0xC0, 0x06, 0xC0}));
    EXPECT_EQ(KissCodec::encode(Bytes{0x28, 0x01}, 6), (Bytes{0xC0, 0x06, 0x28, 0x01, 0xC0}));

    // Every byte value survives the round trip.
    Bytes payload;
    // All 256 byte values, including FEND 0xC0 and FESC 0xDB, so every escape path is exercised in
    // one frame.
    for (int b = 0; b < 256; ++b) payload.push_back(static_cast<uint8_t>(b));
    codec.decode(KissCodec::encode(payload, 0));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], "data " + hexEncoded(payload));
}

TEST_F(KissCodecTest, ResetDropsAPartialFrameAndLine) {
    codec.decode(Bytes{0xC0, 0x00, 0x41, 0x42});
    codec.reset();
    // After the reset the open frame is gone, so 0x43 is read as text ('C') and the FEND ends that
    // line.
    codec.decode(Bytes{0x43, 0xC0, 0x00, 0x44, 0xC0});
    // 0x43 is text after the reset, ended (blank-free) by the FEND.
    EXPECT_EQ(events, (std::vector<std::string>{"line C", "data 44"}));

    events.clear();
    codec.decode(Bytes{'p', 'a', 'r', 't'});
    codec.reset();
    // Reset also drops the unfinished text "part", so only "new" arrives.
    codec.decode(Bytes{'n', 'e', 'w', 0x0A});
    EXPECT_EQ(events, (std::vector<std::string>{"line new"}));

    // Explicitly flushing still delivers (what the closing FEND does).
    events.clear();
    codec.decode(Bytes{0xC0, 0x06, 0x01, 0x41});
    // The frame has no closing FEND; flushFrame() delivers it all the same.
    codec.flushFrame();
    EXPECT_EQ(events, (std::vector<std::string>{"cmd 6:1 41"}));
}

TEST_F(KissCodecTest, GarbageNeverGrowsTheBuffersPastTheirCaps) {
    orvia::testing::LogCapture log;
    // A text line that never ends.
    for (int i = 0; i < 50000; ++i) {
        // Letters A to Z never end a line, so only the text cap keeps the buffer bounded.
        codec.decode(static_cast<uint8_t>('A' + i % 26));
        ASSERT_LE(codec.bufferedSize(), KissCodec::maxFrameLength + KissCodec::maxMessageLength);
    }
    // The first LF ends the overlong line, which is dropped and logged; "ok" then arrives as a
    // normal line.
    codec.decode(Bytes{0x0A, 'o', 'k', 0x0A});
    EXPECT_EQ(events, (std::vector<std::string>{"line ok"}));

    // A frame that never ends.
    events.clear();
    codec.decode(Bytes{0xC0, 0x00});
    for (int i = 0; i < 50000; ++i) {
        // The values run from 0 to 0xBF, so the stream has no FEND and no FESC and the frame stays
        // open.
        codec.decode(static_cast<uint8_t>(i % 0xC0));
        ASSERT_LE(codec.bufferedSize(), KissCodec::maxFrameLength + KissCodec::maxMessageLength);
    }
    // The first FEND ends the overlong frame, which is dropped; the frame 00 41 that follows is
    // delivered.
    codec.decode(Bytes{0xC0, 0xC0, 0x00, 0x41, 0xC0});
    EXPECT_EQ(events, (std::vector<std::string>{"data 41"}));
    EXPECT_NE(log.text().find("Dropping a KISS frame longer than"), std::string::npos);
    EXPECT_NE(log.text().find("Dropping a text line from the TNC longer than"), std::string::npos);

    // Frames and lines exactly at the cap still arrive.
    events.clear();
    const Bytes longest(KissCodec::maxFrameLength, 0x41);
    codec.decode(KissCodec::encode(longest, 0));
    ASSERT_EQ(events.size(), 1u);
    // "data " is 5 characters, and each byte adds two hex digits and a space except the last, so 5
    // + 3n - 1.
    EXPECT_EQ(events[0].size(), 5 + 3 * longest.size() - 1);
}

struct FakeConnection {
    int id = 7;
};

TEST(KissCodecCommands, ArePostedOnTheMainQueueWithTheConnection) {
    auto loop = RunLoop::create();
    ScopedMainQueue main(std::make_shared<DispatchQueue>("main", loop));
    auto connection = std::make_shared<FakeConnection>();
    // Only the command handler is set; commandPoster holds just a weak pointer to the connection.
    KissCodec codec({nullptr, nullptr, KissCodec::commandPoster(std::weak_ptr<FakeConnection>(connection))});

    std::vector<std::string> seen;
    // The observer is filtered by sender, so only commands posted for this connection are seen.
    auto token = NotificationCenter::defaultCenter().observe(
        KissCodec::kissCommandReceived, connection.get(), [&](const Notification& note) {
            auto sender = note.objectAs<FakeConnection>();
            const auto* command = note.value<KissComand>("packet");
            ASSERT_TRUE(sender && command);
            seen.push_back(std::to_string(sender->id) + " " + command->description());
        });

    codec.decode(Bytes{0xC0, 0x06, 0x28, 0x01, 0xFF, 0xC0});
    // Decoding only schedules the post; nothing arrives until the main loop is drained.
    EXPECT_TRUE(seen.empty());  // only once the main queue runs
    loop->drain();
    EXPECT_EQ(seen, (std::vector<std::string>{"7 KISS Command: 6:40 - 01 ff"}));

    // A connection gone before the main queue runs: nothing is posted.
    codec.decode(Bytes{0xC0, 0x01, 0x32, 0xC0});
    // The weak pointer expires before the queued post runs, so that post delivers nothing.
    connection.reset();
    loop->drain();
    EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
}  // namespace tessaly
