#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempDir.h"
#include "ember/platform/PlatformFiles.h"
#include "ember/platform/SettingsStore.h"

namespace ember {
namespace {

using platform::writeFileAtomically;
using test::readFile;
using test::TempDir;
using test::writeFile;

std::size_t entriesIn(const std::string& directory)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) ++count;
    return count;
}

TEST(AtomicWriteTest, ReplacesTheFileInsteadOfRewritingIt)
{
    TempDir dir;
    const std::string path = dir.file("settings.txt");
    writeFile(path, "old contents");
    // A second name for the old file: rewriting in place would change it too.
    std::filesystem::create_hard_link(path, dir.file("old-link"));

    std::string error;
    ASSERT_TRUE(writeFileAtomically(path, "new contents", &error)) << error;
    EXPECT_EQ(readFile(path), "new contents");
    EXPECT_EQ(readFile(dir.file("old-link")), "old contents");
    EXPECT_EQ(entriesIn(dir.path()), 2u); // no temporary left behind
}

TEST(AtomicWriteTest, SettingsFilesCreateTheirMissingFolders)
{
    TempDir dir;
    const std::string path = dir.file("a/b/settings.txt");
    EXPECT_FALSE(writeFileAtomically(path, "x", nullptr));
    std::string error;
    ASSERT_TRUE(SettingsStore::writeFile(path, "x", &error)) << error;
    EXPECT_EQ(readFile(path), "x");
}

TEST(AtomicWriteTest, FailureLeavesTheOldFileAndSaysWhy)
{
    TempDir dir;
    // The target is a folder holding a file: the rename must fail.
    const std::string path = dir.file("busy");
    std::filesystem::create_directories(path);
    writeFile(path + "/inside", "keep");

    std::string error;
    EXPECT_FALSE(writeFileAtomically(path, "x", &error));
    EXPECT_NE(error.find("rename"), std::string::npos) << error;
    EXPECT_EQ(readFile(path + "/inside"), "keep");
    EXPECT_EQ(entriesIn(dir.path()), 1u);

    // A parent that is a plain file cannot become a folder.
    writeFile(dir.file("plain"), "p");
    EXPECT_FALSE(writeFileAtomically(dir.file("plain/settings.txt"), "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(SettingsStore::writeFile(dir.file("plain/settings.txt"), "x", &error));
    EXPECT_FALSE(writeFileAtomically("", "x", &error));
}

} // namespace
} // namespace ember
