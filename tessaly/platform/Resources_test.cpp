/*
 * Checks resource lookup against a temporary folder laid out like an installed share folder, and
 * that the standard root sits beside the test program.
 */
#include "tessaly/platform/Resources.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/TempDir.hpp"

namespace {

using tessaly::Resources;
namespace fs = std::filesystem;

TEST(Resources, FindsFilesByNameTypeAndSubfolder) {
    orvia::testing::TempDir dir;
    const fs::path root = dir / "share" / "orvia";
    fs::create_directories(root / "symbols");
    // A directory whose name matches a resource shows that only regular files are found.
    fs::create_directories(root / "folder.json");
    std::ofstream(root / "symbols.json") << R"({"/>": "car"})";
    std::ofstream(root / "symbols" / "car.png") << "PNG";
    std::ofstream(root / "PathPresets.txt") << "WIDE1-1\n";
    std::ofstream(root / "LICENSE") << "free";
    const Resources resources(root);

    // car.png exists only under symbols, so asking for it at the root finds nothing; a wrong type
    // or an empty name find nothing either.
    const struct {
        const char* name;
        const char* type;
        const char* subdirectory;
        std::optional<fs::path> expected;
    } rows[] = {
        {"symbols", "json", "", root / "symbols.json"},
        {"symbols", ".json", "", root / "symbols.json"},
        {"PathPresets", "txt", "", root / "PathPresets.txt"},
        {"car", "png", "symbols", root / "symbols" / "car.png"},
        {"LICENSE", "", "", root / "LICENSE"},
        {"car", "png", "", std::nullopt},
        {"symbols", "txt", "", std::nullopt},
        {"folder", "json", "", std::nullopt},
        {"", "json", "", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + "." + row.type + " in '" + row.subdirectory + "'");
        EXPECT_EQ(resources.path(row.name, row.type, row.subdirectory), row.expected);
    }
    EXPECT_EQ(resources.data("symbols", "json"), tessaly::bytesOf(R"({"/>": "car"})"));
    EXPECT_EQ(resources.data("missing", "json"), std::nullopt);
    EXPECT_EQ(Resources(fs::path()).path("symbols", "json"), std::nullopt) << "an unknown root finds nothing";
}

TEST(Resources, StandardRootIsBesideTheProgram) {
    // Test programs live in <build>/bin like the real one.
    const fs::path program = fs::read_symlink("/proc/self/exe");
    // Two parent_path steps equal the normalised bin/.. of programResourceRoot, since the test
    // binary also sits in a bin folder.
    const fs::path expected = program.parent_path().parent_path() / "share" / "orvia";
    EXPECT_EQ(Resources::programResourceRoot(), expected);
    // The shared locator is built over the same root.
    EXPECT_EQ(Resources::standard().root(), expected);
}

}  // namespace
