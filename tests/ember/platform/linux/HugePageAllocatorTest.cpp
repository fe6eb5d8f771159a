/*
 * Checks that restartWithHugePageAllocator starts the program again with the huge page tunable
 * appended to GLIBC_TUNABLES, and that it returns when the variable already names that tunable. A
 * restart replaces the process, so it happens in a forked child that runs only the disabled test;
 * the parent reads the outcome from the exit status.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "ember/platform/linux/HugePageAllocator.h"

namespace {

std::string tunables()
{
    // getenv gives null for an unset variable, from which a std::string must not be built.
    const char* value = std::getenv("GLIBC_TUNABLES");
    return value ? value : "";
}

// Run only by the restart test, in the restarted copy of this program.
TEST(HugePageAllocatorRestarted, DISABLED_SeesTheTunableBesideTheOthers)
{
    EXPECT_EQ(tunables(), "glibc.malloc.check=0:glibc.malloc.hugetlb=1");
}

TEST(HugePageAllocatorTest, RestartsOnceWithTheTunableAddedToTheOthers)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("GLIBC_TUNABLES", "glibc.malloc.check=0", 1);
        char program[] = "self";
        char filter[] = "--gtest_filter=HugePageAllocatorRestarted.*";
        char disabled[] = "--gtest_also_run_disabled_tests";
        char* argv[] = {program, filter, disabled, nullptr};
        ember::restartWithHugePageAllocator(argv);
        // _exit keeps the child from running the parent's exit handlers.
        _exit(3); // no restart
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: no restart; 1: the restarted copy saw other tunables";
}

TEST(HugePageAllocatorTest, KeepsATunableTheEnvironmentNames)
{
    const std::string before = tunables();
    setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=0", 1);
    char program[] = "self";
    char* argv[] = {program, nullptr};
    ember::restartWithHugePageAllocator(argv); // returns: no restart
    EXPECT_EQ(tunables(), "glibc.malloc.hugetlb=0");
    if (before.empty()) {
        unsetenv("GLIBC_TUNABLES");
    } else {
        setenv("GLIBC_TUNABLES", before.c_str(), 1);
    }
}

} // namespace
