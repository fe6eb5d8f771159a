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

TEST(AtomicWriteTest, CallerActsBeforeTheOldFileIsReplaced)
{
    TempDir dir;
    const std::string path = dir.file("slot");
    writeFile(path, "old");

    // The hook sees the old file in place, with the new bytes beside it.
    std::string seen;
    std::size_t entries = 0;
    const auto keepCopy = [&] {
        seen = readFile(path);
        entries = entriesIn(dir.path());
        writeFile(dir.file("slot.kept"), seen);
        return true;
    };
    std::string error;
    ASSERT_TRUE(writeFileAtomically(path, "new", 3, &error, keepCopy)) << error;
    EXPECT_EQ(seen, "old");
    EXPECT_EQ(entries, 2u);
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(readFile(dir.file("slot.kept")), "old");

    // A hook that fails keeps the old file and leaves nothing behind.
    EXPECT_FALSE(writeFileAtomically(path, "newer", 5, &error, [] { return false; }));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(entriesIn(dir.path()), 2u);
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
