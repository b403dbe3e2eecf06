/*
 * A table test of readServerLine: each row gives a raw line with its line end, and the expected
 * flag, text and login answer.
 */
#include "tessaly/io/connections/APRSISLine.hpp"

#include "tessaly/Bytes.hpp"

#include <gtest/gtest.h>

using namespace tessaly;
using aprsis::LoginVerification;

namespace {

TEST(APRSISLine, TellsServerMessagesFromPacketsAndReadsTheLoginAnswer) {
    struct Row {
        std::string line;
        bool serverMessage;
        std::string text;
        std::optional<LoginVerification> login;
    };
    // Only a leading '#' makes a server message, so a '#' later in a packet does not count. A
    // logresp line with no verdict word reads as unverified, a bare line end gives empty text, and
    // a line with invalid UTF-8 bytes also gives empty text.
    const Row rows[] = {
        {"# aprsc 2.1.19\r\n", true, "# aprsc 2.1.19", std::nullopt},
        {"# logresp N0CALL-9 verified, server T2TEST\r\n", true, "# logresp N0CALL-9 verified, server T2TEST",
         LoginVerification::verified},
        {"# logresp N0CALL-9 unverified, server T2TEST\r\n", true, "# logresp N0CALL-9 unverified, server T2TEST",
         LoginVerification::unverified},
        {"# logresp N0CALL\r\n", true, "# logresp N0CALL", LoginVerification::unverified},
        {"N0CALL>APRS,TCPIP*:>status\r\n", false, "N0CALL>APRS,TCPIP*:>status", std::nullopt},
        {"N0CALL>APRS:# not a server line\r\n", false, "N0CALL>APRS:# not a server line", std::nullopt},
        {"\r\n", false, "", std::nullopt},
        {"N0CALL>APRS:>\xC3\x28\r\n", false, "", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        const auto line = aprsis::readServerLine(bytesOf(row.line));
        EXPECT_EQ(line.isServerMessage, row.serverMessage);
        EXPECT_EQ(line.text, row.text);
        EXPECT_EQ(line.login, row.login);
    }
}

}  // namespace
