/*
 * Builds category lists from small strings tables written into a temporary directory and checks
 * the fallbacks of description(). Also exercises the process-wide known list, which the last
 * fixture-free test replaces and then restores.
 */
#include "tessaly/QRUCategory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tessaly/platform/LocalizedStrings.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/TempDir.hpp"

namespace tessaly {
namespace {

class QRUCategoryTest : public ::testing::Test {
protected:
    orvia::testing::TempDir dir;

    LocalizedStrings stringsWith(const std::string& table) {
        // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
        // closed before LocalizedStrings reads the directory.
        std::ofstream(dir / "QRUCategories.strings") << table;
        return LocalizedStrings(Resources(dir.path()));
    }
};

TEST_F(QRUCategoryTest, CategoriesFollowTheTableInFileOrder) {
    const LocalizedStrings strings = stringsWith(
        "/* what is near */\n"
        "\"ZOO\" = \"Zoos\";\n"
        "\"FUEL\" = \"Fuel stations\";\n"
        "\"AIRPORT\";\n");
    const std::vector<QRUCategory> categories = QRUCategory::loadCategories(strings);
    ASSERT_EQ(categories.size(), 3u);
    EXPECT_EQ(categories[0].query(), "ZOO");
    EXPECT_EQ(categories[1].query(), "FUEL");
    EXPECT_EQ(categories[2].query(), "AIRPORT");
    EXPECT_EQ(categories[1].description(strings), "Fuel stations");
    // A key listed with no value: the description falls back to the query text.
    EXPECT_EQ(categories[2].description(strings), "AIRPORT");
    EXPECT_EQ(QRUCategory("NOT LISTED").description(strings), "NOT LISTED");
}

TEST_F(QRUCategoryTest, MissingTableGivesNoCategoriesAndAWarning) {
    orvia::testing::LogCapture log;
    // No table file is written here, so keys() finds nothing and loadCategories takes its warning
    // branch.
    const LocalizedStrings strings{Resources(dir.path())};
    EXPECT_TRUE(QRUCategory::loadCategories(strings).empty());
    EXPECT_NE(log.text().find("Can't load QRUCategories.strings"), std::string::npos);
}

TEST(QRUCategory, KnownCategoriesComeWithTheProgram) {
    const std::vector<QRUCategory> known = QRUCategory::knownCategories();
    ASSERT_FALSE(known.empty());
    // Every category has a display text of its own, and no query twice.
    for (const QRUCategory& category : known) {
        SCOPED_TRACE(category.query());
        EXPECT_NE(category.description(), category.query());
        // Equality compares queries only, so a count of 1 means no query is listed twice.
        EXPECT_EQ(std::count(known.begin(), known.end(), category), 1);
    }

    // The list comes back in the order it was set, not sorted by description.
    QRUCategory::setKnownCategories({QRUCategory("B"), QRUCategory("A")});
    EXPECT_EQ(QRUCategory::knownCategories(), (std::vector<QRUCategory>{QRUCategory("B"), QRUCategory("A")}));
    // Puts the original list back so later tests see the program's own categories.
    QRUCategory::setKnownCategories(known);
    EXPECT_EQ(QRUCategory::knownCategories(), known);
}

TEST(QRUCategory, ValueSemantics) {
    EXPECT_EQ(QRUCategory::make(std::nullopt), std::nullopt);
    EXPECT_EQ(QRUCategory::make(std::string("FUEL")), QRUCategory("FUEL"));
    EXPECT_NE(QRUCategory("FUEL"), QRUCategory("FOOD"));
    // Ordered by what the user reads ("Fuel stations" before "Restaurants"),
    // not by the query text.
    EXPECT_TRUE(QRUCategory("FUEL") < QRUCategory("FOOD"));
    EXPECT_FALSE(QRUCategory("FOOD") < QRUCategory("FUEL"));
}

}  // namespace
}  // namespace tessaly
