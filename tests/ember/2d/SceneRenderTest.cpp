// Scenes drawn for real through their cameras into an offscreen GL ES 2.0
// surface, pixels read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <GLES2/gl2.h>

#include "ember/2d/Camera.h"
#include "ember/2d/Director.h"
#include "ember/2d/Layer.h"
#include "ember/2d/Scene.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/renderer/CustomCommand.h"
#include "ember/renderer/FrameBuffer.h"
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

} // namespace
} // namespace ember
