#pragma once

// A category of what-is-near (QRU) requests: `query` is the text such a request
// sends to the QRU address, `description` its display text from the strings
// table "QRUCategories". The known categories are the keys of that table, in
// the order the file lists them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class LocalizedStrings;

class QRUCategory {
public:
    explicit QRUCategory(std::string query) : query_(std::move(query)) {}
    // Nothing for absent text.
    static std::optional<QRUCategory> make(std::optional<std::string> query);

    const std::string& query() const { return query_; }
    // The display text; the query itself when the table has no entry.
    std::string description() const;
    std::string description(const LocalizedStrings& strings) const;

    // Built once, on first use, from the program's "QRUCategories" table; empty
    // (and logged) when the table is missing or unreadable. Any thread may
    // read or replace the list.
    static std::vector<QRUCategory> knownCategories();
    static void setKnownCategories(std::vector<QRUCategory> categories);
    // The categories of the "QRUCategories" table in `strings`.
    static std::vector<QRUCategory> loadCategories(const LocalizedStrings& strings);

    friend bool operator==(const QRUCategory& a, const QRUCategory& b) { return a.query_ == b.query_; }
    // By description.
    friend bool operator<(const QRUCategory& a, const QRUCategory& b) { return a.description() < b.description(); }

private:
    std::string query_;
};

}  // namespace tessaly
