/*
 * Unit tests, written with GoogleTest, that pin down what each cursor read returns and where it
 * leaves the position. Above all they check the end rule: bulk reads finish on the last byte,
 * single-byte reads can reach count, and stringUntil() can reach count + 1. Many tests run a table
 * of cases under SCOPED_TRACE, so a failing row is named. expectNoMoreBytes() checks both that a
 * read throws and that the error is noMoreBytes. Later tests cover marks, writes, iteration,
 * borrowed buffers, copies, and positions set outside the buffer with setPosition().
 */
#include "tessaly/BufferCursor.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "tessaly/Errors.hpp"

namespace {

using namespace tessaly;
using Position = BufferCursor::Position;

// Catches only ParsingError, so any other exception escapes and fails the test; a read that
// returns normally is recorded as a failure.
void expectNoMoreBytes(const std::function<void()>& read) {
    try {
        read();
        ADD_FAILURE() << "no error thrown";
    } catch (const ParsingError& e) {
        EXPECT_EQ(e.errorCase(), ParsingError::Case::noMoreBytes);
    }
}

TEST(ByteOrder, RawValuesAndMachineOrder) {
    EXPECT_EQ(rawValue(ByteOrder::unknown), 0);
    EXPECT_EQ(rawValue(ByteOrder::littleEndian), 1);
    EXPECT_EQ(rawValue(ByteOrder::bigEndian), 2);
    EXPECT_EQ(byteOrderFromRawValue(2), ByteOrder::bigEndian);
    EXPECT_EQ(byteOrderFromRawValue(3), std::nullopt);
    EXPECT_EQ(byteOrderFromRawValue(-1), std::nullopt);
    uint16_t probe = 1;
    uint8_t low;
    // On a little-endian machine the first stored byte of the value 1 is 1.
    std::memcpy(&low, &probe, 1);
    EXPECT_EQ(currentByteOrder(), low == 1 ? ByteOrder::littleEndian : ByteOrder::bigEndian);
}

TEST(BufferCursor, SingleByteReadsAdvanceByOneAndReportTheEnd) {
    BufferCursor cursor("AB");
    EXPECT_EQ(cursor.peekNext(), 'A');
    EXPECT_EQ(cursor.peekChar(), U'A');
    EXPECT_EQ(cursor.position(), 0);
    EXPECT_EQ(cursor.nextByte(), 'A');
    EXPECT_EQ(cursor.next(), 'B');
    // Two single-byte reads from 0 reach 2, which equals count; bulk reads never get there.
    EXPECT_EQ(cursor.position(), 2);
    EXPECT_EQ(cursor.next(), std::nullopt);
    EXPECT_EQ(cursor.peekNext(), std::nullopt);
    EXPECT_EQ(cursor.peekChar(), std::nullopt);
    expectNoMoreBytes([&] { cursor.nextByte(); });
    expectNoMoreBytes([&] { cursor.nextChar(); });
    // The throwing reads left the position where it was.
    EXPECT_EQ(cursor.position(), 2);
}

TEST(BufferCursor, NextCharIsTheLatin1CharacterOfTheByte) {
    BufferCursor cursor(Bytes{0xE9, 'x'});
    // The byte 0xE9 becomes U+00E9 directly, with no UTF-8 decoding.
    EXPECT_EQ(cursor.nextChar(), U'\u00e9');
    EXPECT_EQ(cursor.nextChar(), U'x');
}

TEST(BufferCursor, BulkReadReachingTheLastByteStaysOnIt) {
    BufferCursor cursor("ABC");
    EXPECT_EQ(cursor.nextBytes(3), bytesOf("ABC"));
    // Three bytes from 0 call seek(3), which clamps to count - 1 = 2.
    EXPECT_EQ(cursor.position(), 2);
    EXPECT_EQ(cursor.nextByte(), 'C');
    EXPECT_EQ(cursor.position(), 3);
    expectNoMoreBytes([&] { cursor.nextByte(); });

    BufferCursor four("ABCD");
    EXPECT_EQ(four.nextBytes(2), bytesOf("AB"));
    EXPECT_EQ(four.position(), 2);
    // From 2, take is min(10, 2) = 2 and seek(12) clamps to 3.
    EXPECT_EQ(four.nextBytes(10), bytesOf("CD"));
    EXPECT_EQ(four.position(), 3);
    EXPECT_EQ(four.nextBytes(10), bytesOf("D"));  // the last byte again
}

TEST(BufferCursor, BulkReadsAtTheEndDifferInWhereTheyLeaveThePosition) {
    BufferCursor bytes("ABC");
    for (int i = 0; i < 3; ++i) bytes.nextByte();
    EXPECT_TRUE(bytes.nextBytes(2).empty());
    // At 3 there is no byte, so nextBytesView() calls seek(count), which clamps to 2.
    EXPECT_EQ(bytes.position(), 2);  // moved back onto the last byte

    BufferCursor chars("ABC");
    for (int i = 0; i < 3; ++i) chars.nextByte();
    EXPECT_EQ(chars.nextChars(2), "");
    // nextCharsView() returns before seek() when it takes nothing.
    EXPECT_EQ(chars.position(), 3);  // left alone
}

TEST(BufferCursor, NextCharsReadsUTF8OrLatin1AndChecksTheExactCount) {
    BufferCursor cursor(Bytes{'c', 'a', 'f', 0xC3, 0xA9, '!', 0xE9, '.'});
    // The five bytes "caf", C3, A9 are valid UTF-8 and decode to "café"; seek(5) stays inside the
    // buffer.
    EXPECT_EQ(cursor.nextChars(5), "caf\u00e9");
    EXPECT_EQ(cursor.position(), 5);
    // '!' followed by a lone 0xE9 is not valid UTF-8, so the bytes are read as Latin-1; seek(7)
    // lands on the last byte.
    EXPECT_EQ(cursor.nextChars(2), "!\u00e9");  // lone 0xE9 is not UTF-8
    // Only one byte is left at 7, fewer than 2, so the read throws before moving.
    expectNoMoreBytes([&] { cursor.nextChars(2, true); });
    EXPECT_EQ(cursor.position(), 7);
    EXPECT_EQ(cursor.nextChars(1, true), ".");
    // One byte from 7 calls seek(8), which clamps back to 7.
    EXPECT_EQ(cursor.position(), 7);  // the end rule: on the last byte

    BufferCursor past("AB");
    past.setPosition(5);
    EXPECT_EQ(past.nextChars(1), "");
    // Position 5 is past a 2-byte buffer, so available() is 0 and an exact read of 1 throws.
    expectNoMoreBytes([&] { past.nextChars(1, true); });
    // A count of 0 never exceeds what is available, even outside the buffer.
    EXPECT_EQ(past.nextChars(0, true), "");
}

TEST(BufferCursor, PeekCharsNeedsMoreThanTheCountRemaining) {
    struct Case {
        const char* data;
        Position position;
        Position n;
        std::string expected;
    };
    // Blanks appear whenever n bytes or fewer remain ("ABC" at 0 for 3, "ABCD" at 1 for 3) and for
    // positions outside the buffer.
    const Case cases[] = {
        {"ABC", 0, 3, "   "},
        {"ABCD", 0, 3, "ABC"},
        {"ABCD", 1, 3, "   "},
        {"ABCD", 1, 2, "BC"},
        {"", 0, 2, "  "},
        {"AB", 7, 1, " "},
        {"AB", -3, 1, " "},
        {"AB", 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.data << " at " << c.position << " for " << c.n);
        BufferCursor cursor(c.data);
        cursor.setPosition(c.position);
        EXPECT_EQ(cursor.peekChars(c.n), c.expected);
        EXPECT_EQ(cursor.position(), c.position);
    }
}

TEST(BufferCursor, RemainingLeavesThePositionOnTheLastByte) {
    BufferCursor cursor("ABCD");
    cursor.setPosition(1);
    EXPECT_EQ(cursor.remaining(), bytesOf("BCD"));
    // From 1, "BCD" is taken and seek(4) clamps to 3.
    EXPECT_EQ(cursor.position(), 3);
    EXPECT_EQ(cursor.remaining(), bytesOf("D"));

    BufferCursor text(Bytes{'x', 0xB0, 'C'});
    // A lone 0xB0 is not valid UTF-8, so it becomes U+00B0 through Latin-1.
    EXPECT_EQ(text.remainingString(), "x\u00b0C");
    EXPECT_EQ(text.position(), 2);

    BufferCursor empty;
    EXPECT_TRUE(empty.remaining().empty());
    EXPECT_EQ(empty.remainingString(), "");
    // seek(0) over an empty buffer keeps position 0.
    EXPECT_EQ(empty.position(), 0);

    BufferCursor past("AB");
    past.setPosition(9);
    EXPECT_TRUE(past.remaining().empty());
    // The view is empty, and seek(2) moves the position from 9 back to 1.
    EXPECT_EQ(past.position(), 1);
}

TEST(BufferCursor, StringUntilSplitsFields) {
    BufferCursor cursor("AB,CD");
    EXPECT_EQ(cursor.stringUntil(","), "AB");
    // The comma is at index 2, so the position becomes 0 + 2 + 1 = 3.
    EXPECT_EQ(cursor.position(), 3);
    EXPECT_EQ(cursor.stringUntil(","), "CD");
    // With no comma, the field ends at count 5, so the position becomes 3 + 2 + 1 = 6.
    EXPECT_EQ(cursor.position(), 6);  // one past the end
    EXPECT_EQ(cursor.stringUntil(","), std::nullopt);
    // Position 6 is outside the buffer, so the read returns nothing and does not move.
    EXPECT_EQ(cursor.position(), 6);
}

TEST(BufferCursor, StringUntilCases) {
    struct Case {
        const char* name;
        Bytes data;
        std::string terminators;
        std::optional<std::string> expected;
        Position position;
    };
    // "abc" with no terminator ends at 0 + 3 + 1 = 4. 'a', 0xE9 stops at the colon and moves to 3,
    // yet returns nothing because the field is not valid UTF-8.
    const Case cases[] = {
        {"terminator at the position is not consumed", bytesOf(",X"), ",", std::nullopt, 0},
        {"first of two terminators, colon first", bytesOf("ab:c{d"), ":{", "ab", 3},
        {"first of two terminators, brace first", bytesOf("ab{c:d"), ":{", "ab", 3},
        {"no terminator", bytesOf("abc"), ":", "abc", 4},
        {"empty buffer", {}, ":", std::nullopt, 0},
        {"invalid UTF-8 gives nothing but moves", Bytes{'a', 0xE9, ':', 'b'}, ":", std::nullopt, 3},
        {"UTF-8 text", Bytes{0xC3, 0xA9, ':', 'b'}, ":", "\u00e9", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BufferCursor cursor(c.data);
        EXPECT_EQ(cursor.stringUntil(c.terminators), c.expected);
        EXPECT_EQ(cursor.position(), c.position);
    }
    const uint8_t terminators[] = {'>', ':'};
    BufferCursor bytes("N0CALL>APRS:x");
    // The span overload treats each byte as a terminator: '>' ends "N0CALL" at 6 and moves to 7,
    // then ':' ends "APRS" at 11 and moves to 12.
    EXPECT_EQ(bytes.stringUntil(std::span<const uint8_t>(terminators)), "N0CALL");
    EXPECT_EQ(bytes.stringViewUntil(":"), "APRS");
    EXPECT_EQ(bytes.position(), 12);
}

TEST(BufferCursor, StringUntilStopsAtTheFirstEmptyField) {
    BufferCursor cursor("a,b,,c");
    std::vector<std::string> fields;
    while (auto field = cursor.stringUntil(",")) fields.push_back(*field);
    // After "b," the position is 4, on the second comma; the empty field returns nothing without
    // moving, so "c" is never reached.
    EXPECT_EQ(fields, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(cursor.position(), 4);
}

TEST(BufferCursor, SkipCharsStopsAtTheFirstOtherByteOrDoesNotMove) {
    struct Case {
        const char* data;
        Position position;
        Position expected;
    };
    // "   " stays at 0 because every byte is white space, and position 5 in "ab" stays because the
    // loop does not run outside the buffer.
    const Case cases[] = {
        {"   ", 0, 0},
        {"  X", 0, 2},
        {"\t X", 0, 2},
        {"X  ", 0, 0},
        {"a  b", 1, 3},
        {"", 0, 0},
        {"ab", 5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << '"' << c.data << "\" from " << c.position);
        BufferCursor cursor(c.data);
        cursor.setPosition(c.position);
        cursor.skipChars(ByteCharSet::whitespaces());
        EXPECT_EQ(cursor.position(), c.expected);
    }
    BufferCursor latin1(Bytes{0xA0, 0xA0, 'x'});
    // 0xA0 is a member of whitespaces() through add().
    latin1.skipChars(ByteCharSet::whitespaces());  // no-break space is white space
    EXPECT_EQ(latin1.position(), 2);
    BufferCursor digits("0123x");
    // Each character of the text becomes one member of the set.
    digits.skipChars(ByteCharSet("0123456789"));
    EXPECT_EQ(digits.position(), 4);
}

TEST(BufferCursor, HexadecimalReaders) {
    struct Case {
        const char* data;
        int bits;
        bool isSigned;
        std::optional<int> expected;  // nothing: conversionError
        Position position;
    };
    // Positions follow the end rule: four characters from 0 call seek(4), which clamps to 3 on
    // four bytes. "+" reads one byte and clamps back to 0 before it throws. "fF00" as 8-bit reads
    // only "fF", giving 255, at position 2.
    const Case cases[] = {
        {"FFFF", 16, true, -1, 3},
        {"FFFF", 16, false, 65535, 3},
        {"8000", 16, true, -32768, 3},
        {"----", 16, true, 0, 3},
        {" 1A ", 16, true, 26, 3},
        {"12G4", 16, true, std::nullopt, 3},
        {"0010xyz", 16, true, 16, 4},
        {"-12-", 16, true, 0x12, 3},
        {"1-2 ", 16, true, std::nullopt, 3},
        {"+", 16, false, std::nullopt, 0},
        {"+12", 16, false, 0x12, 2},
        {"++12", 16, false, std::nullopt, 3},
        {"7f", 8, false, 127, 1},
        {"+F", 8, false, 15, 1},
        {"ff", 8, true, -1, 1},
        {"80", 8, true, -128, 1},
        {"fF00", 8, false, 255, 2},
        {"A", 8, false, 10, 0},
        {"", 8, false, 0, 0},
        {"", 16, true, 0, 0},
        {"g1", 8, false, std::nullopt, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << '"' << c.data << "\" as " << (c.isSigned ? "signed " : "unsigned ")
                                          << c.bits);
        BufferCursor cursor(c.data);
        auto read = [&]() -> int {
            if (c.bits == 8) return c.isSigned ? cursor.nextHexEncodedInt8() : cursor.nextHexEncodedUInt8();
            return c.isSigned ? cursor.nextHexEncodedInt16() : cursor.nextHexEncodedUInt16();
        };
        if (c.expected) {
            EXPECT_EQ(read(), *c.expected);
        } else {
            try {
                read();
                ADD_FAILURE() << "no error thrown";
            } catch (const ParsingError& e) {
                EXPECT_EQ(e.errorCase(), ParsingError::Case::conversionError);
            }
        }
        EXPECT_EQ(cursor.position(), c.position);
    }
}

TEST(BufferCursor, HexadecimalReadersTrimNULsAndNonASCIIWhiteSpace) {
    BufferCursor nuls(Bytes{0, 'F', 'F', 0});
    // The NULs at both ends are trimmed, leaving "FF" = 255.
    EXPECT_EQ(nuls.nextHexEncodedInt16(), 255);
    BufferCursor noBreak(Bytes{0xA0, '1', '2', 0xA0});  // Latin-1 no-break spaces
    EXPECT_EQ(noBreak.nextHexEncodedUInt16(), 0x12);
    // The three UTF-8 bytes decode to the single code point U+2003, which lies in the trimmed
    // range 0x2000 to 0x200A, leaving "9".
    BufferCursor emSpace(Bytes{0xE2, 0x80, 0x83, '9'});  // U+2003 in UTF-8
    EXPECT_EQ(emSpace.nextHexEncodedUInt16(), 9);
    BufferCursor accented(Bytes{'1', 0xE9, '2', '3'});
    // The bytes are not valid UTF-8, so 0xE9 is read as the Latin-1 character é, which is not a
    // hex digit.
    EXPECT_THROW(accented.nextHexEncodedUInt16(), ParsingError);
}

TEST(BufferCursor, ReadsFieldsInSequenceUnderTheEndRule) {
    // Four-character fields of a weather record, the last one cut short.
    BufferCursor cursor("0001FFFF00");
    // The ten bytes give fields at 0 and 4. The third read takes only "00" and calls seek(12),
    // which clamps to 9; the fourth reads "0" from 9 and clamps to 9 again.
    EXPECT_EQ(cursor.nextHexEncodedInt16(), 1);
    EXPECT_EQ(cursor.nextHexEncodedInt16(), -1);
    EXPECT_EQ(cursor.nextHexEncodedInt16(), 0);  // "00", position on the last byte
    EXPECT_EQ(cursor.position(), 9);
    EXPECT_EQ(cursor.nextHexEncodedInt16(), 0);  // "0" again
}

TEST(BufferCursor, TypedReadsFollowTheByteOrder) {
    struct Case {
        Bytes data;
        ByteOrder order;
        uint64_t expected;
    };
    // unknown is read big-endian. A single byte gives 0x12 in either order because the missing
    // byte is a high-order zero. Three bytes read as uint16_t use only the first two.
    const Case cases[] = {
        {{0x01, 0x02}, ByteOrder::littleEndian, 0x0201},
        {{0x01, 0x02}, ByteOrder::bigEndian, 0x0102},
        {{0x01, 0x02}, ByteOrder::unknown, 0x0102},
        {{0x12}, ByteOrder::littleEndian, 0x0012},
        {{0x12}, ByteOrder::bigEndian, 0x0012},
        {{}, ByteOrder::bigEndian, 0},
        {{0x01, 0x02, 0x03}, ByteOrder::bigEndian, 0x0102},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.data.size() << " bytes, order " << rawValue(c.order));
        BufferCursor cursor(c.data);
        cursor.setByteOrder(c.order);
        EXPECT_EQ(cursor.next<uint16_t>(), c.expected);
    }

    BufferCursor wide(Bytes{0x78, 0x56, 0x34, 0x12, 0xFF, 0xFE, 0x80});
    // 78 56 34 12 read little-endian give 0x12345678 and seek(4). Then FF FE give 0xFEFF, which is
    // -257 as int16_t, and 0x80 gives -128.
    EXPECT_EQ(wide.next<uint32_t>(), 0x12345678u);
    EXPECT_EQ(wide.position(), 4);
    EXPECT_EQ(wide.next<int16_t>(), -257);
    EXPECT_EQ(wide.next<int8_t>(), -128);

    BufferCursor shortBigEndian(Bytes{0x01, 0x02, 0x03});
    shortBigEndian.setByteOrder(ByteOrder::bigEndian);
    // Only three of the four bytes remain, so they become the low-order bytes: 0x010203.
    EXPECT_EQ(shortBigEndian.next<uint32_t>(), 0x010203u);
}

TEST(BufferCursor, FloatingPointReads) {
    const float f = 3.25f;
    const double d = -1234.5678;
    Bytes data(sizeof f + sizeof d);
    std::memcpy(data.data(), &f, sizeof f);
    std::memcpy(data.data() + sizeof f, &d, sizeof d);
    // The data was copied in native order, and the cursor reads little-endian by default.
    if (currentByteOrder() == ByteOrder::bigEndian) GTEST_SKIP() << "test data laid out for little-endian";
    BufferCursor cursor(data);
    EXPECT_EQ(cursor.nextFloat(), f);
    EXPECT_EQ(cursor.nextDouble(), d);

    BufferCursor bigEndian(Bytes{0x40, 0x50, 0x00, 0x00});  // 3.25f
    bigEndian.setByteOrder(ByteOrder::bigEndian);
    EXPECT_EQ(bigEndian.nextFloat(), 3.25f);
}

TEST(BufferCursor, SeekClampsToTheLastByte) {
    struct Case {
        std::size_t size;
        Position target;
        Position expected;
    };
    // A target of count clamps to count - 1. On an empty buffer every target gives 0.
    const Case cases[] = {
        {10, 100, 9}, {10, -5, 0}, {10, 4, 4}, {10, 10, 9}, {0, 0, 0}, {0, 3, 0}, {1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "seek " << c.target << " over " << c.size);
        BufferCursor cursor(Bytes(c.size, 'x'));
        cursor.seek(c.target);
        EXPECT_EQ(cursor.position(), c.expected);
    }
    BufferCursor cursor("ABCDEF");
    cursor.seek(4);
    // 4 - 3 = 1.
    cursor.rewind(Position{3});
    EXPECT_EQ(cursor.position(), 1);
    // 1 - 9 = -8, which clamps to 0.
    cursor.rewind(Position{9});
    EXPECT_EQ(cursor.position(), 0);
    // 0 - (-20) = 20, which clamps to the last byte, 5.
    cursor.rewind(Position{-20});
    EXPECT_EQ(cursor.position(), 5);
}

TEST(BufferCursor, MarksRewindToSavedPositions) {
    BufferCursor cursor("0123456789");
    EXPECT_FALSE(cursor.rewind());

    cursor.seek(4);
    cursor.mark();
    cursor.nextBytes(3);
    // seek(7) stays inside the 10-byte buffer, so no clamp applies.
    EXPECT_EQ(cursor.position(), 7);
    EXPECT_TRUE(cursor.rewind());
    EXPECT_EQ(cursor.position(), 4);

    cursor.mark();
    // The mark was saved at 4 and the position is still 4, so rewind() returns false and the mark
    // is consumed.
    EXPECT_FALSE(cursor.rewind());  // no movement: the mark is used up all the same
    cursor.nextByte();
    // No marks are left, so rewind() returns false whatever the position.
    EXPECT_FALSE(cursor.rewind());

    // Nested marks, more than are kept without allocating.
    cursor.reset();
    // Eight marks: the first four fill the inline array and the rest go to moreMarks_, so the pops
    // below use both stores.
    for (Position p = 0; p < 8; ++p) {
        cursor.seek(p);
        cursor.mark();
    }
    cursor.seek(9);
    for (Position p = 7; p >= 1; --p) {
        EXPECT_TRUE(cursor.rewind());
        EXPECT_EQ(cursor.position(), p);
        cursor.seek(9);
    }
    // After seven pops, only the inline mark at 0 is left.
    cursor.clearMark();  // the mark at 0
    EXPECT_FALSE(cursor.rewind());
    cursor.clearMark();  // nothing to clear
    // clearMark() never moves the position.
    EXPECT_EQ(cursor.position(), 9);
}

TEST(BufferCursor, ResetKeepsTheMarks) {
    BufferCursor cursor("abcdef");
    cursor.seek(3);
    cursor.mark();
    cursor.reset();
    EXPECT_EQ(cursor.position(), 0);
    EXPECT_TRUE(cursor.rewind());
    EXPECT_EQ(cursor.position(), 3);
}

TEST(BufferCursor, WritesAppendBehindThePosition) {
    BufferCursor cursor("AB");
    cursor.setPosition(1);
    cursor.write("C");
    EXPECT_EQ(Bytes(cursor.buffer().begin(), cursor.buffer().end()), bytesOf("ABC"));
    EXPECT_EQ(cursor.position(), 1);
    // The write appended "C" behind the position, so reading from 1 now gives "BC".
    EXPECT_EQ(cursor.nextChars(2), "BC");

    BufferCursor builder;
    builder.write(uint8_t{0x01});
    builder.write({0x02, 0x03});
    builder.write(Bytes{0x04});
    builder.write(std::string_view("\xC3\xA9"));
    // The span points into the cursor's own vector, so write() copies it before inserting.
    builder.write(builder.buffer().first(2));  // a piece of its own buffer
    EXPECT_EQ(builder.takeBuffer(), (Bytes{0x01, 0x02, 0x03, 0x04, 0xC3, 0xA9, 0x01, 0x02}));
    // takeBuffer() leaves an empty buffer behind.
    EXPECT_EQ(builder.count(), 0);
}

TEST(BufferCursor, HasMoreDataIsFalseOnTheLastByte) {
    BufferCursor cursor("AB");
    EXPECT_TRUE(cursor.hasMoreData());
    cursor.setPosition(1);
    // A byte is still readable at the last position, yet hasMoreData() is false there.
    EXPECT_FALSE(cursor.hasMoreData());
    cursor.setPosition(-1);
    // Negative positions report no data.
    EXPECT_FALSE(cursor.hasMoreData());
    EXPECT_FALSE(BufferCursor().hasMoreData());
}

TEST(BufferCursor, IteratingConsumesTheRemainingBytes) {
    BufferCursor cursor("xyz");
    cursor.nextByte();
    Bytes seen;
    // begin() already takes 'y' through next(). The loop ends when next() returns nothing, which
    // compares equal to end().
    for (uint8_t b : cursor) seen.push_back(b);
    EXPECT_EQ(seen, bytesOf("yz"));
    // Iteration uses single-byte reads, so it stops at count, not count - 1.
    EXPECT_EQ(cursor.position(), 3);

    BufferCursor collected("abc");
    EXPECT_EQ(Bytes(collected.begin(), collected.end()), bytesOf("abc"));
}

TEST(BufferCursor, BorrowedBytesAreReadInPlaceAndCopiedOnWrite) {
    const std::string payload = "!4903.50N/07201.75W-";
    BufferCursor cursor = BufferCursor::borrowing(payload);
    // The cursor reads the string's own memory, with no copy.
    EXPECT_EQ(cursor.buffer().data(), reinterpret_cast<const uint8_t*>(payload.data()));
    EXPECT_EQ(cursor.nextByte(), '!');
    const auto digits = cursor.nextBytesView(4);
    EXPECT_EQ(digits.data(), reinterpret_cast<const uint8_t*>(payload.data()) + 1);

    BufferCursor copy = cursor;
    // Copying a borrowing cursor keeps the same borrowed pointer.
    EXPECT_EQ(copy.buffer().data(), cursor.buffer().data());  // still borrowing
    // The write copies the borrowed bytes into the copy's own vector and appends there; the
    // original cursor and the string are unchanged.
    copy.write("X");
    EXPECT_NE(copy.buffer().data(), reinterpret_cast<const uint8_t*>(payload.data()));
    EXPECT_EQ(copy.count(), static_cast<Position>(payload.size()) + 1);
    // The '!' read moved to 1, and the 4-byte view called seek(5); the copy kept that position.
    EXPECT_EQ(copy.position(), 5);
    EXPECT_EQ(cursor.count(), static_cast<Position>(payload.size()));
    EXPECT_EQ(payload, "!4903.50N/07201.75W-");
}

TEST(BufferCursor, CopiesAndMovesKeepTheirOwnBuffer) {
    BufferCursor original("hello");
    original.seek(2);
    original.mark();
    // The copy takes its own vector, position and marks, so later writes to the original do not
    // reach it.
    BufferCursor copy = original;
    original.write("!");
    EXPECT_EQ(copy.count(), 5);
    // From 2, "llo" is read and seek(5) clamps to 4; the copied mark then rewinds to 2.
    EXPECT_EQ(copy.nextChars(3), "llo");
    EXPECT_TRUE(copy.rewind());
    EXPECT_EQ(copy.position(), 2);

    BufferCursor moved = std::move(original);
    EXPECT_EQ(moved.count(), 6);
    // Moving the Storage clears the source, so the moved-from cursor is empty.
    EXPECT_EQ(original.count(), 0);  // NOLINT(bugprone-use-after-move): moved-from is empty
    // moved kept position 2 and holds "hello!", so the rest is "llo!".
    EXPECT_EQ(moved.remainingString(), "llo!");
    copy = moved;
    EXPECT_EQ(copy.count(), 6);
    copy.setBuffer(bytesOf("zz"));
    EXPECT_EQ(moved.count(), 6);
    // Position 5 is now past the 2-byte buffer, so next() below finds nothing.
    EXPECT_EQ(copy.position(), 5);  // replacing the buffer keeps the position
    EXPECT_EQ(copy.next(), std::nullopt);
}

TEST(BufferCursor, PositionsOutsideTheBufferReadAsTheEnd) {
    for (Position p : {Position{-7}, Position{-1}, Position{4}, Position{100}}) {
        SCOPED_TRACE(p);
        BufferCursor cursor("ABC");
        cursor.setPosition(p);
        EXPECT_EQ(cursor.next(), std::nullopt);
        EXPECT_EQ(cursor.peekNext(), std::nullopt);
        EXPECT_THROW(cursor.nextByte(), ParsingError);
        EXPECT_EQ(cursor.nextChars(2), "");
        EXPECT_EQ(cursor.stringUntil(","), std::nullopt);
        // The hex reader reads no characters outside the buffer, so it returns 0 without throwing
        // and without moving.
        EXPECT_EQ(cursor.nextHexEncodedUInt16(), 0);
        cursor.skipChars(ByteCharSet::whitespaces());
        // None of the reads above moved a position that lies outside the buffer.
        EXPECT_EQ(cursor.position(), p);
        // nextBytes() does move it: -7 goes to min(-5, 3), which clamps to 0, and 4 or 100 goes to
        // count, which clamps to 2.
        EXPECT_TRUE(cursor.nextBytes(2).empty());
        EXPECT_GE(cursor.position(), 0);
        EXPECT_LE(cursor.position(), 2);
    }
}

}  // namespace
