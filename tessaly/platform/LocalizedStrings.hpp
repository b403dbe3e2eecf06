#pragma once

// Localized texts: named tables of key/value texts, one resource file
// `<Name>.strings` per table, found through the resource locator.
//
// File syntax (UTF-8, an optional byte-order mark is skipped):
//
//   /* A block comment. */
//   "dhm.short" = "DHM";          // a line comment
//   "greeting" = "Say \"hi\"\n";
//   "EN_ROUTE";                   // a key alone stands for itself
//
// Quoted texts may span lines and know the escapes \" \\ \' \n \t \r and
// \Uxxxx / \uxxxx (four hex digits, a UTF-16 unit; surrogate pairs combine,
// a lone surrogate becomes U+FFFD); a backslash before any other character
// yields that character. A later entry for the same key replaces the earlier
// value but keeps the key's first position. A file with a syntax error is
// refused as a whole (and logged), so the table counts as missing.
//
// Look-ups never fail: a key missing from its table, or a missing table,
// yields the key itself. Each table is read once, on first use, and kept.
// Every member function may be called from any thread.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/platform/Resources.hpp"

namespace tessaly {

class StringsTable {
public:
    // The table in `text`; no value, with `error` naming the line, when the
    // text is not a valid strings file.
    static std::optional<StringsTable> parse(std::string_view text, std::string* error = nullptr);

    const std::string* find(std::string_view key) const;
    // Every key, in the order of first appearance in the file.
    const std::vector<std::string>& keys() const { return keys_; }

private:
    std::vector<std::string> keys_;
    std::map<std::string, std::string, std::less<>> values_;
};

class LocalizedStrings {
public:
    // The table a look-up without a table name reads.
    static constexpr std::string_view defaultTable = "Localizable";

    explicit LocalizedStrings(Resources resources);

    // The tables of this program, through `Resources::standard()`.
    static const LocalizedStrings& standard();

    // The text for `key` in `table`, or `key` itself.
    std::string localizedString(std::string_view key, std::string_view table = defaultTable) const;
    // The keys of `table` in file order; no value when the table is missing or
    // unreadable.
    std::optional<std::vector<std::string>> keys(std::string_view table) const;
    // The whole table; null when it is missing or unreadable.
    std::shared_ptr<const StringsTable> table(std::string_view name) const;

private:
    Resources resources_;
    mutable std::mutex mutex_;
    // Loaded tables; a null entry remembers a missing or unreadable one.
    mutable std::map<std::string, std::shared_ptr<const StringsTable>, std::less<>> tables_;
};

}  // namespace tessaly
