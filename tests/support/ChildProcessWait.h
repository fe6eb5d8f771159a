// Waiting on a child process without a timer: the kernel wakes the waiter
// when the child ends (a process file descriptor) and, where a test waits
// for something the child writes, when anything in that folder changes
// (inotify). The deadlines are hang guards only; no wait depends on how
// fast a busy machine runs the child.
#pragma once

#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace ember::test {

enum class ChildWait
{
    kReady,      // what was waited for holds
    kChildEnded, // the child ended first (and is reaped)
    kTimedOut,   // the hang guard ran out; the child still runs
};

namespace detail {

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

// A descriptor that polls readable once `child` has ended. Through the
// system call: glibc 2.36's <sys/pidfd.h> declares its wrapper without C
// linkage, so C++ cannot link it.
inline int openProcessDescriptor(pid_t child)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
}

inline int millisecondsUntil(std::chrono::steady_clock::time_point end)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

// The child's wait status when it has ended, else nothing (not blocking).
inline std::optional<int> reapIfEnded(pid_t child)
{
    int status = 0;
    pid_t ended;
    while ((ended = ::waitpid(child, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (ended == child) return status;
    return std::nullopt;
}

} // namespace detail

// Until `ready()` holds, asked again whenever something in `folder` changes
// (a file created, written, closed or renamed into it); kChildEnded, with
// the child reaped and its wait status in `status`, once the child has
// ended without it.
inline ChildWait waitForFolderState(pid_t child, const std::string& folder, const std::function<bool()>& ready,
                                    std::chrono::steady_clock::duration hangGuard, int* status = nullptr)
{
    const auto end = std::chrono::steady_clock::now() + hangGuard;
    detail::OwnedDescriptor exited(detail::openProcessDescriptor(child));
    detail::OwnedDescriptor changes(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (exited.get() < 0 || changes.get() < 0) return ChildWait::kTimedOut;
    // Watched before the first look, so that no change falls between them.
    if (::inotify_add_watch(changes.get(), folder.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
        return ChildWait::kTimedOut;
    }
    for (;;) {
        if (ready()) return ChildWait::kReady;
        if (const std::optional<int> ended = detail::reapIfEnded(child)) {
            if (status) *status = *ended;
            return ChildWait::kChildEnded;
        }
        pollfd watched[] = {{exited.get(), POLLIN, 0}, {changes.get(), POLLIN, 0}};
        const int woken = ::poll(watched, 2, detail::millisecondsUntil(end));
        if (woken == 0) return ChildWait::kTimedOut;
        if (woken < 0 && errno != EINTR) return ChildWait::kTimedOut;
        // Drain the change events: only the state they point at matters.
        char events[4096];
        while (::read(changes.get(), events, sizeof(events)) > 0) {
        }
    }
}

// The child's wait status once it has ended, or nothing when the hang guard
// ran out first (the child then still runs, unreaped).
inline std::optional<int> waitForChildExit(pid_t child, std::chrono::steady_clock::duration hangGuard)
{
    const auto end = std::chrono::steady_clock::now() + hangGuard;
    detail::OwnedDescriptor exited(detail::openProcessDescriptor(child));
    if (exited.get() < 0) return std::nullopt;
    for (;;) {
        if (const std::optional<int> ended = detail::reapIfEnded(child)) return ended;
        pollfd watched{exited.get(), POLLIN, 0};
        const int woken = ::poll(&watched, 1, detail::millisecondsUntil(end));
        if (woken == 0) return std::nullopt;
        if (woken < 0 && errno != EINTR) return std::nullopt;
    }
}

} // namespace ember::test
