// The shades that hold a pop-up and the option panel over their screen,
// with the content pack's pictures, at each window shape the game lays its
// screens out for (the 853-point design of 5:4 and the 1,517-point one of
// 21:9 among them): ten times their picture's width and eight times its
// height, and that covers the whole visible area from its centre. (The
// region map's backdrop is checked with the rest of the region map.)
#include <gtest/gtest.h>

#include "ember/2d/Scene.h"
#include "game/NodeLayoutSupport.h"
#include "game/model/GameData.h"
#include "game/shell/ShellTestSupport.h"
#include "game/ui/OptionLayer.h"
#include "game/ui/PopupLayer.h"

namespace screenshade {

class ScreenShadeTest : public shelltest::WindowSizeTest
{
};

TEST_P(ScreenShadeTest, ThePopUpsAndTheOptionPanelsShadeCoverTheWindowAtTenByEight)
{
    const ember::Vec2 centre(design.width / 2, design.height / 2);
    ember::Scene* scene = ember::Scene::create();
    OptionLayer* option = OptionLayer::create();
    ASSERT_NE(option, nullptr);
    option->setPosition(centre);
    scene->addChild(option, 200);
    PopupLayer* popup = PopupLayer::createNotice("A notice", "OK", [](ember::Ref*) {}, true);
    ASSERT_NE(popup, nullptr);
    popup->setPosition(centre);
    scene->addChild(popup, 1000);
    director->runWithScene(scene);
    frame();
    option->showOption(true, false);
    runFor(0.6);

    // The dim picture is made wide enough for the 21:9 design: ten by eight
    // at every window shape here.
    for (const ember::Node* shade : {static_cast<const ember::Node*>(popup->popLayerBG),
                                     static_cast<const ember::Node*>(option->touchBlocker())}) {
        ASSERT_NE(shade, nullptr);
        EXPECT_EQ(shade->getScaleX(), 10.0f);
        EXPECT_EQ(shade->getScaleY(), 8.0f);
    }
    nodelayout::expectShadeCoversAtTenByEight("pop-up dim", popup->popLayerBG, design);
    nodelayout::expectShadeCoversAtTenByEight("option shade", option->touchBlocker(), design);
}

const ember::Size kShadeWindows[] = {{960, 640}, {1024, 768}, {1136, 640}, {1280, 1024}, {2560, 1080}};

INSTANTIATE_TEST_SUITE_P(WindowShapes, ScreenShadeTest, ::testing::ValuesIn(kShadeWindows), shelltest::windowSizeName);

} // namespace screenshade
