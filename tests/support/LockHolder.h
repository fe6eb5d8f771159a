// Another process holding a lock file, as a second running copy of a
// program would: forked, it takes the lock and holds it until it is killed
// (at the latest when the holder object goes).
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "ember/platform/PlatformFiles.h"

namespace ember::test {

class LockHolder
{
public:
    // Returns once the child has the lock, or has failed to take it.
    explicit LockHolder(const std::string& path)
    {
        int answer[2];
        if (::pipe(answer) != 0) return;
        _pid = ::fork();
        if (_pid == 0) {
            platform::FileLock lock;
            const char taken = lock.take(path) == platform::FileLock::Outcome::kTaken ? 'y' : 'n';
            if (::write(answer[1], &taken, 1) != 1) ::_exit(2);
            for (;;) ::pause();
        }
        char taken = 0;
        if (_pid > 0 && ::read(answer[0], &taken, 1) == 1) _holding = taken == 'y';
        ::close(answer[0]);
        ::close(answer[1]);
    }
    ~LockHolder() { kill(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool holding() const { return _holding; }
    pid_t pid() const { return _pid; }

    // Ends the child as a crash would, and waits for it.
    void kill()
    {
        if (_pid <= 0) return;
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
        _pid = 0;
        _holding = false;
    }

private:
    pid_t _pid = 0;
    bool _holding = false;
};

} // namespace ember::test
