#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "ember/2d/Node.h"
#include "ember/base/Director.h"
#include "ember/math/Mat4.h"
#include "ember/renderer/CustomCommand.h"
#include "ember/renderer/GLExtensions.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/GroupCommand.h"
#include "ember/renderer/QuadCommand.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/TrianglesCommand.h"

using namespace ember;

namespace {

// The director's renderer with its buffers made in the test context; the
// projection is identity, so geometry is given in clip space.
class RendererTest : public test::GLTest
{
protected:
    void SetUp() override
    {
        test::GLTest::SetUp();
        if (IsSkipped()) return;
        renderer = Director::getInstance()->getRenderer();
        ASSERT_NE(renderer, nullptr);
        Director::getInstance()->loadProjectionIdentityMatrix(0);
        renderer->initGLView();
        state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP);
        ASSERT_NE(state, nullptr);
    }
    void TearDown() override
    {
        if (renderer) Director::destroyInstance();
        test::GLTest::TearDown();
    }

    // A quad over [x0, x1] × [y0, y1] in clip space, one colour.
    static V3F_C4B_T2F_Quad quad(float x0, float y0, float x1, float y1, Color4B color)
    {
        V3F_C4B_T2F_Quad q;
        q.tl.vertices = {x0, y1, 0.0f};
        q.bl.vertices = {x0, y0, 0.0f};
        q.tr.vertices = {x1, y1, 0.0f};
        q.br.vertices = {x1, y0, 0.0f};
        q.tl.colors = q.bl.colors = q.tr.colors = q.br.colors = color;
        return q;
    }

    static std::array<int, 4> pixel(int x, int y)
    {
        unsigned char rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    static void expectNear(const std::array<int, 4>& actual, const std::array<int, 4>& expected, int tolerance)
    {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
        }
    }

    void clearTo(const Color4F& color)
    {
        renderer->setClearColor(color);
        renderer->clear();
    }

    Renderer* renderer = nullptr;
    GLProgramState* state = nullptr;
};

} // namespace

TEST_F(RendererTest, GroupsDrawInFixedOrderWithTheirGLSettingsAndNestedQueuesInPlace)
{
    struct Seen
    {
        std::string name;
        bool depthTest, blend, cull;
        GLboolean depthWrite;
    };
    std::vector<Seen> seen;
    auto recorder = [&seen](const char* name) {
        return [&seen, name] {
            GLboolean write = GL_FALSE;
            glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
            seen.push_back({name, glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, glIsEnabled(GL_BLEND) == GL_TRUE,
                            glIsEnabled(GL_CULL_FACE) == GL_TRUE, write});
        };
    };

    CustomCommand positive, zeroA, transparent3D, negative, opaque3D, zeroB, inner;
    GroupCommand group;
    positive.init(1.0f, Mat4::IDENTITY, 0);
    zeroA.init(0.0f, Mat4::IDENTITY, 0);
    transparent3D.init(0.0f, Mat4::IDENTITY, FLAGS_RENDER_AS_3D);
    negative.init(-1.0f, Mat4::IDENTITY, 0);
    opaque3D.init(0.0f, Mat4::IDENTITY, FLAGS_RENDER_AS_3D);
    opaque3D.setTransparent(false);
    zeroB.init(0.0f, Mat4::IDENTITY, 0);
    inner.init(5.0f, Mat4::IDENTITY, 0);
    group.init(0.0f);
    positive.func = recorder("positive");
    zeroA.func = recorder("zeroA");
    transparent3D.func = recorder("transparent3D");
    negative.func = recorder("negative");
    opaque3D.func = recorder("opaque3D");
    zeroB.func = recorder("zeroB");
    inner.func = recorder("inner");

    // Before the pass: depth test on, depth write on, cull off.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);

    renderer->addCommand(&positive);
    renderer->addCommand(&zeroA);
    renderer->addCommand(&transparent3D);
    renderer->addCommand(&group);
    renderer->pushGroup(group.getRenderQueueID());
    renderer->addCommand(&inner);
    renderer->popGroup();
    renderer->addCommand(&negative);
    renderer->addCommand(&opaque3D);
    renderer->addCommand(&zeroB);
    renderer->render();

    const std::vector<std::string> order = {"negative", "opaque3D", "transparent3D", "zeroA",
                                            "inner",    "zeroB",    "positive"};
    ASSERT_EQ(seen.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(seen[i].name, order[i]) << i;

    for (const Seen& s : seen) {
        const bool opaque = s.name == "opaque3D";
        const bool is3D = opaque || s.name == "transparent3D";
        EXPECT_EQ(s.depthTest, is3D) << s.name << ": the 2D groups draw without depth unless asked";
        EXPECT_EQ(s.depthWrite == GL_TRUE, opaque) << s.name;
        EXPECT_EQ(s.blend, !opaque) << s.name;
        EXPECT_EQ(s.cull, is3D) << s.name;
    }

    // The flags saved before the pass are back.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    GLboolean write = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
    EXPECT_EQ(write, GL_TRUE);

    // The queues are empty after the render; with depth for 2D the 2D groups
    // test and write depth.
    seen.clear();
    renderer->render();
    EXPECT_TRUE(seen.empty());
    renderer->setDepthTest(true);
    renderer->addCommand(&zeroA);
    renderer->render();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].depthTest);
    EXPECT_EQ(seen[0].depthWrite, GL_TRUE);
    renderer->setDepthTest(false);
    glDisable(GL_DEPTH_TEST);
}

TEST_F(RendererTest, EqualMaterialsShareOneDrawCallAndPixelsLandInWorldSpace)
{
    // Each quad is given around the origin and moved by its model-view.
    V3F_C4B_T2F_Quad left = quad(-0.5f, -1.0f, 0.5f, 1.0f, Color4B(255, 0, 0, 255));
    V3F_C4B_T2F_Quad right = quad(-0.5f, -1.0f, 0.5f, 1.0f, Color4B(0, 255, 0, 255));
    Mat4 toLeft, toRight;
    toLeft.m[12] = -0.5f;
    toRight.m[12] = 0.5f;

    QuadCommand a, b;
    a.init(0.0f, 0, state, BlendFunc::DISABLE, &left, 1, toLeft, 0);
    b.init(0.0f, 0, state, BlendFunc::DISABLE, &right, 1, toRight, 0);
    ASSERT_EQ(a.getMaterialID(), b.getMaterialID());

    clearTo(Color4F::BLACK);
    renderer->clearDrawStats();
    {
        test::GLCallRecorder recorder;
        renderer->addCommand(&a);
        renderer->addCommand(&b);
        renderer->render();
        EXPECT_EQ(recorder.count("drawElements"), 1);
        std::vector<std::string> draws;
        for (const std::string& call : recorder.calls()) {
            if (call.rfind("drawElements(", 0) == 0) draws.push_back(call);
        }
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0], "drawElements(4,12,5123,0)");
    }
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    EXPECT_EQ(renderer->getDrawnVertices(), 12);
    expectNear(pixel(2, 8), {255, 0, 0, 255}, 0);
    expectNear(pixel(13, 8), {0, 255, 0, 255}, 0);

    // A custom command between them splits the batch.
    CustomCommand between;
    between.init(0.0f, Mat4::IDENTITY, 0);
    renderer->clearDrawStats();
    a.init(0.0f, 0, state, BlendFunc::DISABLE, &left, 1, toLeft, 0);
    b.init(0.0f, 0, state, BlendFunc::DISABLE, &right, 1, toRight, 0);
    renderer->addCommand(&a);
    renderer->addCommand(&between);
    renderer->addCommand(&b);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 2);

    // A skip-batching command stands alone, and so does the one after it.
    QuadCommand c;
    c.init(0.0f, 0, state, BlendFunc::DISABLE, &right, 1, toRight, 0);
    b.setSkipBatching(true);
    renderer->clearDrawStats();
    renderer->addCommand(&a);
    renderer->addCommand(&b);
    renderer->addCommand(&c);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 3);
    EXPECT_EQ(renderer->getDrawnVertices(), 18);

    // Alpha blending over a blue background.
    clearTo(Color4F(0.0f, 0.0f, 1.0f, 1.0f));
    V3F_C4B_T2F_Quad half = quad(-1.0f, -1.0f, 1.0f, 1.0f, Color4B(255, 0, 0, 128));
    QuadCommand blended;
    blended.init(0.0f, 0, state, BlendFunc::ALPHA_NON_PREMULTIPLIED, &half, 1, Mat4::IDENTITY, 0);
    renderer->addCommand(&blended);
    renderer->render();
    const std::array<int, 4> mixed = pixel(8, 8);
    EXPECT_NEAR(mixed[0], 128, 2);
    EXPECT_NEAR(mixed[1], 0, 2);
    EXPECT_NEAR(mixed[2], 127, 2);
}

TEST_F(RendererTest, FullArraysDrawBeforeQueuingOversizeCommandsAreRefusedAndTheTableGrows)
{
    // Two commands of 40,000 vertices: the second's arrival draws the first.
    std::vector<V3F_C4B_T2F> verts(Renderer::VBO_SIZE + 1);
    unsigned short firstIndices[3] = {0, 1, 2};
    unsigned short secondIndices[6] = {0, 1, 2, 2, 1, 39999};
    TrianglesCommand first, second;
    first.init(0.0f, 0, state, BlendFunc::DISABLE, {verts.data(), firstIndices, 40000, 3}, Mat4::IDENTITY, 0);
    second.init(0.0f, 0, state, BlendFunc::DISABLE, {verts.data(), secondIndices, 40000, 6}, Mat4::IDENTITY, 0);
    {
        test::GLCallRecorder recorder;
        renderer->clearDrawStats();
        renderer->addCommand(&first);
        renderer->addCommand(&second);
        renderer->render();
        std::vector<std::string> draws;
        for (const std::string& call : recorder.calls()) {
            if (call.rfind("drawElements(", 0) == 0) draws.push_back(call);
        }
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0], "drawElements(4,3,5123,0)");
        EXPECT_EQ(draws[1], "drawElements(4,6,5123,0)");
    }

    // One command over the vertex array is refused, not drawn past it.
    unsigned short oversizeIndices[3] = {0, 1, 65536 & 0xFFFF};
    TrianglesCommand oversize;
    oversize.init(0.0f, 0, state, BlendFunc::DISABLE,
                  {verts.data(), oversizeIndices, Renderer::VBO_SIZE + 1, 3}, Mat4::IDENTITY, 0);
    renderer->clearDrawStats();
    renderer->addCommand(&oversize);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 0);

    // 700 commands alternating between two textures: 700 batches; the table
    // grows 500 -> 700 -> 980.
    EXPECT_EQ(renderer->getBatchTableCapacity(), 500);
    std::vector<TrianglesCommand> many(700);
    for (size_t i = 0; i < many.size(); ++i) {
        many[i].init(0.0f, static_cast<GLuint>(i % 2), state, BlendFunc::DISABLE,
                     {verts.data(), firstIndices, 3, 3}, Mat4::IDENTITY, 0);
        renderer->addCommand(&many[i]);
    }
    renderer->clearDrawStats();
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 700);
    EXPECT_EQ(renderer->getBatchTableCapacity(), 980);
}

TEST_F(RendererTest, WithoutVertexArrayObjectsTheBatchSetsItsOwnAttributePointers)
{
    // A renderer made while the driver lacks vertex array objects.
    const GLExtensions saved = glExtensions;
    glExtensions.genVertexArraysOES = nullptr;
    {
        Renderer plain;
        plain.initGLView();
        V3F_C4B_T2F_Quad whole = quad(-1.0f, -1.0f, 1.0f, 1.0f, Color4B(0, 0, 255, 255));
        QuadCommand command;
        command.init(0.0f, 0, state, BlendFunc::DISABLE, &whole, 1, Mat4::IDENTITY, 0);
        plain.setClearColor(Color4F::BLACK);
        plain.clear();
        test::GLCallRecorder recorder;
        plain.addCommand(&command);
        plain.render();
        EXPECT_EQ(recorder.count("vertexAttribPointer"), 3);
        EXPECT_EQ(plain.getDrawnBatches(), 1);
        expectNear(pixel(8, 8), {0, 0, 255, 255}, 0);
    }
    glExtensions = saved;
}
