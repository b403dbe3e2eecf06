/*
 * Byte-level helpers over UTF-8 text: trimming Unicode white space, finding line terminators, and
 * cutting text to a number of user-perceived characters. Trimming and line scanning match fixed
 * multi-byte sequences by hand, checking bounds before each continuation byte, so neither reads
 * past the view. Only the character cut uses ICU. If ICU cannot set up its character iterator, the
 * cut falls back to counting code points.
 */
#include "tessaly/CommentText.hpp"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "tessaly/UTF8.hpp"

namespace tessaly {

namespace {

uint8_t byteAt(std::string_view s, std::size_t i) { return static_cast<uint8_t>(s[i]); }

// White space and line ends as Unicode knows them, at byte `i`.
std::size_t whitespaceLengthAt(std::string_view s, std::size_t i) {
    // Returns the byte length of the white-space character at i, or 0. Each multi-byte form needs
    // all its bytes inside the view, so a sequence cut short at the end does not count as white
    // space.
    const uint8_t c = byteAt(s, i);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    if (c == 0xC2 && i + 1 < s.size() && (byteAt(s, i + 1) == 0x85 || byteAt(s, i + 1) == 0xA0)) return 2;
    if (c == 0xE1 && i + 2 < s.size() && byteAt(s, i + 1) == 0x9A && byteAt(s, i + 2) == 0x80) return 3;
    if (c == 0xE2 && i + 2 < s.size()) {
        const uint8_t b1 = byteAt(s, i + 1);
        const uint8_t b2 = byteAt(s, i + 2);
        if (b1 == 0x80 && (b2 <= 0x8A || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) return 3;
        if (b1 == 0x81 && b2 == 0x9F) return 3;
    }
    if (c == 0xE3 && i + 2 < s.size() && byteAt(s, i + 1) == 0x80 && byteAt(s, i + 2) == 0x80) return 3;
    return 0;
}

}  // namespace

std::string_view trimWhitespace(std::string_view s) {
    // Visible ASCII at both ends, the usual case, is never white space nor
    // part of a longer character.
    auto isVisibleASCII = [](char c) { return c > 0x20 && c < 0x7F; };
    if (!s.empty() && isVisibleASCII(s.front()) && isVisibleASCII(s.back())) return s;
    std::size_t begin = 0;
    while (begin < s.size()) {
        const std::size_t n = whitespaceLengthAt(s, begin);
        if (n == 0) break;
        begin += n;
    }
    std::size_t end = s.size();
    while (end > begin) {
        // Step back to the start of the last code point.
        std::size_t start = end - 1;
        while (start > begin && (byteAt(s, start) & 0xC0) == 0x80) --start;
        // A code point is trimmed only if the match from its lead byte reaches exactly to end. For
        // example, a three-byte space followed by a stray continuation byte gives a match of 3
        // against a span of 4, so the trim stops.
        if (whitespaceLengthAt(s, start) != end - start) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

std::size_t lineTerminatorLengthAt(std::string_view s, std::size_t i) {
    const uint8_t c = byteAt(s, i);
    if (c == '\n' || c == '\r' || c == 0x0B || c == 0x0C) return 1;
    if (c == 0xC2 && i + 1 < s.size() && byteAt(s, i + 1) == 0x85) return 2;
    if (c == 0xE2 && i + 2 < s.size() && byteAt(s, i + 1) == 0x80 &&
        (byteAt(s, i + 2) == 0xA8 || byteAt(s, i + 2) == 0xA9)) {
        return 3;
    }
    return 0;
}

std::size_t lineEnd(std::string_view s, std::size_t from) {
    for (std::size_t i = from; i < s.size(); ++i) {
        const uint8_t c = byteAt(s, i);
        // Only these bytes can start a line terminator.
        if ((c <= 0x0D || c == 0xC2 || c == 0xE2) && lineTerminatorLengthAt(s, i) != 0) return i;
    }
    return s.size();
}

std::string_view firstCharacters(std::string_view text, std::size_t limit) {
    // Count code points first: most comments are shorter than the limit.
    std::size_t codePoints = 0;
    for (char c : text) codePoints += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
    // Every user-perceived character holds at least one code point, so at most `limit` code points
    // means at most `limit` characters, and ICU is not needed.
    if (codePoints <= limit) return text;

    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    std::size_t end = text.size();
    if (U_SUCCESS(status)) {
        characters->setText(utext, status);
        int32_t boundary = characters->first();
        // Each next() moves one character boundary. After `limit` steps the boundary is the byte
        // offset just past that character, since UTF-8 UText indexes are byte offsets. Reaching
        // DONE first keeps the whole text.
        for (std::size_t n = 0; n < limit && boundary != icu::BreakIterator::DONE; ++n) boundary = characters->next();
        if (U_SUCCESS(status) && boundary != icu::BreakIterator::DONE) end = static_cast<std::size_t>(boundary);
    } else {
        // Without ICU's rules, cut at a code point boundary.
        std::size_t n = 0;
        for (end = 0; end < text.size() && n < limit; ++n) end += utf8SequenceLength(byteAt(text, end));
        // A length read from a lead byte can reach past a truncated end, hence the clamp.
        end = std::min(end, text.size());
    }
    // The iterator is released before the UText it was given is closed.
    characters.reset();
    utext_close(utext);
    return text.substr(0, end);
}

}  // namespace tessaly
