// Scenes drawn for real through their cameras into an offscreen GL ES 2.0
// surface, pixels read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <GLES2/gl2.h>

#include "ember/2d/Camera.h"
#include "ember/2d/CameraBackgroundBrush.h"
#include "ember/2d/Director.h"
#include "ember/2d/Layer.h"
#include "ember/2d/Scene.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/renderer/CustomCommand.h"
#include "ember/renderer/FrameBuffer.h"
#include "ember/renderer/GLDispatch.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/Renderer.h"
#include "support/HeadlessScene.h"

namespace ember {
namespace {

constexpr int kSize = test::kDrawSurfaceSize;

using CallLog = std::vector<std::string>;

// Logs "visit:<camera flag>" when visited and "exec:<camera flag>" when the
// renderer runs the command it queued.
class PassRecorder : public Node
{
public:
    static PassRecorder* create(CallLog* log)
    {
        auto* node = new (std::nothrow) PassRecorder();
        node->_log = log;
        node->autorelease();
        return node;
    }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override
    {
        const std::string flag = std::to_string(Camera::getVisitingCamera()->getCameraFlag());
        _log->push_back("visit:" + flag);
        _command.init(0.0f, transform, flags);
        _command.func = [this, flag] { _log->push_back("exec:" + flag); };
        renderer->addCommand(&_command);
    }

private:
    CallLog* _log = nullptr;
    CustomCommand _command;
};

using SceneRenderTest = test::HeadlessSceneTest;

TEST_F(SceneRenderTest, EachCameraPassIsDrawnBeforeTheNextCameraVisits)
{
    Scene* scene = Scene::create();
    CallLog log;
    scene->addChild(PassRecorder::create(&log));

    // Red at the top to blue at the bottom, over the whole window.
    scene->addChild(LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255)));

    // A second camera, drawn after the default one, shows the green left half.
    Camera* overlay = Camera::createOrthographic(kSize, kSize, -1, 1);
    overlay->setCameraFlag(2);
    overlay->setDepth(1);
    scene->addChild(overlay);
    LayerColor* green = LayerColor::create(Color4B(0, 255, 0, 255), kSize / 2, kSize);
    green->setCameraMask(2);
    scene->addChild(green);
    PassRecorder* overlayRecorder = PassRecorder::create(&log);
    overlayRecorder->setCameraMask(2);
    scene->addChild(overlayRecorder);

    director->runWithScene(scene);
    director->mainLoop();

    EXPECT_EQ(log, (CallLog{"visit:1", "exec:1", "visit:2", "exec:2"}));
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);

    expectPixel(kSize - 1, kSize - 1, 253, 0, 2, "gradient start at the top");
    expectPixel(kSize - 1, 0, 2, 0, 253, "gradient end at the bottom");
    expectPixel(kSize - 1, kSize / 2, 128, 0, 128, "gradient middle");
    expectPixel(0, kSize / 2, 0, 255, 0, "overlay camera's layer on top");

    // The brushes left the masks as the renderer expects them.
    GLboolean colorMask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    EXPECT_TRUE(colorMask[0] && colorMask[1] && colorMask[2] && colorMask[3]);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SceneRenderTest, DepthBrushResetsTheDepthBufferBeforeTheCameraDraws)
{
    // The frame's clear leaves the depth at the near plane, so the layer
    // (at mid depth) only passes the depth test where the brush reset it.
    director->setDepthTest(true);
    glClearDepthf(0.0f);
    // The default frame buffer's clear comes last in the frame's clear.
    experimental::FrameBuffer* screen = experimental::FrameBuffer::getDefaultFBO();
    ASSERT_NE(screen, nullptr);
    screen->setClearDepth(0.0f);

    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(255, 255, 255, 255)));
    director->runWithScene(scene);
    director->mainLoop();
    expectPixel(kSize / 2, kSize / 2, 255, 255, 255, "layer drawn over the reset depth");

    GLint depthFunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_LEQUAL) << "the brush restores the depth function";

    scene->getDefaultCamera()->setBackgroundBrush(nullptr);
    director->mainLoop();
    expectPixel(kSize / 2, kSize / 2, 0, 0, 0, "layer rejected without the brush");
    glClearDepthf(1.0f);
}

TEST_F(SceneRenderTest, TheFirstFrameAfterTheScreensClearDepthChangesStillShowsTheLayer)
{
    // The layer (at mid depth) passes the depth test only where the brush
    // reset the depth to the far plane, whatever the frame's clear left.
    director->setDepthTest(true);
    experimental::FrameBuffer* screen = experimental::FrameBuffer::getDefaultFBO();
    ASSERT_NE(screen, nullptr);
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(255, 255, 255, 255)));
    director->runWithScene(scene);
    const struct
    {
        const char* what;
        float clearDepth;
    } frames[] = {
        {"the screen cleared to the far plane", 1.0f},
        {"the first frame cleared to the near plane", 0.0f},
        {"the next frame cleared to the near plane", 0.0f},
        {"the first frame cleared to the far plane again", 1.0f},
    };
    for (const auto& f : frames) {
        screen->setClearDepth(f.clearDepth);
        director->mainLoop();
        expectPixel(kSize / 2, kSize / 2, 255, 255, 255, f.what);
    }
    director->setDepthTest(false);
}

// The camera-clear program's quad over the viewport, as the depth brush
// draws it, in `colour`.
class ViewportQuad
{
public:
    explicit ViewportQuad(const Color4B& colour)
    {
        auto corner = [&](V3F_C4B_T2F& v, float x, float y) {
            v.vertices = {x, y, 0.0f};
            v.colors = colour;
            v.texCoords = {(x + 1) / 2, (y + 1) / 2};
        };
        corner(_quad.tl, -1, 1);
        corner(_quad.bl, -1, -1);
        corner(_quad.tr, 1, 1);
        corner(_quad.br, 1, -1);
        _state = GLProgramState::create(GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_CAMERA_CLEAR));
        _state->retain();
    }
    ~ViewportQuad() { _state->release(); }
    ViewportQuad(const ViewportQuad&) = delete;
    ViewportQuad& operator=(const ViewportQuad&) = delete;

    // At `depth`, a clip-space z.
    void draw(float depth)
    {
        static const GLushort indices[6] = {0, 1, 2, 3, 2, 1};
        _state->setUniformFloat("depth", depth);
        _state->apply(Mat4::IDENTITY);
        GL::bindVAO(0);
        glDispatch.bindBuffer(GL_ARRAY_BUFFER, 0);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        constexpr GLsizei stride = sizeof(V3F_C4B_T2F);
        glDispatch.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                                       &_quad.tl.vertices);
        glDispatch.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                       &_quad.tl.colors);
        glDispatch.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                                       &_quad.tl.texCoords);
        glDispatch.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDispatch.drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);
    }

private:
    V3F_C4B_T2F_Quad _quad;
    GLProgramState* _state = nullptr;
};

// The depth brush drawn as a quad, step by step: colour and stencil writes
// off; the depth test on, always passing, writing; the quad at `depth`;
// the depth test, function and writes back as they were; every colour and
// stencil bit writable again.
void brushAsAQuad(float depth)
{
    ViewportQuad quad(Color4B(0, 0, 0, 1));
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilMask(0);
    const GLboolean testWasOn = glIsEnabled(GL_DEPTH_TEST);
    GLint function = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &function);
    GLboolean writesWereOn = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writesWereOn);
    glDispatch.depthMask(GL_TRUE);
    glDispatch.enable(GL_DEPTH_TEST);
    glDispatch.depthFunc(GL_ALWAYS);
    quad.draw(depth);
    if (!testWasOn) glDispatch.disable(GL_DEPTH_TEST);
    glDispatch.depthFunc(static_cast<GLenum>(function));
    if (!writesWereOn) glDispatch.depthMask(GL_FALSE);
    glStencilMask(0xFFFFF);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

std::vector<uint8_t> readWindow()
{
    std::vector<uint8_t> rgba(std::size_t(kSize) * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// What a brush leaves behind, read back.
struct BrushTrace
{
    bool colourKept = false;
    bool stencilKept = false;
    // For each probe depth, whether a quad there passes GL_LESS in the left
    // and in the right half of the window.
    std::vector<bool> passes;
    bool depthTest = false;
    GLint depthFunction = 0;
    GLboolean depthWrites = GL_FALSE;
    GLboolean colourMask[4] = {};
    GLint stencilMask = 0;

    bool operator==(const BrushTrace& other) const
    {
        return colourKept == other.colourKept && stencilKept == other.stencilKept && passes == other.passes &&
               depthTest == other.depthTest && depthFunction == other.depthFunction &&
               depthWrites == other.depthWrites && stencilMask == other.stencilMask &&
               std::equal(colourMask, colourMask + 4, other.colourMask);
    }
};

struct BrushStart
{
    const char* what;
    bool depthTest;
    GLenum depthFunction;
    bool depthWrites;
    bool leftHalfViewport;
};

// Clears to a known colour, depth 0.25 (window) and stencil 5, sets the
// start's state, runs `brush` and reads what it left.
template <typename Brush>
BrushTrace traceBrush(const BrushStart& start, const std::vector<float>& probes, Brush brush)
{
    glViewport(0, 0, kSize, kSize);
    GL::blendFunc(GL_ONE, GL_ZERO);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glDispatch.depthMask(GL_TRUE);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClearDepthf(0.25f);
    glClearStencil(5);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    const std::vector<uint8_t> cleared = readWindow();

    if (start.leftHalfViewport) glViewport(0, 0, kSize / 2, kSize);
    if (start.depthTest) glDispatch.enable(GL_DEPTH_TEST);
    else glDispatch.disable(GL_DEPTH_TEST);
    glDispatch.depthFunc(start.depthFunction);
    glDispatch.depthMask(start.depthWrites ? GL_TRUE : GL_FALSE);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    glStencilMask(0x0F);
    brush();

    BrushTrace trace;
    trace.depthTest = glIsEnabled(GL_DEPTH_TEST);
    glGetIntegerv(GL_DEPTH_FUNC, &trace.depthFunction);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &trace.depthWrites);
    glGetBooleanv(GL_COLOR_WRITEMASK, trace.colourMask);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &trace.stencilMask);
    trace.colourKept = readWindow() == cleared;

    // Probes: white quads over the whole window, writing no depth.
    glViewport(0, 0, kSize, kSize);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDispatch.depthMask(GL_FALSE);
    glDispatch.enable(GL_DEPTH_TEST);
    ViewportQuad white(Color4B(255, 255, 255, 255));
    auto whiteAt = [](int x, int y) {
        uint8_t rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return rgba[0] == 255 && rgba[1] == 255 && rgba[2] == 255;
    };
    glDispatch.depthFunc(GL_ALWAYS);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 5, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glClear(GL_COLOR_BUFFER_BIT);
    white.draw(0.0f);
    trace.stencilKept = whiteAt(kSize / 4, kSize / 2) && whiteAt(3 * kSize / 4, kSize / 2);
    glDisable(GL_STENCIL_TEST);
    glDispatch.depthFunc(GL_LESS);
    for (float z : probes) {
        glClear(GL_COLOR_BUFFER_BIT);
        white.draw(z);
        trace.passes.push_back(whiteAt(kSize / 4, kSize / 2));
        trace.passes.push_back(whiteAt(3 * kSize / 4, kSize / 2));
    }
    glDispatch.disable(GL_DEPTH_TEST);
    glDispatch.depthFunc(GL_LEQUAL);
    glStencilMask(0xFF);
    glClearDepthf(1.0f);
    glClearStencil(0);
    return trace;
}

// The brush clears the viewport's depth instead of drawing its quad: what
// it leaves must be what the quad leaves, from every start.
TEST_F(SceneRenderTest, TheDepthBrushLeavesWhatItsQuadLeaves)
{
    director->runWithScene(Scene::create());
    director->mainLoop();
    const BrushStart starts[] = {
        {"no depth test, no depth writes", false, GL_LESS, false, false},
        {"depth test on, greater, writing", true, GL_GREATER, true, false},
        {"the left half for viewport", true, GL_LEQUAL, false, true},
    };
    for (float depth : {1.0f, 0.0f, -0.5f, 0.6f}) {
        // A probe just nearer than the depth passes GL_LESS, one just
        // farther does not; one at the start's depth (window 0.25, clip
        // -0.5) tells whether a pixel was left alone.
        const std::vector<float> probes{depth - 0.02f, depth + 0.02f, -0.52f, -0.48f};
        for (const BrushStart& start : starts) {
            SCOPED_TRACE(std::string(start.what) + ", depth " + std::to_string(depth));
            CameraBackgroundDepthBrush* brush = CameraBackgroundDepthBrush::create(depth);
            ASSERT_NE(brush, nullptr);
            const BrushTrace cleared = traceBrush(start, probes, [&] { brush->drawBackground(nullptr); });
            const BrushTrace drawn = traceBrush(start, probes, [&] { brushAsAQuad(depth); });
            EXPECT_TRUE(cleared == drawn) << "the clear leaves another state than the quad";
            // What the quad leaves, spelled out.
            EXPECT_TRUE(cleared.colourKept) << "colour untouched";
            EXPECT_TRUE(cleared.stencilKept) << "stencil untouched";
            EXPECT_TRUE(cleared.colourMask[0] && cleared.colourMask[1] && cleared.colourMask[2] &&
                        cleared.colourMask[3])
                << "every colour bit writable after";
            EXPECT_EQ(cleared.stencilMask & 0xFF, 0xFF) << "every stencil bit writable after";
            EXPECT_EQ(cleared.depthTest, start.depthTest);
            EXPECT_EQ(cleared.depthFunction, static_cast<GLint>(start.depthFunction));
            EXPECT_EQ(cleared.depthWrites != GL_FALSE, start.depthWrites);
            // The viewport's half: nearer passes, farther does not (the far
            // plane has nothing beyond it on screen).
            EXPECT_TRUE(cleared.passes[0]) << "just nearer than the brush's depth, left";
            EXPECT_FALSE(cleared.passes[2]) << "just farther, left";
            if (start.leftHalfViewport) {
                // The right half kept the depth of the start's clear.
                EXPECT_TRUE(cleared.passes[5]) << "just nearer than the start's depth, right";
                EXPECT_FALSE(cleared.passes[7]) << "just farther than the start's depth, right";
            } else {
                EXPECT_TRUE(cleared.passes[1]);
                EXPECT_FALSE(cleared.passes[3]);
            }
        }
    }
    // Depth 0 is the middle of the depth range: a quad at window depth
    // 0.49 passes, one at 0.51 does not.
    CameraBackgroundDepthBrush* middle = CameraBackgroundDepthBrush::create(0.0f);
    const BrushTrace trace = traceBrush(starts[0], {-0.02f, 0.02f}, [&] { middle->drawBackground(nullptr); });
    EXPECT_EQ(trace.passes, (std::vector<bool>{true, true, false, false}));
}

} // namespace
} // namespace ember
