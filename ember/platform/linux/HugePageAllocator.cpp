#include "ember/platform/linux/HugePageAllocator.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ember/base/Log.h"

namespace ember {

namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kHugePageTunable = "glibc.malloc.hugetlb";

} // namespace

void restartWithHugePageAllocator(char** argv)
{
    const char* current = std::getenv(kTunables);
    const std::string tunables = current ? current : "";
    if (tunables.find(kHugePageTunable) != std::string::npos) return;

    // 1: the allocator advises transparent huge pages for its large blocks
    // and its heap (the kernel's default mode on Debian honours advice only).
    const std::string wanted =
        (tunables.empty() ? std::string() : tunables + ":") + kHugePageTunable + "=1";
    if (setenv(kTunables, wanted.c_str(), 1) != 0) return;
    execv("/proc/self/exe", argv);
    // Still here: the program runs on as it is. The environment keeps the
    // tunable so that no child of ours tries again.
    log("could not restart with huge pages for large blocks: %s", std::strerror(errno));
}

} // namespace ember
