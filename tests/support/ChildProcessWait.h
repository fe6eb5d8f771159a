// Waiting on a child process for a state, never for a time. Where the
// kernel allows it, it wakes the waiter when the child ends (a process
// descriptor) and, where a test waits for something the child writes, when
// anything in that folder changes (inotify). Where it refuses either call
// (a kernel before 5.3 has no process descriptors; a container's seccomp
// profile may refuse both), the waiter looks again every few milliseconds
// instead: slower to notice, waiting for the same state. The deadlines are
// hang guards only; no wait depends on how fast a busy machine runs the
// child.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace ember::test {

enum class ChildWait
{
    kReady, // what was waited for holds
    kChildEnded, // the child ended first (and is reaped)
    kTimedOut, // the hang guard ran out; the child still runs
    kCannotWait, // the kernel will not say whether the child has ended
};

namespace detail {

// How often a waiter looks again where the kernel will not wake it.
constexpr std::chrono::milliseconds kLookAgain {5};

// "pidfd_open (EPERM: Operation not permitted)", as a failure names a call.
inline std::string refusal(const char* call, int error)
{
    const char* name = ::strerrorname_np(error);
    return std::string(call) + " (" + (name ? name : std::to_string(error)) + ": " + std::strerror(error)
        + ")";
}

class OwnedDescriptor
{
public:
    explicit OwnedDescriptor(int descriptor) : _descriptor(descriptor) {}
    ~OwnedDescriptor()
    {
        if (_descriptor >= 0) ::close(_descriptor);
    }
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    int get() const { return _descriptor; }

private:
    int _descriptor;
};

// What wakes a waiter: the child's process descriptor, readable once it has
// ended, and, given a folder, an inotify descriptor watching it. A refused
// call leaves its descriptor missing and is named in `refused()`; the waiter
// then also wakes every kLookAgain.
class Wakeups
{
public:
    Wakeups(pid_t child, const std::string* folder)
        // Through the system call: glibc 2.36's <sys/pidfd.h> declares its
        // wrapper without C linkage, so C++ cannot link it.
        : _exited(opened(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)), "pidfd_open")),
          _changes(folder ? opened(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC), "inotify_init1") : -1)
    {
        if (_changes.get() >= 0
            && ::inotify_add_watch(_changes.get(), folder->c_str(),
                                   IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO)
                < 0) {
            note(refusal(("inotify_add_watch " + *folder).c_str(), errno));
        }
    }

    // Until a wake-up or `end`, whichever comes first.
    void sleep(std::chrono::steady_clock::time_point end)
    {
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (!_refused.empty()) wait = std::min(wait, kLookAgain);
        pollfd watched[2];
        nfds_t count = 0;
        for (int descriptor : {_exited.get(), _changes.get()}) {
            if (descriptor >= 0) watched[count++] = {descriptor, POLLIN, 0};
        }
        // A poll that fails (EINTR) only means an early look.
        ::poll(watched, count, static_cast<int>(std::max<long long>(wait.count(), 0)));
        // Drain the change events: only the state they point at matters.
        char events[4096];
        while (_changes.get() >= 0 && ::read(_changes.get(), events, sizeof(events)) > 0) {}
    }

    // The calls the kernel refused ("" when it wakes the waiter itself).
    const std::string& refused() const { return _refused; }

private:
    void note(const std::string& call) { _refused += (_refused.empty() ? "" : ", ") + call; }
    int opened(int descriptor, const char* call)
    {
        if (descriptor < 0) note(refusal(call, errno));
        return descriptor;
    }

    // First: the descriptors' openings note their refusals in it.
    std::string _refused;
    OwnedDescriptor _exited;
    OwnedDescriptor _changes;
};

// The child's wait status once it has ended (and is reaped), nothing while
// it runs; never blocks. A failed look leaves its errno in `error`.
inline std::optional<int> reapIfEnded(pid_t child, int& error)
{
    int status = 0;
    pid_t ended;
    while ((ended = ::waitpid(child, &status, WNOHANG)) < 0 && errno == EINTR) {}
    error = ended < 0 ? errno : 0;
    if (ended == child) return status;
    return std::nullopt;
}

// Why a wait gave up, on standard error beside the test's own failure.
inline void reportGivingUp(pid_t process, const std::string& why, const Wakeups& wakeups)
{
    std::fprintf(stderr, "ChildProcessWait: process %d: %s%s%s\n", static_cast<int>(process), why.c_str(),
                 wakeups.refused().empty() ? "" : "; the kernel refused ", wakeups.refused().c_str());
}

// Whether a process that is not this one's child has ended: it is gone, or
// it is a zombie its own parent has yet to reap.
inline bool hasEnded(pid_t process)
{
    if (::kill(process, 0) != 0) return errno == ESRCH;
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The state follows the command name, which is in parentheses.
    const std::size_t name = line.rfind(')');
    return name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'Z';
}

inline std::string hangGuardRanOut(std::chrono::steady_clock::duration hangGuard)
{
    char guard[64];
    std::snprintf(guard, sizeof guard, "still running after the %g s hang guard",
                  std::chrono::duration<double>(hangGuard).count());
    return guard;
}

// Until `ready()` holds (never given: until the child ends), looking again
// at each wake-up.
inline ChildWait waitFor(pid_t child, const std::string* folder, const std::function<bool()>& ready,
                         std::chrono::steady_clock::duration hangGuard, int* status)
{
    const auto end = std::chrono::steady_clock::now() + hangGuard;
    // Watched before the first look, so that no change falls between them.
    Wakeups wakeups(child, folder);
    for (;;) {
        if (ready && ready()) return ChildWait::kReady;
        int error = 0;
        if (const std::optional<int> ended = reapIfEnded(child, error)) {
            if (status) *status = *ended;
            return ChildWait::kChildEnded;
        }
        if (error != 0) {
            reportGivingUp(child, "cannot tell whether it has ended: " + refusal("waitpid", error), wakeups);
            return ChildWait::kCannotWait;
        }
        if (std::chrono::steady_clock::now() >= end) {
            reportGivingUp(child, hangGuardRanOut(hangGuard), wakeups);
            return ChildWait::kTimedOut;
        }
        wakeups.sleep(end);
    }
}

} // namespace detail

// Until `ready()` holds, asked again whenever something in `folder` changes
// (a file created, written, closed or renamed into it); kChildEnded, with
// the child reaped and its wait status in `status`, once the child has
// ended without it.
inline ChildWait waitForFolderState(pid_t child, const std::string& folder,
                                    const std::function<bool()>& ready,
                                    std::chrono::steady_clock::duration hangGuard, int* status = nullptr)
{
    return detail::waitFor(child, &folder, ready, hangGuard, status);
}

// The child's wait status once it has ended, or nothing when the hang guard
// ran out first (the child then still runs, unreaped) or its end cannot be
// learnt (said on standard error).
inline std::optional<int> waitForChildExit(pid_t child, std::chrono::steady_clock::duration hangGuard)
{
    int status = 0;
    if (detail::waitFor(child, nullptr, {}, hangGuard, &status) != ChildWait::kChildEnded)
        return std::nullopt;
    return status;
}

// Whether a process that is not this one's child (a server a script
// started and left running) ends before the hang guard runs out; said on
// standard error when it does not.
inline bool waitForProcessEnd(pid_t process, std::chrono::steady_clock::duration hangGuard)
{
    const auto end = std::chrono::steady_clock::now() + hangGuard;
    // Its process descriptor wakes the waiter for a process of any parent.
    detail::Wakeups wakeups(process, nullptr);
    while (!detail::hasEnded(process)) {
        if (std::chrono::steady_clock::now() >= end) {
            detail::reportGivingUp(process, detail::hangGuardRanOut(hangGuard), wakeups);
            return false;
        }
        wakeups.sleep(end);
    }
    return true;
}

} // namespace ember::test
