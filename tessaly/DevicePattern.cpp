/*
 * Compiles the restricted pattern syntax into a list of tokens and matches text against it.
 * compile() decodes the source as UTF-8 with characterAt(), turns each atom into a Token and folds
 * a following "*" into the token before it. It then derives the wildcard count, the fixed prefix
 * and the length of the straight shape. matches() checks straight patterns byte by byte and hands
 * everything else to runAutomaton(), which keeps the live token positions as bits of one 64-bit
 * word and advances them one character at a time with closure() and accepts().
 */
#include "tessaly/DevicePattern.hpp"

#include <fmt/format.h>

#include "tessaly/UTF8.hpp"

namespace tessaly {

namespace {

constexpr std::string_view metacharacters = ".^$*+?()[]{}|\\";

// The range check comes first: narrowing a larger character to char keeps only its low byte, which
// could then equal a metacharacter.
bool isMetacharacter(char32_t c) { return c < 0x80 && metacharacters.find(static_cast<char>(c)) != std::string_view::npos; }

// A byte outside valid UTF-8 reads as a character beyond Unicode, so that no
// literal equals it (a "." still takes it).
constexpr char32_t strayByteBase = 0x110000;

// The character starting at `i` and its length in bytes.
std::pair<char32_t, std::size_t> characterAt(std::string_view text, std::size_t i) {
    const auto lead = static_cast<uint8_t>(text[i]);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // The lead byte gives the sequence length and its payload bits; minimum is the smallest value
    // that needs that length and serves to refuse overlong forms.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return {strayByteBase + lead, 1};
    }
    // For a sequence cut off by the end of the text, only the lead is consumed, so the following
    // bytes are read on their own.
    if (i + length > text.size()) return {strayByteBase + lead, 1};
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<uint8_t>(text[i + k]);
        if ((next & 0xC0) != 0x80) return {strayByteBase + lead, 1};
        value = (value << 6) | (next & 0x3F);
    }
    // Refuses overlong forms, values past U+10FFFF and UTF-16 surrogates. Example: C0 80 decodes
    // to 0, below the two-byte minimum 0x80, so C0 becomes the stray character 0x110000 + 0xC0 and
    // 80 is read next.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {strayByteBase + lead, 1};
    }
    return {value, length};
}

bool isLineBreak(char32_t c) {
    return c == U'\n' || c == U'\v' || c == U'\f' || c == U'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

}  // namespace

std::string DevicePattern::escape(std::string_view literal) {
    std::string out;
    // At most every byte gains a backslash, so twice the length always suffices.
    out.reserve(literal.size() * 2);
    for (char c : literal) {
        // Bytes of multi-byte characters are 0x80 and up and never metacharacters, so UTF-8 passes
        // through unchanged.
        if (isMetacharacter(static_cast<uint8_t>(c))) out += '\\';
        out += c;
    }
    return out;
}

std::optional<DevicePattern> DevicePattern::compile(std::string_view source, std::string* error) {
    // Every refusal reports the offset of the offending character together with the whole source.
    auto fail = [&](std::size_t offset, std::string_view why) -> std::optional<DevicePattern> {
        if (error) *error = fmt::format("{} at offset {} of the pattern \"{}\"", why, offset, source);
        return std::nullopt;
    };

    DevicePattern pattern;
    pattern.source_ = std::string(source);
    auto& tokens = pattern.tokens_;
    for (std::size_t i = 0; i < source.size();) {
        const std::size_t offset = i;
        auto [c, length] = characterAt(source, i);
        i += length;
        // Refusing stray bytes here means every literal token holds a real Unicode character.
        if (c >= strayByteBase) return fail(offset, "invalid UTF-8");
        // Every atom starts as a literal of its own character; the branches below change its kind
        // or its character.
        Token token{Kind::literal, false, c};
        if (c == U'\\') {
            if (i >= source.size()) return fail(offset, "trailing backslash");
            auto [escaped, escapedLength] = characterAt(source, i);
            i += escapedLength;
            if (escaped == U'd') {
                token.kind = Kind::digit;
            } else if ((escaped >= U'0' && escaped <= U'9') || (escaped >= U'A' && escaped <= U'Z') ||
                       (escaped >= U'a' && escaped <= U'z') || escaped >= strayByteBase) {
                return fail(offset, "unsupported escape");
            } else {
                token.character = escaped;
            }
        } else if (c == U'.') {
            token.kind = Kind::any;
        } else if (c == U'^') {
            token.kind = Kind::start;
        } else if (c == U'$') {
            token.kind = Kind::end;
        } else if (c == U'*') {
            // A star needs an atom to repeat: it cannot come first, follow another star, or apply
            // to "^" or "$", which match no character.
            if (tokens.empty() || tokens.back().starred || tokens.back().kind == Kind::start ||
                tokens.back().kind == Kind::end) {
                return fail(offset, "nothing to repeat");
            }
            tokens.back().starred = true;
            // The star adds no token of its own, so "ab*c" is three tokens with the middle one
            // starred.
            continue;
        } else if (isMetacharacter(c)) {
            return fail(offset, "unsupported syntax");
        }
        // With at most 63 tokens, the accepting state, bit tokens.size(), still fits in a
        // uint64_t.
        if (tokens.size() == maximumTokens) return fail(offset, "pattern too long");
        tokens.push_back(token);
    }

    for (const Token& token : tokens) {
        // A starred "." counts once, so "^APZ.*" has one wildcard.
        if (token.starred || token.kind == Kind::any || token.kind == Kind::digit) ++pattern.wildcards_;
    }
    if (!tokens.empty() && tokens.front().kind == Kind::start) {
        // The prefix is the run of unstarred literals after "^"; a starred literal ends it, so
        // "^AB*C" has prefix "A".
        for (std::size_t k = 1; k < tokens.size() && tokens[k].kind == Kind::literal && !tokens[k].starred; ++k) {
            appendUTF8(pattern.fixedPrefix_, tokens[k].character);
        }
        std::size_t length = 1;
        // Counts the leading tokens that each take exactly one ASCII character. The "." and "\d"
        // tokens keep the ASCII character they were written with, so only non-ASCII literals fail
        // the last test. "^AP4R.." has seven qualifying tokens, so straightLength_ becomes 6.
        // "^APZ.*" stops at the starred "." with length 4; that token is the last, so openTail
        // holds and straightLength_ is 3.
        while (length < tokens.size() && !tokens[length].starred && tokens[length].kind != Kind::start &&
               tokens[length].kind != Kind::end && tokens[length].character < 0x80) {
            ++length;
        }
        const bool openTail =
            length + 1 == tokens.size() && tokens[length].kind == Kind::any && tokens[length].starred;
        if (length == tokens.size() || openTail) pattern.straightLength_ = static_cast<int>(length - 1);
    }
    return pattern;
}

// Start and end tokens take no character; closure() moves past them instead.
bool DevicePattern::accepts(const Token& token, char32_t character) const {
    switch (token.kind) {
        case Kind::literal: return token.character == character;
        case Kind::any: return !isLineBreak(character);
        case Kind::digit: return character >= U'0' && character <= U'9';
        default: return false;
    }
}

// Adds the states reachable without reading a character. Such moves only go
// forward, so one pass in token order is enough.
uint64_t DevicePattern::closure(uint64_t states, bool atStart, bool atEnd) const {
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
        if (!(states >> i & 1)) continue;
        const Token& token = tokens_[i];
        // A starred token may be skipped (zero repeats), "^" only before the first character and
        // "$" only at the end of the text. The move to i+1 may set the accepting bit.
        const bool skippable = token.starred || (token.kind == Kind::start && atStart) ||
                               (token.kind == Kind::end && atEnd);
        if (skippable) states |= uint64_t{1} << (i + 1);
    }
    return states;
}

bool DevicePattern::matches(std::string_view text) const {
    // Only the first straightLength_ bytes decide, and whatever follows is free. "^APK1\d\d" has
    // straightLength_ 6, so on "APK102-1" the bytes A, P, K, 1, 0 and 2 are checked and "-1" is
    // ignored.
    if (straightLength_ >= 0) {
        const auto length = static_cast<std::size_t>(straightLength_);
        if (text.size() < length) return false;  // fewer bytes, so fewer characters
        for (std::size_t i = 0; i < length; ++i) {
            const auto byte = static_cast<uint8_t>(text[i]);
            // A byte of 0x80 or more may start a multi-byte character or be a stray byte, which a
            // byte comparison cannot judge, so the automaton decides from the start.
            if (byte >= 0x80) return runAutomaton(text);  // a character of several bytes
            if (!accepts(tokens_[i + 1], byte)) return false;
        }
        return true;
    }
    return runAutomaton(text);
}

bool DevicePattern::runAutomaton(std::string_view text) const {
    // Bit k set means the match has reached token k; bit tokens_.size() means every token is
    // matched.
    const uint64_t accepting = uint64_t{1} << tokens_.size();
    const bool anchored = !tokens_.empty() && tokens_.front().kind == Kind::start;
    uint64_t states = 0;
    for (std::size_t i = 0;;) {
        // A match may start at every character, unless "^" holds it at the first.
        if (i == 0 || !anchored) states |= 1;
        // Only an anchored pattern can run out of states, and then no later position can start a
        // match.
        if (states == 0) return false;
        states = closure(states, i == 0, i == text.size());
        // A match anywhere is enough, so the rest of the text is not read.
        if (states & accepting) return true;
        if (i == text.size()) return false;
        const auto [c, length] = characterAt(text, i);
        i += length;
        uint64_t next = 0;
        for (std::size_t k = 0; k < tokens_.size(); ++k) {
            if (!(states >> k & 1) || !accepts(tokens_[k], c)) continue;
            // A starred token stays at k to take further characters, while every other token
            // advances to k+1. With "ab*c" on "abbc", bit 1 stays set through both b's.
            next |= uint64_t{1} << (tokens_[k].starred ? k : k + 1);
        }
        states = next;
    }
}

}  // namespace tessaly
