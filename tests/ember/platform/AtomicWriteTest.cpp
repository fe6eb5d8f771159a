#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "support/LockHolder.h"
#include "ember/platform/PlatformFiles.h"
#include "ember/platform/SettingsStore.h"

namespace ember {
namespace {

using platform::FileLock;
using platform::keepCopyOf;
using platform::removeStaleTemporaryFiles;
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

ino_t inodeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A process id that has ended: a child that exited and was waited for.
pid_t endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(AtomicWriteTest, AKeptCopyIsTheFileUnderASecondNameAndTakesNoRoom)
{
    TempDir dir;
    const std::string slot = dir.file("slot");
    const std::string kept = dir.file("slot.previous");
    writeFile(slot, "first");
    writeFile(kept, "older");
    const auto stamp = std::filesystem::last_write_time(slot) - std::chrono::hours(3);
    std::filesystem::last_write_time(slot, stamp);

    std::string error;
    ASSERT_TRUE(keepCopyOf(slot, kept, &error)) << error;
    EXPECT_EQ(readFile(kept), "first");
    EXPECT_EQ(inodeOf(kept), inodeOf(slot));
    EXPECT_EQ(std::filesystem::last_write_time(kept), stamp);
    // The source then moves on through a write; the copy stays.
    ASSERT_TRUE(writeFileAtomically(slot, "second", &error)) << error;
    EXPECT_EQ(readFile(kept), "first");
    EXPECT_EQ(entriesIn(dir.path()), 2u);

    // A source that is missing leaves the copy as it was.
    EXPECT_FALSE(keepCopyOf(dir.file("missing"), kept, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readFile(kept), "first");
    EXPECT_EQ(entriesIn(dir.path()), 2u);
}

TEST(AtomicWriteTest, OnlyTemporariesOfEndedProcessesAreRemoved)
{
    TempDir dir;
    const std::string ended = std::to_string(endedProcess());
    const std::string running = std::to_string(::getppid());
    const std::string mine = std::to_string(::getpid());
    const std::vector<std::string> stale = {"saveData.sav.tmp" + ended + "-0",
                                            "saveData.sav.previous.tmp" + ended + "-7",
                                            "cloudStore.json.tmp" + ended + "-12"};
    const std::vector<std::string> kept = {"saveData.sav",
                                           "saveData.sav.tmp" + running + "-0",
                                           "saveData.sav.tmp" + mine + "-3",
                                           "notes.tmp",
                                           "notes.tmp" + ended,
                                           "notes.tmp" + ended + "-",
                                           "notes.tmp" + ended + "-x1",
                                           ".tmp" + ended + "-1",
                                           "sub"};
    for (const std::string& name : stale) writeFile(dir.file(name), "x");
    for (const std::string& name : kept) {
        if (name != "sub") writeFile(dir.file(name), "x");
    }
    std::filesystem::create_directory(dir.file("sub"));
    const std::string inside = dir.file("sub/saveData.sav.tmp" + ended + "-0");
    writeFile(inside, "x");

    std::vector<std::string> removed = removeStaleTemporaryFiles(dir.path());
    std::sort(removed.begin(), removed.end());
    std::vector<std::string> expected = stale;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    std::vector<std::string> expectedLeft = kept;
    std::sort(expectedLeft.begin(), expectedLeft.end());
    EXPECT_EQ(left, expectedLeft);
    EXPECT_TRUE(std::filesystem::exists(inside));
    EXPECT_TRUE(removeStaleTemporaryFiles(dir.file("no-such-folder")).empty());
}

TEST(AtomicWriteTest, ALockHasOneHolderAndAKilledHolderLeavesItFree)
{
    TempDir dir;
    const std::string path = dir.file("game.lock");
    FileLock first;
    std::string detail;
    ASSERT_EQ(first.take(path, &detail), FileLock::Outcome::kTaken) << detail;
    EXPECT_TRUE(first.held());
    EXPECT_EQ(readFile(path), std::to_string(::getpid()) + "\n");

    // A second hold, in this process too, is refused and writes nothing.
    FileLock second;
    EXPECT_EQ(second.take(path, &detail), FileLock::Outcome::kHeldElsewhere);
    EXPECT_EQ(detail, "process " + std::to_string(::getpid()));
    EXPECT_FALSE(second.held());
    first.release();
    ASSERT_EQ(second.take(path, &detail), FileLock::Outcome::kTaken) << detail;
    second.release();

    // Held by another process, which is then killed: free at once.
    test::LockHolder holder(path);
    ASSERT_TRUE(holder.holding());
    EXPECT_EQ(first.take(path, &detail), FileLock::Outcome::kHeldElsewhere);
    EXPECT_EQ(detail, "process " + std::to_string(holder.pid()));
    holder.kill();
    EXPECT_EQ(first.take(path, &detail), FileLock::Outcome::kTaken) << detail;

    // A lock that cannot be made says why.
    FileLock nowhere;
    EXPECT_EQ(nowhere.take(dir.file("no-such-folder/game.lock"), &detail), FileLock::Outcome::kFailed);
    EXPECT_FALSE(detail.empty());
}

// Runs the checks as an account that may not write files it does not own:
// in a child process that drops to "nobody" when this one is root (root
// opens any file). The number of the first check that failed; 0 for none.
int asAccountWithoutRights(const std::function<int()>& checks)
{
    if (::geteuid() != 0) return checks();
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(100);
        ::_exit(checks());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 101;
    return WEXITSTATUS(status);
}

// A lock file another account left, which this one may read but not write:
// held read-only it keeps a second copy out all the same (naming no holder:
// the id in it is the other account's, long gone). One it may not even read
// cannot be held, and says why.
TEST(AtomicWriteTest, ALockFileThisAccountCannotWriteStillHasOneHolder)
{
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string foreign = dir.file("game.lock");
    writeFile(foreign, "99999999\n");
    ASSERT_EQ(::chmod(foreign.c_str(), 0444), 0);
    const std::string sealed = dir.file("sealed.lock");
    writeFile(sealed, "");
    ASSERT_EQ(::chmod(sealed.c_str(), 0), 0);

    const int failed = asAccountWithoutRights([&] {
        FileLock first;
        std::string detail;
        if (first.take(foreign, &detail) != FileLock::Outcome::kTaken || !first.held()) return 1;
        if (readFile(foreign) != "99999999\n") return 2;
        FileLock second;
        if (second.take(foreign, &detail) != FileLock::Outcome::kHeldElsewhere || !detail.empty()) return 3;
        first.release();
        if (second.take(foreign, &detail) != FileLock::Outcome::kTaken) return 4;
        FileLock none;
        if (none.take(sealed, &detail) != FileLock::Outcome::kFailed || none.held()) return 5;
        if (detail.find("Permission denied") == std::string::npos) return 6;
        return 0;
    });
    EXPECT_EQ(failed, 0) << "check " << failed << " failed";
}

} // namespace
} // namespace ember
