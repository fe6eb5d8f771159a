// The game's program as the player's system sees it while it runs: one
// process under its own name, the executable it was started from, and the
// environment it was given, nothing added (a child it starts inherits that
// environment); installed set-group-ID too.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcessWait.h"
#include "ember/platform/TempDir.h"

extern char** environ;

#ifndef OSTREVAN_EXECUTABLE
#define OSTREVAN_EXECUTABLE ""
#endif

namespace {

// A hang guard only: the test waits for the game's listing file.
constexpr auto kMostWait = std::chrono::minutes(3);

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end = text.find(separator); end != std::string::npos; end = text.find(separator, start)) {
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (start < text.size()) parts.push_back(text.substr(start));
    return parts;
}

// The entries of `entries` that `in` lacks.
std::vector<std::string> entriesMissingFrom(const std::vector<std::string>& in, const std::vector<std::string>& entries)
{
    std::vector<std::string> missing;
    for (const std::string& entry : entries) {
        if (std::find(in.begin(), in.end(), entry) == in.end()) missing.push_back(entry);
    }
    return missing;
}

// The game, started headless on a data folder of the test's own, its output
// in that folder; ended by the test.
class RunningGame
{
public:
    RunningGame(const std::string& executable, const ember::test::TempDir& folder,
                const std::vector<std::string>& environment)
        : _listing(folder.file("listing.json"))
    {
        std::vector<std::string> arguments = {executable, "--headless", "--frames", "100000000", "--data-dir",
                                              folder.path(), "--ui-dump", _listing};
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> copies = environment;
        std::vector<char*> envp;
        for (std::string& entry : copies) envp.push_back(entry.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string output = folder.file("output.txt");
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~RunningGame()
    {
        if (_pid <= 0) return;
        ::kill(_pid, SIGKILL);
        int status = 0;
        ::waitpid(_pid, &status, 0);
    }
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;

    pid_t pid() const { return _pid; }

    // Until the game lists its first screen: past its start, running its
    // frames. False when it ended (or hung) first.
    bool waitUntilListing()
    {
        const auto listed = [this] {
            struct stat listing{};
            return ::stat(_listing.c_str(), &listing) == 0 && listing.st_size > 0;
        };
        const std::string folder = std::filesystem::path(_listing).parent_path().string();
        const ember::test::ChildWait outcome = ember::test::waitForFolderState(_pid, folder, listed, kMostWait);
        if (outcome == ember::test::ChildWait::kChildEnded) _pid = -1;
        return outcome == ember::test::ChildWait::kReady;
    }

    std::string proc(const std::string& entry) const
    {
        return ember::test::readFile("/proc/" + std::to_string(_pid) + "/" + entry);
    }

private:
    std::string _listing;
    pid_t _pid = -1;
};

std::vector<std::string> ownEnvironment()
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) environment.push_back(*entry);
    return environment;
}

// A group the test may give a file of its own that is not its real group:
// any for the superuser, else a supplementary one; -1 when there is none.
gid_t anotherGroup()
{
    if (::geteuid() == 0) return ::getgid() == 0 ? 1 : 0;
    std::vector<gid_t> groups(std::size_t(std::max(::getgroups(0, nullptr), 0)));
    if (!groups.empty()) groups.resize(std::size_t(std::max(::getgroups(int(groups.size()), groups.data()), 0)));
    for (gid_t group : groups) {
        if (group != ::getgid()) return group;
    }
    return gid_t(-1);
}

// Whether the kernel started the process in secure mode (the C library
// then drops variables such as its tunables and LD_LIBRARY_PATH).
bool startedSecure(pid_t pid)
{
    const std::string auxv = ember::test::readFile("/proc/" + std::to_string(pid) + "/auxv");
    for (std::size_t at = 0; at + 2 * sizeof(unsigned long) <= auxv.size(); at += 2 * sizeof(unsigned long)) {
        unsigned long pair[2];
        std::memcpy(pair, auxv.data() + at, sizeof(pair));
        if (pair[0] == AT_SECURE) return pair[1] != 0;
    }
    return false;
}

TEST(GameProcessTest, RunsOnceUnderItsOwnNameWithTheEnvironmentItWasGiven)
{
    ASSERT_STRNE(OSTREVAN_EXECUTABLE, "");
    ember::test::TempDir folder;
    ASSERT_FALSE(folder.path().empty());
    // The test's own environment, and a tunable of the C library's a
    // player might set, which the game keeps as given.
    std::vector<std::string> environment;
    for (const std::string& entry : ownEnvironment()) {
        if (entry.rfind("GLIBC_TUNABLES=", 0) != 0) environment.push_back(entry);
    }
    environment.push_back("GLIBC_TUNABLES=glibc.malloc.check=0");

    RunningGame game(OSTREVAN_EXECUTABLE, folder, environment);
    ASSERT_GT(game.pid(), 0) << "could not start " << OSTREVAN_EXECUTABLE;
    ASSERT_TRUE(game.waitUntilListing()) << ember::test::readFile(folder.file("output.txt"));

    // ps, top, pgrep and core files name a process by this.
    EXPECT_EQ(game.proc("comm"), "ostrevan\n");
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(game.pid()) + "/exe"),
              std::filesystem::canonical(OSTREVAN_EXECUTABLE));
    EXPECT_EQ(split(game.proc("cmdline"), '\0').front(), OSTREVAN_EXECUTABLE);
    // A program that started itself again would show the environment of
    // its second start here.
    const std::vector<std::string> seen = split(game.proc("environ"), '\0');
    EXPECT_EQ(entriesMissingFrom(environment, seen), std::vector<std::string>{}) << "added by the game";
    EXPECT_EQ(entriesMissingFrom(seen, environment), std::vector<std::string>{}) << "taken away by the game";
}

// Installed set-group-ID (a shared score folder's group, say) the game
// starts in secure mode, and runs as it does otherwise.
TEST(GameProcessTest, ASetGroupIdCopyStartsAndDraws)
{
    ASSERT_STRNE(OSTREVAN_EXECUTABLE, "");
    const gid_t group = anotherGroup();
    if (group == gid_t(-1)) GTEST_SKIP() << "no group but its own to give a copy";
    ember::test::TempDir folder;
    ASSERT_FALSE(folder.path().empty());
    const std::filesystem::path executable(OSTREVAN_EXECUTABLE);
    const std::string copy = folder.file(executable.filename().string());
    ASSERT_TRUE(std::filesystem::copy_file(executable, copy));
    std::filesystem::create_directory_symlink(executable.parent_path() / "Resources", folder.file("Resources"));
    ASSERT_EQ(::chown(copy.c_str(), uid_t(-1), group), 0);
    ASSERT_EQ(::chmod(copy.c_str(), S_ISGID | 0755), 0);

    RunningGame game(copy, folder, ownEnvironment());
    ASSERT_GT(game.pid(), 0) << "could not start " << copy;
    if (!startedSecure(game.pid())) GTEST_SKIP() << "the temporary folder ignores set-group-ID bits";
    ASSERT_TRUE(game.waitUntilListing()) << ember::test::readFile(folder.file("output.txt"));
    EXPECT_EQ(game.proc("comm"), "ostrevan\n");
}

} // namespace
