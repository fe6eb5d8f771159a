// Mesh commands drawn by the renderer: with a program state of their own, or
// once per pass of a material, each pass with its own program, vertex
// binding and render state.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "ember/2d/Director.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/Material.h"
#include "ember/renderer/MeshCommand.h"
#include "ember/renderer/RenderState.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/VertexAttribBinding.h"
#include "RendererTestSupport.h"

using namespace ember;

namespace {

// One mesh: a quad over the whole of clip space in buffers of its own.
class MeshCommandTest : public test::DirectorRendererTest
{
protected:
    void SetUp() override
    {
        DirectorRendererTest::SetUp();
        if (IsSkipped()) return;

        const GLfloat corners[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
        const GLushort indices[] = {0, 1, 2, 0, 2, 3};
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    void TearDown() override
    {
        if (renderer) glDeleteBuffers(2, buffers);
        DirectorRendererTest::TearDown();
    }

    // A state of its own that draws the mesh in one colour.
    GLProgramState* colour(float r, float g, float b)
    {
        GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
        GLProgramState* state = GLProgramState::create(program);
        state->setUniformVec4("u_color", r, g, b, 1.0f);
        state->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_POSITION, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        return state;
    }

    // A pass drawing in `state` (null: the material owner's), blending by
    // adding when asked.
    Pass* addPass(Technique* technique, GLProgramState* state, bool additive)
    {
        Pass* pass = Pass::create(technique);
        pass->setGLProgramState(state);
        pass->setVertexAttribBinding(
            VertexAttribBinding::create(buffers[0], buffers[1], state ? state : ownerState));
        if (additive) {
            RenderState::StateBlock* block = RenderState::StateBlock::create();
            block->setBlend(true);
            block->setBlendSrc(GL_ONE);
            block->setBlendDst(GL_ONE);
            pass->setStateBlock(block);
        }
        technique->addPass(pass);
        return pass;
    }

    std::array<int, 3> centre()
    {
        unsigned char rgba[4] = {};
        glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    // Passes draw with the engine's default render state, depth test on:
    // clear the depth to the far plane whatever an earlier test left.
    void clear()
    {
        glClearDepthf(1.0f);
        renderer->setClearColor(Color4F::BLACK);
        renderer->clear();
        renderer->clearDrawStats();
    }

    GLuint buffers[2] = {};
    GLProgramState* ownerState = nullptr;
};

} // namespace

TEST_F(MeshCommandTest, BindingsNameTheAttributesAndAreSharedPerMeshAndState)
{
    const std::array<std::string, 11> expected = {"a_position",  "a_color",      "a_texCoord", "a_texCoord1",
                                                  "a_texCoord2", "a_texCoord3",  "a_normal",   "a_blendWeight",
                                                  "a_blendIndex", "a_tangent", "a_binormal"};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(VertexAttribBinding::attributeNames()[i], expected[i]) << i;

    GLProgramState* state = colour(1, 0, 0);
    VertexAttribBinding* binding = VertexAttribBinding::create(buffers[0], buffers[1], state);
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(VertexAttribBinding::create(buffers[0], buffers[1], state), binding);
    EXPECT_NE(VertexAttribBinding::create(buffers[0], buffers[1], colour(0, 1, 0)), binding);
    EXPECT_EQ(binding->getVertexAttribsFlags(), 1u) << "position only";
    EXPECT_EQ(VertexAttribBinding::create(buffers[0], buffers[1], nullptr), nullptr);
}

TEST_F(MeshCommandTest, MeshesDrawWithTheirStateOrOncePerPassOfTheirMaterial)
{
    struct Case
    {
        const char* name;
        int passes; // 0: the command's own program state
        bool ownerDraws; // the first pass takes the material owner's state
        std::array<int, 3> expected;
    };
    const Case cases[] = {
        {"own program state", 0, false, {255, 0, 0}},
        {"one pass", 1, false, {255, 0, 0}},
        {"second pass adds green", 2, false, {255, 255, 0}},
        {"pass without a state draws the owner's", 2, true, {0, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ownerState = colour(0, 0, 1);
        Material* material = Material::create();
        material->setProgramStateSource([this] { return ownerState; });
        Technique* technique = Technique::create(material);
        material->setTechnique(technique);
        if (c.passes >= 1) addPass(technique, c.ownerDraws ? nullptr : colour(1, 0, 0), false);
        if (c.passes >= 2) addPass(technique, colour(0, 1, 0), true);

        MeshCommand mesh;
        if (c.passes == 0) {
            mesh.init(0.0f, 0, colour(1, 0, 0), nullptr, buffers[0], buffers[1], GL_TRIANGLES, GL_UNSIGNED_SHORT, 6,
                      Mat4::IDENTITY, 0);
        } else {
            mesh.init(0.0f, material, buffers[0], buffers[1], GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, Mat4::IDENTITY, 0);
        }
        clear();
        renderer->addCommand(&mesh);
        renderer->render();
        EXPECT_EQ(centre(), c.expected);
        EXPECT_EQ(renderer->getDrawnBatches(), c.passes == 0 ? 1 : c.passes);
        EXPECT_EQ(renderer->getDrawnVertices(), 6 * (c.passes == 0 ? 1 : c.passes));
        // Every pass puts the render state back.
        EXPECT_EQ(RenderState::StateBlock::getDefaultState()->getOverrideBits() &
                      (RenderState::StateBlock::RS_BLEND_FUNC),
                  0u);
    }
}
