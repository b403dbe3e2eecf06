/*
 * Table-driven tests of Callsign: each test builds rows of inputs and expected fields, then checks
 * every row under SCOPED_TRACE so that a failure names the text or row it came from. The rows
 * cover the text parser, the part-wise constructors, the refusal of control characters, the
 * seven-byte address writer and reader, storage through copies and moves, equality and hashing,
 * the alias and hop helpers, and the static text helpers and JSON form. Expected addresses are
 * built by hand with each character shifted left one bit. Refusals must carry the invalidDataFound
 * case and the offending input.
 */
#include "tessaly/Callsign.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "tessaly/Errors.hpp"

namespace tessaly {
namespace {

using Address = Callsign::AX25Address;

// Copies the viewed bytes into an owned string so they can be compared with expected text
// directly.
std::string textOf(std::span<const uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

// Six call characters shifted into address position, then the SSID byte.
Address address(std::string_view six, uint8_t ssidByte) {
    // Zero-initialised, then each of the six characters is shifted into bits 7-1 with bit 0 clear;
    // for example 'N' (0x4E) becomes 0x9C. `six` must hold at least six characters.
    Address a{};
    for (std::size_t i = 0; i < 6; ++i) a[i] = static_cast<uint8_t>(static_cast<uint8_t>(six[i]) << 1);
    // The seventh byte is taken whole so rows can set the used, reserved, SSID and extension bits
    // directly; 0x62 is reserved 1 1 with SSID 1.
    a[6] = ssidByte;
    return a;
}

// Passes only when `make` throws ParsingError with case invalidDataFound, the fixed description,
// and the whole offending input as its data. Returning normally records a failure; any other
// exception escapes the catch and fails the test.
void expectRefused(const std::function<void()>& make, const Bytes& offending) {
    try {
        make();
        ADD_FAILURE() << "accepted";
    } catch (const ParsingError& error) {
        EXPECT_EQ(error.errorCase(), ParsingError::Case::invalidDataFound);
        EXPECT_EQ(error.description(), "Invalid data found");
        EXPECT_EQ(error.data(), offending);
    }
}

TEST(Callsign, ParsesTheTextForm) {
    struct Row {
        std::string text;
        std::string call;
        std::optional<std::string> ssid;
        bool used;
        std::string description;
        std::string bytes;
    };
    // "N0CALL-" keeps an empty SSID text rather than none. "AB-0-2" has no SSID, but its bytes
    // keep "-0-2". Only one trailing "*" is taken, so "X**" keeps a "*" in its call. Spaces, "/",
    // lower case and UTF-8 pass unchanged.
    const Row rows[] = {
        {"N0CALL-9", "N0CALL", "9", false, "N0CALL-9", "N0CALL-9"},
        {"N0CALL-0", "N0CALL", std::nullopt, false, "N0CALL", "N0CALL-0"},
        {"WIDE2-1*", "WIDE2", "1", true, "WIDE2-1*", "WIDE2-1"},
        {"N0CALL-", "N0CALL", "", false, "N0CALL-", "N0CALL-"},
        {"AB-1-2", "AB", "1", false, "AB-1", "AB-1-2"},
        {"AB-0-2", "AB", std::nullopt, false, "AB", "AB-0-2"},
        {"TCPIP*", "TCPIP", std::nullopt, true, "TCPIP*", "TCPIP"},
        {"qAR", "qAR", std::nullopt, false, "qAR", "qAR"},
        {"n0call-15", "n0call", "15", false, "n0call-15", "n0call-15"},
        {"X**", "X*", std::nullopt, true, "X**", "X*"},
        {"-5", "", "5", false, "-5", "-5"},
        {"*", "", std::nullopt, true, "*", ""},
        {"", "", std::nullopt, false, "", ""},
        {"N0 CALL/P", "N0 CALL/P", std::nullopt, false, "N0 CALL/P", "N0 CALL/P"},
        {"\xC3\x84" "B1C-3", "\xC3\x84" "B1C", "3", false, "\xC3\x84" "B1C-3", "\xC3\x84" "B1C-3"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        Callsign c(row.text);
        EXPECT_EQ(c.callsign(), row.call);
        EXPECT_EQ(c.ssid(), row.ssid);
        EXPECT_EQ(c.used(), row.used);
        EXPECT_EQ(c.description(), row.description);
        // The bytes are the text without its one trailing "*", even where the description drops an
        // SSID "0" or a third part.
        EXPECT_EQ(textOf(c.bytes()), row.bytes);
    }
}

TEST(Callsign, OtherConstructorsFillTheSameFields) {
    struct Row {
        std::string name;
        std::optional<Callsign> made;
        std::optional<std::string> call;  // none: no value made
        std::optional<std::string> ssid;
        std::string bytes;
    };
    // Built from parts, the bytes are the call followed directly by the SSID digits, with no "-":
    // WIDE1 and 1 give "WIDE11". An empty or absent call from fromParts gives no value at all.
    const Row rows[] = {
        {"default", Callsign(), "NOCALL", std::nullopt, "NOCALL"},
        {"number 1", Callsign("WIDE1", 1), "WIDE1", "1", "WIDE11"},
        {"number 0", Callsign("N0CALL", 0), "N0CALL", std::nullopt, "N0CALL"},
        {"number 15", Callsign("N0CALL", 15), "N0CALL", "15", "N0CALL15"},
        {"negative number", Callsign("X", -3), "X", "-3", "X-3"},
        {"parts", Callsign::fromParts("AB", "12"), "AB", "12", "AB12"},
        {"parts, no ssid", Callsign::fromParts("AB", std::nullopt), "AB", std::nullopt, "AB"},
        {"parts, empty ssid", Callsign::fromParts("AB", ""), "AB", std::nullopt, "AB"},
        {"parts, ssid 0", Callsign::fromParts("AB", "0"), "AB", std::nullopt, "AB"},
        {"parts, no call", Callsign::fromParts(std::nullopt, "1"), std::nullopt, std::nullopt, ""},
        {"parts, empty call", Callsign::fromParts("", "1"), std::nullopt, std::nullopt, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A row's call is empty exactly when nothing was made; such rows are then skipped, since
        // there are no fields to check.
        ASSERT_EQ(row.made.has_value(), row.call.has_value());
        if (!row.made) continue;
        EXPECT_EQ(row.made->callsign(), *row.call);
        EXPECT_EQ(row.made->ssid(), row.ssid);
        EXPECT_FALSE(row.made->used());
        EXPECT_EQ(textOf(row.made->bytes()), row.bytes);
    }
}

// A CR, LF or NUL inside a call would split or cut the TNC2 and APRS-IS lines
// the call is written into, so no constructor lets one in.
TEST(Callsign, RefusesControlCharacters) {
    // The std::string length constructor keeps the embedded NUL, which a plain literal would end
    // at. DEL and a leading tab count as control characters. A "\r" before the trailing "*" is
    // still refused.
    const std::string texts[] = {
        "N0\rCALL", "N0CALL\n", std::string("N0\0CALL", 7), "N0CALL-1\x7F", "\tN0CALL", "WIDE2-1\r*",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        expectRefused([&] { Callsign c(text); }, bytesOf(text));
        expectRefused([&] { Callsign c(text, 1); }, bytesOf(text));
        expectRefused([&] { (void)Callsign::fromParts(text, "1"); }, bytesOf(text));
        // Even when the bad text is passed as the SSID, the error carries that text itself as its
        // data.
        expectRefused([&] { (void)Callsign::fromParts("N0CALL", text); }, bytesOf(text));
    }
}

TEST(Callsign, WellKnownValues) {
    struct Row {
        const Callsign& value;
        std::string call;
        std::optional<std::string> ssid;
        std::string text;
    };
    const Row rows[] = {
        {Callsign::DIRECT(), "DIRECT", std::nullopt, "DIRECT"},
        {Callsign::WIDE1_1(), "WIDE1", "1", "WIDE1-1"},
        {Callsign::WIDE2_1(), "WIDE2", "1", "WIDE2-1"},
        {Callsign::WIDE2_2(), "WIDE2", "2", "WIDE2-2"},
        {Callsign::TCPIP(), "TCPIP", std::nullopt, "TCPIP"},
        {Callsign::TCPXX(), "TCPXX", std::nullopt, "TCPXX"},
        {Callsign::RFONLY(), "RFONLY", std::nullopt, "RFONLY"},
        {Callsign::NOGATE(), "NOGATE", std::nullopt, "NOGATE"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.value.callsign(), row.call);
        EXPECT_EQ(row.value.ssid(), row.ssid);
        EXPECT_FALSE(row.value.used());
        EXPECT_EQ(row.value.description(), row.text);
    }
    // Each accessor returns the same object on every call, built once.
    EXPECT_EQ(&Callsign::WIDE2_2(), &Callsign::WIDE2_2());
    // SSID "0" counts as none and `used` is ignored, so a parsed "DIRECT-0*" equals the marker.
    EXPECT_EQ(Callsign::DIRECT(), Callsign("DIRECT-0*"));
}

TEST(Callsign, WritesTheSevenByteAddress) {
    struct Row {
        Callsign value;
        Address expected;
    };
    // The SSID byte starts at 0x60 (reserved bits set). "ABCDEFGH-3" is cut to six characters with
    // 0x60|3<<1 = 0x66, and its used form adds 0x80 to give 0xE6. "-05" writes SSID 5 (0x6A).
    // SSIDs above 15, non-digits, a leading "+" and negative numbers all write SSID 0.
    const Row rows[] = {
        {Callsign("ABCDEFGH-3"), address("ABCDEF", 0x66)},
        {Callsign("ABCDEFGH-3*"), address("ABCDEF", 0xE6)},
        {Callsign("N0CALL"), address("N0CALL", 0x60)},
        {Callsign("N0CALL-"), address("N0CALL", 0x60)},
        {Callsign("N0CALL-15"), address("N0CALL", 0x7E)},
        {Callsign("N0CALL-05"), address("N0CALL", 0x6A)},
        {Callsign("N0CALL-16"), address("N0CALL", 0x60)},
        {Callsign("N0CALL-16*"), address("N0CALL", 0xE0)},
        {Callsign("N0CALL-X"), address("N0CALL", 0x60)},
        {Callsign("N0CALL-+5"), address("N0CALL", 0x60)},
        {Callsign("N0CALL-256"), address("N0CALL", 0x60)},
        {Callsign("WIDE1-1"), address("WIDE1 ", 0x62)},
        {Callsign("AB"), address("AB    ", 0x60)},
        {Callsign(""), address("      ", 0x60)},
        {Callsign("X", -3), address("X     ", 0x60)},
        {Callsign("qAR"), address("qAR   ", 0x60)},
        // Always seven bytes, even when the call is not ASCII: the UTF-8 is
        // cut to six bytes, each shifted with its top bit dropped.
        {Callsign("\xC3\x84" "BCDEF-1"), Address{0x86, 0x08, 0x84, 0x86, 0x88, 0x8A, 0x62}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value.description());
        // Compares all seven bytes, so both the space padding and the SSID byte are checked.
        EXPECT_EQ(row.value.toAX25bytes(), row.expected);
    }
}

TEST(Callsign, ReadsTheSevenByteAddress) {
    struct Row {
        std::string name;
        std::vector<uint8_t> bytes;
        bool inPath;
        std::string call;
        std::optional<std::string> ssid;
        bool used;
        std::string description;
    };
    // Converts to a vector because rows differ in length, from empty to eight bytes.
    auto a = [](std::string_view six, uint8_t ssidByte) {
        auto full = address(six, ssidByte);
        return std::vector<uint8_t>(full.begin(), full.end());
    };
    // 0xE3 sets the used bit, SSID 1 and the extension bit; the used flag is read only when
    // inPath. SSID 0 comes back as the text "0", which the description leaves out. 0x1F has the
    // reserved bits clear and still reads as SSID 15. With bit 7 clear, an entry in the path is
    // not used.
    const Row rows[] = {
        {"repeated path entry", a("WIDE2 ", 0xE3), true, "WIDE2", "1", true, "WIDE2-1*"},
        {"same byte as source", a("WIDE2 ", 0xE3), false, "WIDE2", "1", false, "WIDE2-1"},
        {"ssid 0", a("N0CALL", 0x60), false, "N0CALL", "0", false, "N0CALL"},
        {"ssid 15", a("N0CALL", 0x7E), true, "N0CALL", "15", false, "N0CALL-15"},
        {"reserved and extension bits ignored", a("N0CALL", 0x1F), true, "N0CALL", "15", false, "N0CALL-15"},
        {"spaces dropped anywhere", a(" A B  ", 0x61), false, "AB", "0", false, "AB"},
        {"tabs dropped", a("A\tB\t\t\t", 0x60), false, "AB", "0", false, "AB"},
        {"top bit of a character byte", {0x83, 0x60}, false, "A", "0", false, "A"},
        {"lower case kept", a("qAR   ", 0x60), false, "qAR", "0", false, "qAR"},
        {"padding only", a("      ", 0x62), false, "", "1", false, "-1"},
        {"tab in the padding", a("AB \t  ", 0x60), false, "AB", "0", false, "AB"},
        {"space inside the call", a("AB CD ", 0x60), false, "ABCD", "0", false, "ABCD"},
        {"one byte only", {0x64}, true, "", "2", false, "-2"},
        {"longer than seven", {'A' << 1, 'B' << 1, 'C' << 1, 'D' << 1, 'E' << 1, 'F' << 1, 'G' << 1, 0x62}, false,
         "ABCDEFG", "1", false, "ABCDEFG-1"},
        {"empty", {}, true, "", std::nullopt, false, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Callsign c = Callsign::fromAX25bytes(row.bytes, row.inPath);
        EXPECT_EQ(c.callsign(), row.call);
        EXPECT_EQ(c.ssid(), row.ssid);
        EXPECT_EQ(c.used(), row.used);
        EXPECT_EQ(c.description(), row.description);
        // The Mic-E decoder reads the call's characters from the front.
        EXPECT_EQ(textOf(c.bytes()).substr(0, row.call.size()), row.call);
    }
}

TEST(Callsign, RefusesControlCharactersInAnAddress) {
    // 0xFF shifted right is 0x7F (DEL). A carriage return hidden in the padding is refused even
    // though spaces there are dropped. The whole address is the error's data.
    const std::vector<std::vector<uint8_t>> addresses = {
        {'N' << 1, 0x00, 'C' << 1, 'A' << 1, 'L' << 1, 'L' << 1, 0x60},  // NUL
        {'N' << 1, '\r' << 1, 'C' << 1, 'A' << 1, 'L' << 1, 'L' << 1, 0x60},
        {'N' << 1, '\n' << 1, 'C' << 1, 'A' << 1, 'L' << 1, 'L' << 1, 0x60},
        {0xFF, 0x60},  // DEL
        {'A' << 1, 'B' << 1, ' ' << 1, '\r' << 1, ' ' << 1, ' ' << 1, 0x60},       // in the padding
        {'A' << 1, 'B' << 1, 'C' << 1, 'D' << 1, 'E' << 1, 0x7F << 1, 0x60},     // DEL last
    };
    for (const auto& bytes : addresses) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        expectRefused([&] { Callsign::fromAX25bytes(bytes, true); }, bytes);
    }
}

// Forty characters plus "-123-4*" exceed the 24-byte inline buffer, so every copy and move here
// handles a heap buffer.
TEST(Callsign, LongTextsKeepEveryFieldThroughCopiesAndMoves) {
    const std::string call(40, 'W');
    const Callsign original(call + "-123-4*");
    auto check = [&](const Callsign& c) {
        EXPECT_EQ(c.callsign(), call);
        EXPECT_EQ(c.ssid(), "123");
        EXPECT_TRUE(c.used());
        EXPECT_EQ(c.description(), call + "-123*");
        EXPECT_EQ(textOf(c.bytes()), call + "-123-4");
    };
    check(original);
    Callsign copy(original);
    check(copy);
    Callsign assigned("N0CALL");
    assigned = copy;
    check(assigned);
    Callsign moved(std::move(copy));
    check(moved);
    Callsign short_("K1ABC-7");
    // Move-assigns a heap-held value over one that holds its text inline.
    short_ = std::move(moved);
    check(short_);
    // Assigning a short value over a heap-held one must give up the heap text and store inline
    // again.
    assigned = Callsign("K1ABC-7");
    EXPECT_EQ(assigned.description(), "K1ABC-7");
}

TEST(Callsign, DescriptionIntoABufferWhenItFits) {
    // With a 16-character buffer, the 17-character "ABCDEFGHIJKLMNOPQ" does not fit and yields
    // nothing. "WIDE2-0" writes as "WIDE2", and "" writes as an empty view.
    const Callsign rows[] = {Callsign("N0CALL-9*"), Callsign("WIDE2-0"), Callsign(""), Callsign("ABCDEFGHIJKLMNOPQ")};
    for (const auto& c : rows) {
        SCOPED_TRACE(c.description());
        std::array<char, 16> buffer;
        const auto text = c.description(buffer);
        if (c.description().size() <= buffer.size()) {
            ASSERT_TRUE(text);
            EXPECT_EQ(*text, c.description());
        } else {
            EXPECT_FALSE(text);
        }
    }
}

TEST(Callsign, AddressRoundTripsEverySSIDAndUsedFlag) {
    for (int ssid = 0; ssid <= 15; ++ssid) {
        for (bool used : {false, true}) {
            Callsign original("N0CALL", ssid);
            if (used) original = original.asUsed();
            SCOPED_TRACE(original.description());
            const auto bytes = original.toAX25bytes();
            // For example, SSID 9 marked used gives 0x60|0x80|0x12 = 0xF2.
            EXPECT_EQ(bytes[6], 0x60 | (used ? 0x80 : 0) | (ssid << 1));
            Callsign back = Callsign::fromAX25bytes(bytes, true);
            // SSID 0 reads back as the text "0" yet equals the original, which has no SSID,
            // because no SSID counts as "0" in both equality and hashing.
            EXPECT_EQ(back, original);
            EXPECT_EQ(back.hash(), original.hash());
            EXPECT_EQ(back.used(), used);
            EXPECT_EQ(back.description(), original.description());
            EXPECT_EQ(back.toAX25bytes(), bytes);
        }
    }
}

TEST(Callsign, AliasAndHopCounts) {
    struct Row {
        Callsign value;
        bool alias;
        int64_t hops;
        int64_t reqHops;
        bool valid;
    };
    // Lower-case "wide2-2" is no alias, but its hops still come from its SSID. "-+3" reads as 3,
    // while reqHops is 0 because the call ends in 'L'. Overflowing or malformed SSIDs give 0. Only
    // "NOCALL" in exact case is invalid, whatever its SSID.
    const Row rows[] = {
        {Callsign("WIDE2-2"), true, 2, 2, true},
        {Callsign("WIDE1-1"), true, 1, 1, true},
        {Callsign("WIDE7-5*"), true, 5, 7, true},
        {Callsign("TCPIP"), true, 0, 0, true},
        {Callsign("TCPIP*"), true, 0, 0, true},
        {Callsign("qAR"), true, 0, 0, true},
        {Callsign("RELAY"), false, 0, 0, true},
        {Callsign("wide2-2"), false, 2, 2, true},
        {Callsign("N0CALL-+3"), false, 3, 0, true},
        {Callsign("X", -3), false, -3, 0, true},
        {Callsign("N0CALL-"), false, 0, 0, true},
        {Callsign("N0CALL-3a"), false, 0, 0, true},
        {Callsign("N0CALL-+-3"), false, 0, 0, true},
        {Callsign("N0CALL-99999999999999999999"), false, 0, 0, true},
        {Callsign(""), false, 0, 0, true},
        {Callsign("NOCALL"), false, 0, 0, false},
        {Callsign("NOCALL-1"), false, 1, 0, false},
        {Callsign("nocall"), false, 0, 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value.description());
        EXPECT_EQ(row.value.isAlias(), row.alias);
        EXPECT_EQ(row.value.hops(), row.hops);
        EXPECT_EQ(row.value.reqHops(), row.reqHops);
        EXPECT_EQ(row.value.isValid(), row.valid);
    }
}

TEST(Callsign, EqualityAndHashIgnoreUsedAndCountNoSSIDAsZero) {
    struct Row {
        Callsign a;
        Callsign b;
        bool equal;
    };
    // SSIDs compare as text, so "01" differs from "1", and an empty SSID differs from none. Case
    // in the call matters.
    const Row rows[] = {
        {Callsign("WIDE2-1*"), Callsign("WIDE2-1"), true},
        {Callsign("N0CALL"), Callsign("N0CALL-0"), true},
        {Callsign("N0CALL"), Callsign::fromAX25bytes(address("N0CALL", 0x60), false), true},
        {Callsign("N0CALL-1"), Callsign("N0CALL", 1), true},
        {Callsign("N0CALL"), Callsign("n0call"), false},
        {Callsign("N0CALL-1"), Callsign("N0CALL-01"), false},
        {Callsign("N0CALL-"), Callsign("N0CALL"), false},
        {Callsign("N0CALL-1"), Callsign("N0CALL-2"), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.a.description() + " vs " + row.b.description());
        EXPECT_EQ(row.a == row.b, row.equal);
        EXPECT_EQ(row.b == row.a, row.equal);
        if (row.equal) {
            EXPECT_EQ(std::hash<Callsign>{}(row.a), std::hash<Callsign>{}(row.b));
        }
    }
    // Used flags and "-0" collapse, so the four inserted values make two distinct entries.
    std::unordered_set<Callsign> heard{Callsign("WIDE2-1"), Callsign("WIDE2-1*"), Callsign("N0CALL-0"),
                                       Callsign("N0CALL")};
    EXPECT_EQ(heard.size(), 2u);
}

TEST(Callsign, LooksLikeCallsign) {
    struct Row {
        std::string text;
        bool expected;
    };
    // The pattern needs letters, then one digit, then at least one letter. "ABCD1E" has four
    // letters before its digit, "A1" has none after it, "WIDE2-1" fails on its four-letter prefix,
    // and "AB1CDEF-12" exceeds nine characters.
    const Row rows[] = {
        {"N0CALL", true},
        {"n0call-15", true},
        {"DL1ABC-1", true},
        {"0A", true},
        {"AB1CDEF-1", true},
        {"ABC1DEFG", true},
        {"N0CALL-123", false},
        {"ABCD1E", false},
        {"AB1CDEFGH", false},
        {"A1", false},
        {"N0CALL-", false},
        {"N0CALL-1*", false},
        {"N0CALL ", false},
        {"AB1CDEF-12", false},  // ten characters
        {"WIDE2-1", false},
        {"", false},
        {"\xC3\xA4" "0AB", false},
        // Upper-cased by the Unicode rules, not the user's locale.
        {"\xC3\x9F" "1AB", true},  // ß becomes SS
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Callsign::looksLikeCallsign(row.text), row.expected);
    }
}

TEST(Callsign, Canonicalize) {
    struct Row {
        std::string text;
        std::string extra;
        std::string expected;
    };
    // "*", spaces and "/" are dropped unless named as extras. Lower-case letters are upper-cased
    // before filtering, so "ä" is kept as "Ä" only when "Ä" is allowed, and is otherwise dropped.
    const Row rows[] = {
        {"n0call-5*", "", "N0CALL-5"},
        {"n0call-5*", "*", "N0CALL-5*"},
        {" dl1abc / p ", "", "DL1ABCP"},
        {" dl1abc / p ", "/", "DL1ABC/P"},
        {"stra\xC3\x9F" "e-1", "", "STRASSE-1"},
        {"\xC3\xA4" "1b", "\xC3\x84", "\xC3\x84" "1B"},
        {"\xC3\xA4" "1b", "", "1B"},
        {"", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text + " + " + row.extra);
        EXPECT_EQ(Callsign::canonicalize(row.text, row.extra), row.expected);
    }
}

TEST(Callsign, WithoutSSID) {
    // Cuts only at the last "-", so "A-B-C" keeps "A-B", and a lone "-" leaves empty text.
    const std::pair<std::string, std::string> rows[] = {
        {"A-B-C", "A-B"}, {"ABC", "ABC"}, {"N0CALL-", "N0CALL"}, {"-", ""}, {"", ""},
    };
    for (const auto& [text, expected] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Callsign::withoutSSID(text), expected);
    }
}

TEST(Callsign, StoredAsItsText) {
    nlohmann::json stored = Callsign("WIDE2-1*");
    EXPECT_EQ(stored, "WIDE2-1*");

    auto back = nlohmann::json("WIDE2-1*").get<Callsign>();
    EXPECT_EQ(back.description(), "WIDE2-1*");
    EXPECT_TRUE(back.used());
    EXPECT_EQ(textOf(back.bytes()), "WIDE2-1");

    // An address with SSID 0 is stored as "N0CALL", so reading it back gives no SSID.
    auto zero = nlohmann::json(Callsign::fromAX25bytes(address("N0CALL", 0x60), false)).get<Callsign>();
    EXPECT_EQ(zero.ssid(), std::nullopt);

    // A non-string JSON value fails in the JSON library's own type check, not with a ParsingError.
    EXPECT_THROW(nlohmann::json(7).get<Callsign>(), nlohmann::json::type_error);
}

}  // namespace
}  // namespace tessaly
