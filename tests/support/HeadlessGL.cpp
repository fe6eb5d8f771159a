/*
 * Gives tests GL contexts that last for the whole process, one per surface size, and resets the
 * engine's GL state around each test on the shared one. A recorder can sit between the engine and
 * GL by swapping entries of the dispatch table for wrappers that log a call and pass it on. The
 * wrappers are plain functions, so the log, the saved table and the recorder count are shared by
 * the whole file. A context must be current before a test touches GL state.
 */
#include "support/HeadlessGL.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <utility>
#include <type_traits>

#include "ember/base/AutoreleasePool.h"
#include "ember/renderer/Configuration.h"
#include "ember/renderer/GLDispatch.h"
#include "ember/renderer/GLExtensions.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/RenderState.h"

namespace ember::test {

namespace {

// A failure is kept as well: the context stays null beside its error, and later requests for that
// size get the same answer without another attempt.
struct MadeContext
{
    HeadlessGLContext* context = nullptr;
    std::string error;
};

std::vector<std::string> recordedCalls;
// The table as it stood when the outermost recorder began. The wrappers call through this copy,
// since calling through `glDispatch` would bring them back to themselves.
GLDispatch forwardTo;
PFNGLBINDVERTEXARRAYOESPROC forwardBindVertexArray = nullptr;
int activeRecorders = 0;

// Joins the arguments with commas: the integers 3553 and 7 give "3553,7". Pointers become decimal
// addresses, so a uniform array is logged by where it lies, not by its values.
template <typename First, typename... Rest>
std::string describe(First first, Rest... rest)
{
    std::string text;
    if constexpr (std::is_pointer_v<First>) {
        text = std::to_string(reinterpret_cast<uintptr_t>(first));
    } else {
        text = std::to_string(first);
    }
    if constexpr (sizeof...(Rest) > 0) text += "," + describe(rest...);
    return text;
}

// The lambda captures nothing, which lets it convert to the entry's function pointer type; that
// conversion also fixes the argument types.
#define RECORD_ENTRY(entry)                                                    \
    glDispatch.entry = [](auto... args) {                                      \
        recordedCalls.push_back(std::string(#entry "(") + describe(args...) + ")"); \
        return forwardTo.entry(args...);                                       \
    }

} // namespace

HeadlessGLContext* headlessGLContext(int width, int height, std::string* error)
{
    // Never destroyed, so that the contexts stay reachable at exit.
    static auto* contexts = new std::map<std::pair<int, int>, MadeContext>();
    const auto [made, fresh] = contexts->try_emplace({width, height});
    if (fresh) {
        // The final 0 leaves a value already set in the environment alone.
        setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
        made->second.context = HeadlessGLContext::create(width, height, &made->second.error).release();
    }
    if (error) *error = made->second.error;
    return made->second.context;
}

HeadlessGLContext* sharedGLContext()
{
    return headlessGLContext(kSurfaceSize, kSurfaceSize);
}

const std::string& glUnavailableReason()
{
    static std::string reason;
    headlessGLContext(kSurfaceSize, kSurfaceSize, &reason);
    return reason;
}

bool useSharedGLContext(std::string* reason)
{
    HeadlessGLContext* context = sharedGLContext();
    if (!context || !context->makeCurrent()) {
        *reason = "no headless GL ES context: " + glUnavailableReason();
        return false;
    }
    Configuration::getInstance()->gatherGPUInfo();
    return true;
}

void GLTest::SetUp()
{
    std::string reason;
    if (!useSharedGLContext(&reason)) GTEST_SKIP() << reason;
    GL::invalidateStateCache();
    RenderState::initialize();
}

void GLTest::TearDown()
{
    // Goes first, so that the clean-up below runs through the default table whatever the test put
    // there.
    glDispatch = defaultGLDispatch();
    GLProgramCache::destroyInstance();
    RenderState::finalize();
    Configuration::destroyInstance();
    // Pooled objects go before the error check, so an error raised by their release counts against
    // this test.
    PoolManager::getInstance()->getCurrentPool()->clear();
    // TearDown also runs after a skipped SetUp, when there may be no context to ask for errors.
    if (sharedGLContext()) {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "a test left a GL error behind";
    }
}

GLCallRecorder::GLCallRecorder()
{
    // A nested recorder joins the running log. Saving the table again would put the wrappers into
    // `forwardTo`, and each call would then recurse without end.
    if (activeRecorders++ > 0) return;
    recordedCalls.clear();
    forwardTo = glDispatch;
    forwardBindVertexArray = glExtensions.bindVertexArrayOES;

    RECORD_ENTRY(useProgram);
    RECORD_ENTRY(deleteProgram);
    RECORD_ENTRY(activeTexture);
    RECORD_ENTRY(bindTexture);
    RECORD_ENTRY(deleteTextures);
    RECORD_ENTRY(enable);
    RECORD_ENTRY(disable);
    RECORD_ENTRY(blendFunc);
    RECORD_ENTRY(cullFace);
    RECORD_ENTRY(frontFace);
    RECORD_ENTRY(depthMask);
    RECORD_ENTRY(depthFunc);
    RECORD_ENTRY(enableVertexAttribArray);
    RECORD_ENTRY(disableVertexAttribArray);
    RECORD_ENTRY(vertexAttribPointer);
    RECORD_ENTRY(bindBuffer);
    RECORD_ENTRY(drawArrays);
    RECORD_ENTRY(drawElements);
    RECORD_ENTRY(uniform1i);
    RECORD_ENTRY(uniform1f);
    RECORD_ENTRY(uniform2f);
    RECORD_ENTRY(uniform3f);
    RECORD_ENTRY(uniform4f);
    RECORD_ENTRY(uniform1fv);
    RECORD_ENTRY(uniform2fv);
    RECORD_ENTRY(uniform3fv);
    RECORD_ENTRY(uniform4fv);
    RECORD_ENTRY(uniformMatrix3fv);
    RECORD_ENTRY(uniformMatrix4fv);
    RECORD_ENTRY(texImage2D);
    RECORD_ENTRY(texSubImage2D);

    if (forwardBindVertexArray) {
        glExtensions.bindVertexArrayOES = [](GLuint array) {
            recordedCalls.push_back("bindVertexArrayOES(" + std::to_string(array) + ")");
            forwardBindVertexArray(array);
        };
    }
}

GLCallRecorder::~GLCallRecorder()
{
    if (--activeRecorders > 0) return;
    glDispatch = forwardTo;
    glExtensions.bindVertexArrayOES = forwardBindVertexArray;
}

const std::vector<std::string>& GLCallRecorder::calls() const
{
    return recordedCalls;
}

int GLCallRecorder::count(const std::string& name) const
{
    int total = 0;
    for (const std::string& call : recordedCalls) {
        // The parenthesis is part of the comparison, so "enable" counts "enable(2929)" but not
        // "enableVertexAttribArray(0)".
        if (call.compare(0, name.size() + 1, name + "(") == 0) ++total;
    }
    return total;
}

void GLCallRecorder::clear()
{
    recordedCalls.clear();
}

} // namespace ember::test
