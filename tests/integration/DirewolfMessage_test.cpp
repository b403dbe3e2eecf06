// direwolf's decode_aprs reads what our codec writes: messages,
// acknowledgements, bulletins, a status report and a general query.

#include <gtest/gtest.h>

#include <string>

#include "tessaly/APRSMessage.hpp"
#include "tessaly/APRSPacket.hpp"
#include "tests/integration/DirewolfTools.hpp"

namespace {

using tessaly::APRSDataType;
using tessaly::APRSMessage;
using tessaly::APRSPacket;
using tessaly::Callsign;

// Builds an outgoing, unacked message from N0CALL-7 to every scope; the addressee, kind, text and
// optional message number vary between rows, and the other fields stay fixed.
APRSMessage message(std::string addressee, std::string text, APRSMessage::MsgType type,
                    std::optional<std::string> number) {
    return APRSMessage(tessaly::Uuid::generate(), Callsign("N0CALL-7"), std::nullopt, tessaly::Scope::all(),
                       std::move(addressee), type, APRSMessage::Direction::outgoing, std::nullopt, std::nullopt,
                       APRSMessage::Status::unacked, std::move(number), tessaly::Date{}, false, std::move(text), 4);
}

// Wraps a message or a comment in a packet of the given data type from N0CALL-7 and returns its
// TNC2 line; the comment is empty unless one is passed.
std::string lineOf(APRSDataType type, std::shared_ptr<APRSMessage> m, std::optional<std::string> comment = {}) {
    auto packet = APRSPacket::make(Callsign("N0CALL-7"));
    packet->dataType = type;
    packet->message = std::move(m);
    packet->comment = std::move(comment);
    return packet->tnc2format();
}

class DirewolfMessage : public ::testing::Test {
protected:
    void SetUp() override {
        // Skips instead of failing when decode_aprs is not found on the path, so machines without
        // direwolf still pass.
        if (!orvia::testing::haveTool("decode_aprs")) GTEST_SKIP() << "direwolf's decode_aprs is not installed";
    }

    // Records a failure for an empty line or a decode_aprs run that could not start, then returns
    // an empty string so the caller's find checks fail with the output shown.
    static std::string decoded(const std::string& line) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(line.empty());
        const auto out = orvia::testing::decodeAprs(line);
        EXPECT_TRUE(out);
        return out.value_or("");
    }
};

TEST_F(DirewolfMessage, ReadsOurMessages) {
    struct Row {
        APRSMessage message;
        std::string expected;  // what decode_aprs must say
    };
    auto numbered = message("N1CALL", "Hello there", APRSMessage::MsgType::direct,
                            APRSMessage::formatMessageNumber(1234));
    auto ack = message("N1CALL", "", APRSMessage::MsgType::ack, std::string("12"));
    auto rej = message("N1CALL", "", APRSMessage::MsgType::rej, std::string("AB"));
    auto unnumbered = message("N1CALL", "No number here", APRSMessage::MsgType::direct, std::nullopt);
    // The unnumbered row checks only the addressee, since decode_aprs prints no message number for
    // it.
    const Row rows[] = {
        {numbered, "APRS Message YA for \"N1CALL\""},
        {ack, "ACK message 12 for \"N1CALL\""},
        {rej, "REJ message AB for \"N1CALL\""},
        {unnumbered, "for \"N1CALL\""},
    };
    for (const auto& row : rows) {
        const std::string line = lineOf(APRSDataType::MESSAGE, std::make_shared<APRSMessage>(row.message));
        SCOPED_TRACE(line);
        const std::string out = decoded(line);
        EXPECT_NE(out.find(row.expected), std::string::npos) << out;
        // Acknowledgements and rejections carry no text, so only the other rows also check for the
        // text in the output.
        if (!row.message.data.empty()) {
            EXPECT_NE(out.find(row.message.data), std::string::npos) << out;
        }
    }
}

TEST_F(DirewolfMessage, ReadsOurBulletinAndStatus) {
    auto bulletin = std::make_shared<APRSMessage>(
        message("BLN4WX", "Storm warning", APRSMessage::MsgType::group, std::nullopt));
    std::string out = decoded(lineOf(APRSDataType::MESSAGE, bulletin));
    EXPECT_NE(out.find("\"BLN4WX\""), std::string::npos) << out;
    EXPECT_NE(out.find("Storm warning"), std::string::npos) << out;

    // A status report carries no message; its text travels as the packet comment.
    out = decoded(lineOf(APRSDataType::STATUS, nullptr, std::string("Net tonight at 8")));
    EXPECT_NE(out.find("Status Report"), std::string::npos) << out;
    EXPECT_NE(out.find("Net tonight at 8"), std::string::npos) << out;
}

TEST_F(DirewolfMessage, ReadsOurGeneralQuery) {
    auto packet = APRSPacket::make(Callsign("N0CALL-7"));
    packet->dataType = APRSDataType::QUERY;
    // A general query is addressed to "APRS" as a group message with no text and no number.
    packet->message = std::make_shared<APRSMessage>(message("APRS", "", APRSMessage::MsgType::group, std::nullopt));
    packet->latitude = 34.02;
    packet->longitude = -117.15;
    // A radio range of 200 miles, given in metres, which the line below shows written as "0200".
    packet->dataExtensions = {tessaly::APRSDataExtension(
        tessaly::APRSDataExtension::Value(tessaly::APRSDataExtension::RadioRange{200 * 1609.344}))};
    const std::string line = packet->tnc2format();
    // Checks the exact line first, so a wrong format fails here rather than only at decode_aprs.
    EXPECT_EQ(line, "N0CALL-7>APORV1:?APRS? 34.02,-117.15,0200");
    const std::string out = decoded(line);
    EXPECT_NE(out.find("General Query"), std::string::npos) << out;
    // decode_aprs may still name the query while reporting a fault in its position and range, so
    // the output must also contain no "ERROR".
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
}

}  // namespace
