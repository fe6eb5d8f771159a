// Layouts drawn for real into the offscreen surface: nested clipping by the
// scissor box and by the stencil buffer, and a box in view coordinates.
#include <gtest/gtest.h>

#include "ember/2d/Layer.h"
#include "ember/2d/Scene.h"
#include "ember/platform/GLView.h"
#include "ember/ui/Layout.h"
#include "ember/ui/WidgetUtils.h"
#include "support/HeadlessScene.h"

namespace ember {
namespace {

using test::kBlack;
using test::kGreen;
using test::kRed;
using ui::Layout;

Layout* clipper(Layout::ClippingType type, const Vec2& at, const Size& size)
{
    Layout* layout = Layout::create();
    layout->setContentSize(size);
    layout->setPosition(at);
    layout->setClippingType(type);
    layout->setClippingEnabled(true);
    return layout;
}

class LayoutDrawTest : public test::DrawSceneTest
{
protected:
    // outer clips (8, 8)-(48, 48); inner, at (16, 16) inside it, clips
    // (24, 24)-(64, 64) of the world. Red fills outer, green fills inner,
    // each larger than its clip.
    void drawNested(Layout::ClippingType type)
    {
        Scene* scene = Scene::create();
        Layout* outer = clipper(type, Vec2(8, 8), Size(40, 40));
        scene->addChild(outer);
        outer->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 64, 64));
        Layout* inner = clipper(type, Vec2(16, 16), Size(40, 40));
        inner->setLocalZOrder(1);
        outer->addChild(inner);
        inner->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 64, 64));
        director->runWithScene(scene);
        director->mainLoop();
    }

    void expectNested(const char* how)
    {
        expectPixel(4, 4, kBlack, how);
        expectPixel(12, 12, kRed, how);
        expectPixel(20, 40, kRed, how);
        expectPixel(30, 30, kGreen, how);
        expectPixel(46, 46, kGreen, how);
        expectPixel(52, 30, kBlack, how);  // inner's own area, beyond outer
        expectPixel(56, 56, kBlack, how);
    }
};

TEST_F(LayoutDrawTest, NestedScissorLayoutsClipToTheirIntersection)
{
    drawNested(Layout::ClippingType::SCISSOR);
    expectNested("scissor");
}

TEST_F(LayoutDrawTest, NestedStencilLayoutsClipToTheirIntersection)
{
    drawNested(Layout::ClippingType::STENCIL);
    expectNested("stencil");
}

TEST_F(LayoutDrawTest, ABoxInViewCoordinatesHasItsOriginTopLeftInFramePixels)
{
    // A 960 x 640 design shown in a 1920 x 1280 frame: twice as large.
    view->setFrameSize(1920.0f, 1280.0f);
    view->setDesignResolutionSize(960.0f, 640.0f, ResolutionPolicy::SHOW_ALL);
    ASSERT_EQ(director->getWinSize(), Size(960.0f, 640.0f));
    Node* whole = Node::create();
    whole->setContentSize(Size(960.0f, 640.0f));
    EXPECT_EQ(ui::WidgetUtils::convertBoundingBoxToScreen(whole), Rect(0, 0, 1920, 1280));

    Node* corner = Node::create();
    corner->setContentSize(Size(100.0f, 50.0f));
    corner->setPosition(Vec2(10.0f, 590.0f));
    EXPECT_EQ(ui::WidgetUtils::convertBoundingBoxToScreen(corner), Rect(20, 0, 200, 100)) << "top left";
}

} // namespace
} // namespace ember
