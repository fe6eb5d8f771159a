// Clipping node: the stencil's place in the tree without GL, and clipping
// drawn for real into an offscreen surface (plain, inverted, nested, beyond
// the stencil bits, alpha threshold).
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include <GLES2/gl2.h>

#include "RecordingNode.h"
#include "ember/2d/ClippingNode.h"
#include "ember/2d/DrawNode.h"
#include "ember/2d/Layer.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/StencilStateManager.h"
#include "ember/renderer/Texture2D.h"
#include "support/HeadlessScene.h"

namespace ember {
namespace {

using test::kBlack;
using test::kGreen;
using test::kRed;
using test::namesOf;

class ClippingNodeTest : public test::NodeTestBase
{
};

TEST_F(ClippingNodeTest, StencilFollowsTheNodeOnAndOffTheStageWithoutBeingAChild)
{
    ClippingNode* clipper = ClippingNode::create();
    ASSERT_NE(clipper, nullptr);
    EXPECT_EQ(clipper->getStencil(), nullptr);
    EXPECT_FLOAT_EQ(clipper->getAlphaThreshold(), 1.0f);
    EXPECT_FALSE(clipper->isInverted());
    EXPECT_FALSE(clipper->hasContent());

    test::RecordingNode* first = node("first");
    clipper->setStencil(first);
    EXPECT_EQ(clipper->getStencil(), first);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(clipper->getChildrenCount(), 0u);
    EXPECT_EQ(first->getReferenceCount(), 2u) << "retained";

    clipper->addChild(node("child"));
    EXPECT_TRUE(clipper->hasContent());

    clipper->onEnter();
    clipper->onEnterTransitionDidFinish();
    EXPECT_TRUE(first->isRunning());
    EXPECT_EQ(namesOf(log, "onEnter"), (std::vector<std::string>{"child", "first"})) << "node first, then stencil";

    log.clear();
    clipper->setStencil(first);
    EXPECT_TRUE(log.empty()) << "the same stencil changes nothing";

    // Replacing a running stencil: the old one leaves, the new one enters.
    test::RecordingNode* second = node("second");
    clipper->setStencil(second);
    EXPECT_EQ(log, (test::CallLog{"first:onExitTransitionDidStart", "first:onExit", "second:onEnter",
                                  "second:onEnterTransitionDidFinish"}));
    EXPECT_FALSE(first->isRunning());
    EXPECT_EQ(first->getReferenceCount(), 1u) << "released";

    log.clear();
    clipper->onExitTransitionDidStart();
    clipper->onExit();
    EXPECT_EQ(namesOf(log, "onExit"), (std::vector<std::string>{"second", "child"})) << "stencil first";
    EXPECT_FALSE(second->isRunning());

    clipper->setCameraMask(4);
    EXPECT_EQ(second->getCameraMask(), 4);

    // The stencil is visited inside the node's visit, so neither the node
    // nor an ancestor can be its stencil.
    Node* parent = Node::create();
    parent->addChild(clipper);
    clipper->setStencil(clipper);
    clipper->setStencil(parent);
    EXPECT_EQ(clipper->getStencil(), second);

    clipper->setStencil(nullptr);
    EXPECT_EQ(clipper->getStencil(), nullptr);
    EXPECT_EQ(second->getReferenceCount(), 1u);

    clipper->setInverted(true);
    EXPECT_TRUE(clipper->isInverted());
    clipper->setAlphaThreshold(0.25f);
    EXPECT_FLOAT_EQ(clipper->getAlphaThreshold(), 0.25f);
}

// --- drawn for real -------------------------------------------------------------

class ClippingNodeRenderTest : public test::DrawSceneTest
{
protected:
    // A clipping node whose stencil is the square (x0, y0)..(x1, y1) and
    // whose child is a full-surface layer of `color`.
    static ClippingNode* clipperOver(float x0, float y0, float x1, float y1, const Color4B& color)
    {
        ClippingNode* clipper = ClippingNode::create(test::rectangleNode(x0, y0, x1, y1, Color4F(1, 1, 1, 1)));
        clipper->addChild(LayerColor::create(color, test::kDrawSurfaceSize, test::kDrawSurfaceSize));
        return clipper;
    }

    struct StencilState
    {
        GLboolean enabled;
        GLint func, ref, valueMask, writeMask, fail, depthFail, depthPass;
        GLboolean depthWrite;
        bool operator==(const StencilState&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const StencilState& s)
        {
            return out << "enabled " << int(s.enabled) << std::hex << " func 0x" << s.func << " ref " << s.ref
                       << " value mask 0x" << s.valueMask << " write mask 0x" << s.writeMask << " ops 0x" << s.fail
                       << " 0x" << s.depthFail << " 0x" << s.depthPass << std::dec << " depth write "
                       << int(s.depthWrite);
        }
    };
    static StencilState stencilState()
    {
        StencilState s{};
        s.enabled = glIsEnabled(GL_STENCIL_TEST);
        glGetIntegerv(GL_STENCIL_FUNC, &s.func);
        glGetIntegerv(GL_STENCIL_REF, &s.ref);
        glGetIntegerv(GL_STENCIL_VALUE_MASK, &s.valueMask);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &s.writeMask);
        glGetIntegerv(GL_STENCIL_FAIL, &s.fail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &s.depthFail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &s.depthPass);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthWrite);
        return s;
    }
};

TEST_F(ClippingNodeRenderTest, ChildrenShowInsideTheStencilOrOutsideWhenInverted)
{
    Scene* scene = Scene::create();
    ClippingNode* clipper = clipperOver(16, 16, 48, 48, Color4B(255, 0, 0, 255));
    scene->addChild(clipper);
    director->runWithScene(scene);

    // What a frame leaves without clipping, plus a state of our own, for the
    // clipping to put back.
    clipper->setVisible(false);
    director->mainLoop();
    clipper->setVisible(true);
    glStencilFunc(GL_LEQUAL, 3, 0x7F);
    glStencilOp(GL_KEEP, GL_INCR, GL_DECR);
    const StencilState before = stencilState();

    director->mainLoop();
    expectPixel(32, 32, kRed, "inside the stencil");
    expectPixel(16, 47, kRed, "inside, at the stencil's corner");
    expectPixel(8, 8, kBlack, "outside the stencil");
    expectPixel(50, 32, kBlack, "outside, right");
    EXPECT_EQ(stencilState(), before) << "stencil and depth-write state restored";
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), -1);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 3) << "reset quad, stencil, child";

    clipper->setInverted(true);
    director->mainLoop();
    expectPixel(32, 32, kBlack, "inverted: inside the stencil");
    expectPixel(8, 8, kRed, "inverted: outside");
    expectPixel(50, 32, kRed, "inverted: outside, right");
    EXPECT_EQ(stencilState(), before);

    // Without children nothing is drawn, not even the stencil.
    clipper->removeAllChildren();
    director->mainLoop();
    expectPixel(8, 8, kBlack, "no children");
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ClippingNodeRenderTest, NestedClippingShowsOnlyWhereEveryStencilDrew)
{
    Scene* scene = Scene::create();
    // Outer: the left part x < 40, with a green child.
    ClippingNode* outer = clipperOver(0, 0, 40, 64, Color4B(0, 255, 0, 255));
    // Inner, inside the outer: the right part x >= 24, with a red child.
    outer->addChild(clipperOver(24, 0, 64, 64, Color4B(255, 0, 0, 255)));
    scene->addChild(outer);
    director->runWithScene(scene);

    outer->setVisible(false);
    director->mainLoop();
    outer->setVisible(true);
    const StencilState before = stencilState();
    director->mainLoop();
    expectPixel(10, 32, kGreen, "outer only");
    expectPixel(32, 32, kRed, "both stencils");
    expectPixel(50, 32, kBlack, "inner only: clipped by the outer");
    EXPECT_EQ(stencilState(), before);
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), -1);

    // Inverted inner: red where the outer drew and the inner did not.
    static_cast<ClippingNode*>(outer->getChildren().at(1))->setInverted(true);
    director->mainLoop();
    expectPixel(10, 32, kRed, "outer, outside the inverted inner");
    expectPixel(32, 32, kGreen, "inside the inverted inner");
    expectPixel(50, 32, kBlack, "outside the outer");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ClippingNodeRenderTest, LevelsBeyondTheStencilBitsClipNothingOfTheirOwn)
{
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    ASSERT_EQ(bits, 8);

    // Eight levels over the square 16..48; a ninth with a small stencil and
    // a red child inside them all.
    Scene* scene = Scene::create();
    Node* parent = scene;
    for (int level = 0; level < 8; ++level) {
        ClippingNode* clipper = ClippingNode::create(test::rectangleNode(16, 16, 48, 48, Color4F(1, 1, 1, 1)));
        parent->addChild(clipper);
        parent = clipper;
    }
    ClippingNode* ninth = clipperOver(30, 30, 34, 34, Color4B(255, 0, 0, 255));
    parent->addChild(ninth);
    director->runWithScene(scene);

    testing::internal::CaptureStdout();
    director->mainLoop();
    director->mainLoop();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("ClippingNode: nesting level 9 needs more than the 8 stencil bits"), std::string::npos)
        << output;
    EXPECT_EQ(output.find("nesting level 9", output.find("nesting level 9") + 1), std::string::npos)
        << "logged once";

    expectPixel(32, 32, kRed, "inside every stencil");
    expectPixel(20, 20, kRed, "outside the ninth stencil: the ninth level does not clip");
    expectPixel(8, 8, kBlack, "outside the eight stencils");
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), -1);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));

    // The ninth level's stencil draws no colour: a full blue stencil over a
    // small red child leaves the rest of the square black.
    ninth->setStencil(test::rectangleNode(0, 0, 64, 64, Color4F(0, 0, 1, 1)));
    ninth->removeAllChildren();
    ninth->addChild(test::rectangleNode(30, 30, 34, 34, Color4F(1, 0, 0, 1)));
    director->mainLoop();
    expectPixel(20, 20, kBlack, "ninth stencil invisible");
    expectPixel(32, 32, kRed, "ninth child");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// size x size white texels: the first `opaqueColumns` columns opaque, the
// rest with alpha `alpha`.
Texture2D* alphaTexture(int size, int opaqueColumns, uint8_t alpha)
{
    std::vector<uint8_t> texels(static_cast<size_t>(size * size * 4), 255);
    for (int y = 0; y < size; ++y)
        for (int x = opaqueColumns; x < size; ++x)
            texels[static_cast<size_t>((y * size + x) * 4 + 3)] = alpha;
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture->initWithData(texels.data(), static_cast<ssize_t>(texels.size()), Texture2D::PixelFormat::RGBA8888,
                               size, size, Size(static_cast<float>(size), static_cast<float>(size)))) {
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

// A clipping node with threshold `threshold`, an 8 x 8 sprite of texture
// alpha 0.7 centred on `at` as stencil, and a red child over the surface.
ClippingNode* translucentClipper(const Vec2& at, float threshold)
{
    Sprite* stencil = Sprite::createWithTexture(alphaTexture(8, 0, 179));
    stencil->setPosition(at);
    ClippingNode* clipper = ClippingNode::create(stencil);
    clipper->setAlphaThreshold(threshold);
    clipper->addChild(LayerColor::create(Color4B(255, 0, 0, 255), test::kDrawSurfaceSize, test::kDrawSurfaceSize));
    return clipper;
}

TEST_F(ClippingNodeRenderTest, AlphaThresholdKeepsOnlyTheStencilsOpaqueTexels)
{
    // The left half opaque, the right half transparent.
    Texture2D* texture = alphaTexture(32, 16, 0);
    ASSERT_NE(texture, nullptr);
    Sprite* stencil = Sprite::createWithTexture(texture);
    ASSERT_NE(stencil, nullptr);
    stencil->setPosition(Vec2(32, 32)); // covers 16..48
    GLProgram* spriteProgram = stencil->getGLProgram();

    Scene* scene = Scene::create();
    ClippingNode* clipper = ClippingNode::create(stencil);
    clipper->addChild(LayerColor::create(Color4B(255, 0, 0, 255), test::kDrawSurfaceSize, test::kDrawSurfaceSize));
    scene->addChild(clipper);
    // Two more, whose stencils differ only in threshold: each draws with
    // its own, though they share the alpha-test program.
    scene->addChild(translucentClipper(Vec2(56, 56), 0.5f));
    scene->addChild(translucentClipper(Vec2(56, 8), 0.9f));
    director->runWithScene(scene);

    director->mainLoop();
    expectPixel(56, 56, kRed, "alpha 0.7 above threshold 0.5");
    expectPixel(56, 8, kBlack, "alpha 0.7 not above threshold 0.9");
    expectPixel(20, 32, kRed, "threshold 1: opaque half");
    expectPixel(44, 32, kRed, "threshold 1: the transparent half counts too");
    expectPixel(8, 32, kBlack, "outside the quad");

    clipper->setAlphaThreshold(0.5f);
    director->mainLoop();
    expectPixel(20, 32, kRed, "threshold 0.5: opaque half");
    expectPixel(44, 32, kBlack, "threshold 0.5: transparent half cut");
    EXPECT_EQ(stencil->getGLProgram(),
              GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV));

    clipper->setInverted(true);
    director->mainLoop();
    expectPixel(20, 32, kBlack, "inverted: the opaque texels are cut out");
    expectPixel(44, 32, kRed, "inverted: transparent half shows");
    expectPixel(8, 32, kRed, "inverted: outside the quad");

    clipper->setAlphaThreshold(1.0f);
    EXPECT_EQ(stencil->getGLProgram(), spriteProgram) << "the program it had when set";
    director->mainLoop();
    expectPixel(44, 32, kBlack, "inverted, threshold 1: the whole quad cut out");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
} // namespace ember
