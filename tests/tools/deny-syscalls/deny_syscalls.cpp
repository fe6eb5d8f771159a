// deny-syscalls ERRNO COMMAND [ARGUMENT...]
//
// Runs COMMAND where the kernel refuses process descriptors (pidfd_open)
// and inotify (inotify_init, inotify_init1) with ERRNO (EPERM or ENOSYS),
// as a build container's seccomp profile or a kernel before 5.3 does. The
// refusal holds for COMMAND and everything it starts; nothing else changes,
// except that no program under it gains privileges (set-user-ID and
// set-group-ID bits are ignored), which an unprivileged filter requires.
//
// Exit status: COMMAND's; 77 when this kernel takes no seccomp filter (the
// test is then skipped); 125 on a usage error or a filter not in force; 127
// when COMMAND cannot be run.
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

#if defined(__x86_64__)
constexpr unsigned kNativeArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kNativeArchitecture = AUDIT_ARCH_AARCH64;
#else
#error "deny-syscalls knows no audit architecture for this target"
#endif

const std::vector<unsigned> kDenied = {
    __NR_pidfd_open,
    __NR_inotify_init1,
#ifdef __NR_inotify_init
    __NR_inotify_init,
#endif
};

int errnoNamed(const std::string& name)
{
    if (name == "EPERM") return EPERM;
    if (name == "ENOSYS") return ENOSYS;
    return 0;
}

// A classic BPF program: the denied calls of the native ABI fail with
// `error`; every other call runs. Calls of another ABI pass untouched: the
// programs under test are native.
std::vector<sock_filter> denyingFilter(int error)
{
    std::vector<sock_filter> program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kNativeArchitecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    // Each match jumps past the remaining matches and the "allow" to the
    // refusal at the end.
    for (std::size_t index = 0; index < kDenied.size(); ++index) {
        const auto past = static_cast<unsigned char>(kDenied.size() - index);
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kDenied[index], past, 0));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    program.push_back(
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)));
    return program;
}

// Empty when both calls now fail with `error`, else what the kernel did.
std::string notInForce(int error)
{
    std::string wrong;
    const auto check = [&](const char* call, long result) {
        if (result >= 0) {
            ::close(static_cast<int>(result));
            wrong += std::string(" ") + call + " succeeded;";
        } else if (errno != error) {
            wrong += std::string(" ") + call + " failed with " + std::strerror(errno) + ";";
        }
    };
    check("pidfd_open", ::syscall(SYS_pidfd_open, ::getpid(), 0));
    check("inotify_init1", ::inotify_init1(IN_CLOEXEC));
    return wrong;
}

} // namespace

int main(int argc, char** argv)
{
    const int error = argc >= 3 ? errnoNamed(argv[1]) : 0;
    if (error == 0) {
        std::fprintf(stderr, "usage: deny-syscalls EPERM|ENOSYS COMMAND [ARGUMENT...]\n");
        return 125;
    }
    std::vector<sock_filter> program = denyingFilter(error);
    const sock_fprog filter {static_cast<unsigned short>(program.size()), program.data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
        || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
        std::fprintf(stderr, "deny-syscalls: this kernel takes no seccomp filter (%s); skipped\n",
                     std::strerror(errno));
        return 77;
    }
    // The filter is inherited through exec and never lifted: refused here,
    // the calls stay refused for the command.
    if (const std::string wrong = notInForce(error); !wrong.empty()) {
        std::fprintf(stderr, "deny-syscalls: the filter is not in force:%s\n", wrong.c_str());
        return 125;
    }
    ::execvp(argv[2], argv + 2);
    std::fprintf(stderr, "deny-syscalls: cannot run %s: %s\n", argv[2], std::strerror(errno));
    return 127;
}
