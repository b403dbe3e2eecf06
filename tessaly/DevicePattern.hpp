#pragma once

// The regular expressions that recognise a device from its destination call or
// its Mic-E status text, compiled once into a small automaton of our own. The
// catalogue needs only this much of the usual syntax:
//
//   x      a literal character; metacharacters are written "\." "\*" "\\" ...
//   .      one character that is not a line break (LF, VT, FF, CR, U+0085,
//          U+2028, U+2029)
//   \d     one ASCII digit
//   a*     any run (none included) of the atom before it: x, . or \d
//   ^ $    start and end of the text
//
// Anything else ("+", "?", groups, classes, alternation, other escapes) is
// refused by compile(). Matching is case-sensitive, reads the text as UTF-8
// (a byte that is not part of valid UTF-8 is a character of its own, equal to
// no literal) and finds a match anywhere unless "^" anchors it. It runs the
// automaton over all its states at once, so it is linear in the text and never
// backtracks.
//
// Immutable once compiled; any thread may match with it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class DevicePattern {
public:
    // The compiled pattern, or nothing with `error` telling why.
    static std::optional<DevicePattern> compile(std::string_view source, std::string* error = nullptr);
    // The text with every metacharacter escaped, so that it matches literally.
    static std::string escape(std::string_view literal);

    const std::string& source() const { return source_; }
    // Whether the pattern matches somewhere in the text.
    bool matches(std::string_view text) const;

    // The literal characters (UTF-8) right after a leading "^" that every
    // match starts with; empty when the pattern is not anchored at the start.
    const std::string& fixedPrefix() const { return fixedPrefix_; }
    // The number of atoms that stand for more than one text: ".", "\d" and
    // every starred atom.
    int wildcardCount() const { return wildcards_; }

    friend bool operator==(const DevicePattern& a, const DevicePattern& b) { return a.source_ == b.source_; }

private:
    enum class Kind : uint8_t { literal, any, digit, start, end };
    struct Token {
        Kind kind;
        bool starred;
        char32_t character;  // for literals
    };
    // States are token indices held in one machine word.
    static constexpr std::size_t maximumTokens = 63;

    bool accepts(const Token& token, char32_t character) const;
    uint64_t closure(uint64_t states, bool atStart, bool atEnd) const;
    bool runAutomaton(std::string_view text) const;

    std::string source_;
    std::vector<Token> tokens_;
    std::string fixedPrefix_;
    int wildcards_ = 0;
    // The tocall shape "^" followed by single characters (and at most a
    // final ".*", which changes nothing at an open end) is checked position
    // by position; this many tokens after the "^", or -1 for other shapes.
    int straightLength_ = -1;
};

}  // namespace tessaly
