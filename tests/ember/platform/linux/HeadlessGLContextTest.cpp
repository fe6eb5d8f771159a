/*
 * Checks that headless GL contexts can be made, drawn to and destroyed independently in one
 * process, and that the driver library stays mapped after the last one is gone. One test compares
 * the mapped drivers before and after; the other, built only with AddressSanitizer, reads the leak
 * report of a child process that has used a context.
 */
#include "ember/platform/linux/HeadlessGLContext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <link.h>
#include <sys/wait.h>

#include <GLES2/gl2.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace ember {
namespace {

std::unique_ptr<HeadlessGLContext> drawnContext(int size, std::string* error)
{
    // The last argument 0 keeps a value the environment already has. It is set before the context
    // is made so that Mesa can see it then.
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    std::unique_ptr<HeadlessGLContext> context = HeadlessGLContext::create(size, size, error);
    if (context) {
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Reading a pixel back forces the clear to be carried out, so the driver has really drawn.
        context->readPixels(0, 0, 1, 1);
    }
    return context;
}

// The DRI drivers mapped into this process.
std::vector<std::string> loadedGLDrivers()
{
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/dri/") != std::string_view::npos && name.ends_with("_dri.so")) {
                static_cast<std::vector<std::string>*>(found)->emplace_back(name);
            }
            // Returning 0 keeps dl_iterate_phdr going; any other value would end the walk early.
            return 0;
        },
        &drivers);
    return drivers;
}

TEST(HeadlessGLContextTest, ContextsLiveSideBySideAndTheDriverOutlivesThem)
{
    std::string error;
    std::unique_ptr<HeadlessGLContext> first = drawnContext(8, &error);
    if (!first) GTEST_SKIP() << "no headless GL ES context: " << error;
    const std::vector<std::string> drivers = loadedGLDrivers();
    ASSERT_FALSE(drivers.empty()) << "a context is made through a DRI driver";

    std::unique_ptr<HeadlessGLContext> second = drawnContext(4, &error);
    ASSERT_TRUE(second) << error;
    ASSERT_TRUE(first->makeCurrent());
    // Another context's end leaves this one current and drawing.
    second.reset();
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Pixel 7,7 is the far corner of the 8 by 8 surface and lies outside a 4 by 4 one; red rather
    // than drawnContext's blue shows that the new clear landed here.
    EXPECT_EQ(first->readPixels(7, 7, 1, 1), (std::vector<uint8_t>{255, 0, 0, 255}));

    first.reset();
    const std::vector<std::string> after = loadedGLDrivers();
    for (const std::string& driver : drivers) EXPECT_THAT(after, testing::Contains(driver));
}

#if defined(__SANITIZE_ADDRESS__)
// A block a drawing process loses of its own.
[[gnu::noinline]] void leakSeventySevenBytes()
{
    // The volatile pointer keeps the allocation from being optimised away, and nulling it drops
    // the last reference, so the block counts as leaked.
    void* volatile block = std::malloc(77);
    static_cast<char*>(block)[0] = 1;
    block = nullptr;
}

bool exitedWithFailure(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) != 0;
}

// Once a context has come and gone, the leak check reports our own leak,
// and nothing of the driver's.
TEST(HeadlessGLContextDeathTest, AfterDrawingOnlyOurOwnLeakIsReported)
{
    std::string error;
    if (!drawnContext(8, &error)) GTEST_SKIP() << "no headless GL ES context: " << error;
    // The threadsafe style runs the program afresh for the child instead of continuing in a bare
    // fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The leak check ends the process with a failure status when it finds a leak, so exit(0) is
    // reached, and the test fails, only when none was found.
    EXPECT_EXIT(
        {
            drawnContext(8, nullptr).reset();
            leakSeventySevenBytes();
            __lsan_do_leak_check();
            std::exit(0);
        },
        exitedWithFailure,
        testing::AllOf(testing::HasSubstr("Direct leak of 77 byte(s) in 1 object(s)"),
                       testing::HasSubstr("leakSeventySevenBytes"), testing::Not(testing::HasSubstr("unknown module"))));
}
#endif

} // namespace
} // namespace ember
