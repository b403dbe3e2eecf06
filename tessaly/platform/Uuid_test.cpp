/*
 * Checks that Uuid text round-trips from lower to upper case, that malformed text is refused, and
 * that generated identifiers are distinct and never nil.
 */
#include "tessaly/platform/Uuid.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

using tessaly::Uuid;

TEST(Uuid, TextRoundTripInEitherCase) {
    auto parsed = Uuid::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->toString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(Uuid::fromString(parsed->toString()), parsed);
}

TEST(Uuid, RefusesMalformedText) {
    // Covers empty text, a short one, a non-hex digit, one character too many, and a '+' in place
    // of a hyphen at the right length.
    for (const char* text : {"", "E621E1F8", "E621E1F8-C36C-495A-93FC-0C247A3E6E5G",
                             "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0", "E621E1F8+C36C-495A-93FC-0C247A3E6E5F"}) {
        EXPECT_FALSE(Uuid::fromString(text)) << text;
    }
}

TEST(Uuid, GeneratedIdentifiersDiffer) {
    std::unordered_set<Uuid> seen;
    // The std::hash specialisation lets Uuid sit in an unordered_set. insert's second is false on
    // a duplicate.
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(seen.insert(Uuid::generate()).second);
    EXPECT_TRUE(Uuid().isNil());
    EXPECT_FALSE(Uuid::generate().isNil());
}

}  // namespace
