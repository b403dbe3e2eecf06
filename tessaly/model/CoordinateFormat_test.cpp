/*
 * Checks that formats are read only from their exact stored texts, and that each one reads back
 * from its own text. Checks that the listed order starts with decimal and ends with maidenhead.
 * Checks that short labels come from the shipped strings table, and that a table lacking an entry
 * yields the lookup key itself.
 */
#include "tessaly/model/CoordinateFormat.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tessaly/platform/LocalizedStrings.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using namespace tessaly;

TEST(CoordinateFormat, ReadsOnlyItsExactTexts) {
    // Each row pairs a text with the format it must give; the near misses (other case, a trailing
    // space, empty, a bare prefix) must give no value.
    const struct {
        const char* text;
        std::optional<CoordinateFormat> expected;
    } rows[] = {
        {"decimal", CoordinateFormat::decimal}, {"dms", CoordinateFormat::dms},
        {"dm", CoordinateFormat::dm},           {"utm", CoordinateFormat::utm},
        {"usng", CoordinateFormat::usng},       {"maidenhead", CoordinateFormat::maidenhead},
        {"DMS", std::nullopt},                  {"UTM", std::nullopt},
        {"dms ", std::nullopt},                 {"", std::nullopt},
        {"d", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(coordinateFormatFromString(row.text), row.expected);
    }
    ASSERT_EQ(allCoordinateFormats.size(), 6u);
    // Every listed format must read back as itself, which also proves that no two formats share a
    // text.
    for (CoordinateFormat format : allCoordinateFormats) {
        EXPECT_EQ(coordinateFormatFromString(toString(format)), format);
    }
    EXPECT_EQ(allCoordinateFormats.front(), CoordinateFormat::decimal);
    EXPECT_EQ(allCoordinateFormats.back(), CoordinateFormat::maidenhead);
}

TEST(CoordinateFormat, ShortLabelsComeFromTheShippedTableOrFallBackToTheKey) {
    // The table the program ships labels every format.
    const LocalizedStrings& shipped = LocalizedStrings::standard();
    const auto keys = shipped.keys("CoordinateFormat");
    ASSERT_TRUE(keys.has_value()) << "CoordinateFormat.strings is not among the resources";
    for (CoordinateFormat format : allCoordinateFormats) {
        SCOPED_TRACE(std::string(toString(format)));
        const std::string key = std::string(toString(format)) + ".short";
        // The shipped table must hold the key, and the label must differ from the key, so a
        // fallback cannot pass for a real label.
        EXPECT_NE(std::find(keys->begin(), keys->end(), key), keys->end());
        EXPECT_EQ(displayShort(format), shipped.localizedString(key, "CoordinateFormat"));
        EXPECT_NE(displayShort(format), key);
    }

    // A table without an entry gives the key itself.
    orvia::testing::TempDir folder;
    // Writes a table with a single entry, so dms gets "D M S" while utm, having none, falls back
    // to "utm.short".
    std::ofstream(folder / "CoordinateFormat.strings") << "\"dms.short\" = \"D M S\";\n";
    const LocalizedStrings partial{Resources(folder.path())};
    EXPECT_EQ(displayShort(CoordinateFormat::dms, partial), "D M S");
    EXPECT_EQ(displayShort(CoordinateFormat::utm, partial), "utm.short");
}

}  // namespace
