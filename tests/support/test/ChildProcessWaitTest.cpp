// The waits on a child process: for its end, for a state of a folder, and
// what they say when they give up. The same tests run where the kernel
// refuses process descriptors and inotify (under deny-syscalls), where the
// waits look again on a short interval instead.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "ember/platform/TempDir.h"
#include "support/ChildProcessWait.h"

extern char** environ;

namespace {

using ember::test::ChildWait;

// Hang guards: what a child that ends or writes must do well within, and
// what one that never does is given.
constexpr auto kHang = std::chrono::minutes(3);
constexpr auto kShortGuard = std::chrono::milliseconds(50);

// `/bin/sh -c script folder`: $0 is the folder. Killed and reaped at the
// end unless a wait reaped it.
class ShellChild
{
public:
    ShellChild(const std::string& script, const std::string& folder)
    {
        const char* argv[] = {"/bin/sh", "-c", script.c_str(), folder.c_str(), nullptr};
        if (::posix_spawn(&_pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            _pid = -1;
    }
    ~ShellChild()
    {
        if (_pid <= 0) return;
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
    }
    ShellChild(const ShellChild&) = delete;
    ShellChild& operator=(const ShellChild&) = delete;

    pid_t pid() const { return _pid; }
    void reaped() { _pid = -1; }

private:
    pid_t _pid = -1;
};

TEST(ChildProcessWaitTest, WaitsForAFolderStateUntilTheChildEnds)
{
    const struct
    {
        const char* what;
        const char* script;
        std::chrono::steady_clock::duration guard;
        ChildWait outcome;
        int exitStatus; // when the child ended
    } cases[] = {
        {"written after another change", "echo x > \"$0/other\"; echo done > \"$0/ready\"; exec tail -f /dev/null",
         kHang, ChildWait::kReady, 0},
        {"renamed into the folder", "echo done > \"$0/.part\"; mv \"$0/.part\" \"$0/ready\"; exec tail -f /dev/null",
         kHang, ChildWait::kReady, 0},
        {"the child ends first", "echo x > \"$0/other\"; exit 4", kHang, ChildWait::kChildEnded, 4},
        {"the child hangs", "exec tail -f /dev/null", kShortGuard, ChildWait::kTimedOut, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ember::test::TempDir folder;
        ASSERT_FALSE(folder.path().empty());
        const std::string ready = folder.file("ready");
        ShellChild child(c.script, folder.path());
        ASSERT_GT(child.pid(), 0);
        int status = -1;
        const ChildWait outcome = ember::test::waitForFolderState(
            child.pid(), folder.path(), [&] { return std::filesystem::exists(ready); }, c.guard, &status);
        EXPECT_EQ(outcome, c.outcome);
        if (outcome != ChildWait::kChildEnded) continue;
        child.reaped();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitStatus) << "wait status " << status;
    }
}

TEST(ChildProcessWaitTest, WaitsForTheChildsEnd)
{
    const struct
    {
        const char* what;
        const char* script;
        std::chrono::steady_clock::duration guard;
        std::optional<int> exitStatus; // nothing: still running
    } cases[] = {
        {"ends with its own status", "exit 3", kHang, 3},
        {"has already ended", "exit 0", kHang, 0},
        {"hangs", "exec tail -f /dev/null", kShortGuard, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShellChild child(c.script, "");
        ASSERT_GT(child.pid(), 0);
        const std::optional<int> status = ember::test::waitForChildExit(child.pid(), c.guard);
        ASSERT_EQ(status.has_value(), c.exitStatus.has_value());
        if (!status) continue;
        child.reaped();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == *c.exitStatus) << "wait status " << *status;
    }
}

// A process that is not its child: nothing can say when it ends, and the
// wait says why instead of claiming a hang, naming every call the kernel
// refused on the way.
TEST(ChildProcessWaitTest, SaysWhyItCannotWait)
{
    ember::test::TempDir folder;
    ASSERT_FALSE(folder.path().empty());
    testing::internal::CaptureStderr();
    const ChildWait outcome = ember::test::waitForFolderState(
        ::getppid(), folder.path(), [] { return false; }, kHang);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(outcome, ChildWait::kCannotWait);
    EXPECT_NE(said.find("cannot tell whether it has ended: waitpid (ECHILD"), std::string::npos) << said;

    const struct
    {
        const char* call;
        long result;
        int error;
    } probes[] = {
        {"pidfd_open", ::syscall(SYS_pidfd_open, ::getpid(), 0), errno},
        {"inotify_init1", ::inotify_init1(IN_CLOEXEC), errno},
    };
    for (const auto& probe : probes) {
        if (probe.result >= 0) {
            ::close(static_cast<int>(probe.result));
            EXPECT_EQ(said.find(probe.call), std::string::npos) << said;
        } else {
            const std::string named = std::string(probe.call) + " (" + ::strerrorname_np(probe.error) + ":";
            EXPECT_NE(said.find("the kernel refused"), std::string::npos) << said;
            EXPECT_NE(said.find(named), std::string::npos) << said;
        }
    }
}

} // namespace
