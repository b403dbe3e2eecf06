/*
 * Tests the atomic file helpers in a real temporary folder. It checks a write that creates missing
 * folders and replaces contents with a chosen mode, a read of a missing file, and repeated setting
 * aside, which keeps each earlier copy under its own name.
 */
#include "tessaly/platform/AtomicFile.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/support/TempDir.hpp"

namespace {

namespace fs = std::filesystem;

// Reads the file in binary mode. A file that cannot be opened gives an empty string, because the
// failed stream yields no characters.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AtomicFile, WritesReplaceWholeFilesWithTheGivenMode) {
    orvia::testing::TempDir dir;
    const fs::path file = dir / "a" / "b" / "identity.p12";
    std::error_code error;
    // The explicit length of 12 keeps the embedded zero byte, which constructing the string from
    // the literal alone would cut off.
    ASSERT_TRUE(tessaly::writeFileAtomically(file, std::string("first\0binary", 12), error)) << error.message();
    ASSERT_TRUE(tessaly::writeFileAtomically(file, "second", error, 0640)) << error.message();

    EXPECT_EQ(tessaly::readWholeFile(file, error), "second");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u) << "the folder of the file is private";
    // Exactly one entry in the folder shows that neither write left a temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, ReadOfAMissingFileSaysSo) {
    orvia::testing::TempDir dir;
    std::error_code error;
    EXPECT_EQ(tessaly::readWholeFile(dir / "none", error), std::nullopt);
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

TEST(AtomicFile, SettingAsideNeverOverwritesAnEarlierCopy) {
    orvia::testing::TempDir dir;
    const fs::path file = dir / "defaults.json";
    std::vector<fs::path> aside;
    for (const char* contents : {"one", "two", "three"}) {
        std::ofstream(file) << contents;
        std::error_code error;
        const auto moved = tessaly::setFileAside(file, error);
        ASSERT_TRUE(moved) << error.message();
        aside.push_back(*moved);
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(fileText(aside[0]), "one");
    EXPECT_EQ(fileText(aside[1]), "two");
    EXPECT_EQ(fileText(aside[2]), "three");
    EXPECT_EQ(aside[0].filename().string().rfind("defaults.json.corrupt-", 0), 0u);
}

}  // namespace
