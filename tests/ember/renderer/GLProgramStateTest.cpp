/*
 * Checks the objects that pair a shader program with its uniform values. The first test follows
 * sharing: one state per program from the cache, held by nodes through reference counts and
 * outliving the cache while a node keeps it. The second follows a value from setUniformFloat
 * through apply to the driver, counting GL calls with a recorder and reading the results back.
 * Built-in matrices and time are taken from the director, so that test sets up the director first.
 */
#include <gtest/gtest.h>

#include "ember/2d/Director.h"
#include "ember/2d/Node.h"
#include "ember/math/Mat4.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/GLProgramStateCache.h"
#include "ember/renderer/Renderer.h"
#include "support/HeadlessGL.h"

using namespace ember;

namespace {

class GLProgramStateTest : public test::GLTest
{
protected:
    // Both singletons are dropped so that no projection, frame count or cached state carries over;
    // the second test needs a frame count that starts at zero.
    void TearDown() override
    {
        Director::destroyInstance();
        GLProgramStateCache::destroyInstance();
        test::GLTest::TearDown();
    }

    // Reads what the driver holds, not the copy kept in C++. The array has room for a 4×4 matrix
    // in column order, so component 12 is the x translation.
    static float readUniform(GLProgram* program, const char* name, int component = 0)
    {
        GLfloat values[16] = {};
        glGetUniformfv(program->getProgram(), program->getUniformLocation(name), values);
        return values[component];
    }
};

// Both built-ins feed the position, otherwise the GLSL compiler could drop one and there would be
// nothing to read back.
const char* const kTimeVert = R"(
attribute vec4 a_position;
void main() { gl_Position = EM_MVPMatrix * a_position + EM_Time; }
)";
const char* const kAmountFrag = R"(
uniform float u_amount;
void main() { gl_FragColor = vec4(u_amount); }
)";

} // namespace

TEST_F(GLProgramStateTest, OneSharedStatePerProgramUntilTheCacheGoes)
{
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    ASSERT_NE(state, nullptr);
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    EXPECT_EQ(state->getGLProgram(), program);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP), state);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(program), state);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("NoSuchProgram"), nullptr);
    EXPECT_NE(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP), state);
    // One state for each of the two programs asked for; the repeated lookups and the unknown name
    // added none.
    EXPECT_EQ(GLProgramStateCache::getInstance()->size(), 2u);

    // Node hooks: the node holds the shared state, and the same program keeps it.
    Node* node = Node::create();
    node->setGLProgram(program);
    EXPECT_EQ(node->getGLProgramState(), state);
    EXPECT_EQ(node->getGLProgram(), program);
    EXPECT_EQ(state->getNodeBinding(), node);
    // Setting the same program again must leave the count where it is: a higher one would leak the
    // state, a lower one would free it too early.
    const uint32_t references = state->getReferenceCount();
    node->setGLProgram(program);
    EXPECT_EQ(node->getGLProgramState(), state);
    EXPECT_EQ(state->getReferenceCount(), references);
    node->setGLProgramState(nullptr);
    EXPECT_EQ(node->getGLProgram(), nullptr);
    EXPECT_EQ(state->getReferenceCount(), references - 1);
    // Gives the node its reference back, which keeps the old state alive when the cache is
    // destroyed below.
    node->setGLProgramState(state);

    // After the cache goes, a new state object is made (the old one lives on
    // in the node, so the addresses cannot coincide).
    GLProgramStateCache::destroyInstance();
    GLProgramState* fresh = GLProgramState::getOrCreateWithGLProgram(program);
    EXPECT_NE(fresh, state);
    EXPECT_EQ(fresh->getGLProgram(), program);
    EXPECT_EQ(node->getGLProgramState(), state);
}

TEST_F(GLProgramStateTest, UniformValuesUploadOnceAndBuiltinsComeFromTheDirector)
{
    GLProgram* program = GLProgram::createWithByteArrays(kTimeVert, kAmountFrag);
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    ASSERT_NE(state, nullptr);

    EXPECT_EQ(state->getUniformValue("u_missing"), nullptr);
    state->setUniformFloat("u_missing", 1.0f); // ignored
    state->setUniformFloat("u_amount", 0.25f);
    ASSERT_NE(state->getUniformValue("u_amount"), nullptr);
    EXPECT_FLOAT_EQ(state->getUniformValue("u_amount")->getFloat(), 0.25f);

    Director* director = Director::getInstance();
    Mat4 projection;
    // The numbers show the order of multiplication. Projection times model-view gives m[12] = 2 ×
    // 3 = 6 and keeps m[13] = -0.5, while the reverse order would give m[12] = 3.
    projection.m[0] = 2.0f;
    projection.m[13] = -0.5f;
    director->loadProjectionMatrix(projection, 0);
    Mat4 modelView;
    modelView.m[12] = 3.0f;

    {
        test::GLCallRecorder recorder;
        state->apply(modelView);
        EXPECT_EQ(recorder.count("uniform1f"), 1);
        // No attribute value is enabled: the enabled-attribute mask is left alone.
        EXPECT_EQ(recorder.count("enableVertexAttribArray"), 0);
        EXPECT_EQ(recorder.count("disableVertexAttribArray"), 0);
        // Starts the counts again, so the checks below see the second apply alone.
        recorder.clear();
        state->apply(modelView);
        EXPECT_EQ(recorder.count("uniform1f"), 0) << "an unchanged value costs no GL call";
        EXPECT_EQ(recorder.count("uniformMatrix4fv"), 0);
    }
    EXPECT_FLOAT_EQ(readUniform(program, "u_amount"), 0.25f);
    EXPECT_FLOAT_EQ(readUniform(program, GLProgram::UNIFORM_NAME_MVP_MATRIX, 0), 2.0f);
    EXPECT_FLOAT_EQ(readUniform(program, GLProgram::UNIFORM_NAME_MVP_MATRIX, 12), 6.0f);
    EXPECT_FLOAT_EQ(readUniform(program, GLProgram::UNIFORM_NAME_MVP_MATRIX, 13), -0.5f);

    // Time is frames drawn × the animation interval.
    director->drawScene();
    director->drawScene();
    ASSERT_EQ(director->getTotalFrames(), 2u);
    state->apply(modelView);
    // Component 1 holds the plain time in seconds, so two drawn frames give twice the interval.
    EXPECT_FLOAT_EQ(readUniform(program, GLProgram::UNIFORM_NAME_TIME, 1), 2.0f * director->getAnimationInterval());
}
