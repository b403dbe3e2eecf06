/*
 * Parses strings tables made of quoted key and value pairs, serves lookups from them, and caches
 * each table by name. Parser walks the text with a single cursor and throws runtime_error, with a
 * line number, on malformed input. StringsTable::parse catches that error and reports it through
 * an optional string. LocalizedStrings loads a table from its Resources on first request while
 * holding a mutex, caches even a missing or unreadable table as null, and returns the key itself
 * whenever no value is found.
 */
#include "tessaly/platform/LocalizedStrings.hpp"

#include <stdexcept>

#include "tessaly/platform/Log.hpp"

namespace tessaly {

namespace {

// Encodes one code point as one to four UTF-8 bytes. For example, 0xE9 is below 0x800 and gives
// 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Emitted for a surrogate half that has no partner.
constexpr uint32_t replacementCharacter = 0xFFFD;

// A cursor over the file text that reports errors with their line.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {
        // Skips a UTF-8 byte order mark so that it is not read as the start of a key.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
            position_ = 3;
        }
    }

    // Each entry is either a quoted key, an equals sign, a quoted value and a semicolon, or just a
    // quoted key and a semicolon, which maps the key to itself. Whitespace and comments may sit
    // between tokens.
    void parseInto(std::vector<std::pair<std::string, std::string>>& entries) {
        skipSpaceAndComments();
        while (!atEnd()) {
            std::string key = quoted();
            skipSpaceAndComments();
            std::string value;
            if (peek() == '=') {
                ++position_;
                skipSpaceAndComments();
                value = quoted();
                skipSpaceAndComments();
            } else {
                value = key;
            }
            // Every entry, with or without a value, must end in a semicolon.
            expect(';');
            entries.emplace_back(std::move(key), std::move(value));
            skipSpaceAndComments();
        }
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        size_t line = 1;
        // Lines are counted only when failing, by scanning newlines up to the cursor, so parsing
        // itself tracks no line numbers.
        for (size_t i = 0; i < position_ && i < text_.size(); ++i) {
            line += text_[i] == '\n' ? 1 : 0;
        }
        throw std::runtime_error("line " + std::to_string(line) + ": " + what);
    }

    bool atEnd() const { return position_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[position_]; }

    void expect(char wanted) {
        if (peek() != wanted) {
            fail(std::string("expected '") + wanted + "'");
        }
        ++position_;
    }

    void skipSpaceAndComments() {
        while (!atEnd()) {
            const char c = text_[position_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                ++position_;
            } else if (text_.substr(position_, 2) == "//") {
                const size_t end = text_.find('\n', position_);
                position_ = end == std::string_view::npos ? text_.size() : end + 1;
            } else if (text_.substr(position_, 2) == "/*") {
                const size_t end = text_.find("*/", position_ + 2);
                if (end == std::string_view::npos) {
                    fail("unterminated comment");
                }
                position_ = end + 2;
            } else {
                return;
            }
        }
    }

    uint32_t hex4() {
        // Checked before the loop, so it never reads past the end of the text.
        if (text_.size() - position_ < 4) {
            fail("short \\U escape");
        }
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[position_++];
            // Each digit shifts in four more bits, so "00e9" yields 0xE9.
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<uint32_t>(c - 'A' + 10);
            } else {
                fail("bad hex digit in \\U escape");
            }
        }
        return value;
    }

    // After "\U": one UTF-16 unit, or a surrogate pair when a low half follows.
    uint32_t unicodeEscape() {
        const uint32_t unit = hex4();
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const auto next = text_.substr(position_, 2);
            if (next == "\\U" || next == "\\u") {
                const size_t mark = position_;
                position_ += 2;
                const uint32_t low = hex4();
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                }
                position_ = mark;  // not a pair: read that escape on its own
            }
            return replacementCharacter;
        }
        // A low half with no high half before it is replaced as well.
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return replacementCharacter;
        }
        return unit;
    }

    std::string quoted() {
        if (peek() != '"') {
            fail(atEnd() ? "unexpected end of file" : "expected '\"'");
        }
        ++position_;
        std::string out;
        while (true) {
            if (atEnd()) {
                fail("unterminated text");
            }
            const char c = text_[position_++];
            if (c == '"') {
                return out;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (atEnd()) {
                fail("unterminated text");
            }
            const char escaped = text_[position_++];
            switch (escaped) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'U':
                // Both spellings read exactly four hex digits through unicodeEscape().
                case 'u': appendUtf8(out, unicodeEscape()); break;
                default: out += escaped; break;  // \" \\ \' and anything else
            }
        }
    }

    std::string_view text_;
    size_t position_ = 0;
};

}  // namespace

std::optional<StringsTable> StringsTable::parse(std::string_view text, std::string* error) {
    std::vector<std::pair<std::string, std::string>> entries;
    try {
        Parser(text).parseInto(entries);
    } catch (const std::runtime_error& failure) {
        if (error != nullptr) {
            *error = failure.what();
        }
        return std::nullopt;
    }
    StringsTable table;
    for (auto& [key, value] : entries) {
        // Each key is recorded once in keys_, in order of first appearance, while a later value
        // for that key overwrites the earlier one. For example, a=1, b=2, a=3 gives keys a, b,
        // with a mapped to 3.
        const auto [slot, inserted] = table.values_.insert_or_assign(key, std::move(value));
        if (inserted) {
            table.keys_.push_back(slot->first);
        }
    }
    return table;
}

const std::string* StringsTable::find(std::string_view key) const {
    const auto found = values_.find(key);
    // The pointer refers into this table and is valid only as long as the table lives.
    return found == values_.end() ? nullptr : &found->second;
}

LocalizedStrings::LocalizedStrings(Resources resources) : resources_(std::move(resources)) {}

const LocalizedStrings& LocalizedStrings::standard() {
    // Built on first use; initialisation of a function-local static is thread-safe in C++.
    static const LocalizedStrings instance(Resources::standard());
    return instance;
}

std::shared_ptr<const StringsTable> LocalizedStrings::table(std::string_view name) const {
    // The whole load runs under the lock, so concurrent first requests for one name parse it only
    // once.
    std::lock_guard lock(mutex_);
    if (const auto found = tables_.find(name); found != tables_.end()) {
        return found->second;
    }
    std::shared_ptr<const StringsTable> loaded;
    if (const auto bytes = resources_.data(name, "strings")) {
        std::string error;
        if (auto parsed = StringsTable::parse(std::string_view(reinterpret_cast<const char*>(bytes->data()),
                                                               bytes->size()),
                                              &error)) {
            loaded = std::make_shared<const StringsTable>(std::move(*parsed));
        } else {
            TLOG_ERROR("strings table {}.strings is unreadable ({}); its keys stand for themselves", name, error);
        }
    } else {
        TLOG_DEBUG("no strings table {}.strings", name);
    }
    // Null is cached too, so a missing or broken table is looked up and logged only once.
    tables_.emplace(std::string(name), loaded);
    return loaded;
}

std::string LocalizedStrings::localizedString(std::string_view key, std::string_view tableName) const {
    if (const auto loaded = table(tableName)) {
        if (const std::string* value = loaded->find(key)) {
            return *value;
        }
    }
    // Falls back to the key itself when the table or the key is absent.
    return std::string(key);
}

std::optional<std::vector<std::string>> LocalizedStrings::keys(std::string_view tableName) const {
    if (const auto loaded = table(tableName)) {
        return loaded->keys();
    }
    // Null only when the table could not be loaded, which sets it apart from a table that loaded
    // with no entries.
    return std::nullopt;
}

}  // namespace tessaly
