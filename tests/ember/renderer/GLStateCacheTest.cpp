/*
 * Calls the GL state cache and records the GL calls that get through, so that a repeated request
 * can be shown to cost nothing. A test first brings the cache to a known state, then creates a
 * recorder or clears one, makes requests and compares the recorded calls or their count. Some
 * tests also ask GL itself, or the default render state block, to show that the cache and the real
 * state agree. The cache outlives a single test, which is why the starting state is set up and not
 * assumed in several places.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ember/renderer/Configuration.h"
#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/RenderState.h"
#include "support/HeadlessGL.h"

using namespace ember;
using Calls = std::vector<std::string>;

namespace {

class GLStateCacheTest : public test::GLTest
{
protected:
    void TearDown() override
    {
        // A test may delete a texture itself and leave its name in the list, because
        // glDeleteTextures ignores names that are not in use.
        if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
        test::GLTest::TearDown();
    }

    GLuint makeTexture()
    {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        textures.push_back(texture);
        return texture;
    }

    // Only a linked program may be made current.
    static GLuint linkTrivialProgram()
    {
        const char* vertex = "void main() { gl_Position = vec4(0.0); }";
        const char* fragment = "void main() { gl_FragColor = vec4(1.0); }";
        const GLuint program = glCreateProgram();
        for (const auto& [type, source] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
            const GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            // An attached shader is only marked for deletion here. GL frees it once the program
            // that holds it is gone, so nothing but the program has to be cleaned up later.
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        return program;
    }

    // Builds the text form in which the recorder reports a call, with enums as decimal numbers, so
    // the expected lists must match it character for character.
    static std::string call(const char* name, long long a) { return std::string(name) + "(" + std::to_string(a) + ")"; }
    static std::string call(const char* name, long long a, long long b)
    {
        return std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + ")";
    }

    std::vector<GLuint> textures;
};

} // namespace

TEST_F(GLStateCacheTest, TextureBindingsSkipWhatIsAlreadyBound)
{
    const GLuint five = makeTexture();
    const GLuint six = makeTexture();
    const GLuint seven = makeTexture();
    // Start from unit 1, whatever an earlier test in this process left active.
    GL::bindTexture2DN(1, 0);
    test::GLCallRecorder recorder;

    // Unit 1 is active, so the first request has to switch units and then bind. The second one
    // matches both the active unit and its texture and adds no call.
    GL::bindTexture2DN(0, five);
    GL::bindTexture2DN(0, five);
    EXPECT_EQ(recorder.calls(), (Calls{call("activeTexture", GL_TEXTURE0), call("bindTexture", GL_TEXTURE_2D, five)}));

    recorder.clear();
    // Bindings are remembered per unit. Going to unit 1 and back switches twice, and seven
    // replaces five on unit 0.
    GL::bindTexture2DN(1, six);
    GL::bindTexture2DN(0, seven);
    EXPECT_EQ(recorder.calls(), (Calls{call("activeTexture", GL_TEXTURE1), call("bindTexture", GL_TEXTURE_2D, six),
                                       call("activeTexture", GL_TEXTURE0),
                                       call("bindTexture", GL_TEXTURE_2D, seven)}));

    // GL reports the binding of the active unit, which is unit 0 after the last request.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), seven);
}

TEST_F(GLStateCacheTest, DeletedTextureIsForgottenOnEveryUnit)
{
    const GLuint texture = makeTexture();
    GL::bindTexture2DN(0, texture);
    GL::bindTexture2DN(3, texture);
    test::GLCallRecorder recorder;

    // Deletion has to clear the remembered name on units 0 and 3 alike. If unit 3 still held it,
    // the second bind below would be skipped and the count would be 1 instead of 2.
    GL::deleteTexture(texture);
    GL::bindTexture2DN(0, texture);
    GL::bindTexture2DN(3, texture);
    EXPECT_EQ(recorder.count("deleteTextures"), 1);
    EXPECT_EQ(recorder.count("bindTexture"), 2);
}

TEST_F(GLStateCacheTest, OutOfRangeUnitIsRefused)
{
    const GLuint texture = makeTexture();
    test::GLCallRecorder recorder;
    // The unit is checked before anything is sent, so not even an activeTexture call appears.
    GL::bindTexture2DN(16, texture);
    GL::bindTextureN(1000, texture);
    EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(GLStateCacheTest, ProgramIsUsedOnceUntilDeletedOrInvalidated)
{
    const GLuint program = linkTrivialProgram();
    test::GLCallRecorder recorder;

    GL::useProgram(program);
    GL::useProgram(program);
    EXPECT_EQ(recorder.count("useProgram"), 1);

    // GL still has the program current, but the cache no longer relies on that, so the same
    // request goes to the driver again.
    GL::invalidateStateCache();
    GL::useProgram(program);
    EXPECT_EQ(recorder.count("useProgram"), 2);

    // GL keeps a current program alive until another one is made current, and useProgram(0) does
    // that. The request must reach the driver, so the cache may not note 0 as current by itself
    // when it deletes a program.
    GL::deleteProgram(program);
    GL::useProgram(0);
    EXPECT_EQ(recorder.count("deleteProgram"), 1);
    EXPECT_EQ(recorder.count("useProgram"), 3);
}

TEST_F(GLStateCacheTest, BlendFuncOneZeroTurnsBlendingOffAndRecordsIt)
{
    RenderState::StateBlock* defaults = RenderState::StateBlock::getDefaultState();
    ASSERT_NE(defaults, nullptr);
    test::GLCallRecorder recorder;

    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(recorder.calls(), (Calls{call("enable", GL_BLEND), call("blendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)}));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(defaults->getBlendSrc(), static_cast<GLenum>(GL_SRC_ALPHA));
    // The comparison is for equality, so an override bit left in the default block by other code
    // would fail here too.
    EXPECT_EQ(defaults->getOverrideBits(), RenderState::StateBlock::RS_BLEND_FUNC);

    recorder.clear();
    // Factors of one and zero write the source unchanged, the same result as no blending, so a
    // single disable replaces the blendFunc call.
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(recorder.calls(), (Calls{call("disable", GL_BLEND)}));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(defaults->getBlend());
    // Source and destination are left as they were.
    EXPECT_EQ(defaults->getBlendSrc(), static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(defaults->getBlendDst(), static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));

    recorder.clear();
    // Blending is already recorded as off, so asking again sends nothing.
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(GLStateCacheTest, VertexAttribsChangeOnlyTheDifferingBits)
{
    test::GLCallRecorder recorder;
    // The value 3 sets bits 0 and 1, which switches on attributes 0 and 1. Clearing the recorder
    // afterwards drops whatever calls were needed to get there.
    GL::enableVertexAttribs(3);
    recorder.clear();

    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    Calls attributeCalls;
    for (const std::string& c : recorder.calls()) {
        // Only the attribute array calls are kept, so a vertex array bind made along the way does
        // not upset the comparison.
        if (c.find("VertexAttribArray") != std::string::npos) attributeCalls.push_back(c);
    }
    EXPECT_EQ(attributeCalls, (Calls{call("enableVertexAttribArray", 2)}));

    recorder.clear();
    // Attributes 0, 1 and 2 are on and one of them stays, so two are switched off and none is
    // switched on.
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_COLOR);
    EXPECT_EQ(recorder.count("disableVertexAttribArray"), 2);
    EXPECT_EQ(recorder.count("enableVertexAttribArray"), 0);
    GL::enableVertexAttribs(0);
}

TEST_F(GLStateCacheTest, VertexArrayBindsOnlyWithDriverSupport)
{
    if (!Configuration::getInstance()->supportsShareableVAO()) GTEST_SKIP() << "driver has no VAO extension";
    {
        // The inner scope ends this recorder before the test creates its second one.
        test::GLCallRecorder recorder;
        GL::bindVAO(0); // the cache starts at 0
        EXPECT_EQ(recorder.count("bindVertexArrayOES"), 0);
    }

    // A configuration that has not seen the driver reports no support.
    Configuration::destroyInstance();
    test::GLCallRecorder recorder;
    GL::enableVertexAttribs(0);
    EXPECT_EQ(recorder.count("bindVertexArrayOES"), 0);
}
