/*
 * Fixed expected texts check the passcode, the login line, its logged form and which calls may log
 * in.
 */
#include "tessaly/io/connections/APRSISLogin.hpp"

#include "tessaly/Errors.hpp"

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

TEST(APRSISPasscode, IsMadeFromTheCallAloneInAnyCase) {
    struct Row {
        const char* call;
        int32_t expected;
    };
    const Row rows[] = {
        {"N0CALL", 13023}, {"n0call", 13023}, {"N0CALL-9", 13023}, {"n0CaLl-15", 13023},
        {"W1AW", 25988},   {"DL1ABC-1", 17580}, {"", 0x73e2 & 0x7fff},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        EXPECT_EQ(aprsis::passcode(row.call), row.expected);
    }
}

TEST(APRSISLogin, LineCarriesCallPasscodeSoftwareAndFilter) {
    struct Row {
        Callsign call;
        const char* expected;
    };
    // An SSID of 0 drops out of the description. A lower-case call stays lower-case in the user
    // field, while its passcode matches the upper-case one.
    const Row rows[] = {
        {Callsign("N0CALL-9"), "user N0CALL-9 pass 13023 vers Orvia 0.1.0 filter a/1/2/3/4\r\n"},
        {Callsign("N0CALL-0"), "user N0CALL pass 13023 vers Orvia 0.1.0 filter a/1/2/3/4\r\n"},
        {Callsign("w1aw"), "user w1aw pass 25988 vers Orvia 0.1.0 filter a/1/2/3/4\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(aprsis::loginLine(row.call, "Orvia", "0.1.0", "filter a/1/2/3/4"), row.expected);
    }
}

TEST(APRSISLogin, NothingOutsideCanBreakTheLine) {
    // The 17-byte filter holds a NUL. CR, LF and NUL vanish from each part, and a non-ASCII letter
    // becomes '?'.
    const auto line = aprsis::loginLine(Callsign("N0CALL"), "Or\rvia", "0.1\n", std::string("filter r/1\0/2\r\n#x", 17));
    EXPECT_EQ(line, "user N0CALL pass 13023 vers Orvia 0.1 filter r/1/2#x\r\n");
    EXPECT_EQ(aprsis::loginLine(Callsign("N0CALL"), "Orvïa", "1", "filter"),
              "user N0CALL pass 13023 vers Orv?a 1 filter\r\n");
}

TEST(APRSISLogin, TheLoggedLineHidesThePasscode) {
    EXPECT_EQ(aprsis::redactedLoginLine("user N0CALL-9 pass 13023 vers Orvia 0.1.0 filter a/1/2/3/4\r\n"),
              "user N0CALL-9 pass ***** vers Orvia 0.1.0 filter a/1/2/3/4");
    // With no text after the passcode, the replacement runs to the end of the line.
    EXPECT_EQ(aprsis::redactedLoginLine("user N0CALL pass 13023\r\n"), "user N0CALL pass *****");
}

TEST(APRSISLogin, CallsThatCannotLogInAreRefused) {
    // These are refused in turn: an empty call, a slash, a space, eleven characters, a
    // three-character SSID, a slash in the SSID and a non-ASCII letter. A letter SSID such as AB
    // is accepted.
    for (const char* text : {"", "N0/CALL", "N0 CALL", "TOOLONGCALL", "N0CALL-123", "N0CALL-1/", "ÄB1C"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(aprsis::validateLoginCallsign(Callsign(text)), OperationError);
    }
    for (const char* text : {"N0CALL", "n0call-9", "DL1ABC-15", "W1AW-AB"}) {
        SCOPED_TRACE(text);
        EXPECT_NO_THROW(aprsis::validateLoginCallsign(Callsign(text)));
    }
}

}  // namespace
