/*
 * Tests how Config stores digipeater path presets as an array of JSON texts, one per preset, and
 * how registerDefaults fills that array from a PathPresets.txt resource. The fixture gives each
 * test its own Defaults store and ScopedConfig, plus numbered resource folders made on demand.
 * Reading skips entries that do not decode, writing leaves out presets that cannot be encoded, and
 * the resource is read line by line only when the stored list is empty or absent.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tessaly/model/Config.hpp"
#include "tessaly/platform/Defaults.hpp"
#include "tessaly/platform/Resources.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/ScopedConfig.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using namespace tessaly;
using orvia::testing::LogCapture;
using orvia::testing::ScopedConfig;
using orvia::testing::TempDir;

class ConfigPathPresetsTest : public ::testing::Test {
protected:
    // A resource folder whose "PathPresets.txt" holds `text` (none: no file).
    Resources resources(const std::optional<std::string>& text) {
        // ++folders_ gives every call its own folder, so a row never reads an earlier row's file.
        const auto folder = resourcesDir_ / std::to_string(++folders_);
        std::filesystem::create_directories(folder);
        // Binary mode writes the bytes as given, so the \xff row reaches the reader unchanged.
        if (text) std::ofstream(folder / "PathPresets.txt", std::ios::binary) << *text;
        return Resources(folder);
    }

    static std::vector<std::string> names(const std::vector<AX25PathPreset>& presets) {
        std::vector<std::string> result;
        // Name and joined path as one text, for example Wide=WIDE1-1,WIDE2-1, so a whole list
        // compares in one EXPECT_EQ.
        for (const auto& preset : presets) result.push_back(preset.name.get() + "=" + preset.joined());
        return result;
    }

    TempDir dir_;
    TempDir resourcesDir_;
    int folders_ = 0;
    // Declared after dir_ so the folder exists when the store opens its file; config_, in turn,
    // needs store_.
    Defaults store_{dir_ / "defaults.json"};
    ScopedConfig config_{store_, true};
};

TEST_F(ConfigPathPresetsTest, StoredTextsThatDoNotDecodeAreSkippedAndDroppedOnWrite) {
    store_.set(kPrefAvailablePathPresets,
               DefaultsArray{
                   R"({"name":"Fill-in","path":"WIDE1-1"})",
                   R"({"name":"Broken","path":)",
                   R"({"name":"No path"})",
                   R"({"name":"Number path","path":5})",
                   42,
                   R"({"name":"Wide","path":"WIDE1-1,WIDE2-1"})",
                   R"({"name":"None","path":""})",
               });
    // Broken JSON, a missing path, a numeric path and the integer 42 are skipped; an empty path
    // still decodes, as None=.
    const auto presets = Config::availablePathPresets();
    EXPECT_EQ(names(presets), (std::vector<std::string>{"Fill-in=WIDE1-1", "Wide=WIDE1-1,WIDE2-1", "None="}));

    Config::setAvailablePathPresets(presets);
    const auto stored = store_.arrayForKey(kPrefAvailablePathPresets);
    ASSERT_TRUE(stored.has_value());
    // Writing the decoded list back stores only the three entries that decoded.
    ASSERT_EQ(stored->size(), 3u);
    // Compared as parsed JSON, so the spacing and key order of the stored text do not matter.
    EXPECT_EQ(nlohmann::json::parse(*(*stored)[1].get<std::string>()),
              (nlohmann::json{{"name", "Wide"}, {"path", "WIDE1-1,WIDE2-1"}}));

    // Anything but an array reads as no presets.
    store_.set(kPrefAvailablePathPresets, R"({"name":"Fill-in","path":"WIDE1-1"})");
    EXPECT_TRUE(Config::availablePathPresets().empty());
}

TEST_F(ConfigPathPresetsTest, APresetThatCannotBeWrittenIsLeftOut) {
    const std::vector<AX25PathPreset> presets{
        AX25PathPreset("Good", {Callsign("WIDE2-1")}),
        AX25PathPreset("Bad \xff name", {Callsign("WIDE1-1")}),
    };
    Config::setAvailablePathPresets(presets);
    // The name holding byte \xff is not UTF-8, so its encoding fails and only Good is stored.
    EXPECT_EQ(names(Config::availablePathPresets()), (std::vector<std::string>{"Good=WIDE2-1"}));
}

TEST_F(ConfigPathPresetsTest, FirstStartStoresTheResourcePresetsLineByLine) {
    const struct {
        const char* name;
        std::string resource;
        std::vector<std::string> expected;
    } rows[] = {
        {"blank last line", "{\"name\":\"A\",\"path\":\"WIDE1-1\"}\n{\"name\":\"B\",\"path\":\"WIDE2-2\"}\n",
         {"A=WIDE1-1", "B=WIDE2-2"}},
        {"malformed and incomplete lines",
         "{\"name\":\"A\",\"path\":\"WIDE1-1\"}\nnot json\n{\"name\":\"C\"}\n\n{\"name\":\"D\",\"path\":\"\"}",
         {"A=WIDE1-1", "D="}},
        {"nothing decodes: stored empty", "junk\n", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        store_.removeObject(kPrefAvailablePathPresets);
        // The key was removed just before, so registration reads the resource for every row; a
        // trailing newline yields an empty last line that simply fails to decode.
        Config::registerDefaults(resources(row.resource));
        EXPECT_EQ(names(Config::availablePathPresets()), row.expected);
        // Even when nothing decodes, an empty array is stored.
        EXPECT_TRUE(store_.arrayForKey(kPrefAvailablePathPresets).has_value());
    }
}

TEST_F(ConfigPathPresetsTest, StoredPresetsWinAndAnEmptyListIsRefilled) {
    const Resources shipped = resources(R"({"name":"Shipped","path":"WIDE1-1"})");
    Config::setAvailablePathPresets({AX25PathPreset("Mine", {Callsign("WIDE3-3")})});
    Config::registerDefaults(shipped);
    // A non-empty stored list wins over the resource.
    EXPECT_EQ(names(Config::availablePathPresets()), (std::vector<std::string>{"Mine=WIDE3-3"}));

    // The operator deletes every preset; the next start brings the shipped ones back.
    Config::setAvailablePathPresets({});
    Config::registerDefaults(shipped);
    // An empty list counts as no presets, so the next registration refills it from the resource.
    EXPECT_EQ(names(Config::availablePathPresets()), (std::vector<std::string>{"Shipped=WIDE1-1"}));
}

TEST_F(ConfigPathPresetsTest, AMissingOrUnreadableResourceIsLoggedAndLeavesTheListAlone) {
    const struct {
        const char* name;
        std::optional<std::string> resource;
        const char* logged;
    } rows[] = {
        {"missing", std::nullopt, "Could not find default path presets file"},
        {"not UTF-8", std::string("{\"name\":\"\xff\",\"path\":\"\"}\n"), "Could not read default path presets file"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        Config::registerDefaults(resources(row.resource));
        EXPECT_NE(log.text().find(std::string("error ") + row.logged), std::string::npos) << log.text();
        // In neither case is anything stored under the key.
        EXPECT_EQ(store_.objectForKey(kPrefAvailablePathPresets), std::nullopt);
    }
}

TEST_F(ConfigPathPresetsTest, TheShippedResourceGivesPresets) {
    Config::registerDefaults();
    const auto presets = Config::availablePathPresets();
    ASSERT_FALSE(presets.empty());
    // The stored array holds the encoded presets, so equal counts mean every stored text decodes
    // back.
    EXPECT_EQ(presets.size(), store_.arrayForKey(kPrefAvailablePathPresets)->size());
}

}  // namespace
