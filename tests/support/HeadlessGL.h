// Offscreen GL ES 2.0 contexts for the tests, a fixture for tests that
// drive GL directly, and a recorder of the GL calls that go through the
// engine's dispatch table.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <GLES2/gl2.h>

#include "ember/platform/linux/HeadlessGLContext.h"

namespace ember::test {

// One context per surface size for the whole process, never torn down, so
// that the tests pay for each once. Kept to GL ES 2.0 even where the driver
// offers more. Null when this machine has no usable EGL,
// with the reason in `error` when given.
HeadlessGLContext* headlessGLContext(int width, int height, std::string* error = nullptr);

// The context of the tests that drive GL directly: kSurfaceSize square.
inline constexpr int kSurfaceSize = 16;
HeadlessGLContext* sharedGLContext();
const std::string& glUnavailableReason();
// Makes the shared context current and gathers the GPU facts (textures are
// refused before that). False, with the reason, when there is no context.
bool useSharedGLContext(std::string* reason);

// Base of every test that needs GL: skips without a context, and gives each
// test a fresh state cache, render state, configuration and program cache.
class GLTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

// Replaces every entry of the dispatch table (and the VAO entry point) with
// one that records "name(arg, ...)" and forwards to GL. Restores on
// destruction.
class GLCallRecorder
{
public:
    GLCallRecorder();
    ~GLCallRecorder();

    GLCallRecorder(const GLCallRecorder&) = delete;
    GLCallRecorder& operator=(const GLCallRecorder&) = delete;

    const std::vector<std::string>& calls() const;
    // Calls whose name (before the parenthesis) is `name`.
    int count(const std::string& name) const;
    void clear();
};

} // namespace ember::test
