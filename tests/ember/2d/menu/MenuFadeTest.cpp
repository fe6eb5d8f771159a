// A menu fading in over black, drawn: its sprite items fade with it, while
// a toggle passes no colour or opacity on, so the sub-item it shows (also
// one it switches to mid-fade) stays at full strength and untinted.
#include <gtest/gtest.h>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/Layer.h"
#include "ember/2d/Scene.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "support/HeadlessScene.h"

namespace ember {
namespace {

// A 20 x 20 square of one colour: an image that shows the opacity and
// colour it is given.
Node* square(const Color4B& color)
{
    return LayerColor::create(color, 20.0f, 20.0f);
}

MenuItemSprite* button(const Color4B& color)
{
    return MenuItemSprite::createWithCallback(square(color), square(color), nullptr);
}

const Color4B kOpaqueWhite(255, 255, 255, 255);
const Color4B kOpaqueGreen(0, 255, 0, 255);
// The middles of the plain button and of the toggle.
const Vec2 kButtonAt(20.0f, 20.0f), kToggleAt(44.0f, 20.0f);

class MenuFadeTest : public test::DrawSceneTest
{
protected:
    void SetUp() override
    {
        test::DrawSceneTest::SetUp();
        if (!view) return;
        useSteppedClock();
        plain = button(kOpaqueWhite);
        plain->setPosition(kButtonAt);
        toggle = MenuItemToggle::createWithCallback(nullptr, button(kOpaqueWhite), button(kOpaqueGreen));
        toggle->setPosition(kToggleAt);
        menu = Menu::create(plain, toggle, nullptr);
        menu->setPosition(Vec2::ZERO);
        Scene* scene = Scene::create();
        scene->addChild(menu);
        director->runWithScene(scene);
        frames(1);
    }

    // The brightness of the channel both squares light: the plain button's
    // and the toggle's.
    int plainLevel() const { return pixel(int(kButtonAt.x), int(kButtonAt.y)).g; }
    int toggleLevel() const { return pixel(int(kToggleAt.x), int(kToggleAt.y)).g; }

    Menu* menu = nullptr;
    MenuItemSprite* plain = nullptr;
    MenuItemToggle* toggle = nullptr;
};

TEST_F(MenuFadeTest, AToggleKeepsItsSubItemAtFullStrengthWhileItsMenuFades)
{
    EXPECT_FALSE(toggle->isCascadeOpacityEnabled());
    EXPECT_FALSE(toggle->isCascadeColorEnabled());

    // As a screen fades its menu in: clear first, then up over a second.
    menu->setOpacity(0);
    frames(1);
    EXPECT_EQ(plainLevel(), 0);
    EXPECT_EQ(toggleLevel(), 255) << "the toggle's sub-item shows whole under a clear menu";

    menu->runAction(FadeTo::create(1.0f, 255));
    frames(30);
    const int halfway = plainLevel();
    EXPECT_GT(halfway, 60);
    EXPECT_LT(halfway, 200);
    EXPECT_EQ(toggleLevel(), 255) << "halfway, the toggle still whole beside the faint button";

    // The other sub-item, shown mid-fade, shows whole as well.
    toggle->setSelectedIndex(1);
    frames(1);
    EXPECT_EQ(pixel(int(kToggleAt.x), int(kToggleAt.y)).r, 0) << "the green sub-item shows";
    EXPECT_EQ(toggleLevel(), 255);
    EXPECT_GT(plainLevel(), halfway);

    frames(40);
    EXPECT_EQ(plainLevel(), 255);
    EXPECT_EQ(toggleLevel(), 255);

    // Tinting the menu tints its sprite item, not the toggle's sub-item.
    menu->setColor(Color3B(128, 128, 128));
    frames(1);
    EXPECT_LT(plainLevel(), 140);
    EXPECT_EQ(toggleLevel(), 255);
}

} // namespace
} // namespace ember
