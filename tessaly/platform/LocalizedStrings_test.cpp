/*
 * Tests the strings parser on its own, then the table loader over a temporary resource directory.
 * Each parser row pairs a text with the entries it must yield, or with the start of the error it
 * must report. entriesOf turns a table into key/value pairs in key order, so one comparison checks
 * both the values and the file order. The fixture writes four .strings files for each test and
 * builds a LocalizedStrings over that directory, so the later tests can check fallback to the key,
 * logging of a broken table, reading once and sharing one table across threads.
 */
#include "tessaly/platform/LocalizedStrings.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "tests/support/LogCapture.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using tessaly::LocalizedStrings;
using tessaly::Resources;
using tessaly::StringsTable;
namespace fs = std::filesystem;
using Entries = std::vector<std::pair<std::string, std::string>>;

// Follows keys() rather than the map, so the pairs come out in file order. The result of find is
// dereferenced unchecked, which relies on every listed key having a value.
Entries entriesOf(const StringsTable& table) {
    Entries entries;
    for (const auto& key : table.keys()) {
        entries.emplace_back(key, *table.find(key));
    }
    return entries;
}

TEST(StringsTable, ParsesTheStringsSyntax) {
    const struct {
        const char* name;
        std::string text;
        Entries expected;
    } rows[] = {
        {"empty file", "", {}},
        {"only comments", "/* nothing */\n// here\n", {}},
        {"one entry", R"("dhm.short" = "DHM";)", {{"dhm.short", "DHM"}}},
        {"spacing and comments everywhere",
         "\xEF\xBB\xBF/* head */ \"a\"/*x*/=/* y */\"1\" ; // tail\n\t\"b\"\n=\n\"2\";\n",
         {{"a", "1"}, {"b", "2"}}},
        {"escapes", R"("k" = "say \"hi\"\\ \'x\'\n\ttab\rend \q";)", {{"k", "say \"hi\"\\ 'x'\n\ttab\rend q"}}},
        {"unicode escapes", R"("deg" = "\U00b0 \u00E9 \UD83D\UDCE1 \UD83D alone \UDCE1";)",
         {{"deg", "\u00b0 \u00e9 \U0001F4E1 \uFFFD alone \uFFFD"}}},
        {"raw UTF-8 and a line break inside a text", "\"Zürich\" = \"two\nlines\";", {{"Zürich", "two\nlines"}}},
        {"comment markers inside a text are text", R"("a" = "/* not */ // a comment";)",
         {{"a", "/* not */ // a comment"}}},
        {"key alone stands for itself", R"("EN_ROUTE";)", {{"EN_ROUTE", "EN_ROUTE"}}},
        {"later value wins, first position kept", R"("z" = "1"; "a" = "2"; "z" = "3";)", {{"z", "3"}, {"a", "2"}}},
        {"file order, not sorted", R"("weather" = "W"; "airport" = "A"; "fuel" = "F";)",
         {{"weather", "W"}, {"airport", "A"}, {"fuel", "F"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string error;
        const auto table = StringsTable::parse(row.text, &error);
        // ASSERT_TRUE leaves the whole test at the first row that fails to parse, and prints the
        // parse error with it. An empty optional is never dereferenced below.
        ASSERT_TRUE(table.has_value()) << error;
        EXPECT_EQ(entriesOf(*table), row.expected);
    }
}

TEST(StringsTable, RefusesBrokenFilesWithTheLine) {
    const struct {
        const char* name;
        const char* text;
        const char* error;
    } rows[] = {
        {"missing semicolon", "\"a\" = \"1\"\n\"b\" = \"2\";", "line 2: expected ';'"},
        {"unterminated text", "\"a\" = \"1;\n", "line 2: unterminated text"},
        {"unterminated comment", "\"a\" = \"1\"; /* open", "line 1: unterminated comment"},
        {"unquoted key", "\n\na = \"1\";", "line 3: expected '\"'"},
        {"missing value", "\"a\" = ;", "line 1: expected '\"'"},
        {"value without key", "= \"1\";", "line 1: expected '\"'"},
        {"dangling equals at end", "\"a\" =", "line 1: unexpected end of file"},
        {"bad unicode escape", R"("a" = "\U12G4";)", "line 1: bad hex digit"},
        {"short unicode escape", R"("a" = "\U12)", "line 1: short \\U escape"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string error;
        EXPECT_EQ(StringsTable::parse(row.text, &error), std::nullopt);
        EXPECT_EQ(error.rfind(row.error, 0), 0u) << error;
    }
}

class LocalizedStringsTest : public ::testing::Test {
protected:
    // The files are written after strings has been built. This works because a table is read on
    // its first look-up, not at construction.
    LocalizedStringsTest() {
        write("MicEStatus", "\"EN_ROUTE\" = \"En route\";\n\"OFF_DUTY\" = \"Off duty\";\n");
        write("Localizable", "\"OK\" = \"Fine\";");
        // The final semicolon is left out, so this table fails to parse.
        write("Broken", "\"a\" = \"1\"");
        write("QRUCategories", "\"weather\" = \"Weather\";\n\"airport\" = \"Airport\";\n");
    }
    void write(const std::string& name, const std::string& text) const {
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before any look-up. An existing file is truncated, which lets TablesAreReadOnce
        // rewrite one.
        std::ofstream(dir / (name + ".strings")) << text;
    }

    orvia::testing::TempDir dir;
    LocalizedStrings strings{Resources(dir.path())};
};

// The rows cover a found key, a key missing from an existing table, a table with no file, and the
// empty key, which comes back as the empty string.
TEST_F(LocalizedStringsTest, LooksUpOrGivesTheKeyBack) {
    const struct {
        const char* key;
        const char* table;
        const char* expected;
    } rows[] = {
        {"EN_ROUTE", "MicEStatus", "En route"},
        {"OFF_DUTY", "MicEStatus", "Off duty"},
        {"EMERGENCY", "MicEStatus", "EMERGENCY"},
        {"dhm.short", "APRSTimestampMode", "dhm.short"},
        {"", "MicEStatus", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.table) + "/" + row.key);
        EXPECT_EQ(strings.localizedString(row.key, row.table), row.expected);
    }
    EXPECT_EQ(strings.localizedString("OK"), "Fine") << "no table name reads the default table";
}

TEST_F(LocalizedStringsTest, BrokenTableIsLoggedAndCountsAsMissing) {
    // The capture is in place before the first look-up, because that look-up reads the table and
    // logs its error.
    orvia::testing::LogCapture log;
    EXPECT_EQ(strings.localizedString("a", "Broken"), "a");
    EXPECT_EQ(strings.keys("Broken"), std::nullopt);
    EXPECT_NE(log.text().find("error strings table Broken.strings is unreadable (line 1: expected ';')"),
              std::string::npos)
        << log.text();
}

TEST_F(LocalizedStringsTest, KeysKeepFileOrderAndMissingTablesHaveNone) {
    EXPECT_EQ(strings.keys("QRUCategories"), (std::vector<std::string>{"weather", "airport"}));
    EXPECT_EQ(strings.keys("Missing"), std::nullopt);
    EXPECT_EQ(strings.table("Missing"), nullptr);
}

// MicEStatus is cached by its first look-up, so the rewritten file is never seen. Missing has not
// been asked for yet, so the file written now is read on its first use and stays cached after the
// file is deleted.
TEST_F(LocalizedStringsTest, TablesAreReadOnce) {
    EXPECT_EQ(strings.localizedString("EN_ROUTE", "MicEStatus"), "En route");
    write("MicEStatus", "\"EN_ROUTE\" = \"changed\";");
    write("Missing", "\"x\" = \"found later\";");
    EXPECT_EQ(strings.localizedString("x", "Missing"), "found later") << "first use of that table";
    fs::remove(dir / "Missing.strings");
    EXPECT_EQ(strings.localizedString("EN_ROUTE", "MicEStatus"), "En route");
    EXPECT_EQ(strings.localizedString("x", "Missing"), "found later");
}

// Eight threads ask for the same unread table at once. Comparing the shared_ptrs rather than their
// contents checks that every thread got the one cached instance.
TEST_F(LocalizedStringsTest, ConcurrentFirstUseSharesOneTable) {
    std::vector<std::thread> threads;
    std::vector<std::shared_ptr<const StringsTable>> seen(8);
    for (size_t i = 0; i < seen.size(); ++i) {
        // i is captured by value because the loop changes it. Each thread writes only its own slot
        // of seen, so no lock is needed.
        threads.emplace_back([this, &seen, i] {
            seen[i] = strings.table("MicEStatus");
            EXPECT_EQ(strings.localizedString("OFF_DUTY", "MicEStatus"), "Off duty");
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& table : seen) {
        EXPECT_EQ(table, seen[0]);
    }
}

}  // namespace
