/*
 * Drives the renderer on a 16 x 16 headless surface and checks what comes out: callback order,
 * recorded GL calls, draw statistics and pixels read back. Commands are set up with init(), queued
 * by address with addCommand() and drawn by render(), so each test keeps them alive until render()
 * returns. Neighbouring triangle and quad commands of equal material merge into one batch, their
 * vertices already moved by each command's own model-view. Some tests swap entries of the global
 * glExtensions table to reach the fallback paths and must put them back.
 */
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <cstdlib>
#include <string>
#include <vector>

#include "ember/2d/Director.h"
#include "ember/2d/Node.h"
#include "ember/math/Mat4.h"
#include "ember/renderer/CustomCommand.h"
#include "ember/renderer/GLExtensions.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/GroupCommand.h"
#include "ember/renderer/QuadCommand.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/TrianglesCommand.h"
#include "RendererTestSupport.h"
#include "support/HeadlessGL.h"

using namespace ember;

namespace {

// The shared program state applies no matrix in the shader, so vertex positions, once moved by a
// command's model-view, are clip-space coordinates. That lets the tests work out by hand which
// pixels a shape covers.
class RendererTest : public test::DirectorRendererTest
{
protected:
    void SetUp() override
    {
        DirectorRendererTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself before it asks for a program.
        if (IsSkipped()) return;
        state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP);
        ASSERT_NE(state, nullptr);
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

    // Reads one pixel, counted from the bottom left corner. The bytes are widened to int so that
    // they can be compared with a tolerance and print as numbers.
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

    GLProgramState* state = nullptr;
};

} // namespace

TEST_F(RendererTest, GroupsDrawInFixedOrderWithTheirGLSettingsAndNestedQueuesInPlace)
{
    // A snapshot of the GL flags at the moment a command's callback runs. They have to be taken
    // there, since render() changes them between groups and puts them back at the end.
    struct Seen
    {
        std::string name;
        bool depthTest, blend, cull;
        GLboolean depthWrite;
    };
    std::vector<Seen> seen;
    // Makes a callback that holds its name by value and the list by reference, so seen must
    // outlive every render that runs it.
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
    // Only this 3D command is marked opaque; transparent3D keeps the default and is expected among
    // the blended ones.
    opaque3D.setTransparent(false);
    zeroB.init(0.0f, Mat4::IDENTITY, 0);
    // The order 5 counts only inside the group's own queue. The command still draws where the
    // group stands, between zeroA and zeroB, and so before positive with its order of 1.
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
    // Commands added from here until popGroup() go into the group's queue. The group itself was
    // queued just before, and that fixes its place among the outer commands.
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

    // Opaque 3D tests and writes depth without blending; transparent 3D tests depth but does not
    // write it, and blends; the 2D commands, inner included, blend with depth and culling off.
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
    // Element 12 is the x translation of a column-major matrix. The quad from -0.5 to 0.5 moves to
    // -1..0 here and to 0..1 with toRight, so the two fill the surface side by side.
    toLeft.m[12] = -0.5f;
    toRight.m[12] = 0.5f;

    QuadCommand a, b;
    a.init(0.0f, 0, state, BlendFunc::DISABLE, &left, 1, toLeft, 0);
    b.init(0.0f, 0, state, BlendFunc::DISABLE, &right, 1, toRight, 0);
    // The material does not depend on the model-view: vertices are moved before they reach the
    // shared buffer, so different matrices do not stop two commands from merging.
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
        // The arguments are mode, count, type and offset: GL_TRIANGLES, 12 indices for two quads
        // of 6, GL_UNSIGNED_SHORT, from the start of the index buffer.
        EXPECT_EQ(draws[0], "drawElements(4,12,5123,0)");
    }
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    // This statistic counts indices, not distinct vertices: two quads have 8 corners but count as
    // 12.
    EXPECT_EQ(renderer->getDrawnVertices(), 12);
    expectNear(pixel(2, 8), {255, 0, 0, 255}, 0);
    expectNear(pixel(13, 8), {0, 255, 0, 255}, 0);

    // A custom command between them splits the batch.
    CustomCommand between;
    // It has no callback; its place in the queue alone is what forces the quads before and after
    // it into separate draws.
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
    // All three have the same material and would otherwise merge into one batch. The 18 is three
    // quads of 6 indices.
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
    // The source alpha is 128/255, about 0.502, so red gives 255 * 0.502 = 128 and the blue
    // background keeps 255 * 0.498 = 127. The tolerance of 2 leaves room for rounding.
    EXPECT_NEAR(mixed[0], 128, 2);
    EXPECT_NEAR(mixed[1], 0, 2);
    EXPECT_NEAR(mixed[2], 127, 2);
}

TEST_F(RendererTest, FullArraysDrawBeforeQueuingOversizeCommandsAreRefusedAndTheTableGrows)
{
    // Two commands of 40,000 vertices: the second's arrival draws the first.
    std::vector<V3F_C4B_T2F> verts(Renderer::VBO_SIZE + 1);
    unsigned short firstIndices[3] = {0, 1, 2};
    // 39999 is the last vertex of its own command. Placed behind the first command's 40,000
    // vertices it would become 79,999, more than a 16-bit index can hold.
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
        // The index counts 3 and 6 tell the two draws apart, and the offset 0 in both shows that
        // the second command started again at the front of the index buffer.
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
    // Sized up front, because growing the vector while commands are queued would move them away
    // from the addresses already handed over.
    std::vector<TrianglesCommand> many(700);
    for (size_t i = 0; i < many.size(); ++i) {
        // Textures 0 and 1 alternate, so no command has the material of its neighbour. Only
        // neighbours merge, which is why two materials still make 700 batches.
        many[i].init(0.0f, static_cast<GLuint>(i % 2), state, BlendFunc::DISABLE,
                     {verts.data(), firstIndices, 3, 3}, Mat4::IDENTITY, 0);
        renderer->addCommand(&many[i]);
    }
    renderer->clearDrawStats();
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 700);
    // Each step multiplies by 1.4: 500 becomes 700 and 700 becomes 980. The 700 batches fill the
    // second size exactly, and the table still grows once more.
    EXPECT_EQ(renderer->getBatchTableCapacity(), 980);
}

TEST_F(RendererTest, WithoutVertexArrayObjectsTheBatchSetsItsOwnAttributePointers)
{
    // A renderer made while the driver lacks vertex array objects.
    const GLExtensions saved = glExtensions;
    // The entry is cleared before the renderer is made, so that its buffers are set up without a
    // vertex array object from the start.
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
        // One call for each attribute of the vertex type, made while drawing because no vertex
        // array object remembers the pointers.
        EXPECT_EQ(recorder.count("vertexAttribPointer"), 3);
        EXPECT_EQ(plain.getDrawnBatches(), 1);
        expectNear(pixel(8, 8), {0, 0, 255, 255}, 0);
    }
    // Put back only after plain has been destroyed, so that renderer sees the same extension table
    // for its whole life.
    glExtensions = saved;
}

namespace {

V3F_C4B_T2F vertex(float x, float y, Color4B color)
{
    V3F_C4B_T2F v;
    v.vertices = {x, y, 0.0f};
    v.colors = color;
    return v;
}

// Relies on a default-constructed Mat4 being the identity; only the x and y translation, elements
// 12 and 13, are then filled in.
Mat4 moveTo(float x, float y)
{
    Mat4 m;
    m.m[12] = x;
    m.m[13] = y;
    return m;
}

const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255),
    kYellow(255, 255, 0, 255), kCyan(0, 255, 255, 255);

} // namespace

TEST_F(RendererTest, MovedTurnedAndManyQuadCommandsShareOneBatchAndLandWhereTheirMatricesSay)
{
    // Cell centres of the 16 x 16 surface: pixel i sits at -1 + (2i + 1) / 16.
    // A: a quad only moved. B: one triangle, moved. C: the right half of a
    // square, turned a quarter anticlockwise and moved. D: two quads in one
    // command. E: a quad whose indices name one triangle twice.
    V3F_C4B_T2F_Quad a = quad(-0.25f, -0.25f, 0.25f, 0.25f, kRed);
    V3F_C4B_T2F b[3] = {vertex(-0.25f, -0.25f, kGreen), vertex(0.25f, -0.25f, kGreen), vertex(-0.25f, 0.25f, kGreen)};
    unsigned short bIndices[3] = {0, 1, 2};
    V3F_C4B_T2F_Quad c = quad(0.0f, -0.25f, 0.25f, 0.25f, kBlue);
    Mat4 turned = moveTo(-0.5f, 0.5f);
    // The first column becomes (0, 1) and the second (-1, 0), so (x, y) goes to (-y, x) before the
    // move. The half square, x 0..0.25 and y -0.25..0.25, lands on x -0.75..-0.25 and y 0.5..0.75.
    turned.m[0] = 0.0f;
    turned.m[1] = 1.0f;
    turned.m[4] = -1.0f;
    turned.m[5] = 0.0f;
    V3F_C4B_T2F_Quad d[2] = {quad(-0.25f, -0.25f, 0.0f, 0.25f, kWhite), quad(0.0f, -0.25f, 0.25f, 0.25f, kYellow)};
    V3F_C4B_T2F_Quad e = quad(-0.125f, -0.125f, 0.125f, 0.125f, kCyan);
    // Splits a quad into tl, bl, tr and br, tr, bl. The commands pass the address of tl as an
    // array of four vertices, so the corners must lie in memory in the order tl, bl, tr, br.
    unsigned short quadIndices[6] = {0, 1, 2, 3, 2, 1};
    unsigned short halfIndices[6] = {0, 1, 2, 0, 1, 2}; // tl, bl, tr twice

    struct Probe
    {
        int x, y;
        std::array<int, 4> rgba;
        const char* what;
    };
    // The black probes catch wrong geometry next to the right one. Pixel (5, 10) has its centre at
    // (-0.3125, 0.3125), inside C if it were moved but not turned; (8, 7) would turn cyan if E's
    // own indices were replaced by the usual quad pattern.
    const Probe probes[] = {
        {4, 4, {255, 0, 0, 255}, "moved quad"},
        {1, 1, {0, 0, 0, 255}, "outside the moved quad"},
        {10, 4, {0, 255, 0, 255}, "moved triangle"},
        {12, 5, {0, 0, 0, 255}, "the square's other half, not drawn"},
        {2, 13, {0, 0, 255, 255}, "turned half square"},
        {5, 10, {0, 0, 0, 255}, "where the half square lies unturned"},
        {10, 12, {255, 255, 255, 255}, "first quad of the pair"},
        {13, 12, {255, 255, 0, 255}, "second quad of the pair"},
        {7, 8, {0, 255, 255, 255}, "the triangle the indices name"},
        {8, 7, {0, 0, 0, 255}, "the quad's other triangle, not named"},
    };

    const GLExtensions saved = glExtensions;
    for (const bool mapped : {true, false}) {
        // Written straight into GL's mapped storage, or into our array first.
        SCOPED_TRACE(mapped ? "into mapped storage" : "through the array");
        if (!mapped) {
            // Without the mapping functions the same renderer collects the vertices in its own
            // array before handing them to GL. Both ways must give the same pixels.
            glExtensions.mapBufferOES = nullptr;
            glExtensions.unmapBufferOES = nullptr;
        }
        TrianglesCommand commandA, commandB, commandC, commandE;
        QuadCommand commandD;
        commandA.init(0.0f, 0, state, BlendFunc::DISABLE, {&a.tl, quadIndices, 4, 6}, moveTo(-0.5f, -0.5f), 0);
        commandB.init(0.0f, 0, state, BlendFunc::DISABLE, {b, bIndices, 3, 3}, moveTo(0.5f, -0.5f), 0);
        commandC.init(0.0f, 0, state, BlendFunc::DISABLE, {&c.tl, quadIndices, 4, 6}, turned, 0);
        commandD.init(0.0f, 0, state, BlendFunc::DISABLE, d, 2, moveTo(0.5f, 0.5f), 0);
        commandE.init(0.0f, 0, state, BlendFunc::DISABLE, {&e.tl, halfIndices, 4, 6}, Mat4::IDENTITY, 0);

        clearTo(Color4F::BLACK);
        renderer->clearDrawStats();
        for (RenderCommand* command : std::initializer_list<RenderCommand*>{&commandA, &commandB, &commandC,
                                                                            &commandD, &commandE})
            renderer->addCommand(command);
        renderer->render();
        EXPECT_EQ(renderer->getDrawnBatches(), 1);
        // Indices in the order A to E; D counts twice 6 for its two quads. That they share one
        // batch shows that triangle and quad commands merge with each other.
        EXPECT_EQ(renderer->getDrawnVertices(), 6 + 3 + 6 + 12 + 6);
        for (const Probe& p : probes) {
            SCOPED_TRACE(p.what);
            expectNear(pixel(p.x, p.y), p.rgba, 0);
        }
        // Put back on every pass, so the fallback does not reach the tests that run later.
        glExtensions = saved;
    }
}

TEST_F(RendererTest, IndicesPastACommandsVerticesDrawItsFirstVertexInstead)
{
    // F: a strip along the left edge whose second triangle names one index
    // too many; G: a strip along the right edge right after it in the batch.
    // Read through, the bad index would reach one of G's vertices and span
    // the window.
    V3F_C4B_T2F f[4] = {vertex(-1.0f, -1.0f, kRed), vertex(-1.0f, 1.0f, kRed), vertex(-0.75f, -1.0f, kRed),
                        vertex(-0.75f, 1.0f, kRed)};
    V3F_C4B_T2F g[4] = {vertex(0.75f, -1.0f, kGreen), vertex(0.75f, 1.0f, kGreen), vertex(1.0f, -1.0f, kGreen),
                        vertex(1.0f, 1.0f, kGreen)};
    unsigned short gIndices[6] = {0, 2, 1, 1, 2, 3};

    struct Case
    {
        unsigned short badIndex;
        int probeX, probeY; // inside the triangle the bad index would make
    };
    // G's vertices follow F's four in the batch, so index 4 would be G's (0.75, -1) and index 7
    // its (1, 1). Each probe lies inside the triangle that vertex would make with F's left edge.
    const Case cases[] = {{4, 4, 3}, {7, 4, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.badIndex);
        // With the bad index replaced by 0 the second triangle is 0, 1, 0, which has no area. Only
        // the first triangle of the strip is left to see.
        unsigned short fIndices[6] = {0, 2, 1, 0, 1, c.badIndex};
        TrianglesCommand commandF, commandG;
        commandF.init(0.0f, 0, state, BlendFunc::DISABLE, {f, fIndices, 4, 6}, Mat4::IDENTITY, 0);
        commandG.init(0.0f, 0, state, BlendFunc::DISABLE, {g, gIndices, 4, 6}, Mat4::IDENTITY, 0);
        clearTo(Color4F::BLACK);
        // The warning goes to standard output. GoogleTest allows one capture at a time, so it must
        // be ended by GetCapturedStdout() before the next case starts another.
        testing::internal::CaptureStdout();
        renderer->addCommand(&commandF);
        renderer->addCommand(&commandG);
        renderer->render();
        EXPECT_NE(testing::internal::GetCapturedStdout().find("indices past its 4 vertices"), std::string::npos);
        expectNear(pixel(0, 4), {255, 0, 0, 255}, 0);
        expectNear(pixel(15, 8), {0, 255, 0, 255}, 0);
        // Still the clear colour, so no triangle reached across the window.
        expectNear(pixel(c.probeX, c.probeY), {0, 0, 0, 255}, 0);
    }
}

// Each queue group switches blending on or off for itself; a command that
// asks for no blending must then still get none, in a later group of the
// frame and in a later frame alike.
TEST_F(RendererTest, CommandsWithBlendingOffStayUnblendedAfterBlendedOnes)
{
    V3F_C4B_T2F_Quad halfRed = quad(-1.0f, -1.0f, 0.0f, 1.0f, Color4B(255, 0, 0, 128));
    V3F_C4B_T2F_Quad halfGreen = quad(0.0f, -1.0f, 1.0f, 1.0f, Color4B(0, 255, 0, 128));
    struct Case
    {
        const char* name;
        bool laterFrame; // else a later group of the same frame
    };
    for (const Case& c : {Case {"later group", false}, Case {"later frame", true}}) {
        clearTo(Color4F(0.0f, 0.0f, 1.0f, 1.0f));
        QuadCommand blended, unblendedBefore, unblended;
        blended.init(-1.0f, 0, state, BlendFunc::ALPHA_NON_PREMULTIPLIED, &halfRed, 1, Mat4::IDENTITY, 0);
        // This makes no blending the last setting asked for before the next group or frame turns
        // blending on again. The later command asks for the same setting, and skipping it as
        // already in place would leave it blended.
        unblendedBefore.init(-1.0f, 0, state, BlendFunc::DISABLE, &halfRed, 1, Mat4::IDENTITY, 0);
        renderer->addCommand(&blended);
        renderer->addCommand(&unblendedBefore);
        if (c.laterFrame) {
            renderer->render();
            clearTo(Color4F(0.0f, 0.0f, 1.0f, 1.0f));
        }
        unblended.init(0.0f, 0, state, BlendFunc::DISABLE, &halfGreen, 1, Mat4::IDENTITY, 0);
        renderer->addCommand(&unblended);
        renderer->render();
        SCOPED_TRACE(c.name);
        // Unblended, the source is written as it stands, alpha 128 included, and nothing of the
        // blue background remains. With the alpha factors still in force, about half of the blue
        // would show through.
        expectNear(pixel(12, 8), {0, 255, 0, 128}, 1);
    }
}

// Coverage is an area worked out from the shapes, not a count of pixels touched, and goes to the
// blended or the opaque sum according to the command's blend function.
TEST_F(RendererTest, CoverageCountsTheWindowPixelsOfWhatIsDrawnWithAndWithoutBlending)
{
    // On the 16 x 16 surface, in clip space: each row a command and the
    // pixels it should count.
    const struct
    {
        const char* what;
        float x0, y0, x1, y1;
        BlendFunc blend;
        double blended, opaque;
    } cases[] = {
        {"left half, blended", -1.0f, -1.0f, 0.0f, 1.0f, BlendFunc::ALPHA_PREMULTIPLIED, 128, 0},
        {"whole surface, unblended", -1.0f, -1.0f, 1.0f, 1.0f, BlendFunc::DISABLE, 0, 256},
        {"half of it outside", 0.5f, -1.0f, 1.5f, 1.0f, BlendFunc::ADDITIVE, 64, 0},
        {"wholly outside", 1.5f, 1.5f, 3.0f, 3.0f, BlendFunc::ADDITIVE, 0, 0},
        {"a quarter of a pixel", 0.0f, 0.0f, 0.0625f, 0.0625f, BlendFunc::ALPHA_PREMULTIPLIED, 0.25, 0},
    };
    renderer->setCountsCoverage(true);
    for (const auto& c : cases) {
        V3F_C4B_T2F_Quad shape = quad(c.x0, c.y0, c.x1, c.y1, Color4B(255, 0, 0, 255));
        QuadCommand command;
        command.init(0.0f, 0, state, c.blend, &shape, 1, Mat4::IDENTITY, 0);
        renderer->clearDrawStats();
        renderer->addCommand(&command);
        renderer->render();
        EXPECT_NEAR(renderer->getBlendedPixels(), c.blended, 1e-3) << c.what;
        EXPECT_NEAR(renderer->getOpaquePixels(), c.opaque, 1e-3) << c.what;
    }

    // Two commands of one batch both count; the scissor box cuts them.
    V3F_C4B_T2F_Quad whole = quad(-1.0f, -1.0f, 1.0f, 1.0f, Color4B(255, 0, 0, 255));
    QuadCommand first, second;
    first.init(0.0f, 0, state, BlendFunc::ADDITIVE, &whole, 1, Mat4::IDENTITY, 0);
    second.init(0.0f, 0, state, BlendFunc::ADDITIVE, &whole, 1, Mat4::IDENTITY, 0);
    glEnable(GL_SCISSOR_TEST);
    // The box is in window pixels: 4 columns over the full height, 64 pixels.
    glScissor(0, 0, 4, 16);
    renderer->clearDrawStats();
    renderer->addCommand(&first);
    renderer->addCommand(&second);
    renderer->render();
    glDisable(GL_SCISSOR_TEST);
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    // The commands cover the same pixels and each adds its 64, so overdraw counts in full even
    // inside a single batch.
    EXPECT_NEAR(renderer->getBlendedPixels(), 2 * 64, 1e-3) << "two commands inside a 4 x 16 scissor box";

    // Off, nothing is counted.
    renderer->setCountsCoverage(false);
    renderer->clearDrawStats();
    renderer->addCommand(&first);
    renderer->render();
    EXPECT_EQ(renderer->getBlendedPixels(), 0.0);
}

TEST_F(RendererTest, CommandsOfEqualGlobalOrderKeepTheOrderTheyWereQueuedIn)
{
    // Enough commands that a sort which is not stable would mix them up.
    constexpr int kCount = 64;
    std::vector<CustomCommand> commands(kCount);
    std::vector<int> drawn;
    for (int i = 0; i < kCount; ++i) {
        // Orders 2, 1, 2, 1, ... in the positive group.
        commands[static_cast<size_t>(i)].init(i % 2 ? 1.0f : 2.0f, Mat4::IDENTITY, 0);
        // The index is captured by value, so each callback reports its own place in the queue
        // after the loop has ended.
        commands[static_cast<size_t>(i)].func = [&drawn, i] { drawn.push_back(i); };
    }
    for (CustomCommand& command : commands) renderer->addCommand(&command);
    renderer->render();
    ASSERT_EQ(drawn.size(), static_cast<size_t>(kCount));
    std::vector<int> expected;
    // The odd indices have order 1 and draw first, then the even ones with order 2, each set in
    // rising order: 1, 3, ... 63, 0, 2, ... 62.
    for (int i = 1; i < kCount; i += 2) expected.push_back(i);
    for (int i = 0; i < kCount; i += 2) expected.push_back(i);
    EXPECT_EQ(drawn, expected);
}
