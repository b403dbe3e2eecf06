#pragma once

// The reading head every decoder moves over a packet's bytes, and a small
// byte builder (writes append to the buffer without moving the position).
//
// The cursor is forgiving: most reads at the end of the data give short,
// empty or absent results. Only nextByte(), nextChar(), nextChars() with an
// exact count and the hexadecimal readers throw (ParsingError).
//
// The end rule, which the decoders rely on:
//   - seek(p) clamps to [0, count - 1]: it never sets count, one past the last
//     byte (an empty buffer keeps position 0);
//   - a bulk read (nextBytes(), nextChars(), the typed and hexadecimal reads,
//     remaining()) ends with seek() to where it stopped, so a bulk read that
//     reaches the last byte leaves the position ON the last byte, and the next
//     read returns that byte again;
//   - single-byte reads advance by exactly one and so can reach count;
//   - stringUntil() moves one past its terminator, or to count + 1 when it ran
//     to the end without finding one.
//
// Positions are signed and a direct setPosition() is not checked: every read
// treats a position outside the buffer as the end of the data.

#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/Bytes.hpp"

namespace tessaly {

// Byte order of multi-byte values, with its stored raw values.
enum class ByteOrder : int {
    unknown = 0,
    littleEndian = 1,
    bigEndian = 2,
};

constexpr int rawValue(ByteOrder order) { return static_cast<int>(order); }

// Nothing for a raw value other than 0, 1 and 2.
constexpr std::optional<ByteOrder> byteOrderFromRawValue(int raw) {
    if (raw < 0 || raw > 2) return std::nullopt;
    return static_cast<ByteOrder>(raw);
}

// The byte order of the machine the program runs on.
constexpr ByteOrder currentByteOrder() {
    if constexpr (std::endian::native == std::endian::little) return ByteOrder::littleEndian;
    if constexpr (std::endian::native == std::endian::big) return ByteOrder::bigEndian;
    return ByteOrder::unknown;
}

// A set of the characters U+0000 to U+00FF, the characters a single byte can
// stand for, for skipChars().
class ByteCharSet {
public:
    constexpr ByteCharSet() = default;
    // Each byte of the text is one member.
    constexpr explicit ByteCharSet(std::string_view members) {
        for (char c : members) add(static_cast<uint8_t>(c));
    }

    constexpr ByteCharSet& add(uint8_t member) {
        bits_[member >> 6] |= uint64_t{1} << (member & 63);
        return *this;
    }
    constexpr bool contains(uint8_t byte) const { return (bits_[byte >> 6] >> (byte & 63)) & 1; }

    // Horizontal white space: tab, space and no-break space.
    static constexpr ByteCharSet whitespaces() { return ByteCharSet("\t ").add(0xA0); }
    // White space and line breaks: the above, LF, VT, FF, CR and NEL.
    static constexpr ByteCharSet whitespacesAndNewlines() {
        return ByteCharSet("\t\n\v\f\r ").add(0x85).add(0xA0);
    }

private:
    std::array<uint64_t, 4> bits_{};
};

class BufferCursor {
public:
    using Position = std::ptrdiff_t;

    // An empty buffer; position 0, little-endian, no marks.
    BufferCursor() noexcept = default;
    explicit BufferCursor(Bytes bytes) noexcept : store_(std::move(bytes)) {}
    // The UTF-8 bytes of the text.
    explicit BufferCursor(std::string_view text) : store_(Bytes(text.begin(), text.end())) {}

    // A cursor that reads the given bytes in place, without copying them.
    // They must stay alive and unchanged while the cursor reads them; the
    // first write copies them into a buffer of the cursor's own.
    static BufferCursor borrowing(std::span<const uint8_t> bytes) noexcept;
    static BufferCursor borrowing(std::string_view text) noexcept;

    // The data being read.
    std::span<const uint8_t> buffer() const noexcept { return {store_.data, store_.size}; }
    // Replaces the data; the position and the marks stay as they are.
    void setBuffer(Bytes bytes) noexcept;
    // Hands the data over (a builder's result) and leaves the buffer empty.
    Bytes takeBuffer();
    Position count() const noexcept { return static_cast<Position>(store_.size); }

    // Little-endian for littleEndian; big-endian for every other value.
    ByteOrder byteOrder() const noexcept { return byteOrder_; }
    void setByteOrder(ByteOrder order) noexcept { byteOrder_ = order; }

    // Index of the next byte to read.
    Position position() const noexcept { return pos_; }
    void setPosition(Position position) noexcept { pos_ = position; }

    // --- Single bytes -----------------------------------------------------

    // The byte at the position, moving one on; ParsingError::noMoreBytes at
    // the end (the position then stays).
    uint8_t nextByte() {
        if (atByte()) [[likely]]
            return store_.data[pos_++];
        throwNoMoreBytes();
    }
    // The byte at the position, moving one on; nothing at the end.
    std::optional<uint8_t> next() noexcept {
        if (!atByte()) return std::nullopt;
        return store_.data[pos_++];
    }
    // nextByte() as the character whose code is the byte value.
    char32_t nextChar() { return nextByte(); }
    std::optional<uint8_t> peekNext() const noexcept {
        if (!atByte()) return std::nullopt;
        return store_.data[pos_];
    }
    std::optional<char32_t> peekChar() const noexcept {
        if (!atByte()) return std::nullopt;
        return store_.data[pos_];
    }

    // --- Bulk reads (end rule) -------------------------------------------

    // Up to n bytes from the position.
    Bytes nextBytes(Position n);
    // The same, as a view into the buffer (valid until the next write or
    // setBuffer()).
    std::span<const uint8_t> nextBytesView(Position n) noexcept;

    // Up to n bytes as text (UTF-8, or ISO 8859-1 when not valid UTF-8).
    // With nothing left it gives the empty text and does not move. With
    // exactCount and fewer than n bytes left it throws
    // ParsingError::noMoreBytes and does not move.
    std::string nextChars(Position n, bool exactCount = false);
    // Up to n bytes, moving exactly as nextChars(n) does, without making text
    // of them: for fields that are read as ASCII (digits, markers), where a
    // byte outside ASCII fails the field either way.
    std::span<const uint8_t> nextCharsView(Position n) noexcept;

    // The next n bytes as text without moving, but only when MORE than n
    // bytes remain; otherwise n blanks.
    std::string peekChars(Position n) const;

    // The text from the position up to the first byte that is one of the
    // terminators (or the end), moving one past that terminator (count + 1
    // at the end). Nothing, without moving, when that text would be empty;
    // nothing, but moving all the same, when it is not valid UTF-8.
    std::optional<std::string> stringUntil(std::span<const uint8_t> terminators);
    // The terminators are the bytes of the text.
    std::optional<std::string> stringUntil(std::string_view terminators);
    // stringUntil() as a view into the buffer (valid until the next write).
    std::optional<std::string_view> stringViewUntil(std::string_view terminators);

    // Moves to the first byte whose character is not in the set; does not
    // move at all when every remaining byte is in the set.
    void skipChars(const ByteCharSet& set) noexcept;

    // The bytes from the position to the end; the position is then the last
    // byte (count - 1), not the end.
    Bytes remaining();
    std::span<const uint8_t> remainingView() noexcept;
    // remaining() as UTF-8 text, or ISO 8859-1 when not valid UTF-8.
    std::string remainingString();

    // Two (8-bit) or four (16-bit) characters read by nextChars() and taken
    // as a base-16 number: blanks, line breaks, NULs and "-" around it are
    // ignored, nothing left reads as 0, one leading "+" is allowed. Anything
    // else throws ParsingError::conversionError after moving. The signed
    // readers give the two's-complement value of the bits ("FFFF" is -1).
    uint8_t nextHexEncodedUInt8();
    int8_t nextHexEncodedInt8();
    uint16_t nextHexEncodedUInt16();
    int16_t nextHexEncodedInt16();

    // The next sizeof(T) bytes in the cursor's byte order. Near the end the
    // bytes that remain are the low-order bytes and the rest are zero.
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    T next() noexcept {
        const auto bytes = nextBytesView(sizeof(T));
        uint64_t value = 0;
        if (byteOrder_ == ByteOrder::littleEndian) {
            for (std::size_t i = bytes.size(); i-- > 0;) value = (value << 8) | bytes[i];
        } else {
            for (uint8_t b : bytes) value = (value << 8) | b;
        }
        return static_cast<T>(static_cast<std::make_unsigned_t<T>>(value));
    }
    float nextFloat() noexcept { return std::bit_cast<float>(next<uint32_t>()); }
    double nextDouble() noexcept { return std::bit_cast<double>(next<uint64_t>()); }

    // True while at least one byte lies BEHIND the position (false on the
    // last byte).
    bool hasMoreData() const noexcept { return pos_ >= 0 && pos_ < count() - 1; }

    // --- Positioning ------------------------------------------------------

    // Moves to p clamped to [0, count - 1].
    void seek(Position p) noexcept {
        const Position last = count() - 1;
        pos_ = p < 0 ? 0 : (p <= last ? p : (last < 0 ? 0 : last));
    }
    // seek() to position - n.
    void rewind(Position n) noexcept;
    // Saves the position on a stack of marks.
    void mark();
    // Pops the newest mark and moves back to it; false, moving nothing, when
    // there is none or it equals the position (the mark is used up either way).
    bool rewind() noexcept;
    // Pops the newest mark without moving.
    void clearMark() noexcept;
    // Position 0; the marks stay.
    void reset() noexcept { pos_ = 0; }

    // --- Writing (appends; the position does not move) -------------------

    void write(uint8_t byte);
    void write(std::span<const uint8_t> bytes);
    void write(std::initializer_list<uint8_t> bytes) { write(std::span(bytes.begin(), bytes.size())); }
    void write(std::string_view text);

    // --- Iteration: each step is next(), consuming up to the end ----------

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = uint8_t;
        using difference_type = std::ptrdiff_t;
        using pointer = const uint8_t*;
        using reference = uint8_t;

        Iterator() = default;
        uint8_t operator*() const { return *current_; }
        Iterator& operator++() {
            current_ = cursor_->next();
            return *this;
        }
        void operator++(int) { ++*this; }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.current_ == b.current_; }

    private:
        friend class BufferCursor;
        explicit Iterator(BufferCursor* cursor) : cursor_(cursor), current_(cursor->next()) {}
        BufferCursor* cursor_ = nullptr;
        std::optional<uint8_t> current_;
    };
    // Only one pass: begin() takes the first byte.
    Iterator begin() { return Iterator(this); }
    Iterator end() { return Iterator(); }

private:
    bool atByte() const noexcept { return static_cast<std::size_t>(pos_) < store_.size; }
    // Bytes from the position to the end; 0 when the position lies outside.
    std::size_t available() const noexcept { return atByte() ? store_.size - static_cast<std::size_t>(pos_) : 0; }
    template <typename T>
    T nextHexEncoded();
    [[noreturn]] static void throwNoMoreBytes();
    void makeOwned();

    // The bytes read: a buffer of the cursor's own, or borrowed ones, which a
    // copy of the cursor goes on borrowing.
    struct Storage {
        Bytes owned;
        const uint8_t* data = nullptr;
        std::size_t size = 0;
        bool borrowed = false;

        Storage() noexcept { bind(); }
        explicit Storage(Bytes bytes) noexcept : owned(std::move(bytes)) { bind(); }
        explicit Storage(std::span<const uint8_t> bytes) noexcept
            : data(bytes.data()), size(bytes.size()), borrowed(true) {}
        Storage(const Storage& other) : owned(other.owned) { follow(other); }
        Storage(Storage&& other) noexcept : owned(std::move(other.owned)) {
            follow(other);
            other.clear();
        }
        Storage& operator=(Storage other) noexcept {
            owned = std::move(other.owned);
            follow(other);
            return *this;
        }
        ~Storage() = default;

        void bind() noexcept {
            data = owned.data();
            size = owned.size();
            borrowed = false;
        }
        void follow(const Storage& other) noexcept {
            if (!other.borrowed) return bind();
            data = other.data;
            size = other.size;
            borrowed = true;
        }
        void clear() noexcept {
            owned.clear();
            bind();
        }
    };

    Storage store_;
    ByteOrder byteOrder_ = ByteOrder::littleEndian;
    Position pos_ = 0;
    // Saved positions, newest last; the first few without allocating.
    std::array<Position, 4> inlineMarks_{};
    std::size_t markCount_ = 0;
    std::vector<Position> moreMarks_;
};

}  // namespace tessaly
