/*
 * Implements the cursor's out-of-line readers, positioning and writers over a Storage that either
 * owns a byte vector or points at borrowed bytes. Bulk readers take a span at pos_ and finish with
 * seek(), which clamps into the buffer, while stringViewUntil() sets pos_ directly and so can go
 * one past count. Text results pass through textFromUTF8OrLatin1() or isValidUTF8(). The
 * hexadecimal readers decode a short span into code points, trim padding and fold the hex digits
 * into a value. Every writer first calls makeOwned(), so borrowed bytes are copied before anything
 * is appended, then bind() repoints data and size at the vector, which may have been reallocated.
 */
#include "tessaly/BufferCursor.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

#include "tessaly/Errors.hpp"
#include "tessaly/UTF8.hpp"

namespace tessaly {

namespace {

// Views the bytes as characters without copying, so the result is valid only while the buffer it
// points into stays alive and unchanged.
std::string_view asText(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// What the hexadecimal readers trim from both ends of their field: white
// space, line breaks, NUL and "-".
bool isHexFieldPadding(char32_t c) {
    switch (c) {
        case 0x00: case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case '-':
        case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

// Value of one ASCII hexadecimal digit in either case; -1 for anything else, including every
// non-ASCII code point.
int hexDigit(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

// The code points of at most a few bytes read as UTF-8, or as ISO 8859-1
// when they are not valid UTF-8. Returns how many were written.
std::size_t codePoints(std::span<const uint8_t> bytes, char32_t* out) {
    // The fallback gives one code point per byte, so the output never has more entries than there
    // are input bytes; the fixed-size array in nextHexEncoded() relies on this.
    if (!isValidUTF8(bytes)) {
        for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = bytes[i];
        return bytes.size();
    }
    std::size_t n = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const uint8_t lead = bytes[i];
        // The lead byte gives the sequence length, and the continuation bytes are read relying on
        // the isValidUTF8() check above.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // Masks off the length marker: 0x1F for two bytes, 0x0F for three, 0x07 for four. Example:
        // E2 80 83 gives 0x02, then (0x02 << 6) | 0x00 = 0x80, then (0x80 << 6) | 0x03 = 0x2003.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (bytes[i + k] & 0x3F);
        out[n++] = c;
        i += length;
    }
    return n;
}

}  // namespace

BufferCursor BufferCursor::borrowing(std::span<const uint8_t> bytes) noexcept {
    BufferCursor cursor;
    cursor.store_ = Storage(bytes);
    return cursor;
}

BufferCursor BufferCursor::borrowing(std::string_view text) noexcept {
    return borrowing(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void BufferCursor::setBuffer(Bytes bytes) noexcept { store_ = Storage(std::move(bytes)); }

Bytes BufferCursor::takeBuffer() {
    // Borrowed bytes are copied first, so the caller receives a vector of its own.
    makeOwned();
    Bytes result = std::move(store_.owned);
    // clear() rebinds to the empty vector, so count() is 0 afterwards; the position and the marks
    // stay as they are.
    store_.clear();
    return result;
}

void BufferCursor::makeOwned() {
    if (!store_.borrowed) return;
    // Copies the borrowed span; bind() then points data at the copy and clears the borrowed flag.
    store_.owned.assign(store_.data, store_.data + store_.size);
    store_.bind();
}

void BufferCursor::throwNoMoreBytes() { throw ParsingError::noMoreBytes(); }

// --- Bulk reads ---------------------------------------------------------

std::span<const uint8_t> BufferCursor::nextBytesView(Position n) noexcept {
    // A negative count reads nothing.
    if (n < 0) n = 0;
    // A negative position makes atByte() false through the unsigned cast. It is handled separately
    // so the end rule still moves it to pos_ + n, at most count, which seek() clamps. Example:
    // position -7 with n = 2 ends at 0.
    if (pos_ < 0) {
        // Outside the buffer: nothing to read, but the end rule still applies.
        seek(std::min(pos_ + n, count()));
        return {};
    }
    // available() is 0 outside the buffer, so take is 0 there.
    const std::size_t take = std::min(static_cast<std::size_t>(n), available());
    // Offset 0 when nothing is taken, so no pointer is formed beyond the buffer for a position
    // past its end.
    const std::span<const uint8_t> bytes(store_.data + (take ? pos_ : 0), take);
    // On a byte the cursor moves by take, clamped to count - 1; past the end it moves back onto
    // the last byte. Example: "ABC" from 0 with n = 3 calls seek(3), which gives 2.
    seek(atByte() ? pos_ + static_cast<Position>(take) : count());
    return bytes;
}

Bytes BufferCursor::nextBytes(Position n) {
    const auto bytes = nextBytesView(n);
    return Bytes(bytes.begin(), bytes.end());
}

std::span<const uint8_t> BufferCursor::nextCharsView(Position n) noexcept {
    const std::size_t take = std::min(static_cast<std::size_t>(std::max<Position>(n, 0)), available());
    // Unlike nextBytesView(), an empty read returns before seek(), so a position at or past the
    // end, or a negative one, is left alone.
    if (take == 0) return {};
    const std::span<const uint8_t> bytes(store_.data + pos_, take);
    seek(pos_ + static_cast<Position>(take));
    return bytes;
}

std::string BufferCursor::nextChars(Position n, bool exactCount) {
    // The check comes before any move, so a throw leaves the position unchanged; n = 0 never
    // throws.
    if (exactCount && static_cast<Position>(available()) < n) throwNoMoreBytes();
    return textFromUTF8OrLatin1(nextCharsView(n));
}

std::string BufferCursor::peekChars(Position n) const {
    if (n <= 0) return {};
    // Needs strictly more than n bytes left: "ABC" from 0 with n = 3 gives three blanks.
    if (!atByte() || static_cast<Position>(available()) <= n) return std::string(static_cast<std::size_t>(n), ' ');
    return textFromUTF8OrLatin1({store_.data + pos_, static_cast<std::size_t>(n)});
}

std::optional<std::string_view> BufferCursor::stringViewUntil(std::string_view terminators) {
    // Through the unsigned cast in atByte(), this also rejects negative positions.
    if (!atByte()) return std::nullopt;
    const uint8_t* const start = store_.data + pos_;
    const uint8_t* const end = store_.data + store_.size;
    const uint8_t* stop;
    // One terminator is found with memchr; several are looked up byte by byte in the terminator
    // text. An empty terminator text matches nothing, so the field runs to the end.
    if (terminators.size() == 1) {
        stop = static_cast<const uint8_t*>(std::memchr(start, terminators[0], static_cast<std::size_t>(end - start)));
        if (!stop) stop = end;
    } else {
        stop = std::find_if(start, end, [&](uint8_t b) { return terminators.find(static_cast<char>(b)) != terminators.npos; });
    }
    // For an empty field this returns nothing and the position stays on the terminator, so a loop
    // over fields stops here.
    if (stop == start) return std::nullopt;
    // Set directly rather than through seek(), so no clamp applies. Example: "AB,CD" from 3 with
    // no comma left gives 3 + 2 + 1 = 6.
    pos_ += (stop - start) + 1;  // past the terminator, or count + 1
    const std::span<const uint8_t> bytes(start, static_cast<std::size_t>(stop - start));
    // The move above has already happened, so a field that is not valid UTF-8 is skipped over.
    if (!isValidUTF8(bytes)) return std::nullopt;
    return asText(bytes);
}

std::optional<std::string> BufferCursor::stringUntil(std::string_view terminators) {
    auto text = stringViewUntil(terminators);
    if (!text) return std::nullopt;
    return std::string(*text);
}

std::optional<std::string> BufferCursor::stringUntil(std::span<const uint8_t> terminators) {
    return stringUntil(asText(terminators));
}

void BufferCursor::skipChars(const ByteCharSet& set) noexcept {
    // Starts at size when the position is outside the buffer, so the loop does not run.
    for (std::size_t i = atByte() ? static_cast<std::size_t>(pos_) : store_.size; i < store_.size; ++i) {
        if (!set.contains(store_.data[i])) {
            // Only a byte outside the set moves the cursor; if every byte matches, the loop ends
            // and the position stays.
            pos_ = static_cast<Position>(i);
            return;
        }
    }
}

std::span<const uint8_t> BufferCursor::remainingView() noexcept {
    // Starts at offset 0 with length 0 when the position is outside, again forming no pointer
    // beyond the buffer.
    const std::span<const uint8_t> bytes(store_.data + (atByte() ? pos_ : 0), available());
    // Ends on the last byte, or on 0 for an empty buffer.
    seek(count());
    return bytes;
}

Bytes BufferCursor::remaining() {
    const auto bytes = remainingView();
    return Bytes(bytes.begin(), bytes.end());
}

std::string BufferCursor::remainingString() { return textFromUTF8OrLatin1(remainingView()); }

// --- Hexadecimal readers --------------------------------------------------

template <typename T>
T BufferCursor::nextHexEncoded() {
    using Unsigned = std::make_unsigned_t<T>;
    // Two characters per byte of T: 2 for the 8-bit readers, 4 for the 16-bit ones.
    constexpr Position width = 2 * sizeof(T);
    char32_t chars[width];
    std::size_t first = 0;
    // The read goes through nextCharsView(), so the position moves before any parsing and a later
    // throw leaves it moved; codePoints() writes at most width entries.
    std::size_t last = codePoints(nextCharsView(width), chars);
    while (first < last && isHexFieldPadding(chars[first])) ++first;
    while (last > first && isHexFieldPadding(chars[last - 1])) --last;
    // A field that is empty or all padding, such as "----", reads as 0.
    if (first == last) return 0;
    // One leading plus is skipped. "-" counts as padding, not as a sign, so "-12-" reads as 0x12.
    if (chars[first] == '+') ++first;
    if (first == last) throw ParsingError::conversionError();
    // At most four hex digits are read, so the value stays within 0xFFFF.
    uint32_t value = 0;
    for (std::size_t i = first; i < last; ++i) {
        const int digit = hexDigit(chars[i]);
        if (digit < 0) throw ParsingError::conversionError();
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    if (value > std::numeric_limits<Unsigned>::max()) throw ParsingError::conversionError();
    // The value goes through the unsigned type, so the signed readers get the two's-complement
    // value: 0xFFFF becomes -1 as int16_t, and 0x80 becomes -128 as int8_t.
    return static_cast<T>(static_cast<Unsigned>(value));
}

uint8_t BufferCursor::nextHexEncodedUInt8() { return nextHexEncoded<uint8_t>(); }
int8_t BufferCursor::nextHexEncodedInt8() { return nextHexEncoded<int8_t>(); }
uint16_t BufferCursor::nextHexEncodedUInt16() { return nextHexEncoded<uint16_t>(); }
int16_t BufferCursor::nextHexEncodedInt16() { return nextHexEncoded<int16_t>(); }

// --- Positioning ----------------------------------------------------------

void BufferCursor::rewind(Position n) noexcept {
    Position target;
    // On overflow with n > 0 the result fell below the minimum, so the target is 0. Otherwise it
    // rose above the maximum, so the target is count(), which seek() clamps to count - 1.
    if (__builtin_sub_overflow(pos_, n, &target)) target = n > 0 ? 0 : count();
    seek(target);
}

void BufferCursor::mark() {
    // The first four marks go in the inline array and later ones in moreMarks_; markCount_ counts
    // them all.
    if (markCount_ < inlineMarks_.size()) {
        inlineMarks_[markCount_] = pos_;
    } else {
        moreMarks_.push_back(pos_);
    }
    ++markCount_;
}

bool BufferCursor::rewind() noexcept {
    if (markCount_ == 0) return false;
    Position mark;
    // Marks beyond the inline array are in moreMarks_, newest at the back.
    if (markCount_ > inlineMarks_.size()) {
        mark = moreMarks_.back();
        moreMarks_.pop_back();
    } else {
        mark = inlineMarks_[markCount_ - 1];
    }
    --markCount_;
    // The mark is popped already, so a rewind that would not move still uses it up.
    if (mark == pos_) return false;
    seek(mark);
    return true;
}

void BufferCursor::clearMark() noexcept {
    if (markCount_ == 0) return;
    // Only a vector entry needs popping; an inline slot is dropped just by lowering the count.
    if (markCount_ > inlineMarks_.size()) moreMarks_.pop_back();
    --markCount_;
}

// --- Writing --------------------------------------------------------------

void BufferCursor::write(uint8_t byte) {
    // Borrowed bytes are copied first, so the append goes to the cursor's own vector.
    makeOwned();
    store_.owned.push_back(byte);
    // push_back may reallocate, so data and size are read from the vector again.
    store_.bind();
}

void BufferCursor::write(std::span<const uint8_t> bytes) {
    makeOwned();
    const uint8_t* const begin = store_.owned.data();
    const std::less<const uint8_t*> before;
    // std::less gives a total order even for pointers into unrelated arrays, so this test of
    // whether bytes starts inside the owned vector is well defined.
    if (!bytes.empty() && !before(bytes.data(), begin) && before(bytes.data(), begin + store_.owned.size())) {
        // Appending part of our own buffer: the insert may move it.
        const Bytes copy(bytes.begin(), bytes.end());
        store_.owned.insert(store_.owned.end(), copy.begin(), copy.end());
    } else {
        store_.owned.insert(store_.owned.end(), bytes.begin(), bytes.end());
    }
    // The insert may have reallocated, so data and size are rebound here as well.
    store_.bind();
}

void BufferCursor::write(std::string_view text) {
    write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace tessaly
