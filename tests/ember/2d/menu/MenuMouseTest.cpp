// On the desktop a mouse click is a single touch: the left button pressed
// and released over a menu item activates it, a drag with the button held
// moves the selection, and other buttons do nothing.
#include <gtest/gtest.h>

#include <string>

#include <SDL2/SDL.h>

#include "ember/2d/Scene.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/platform/linux/GLViewImpl.h"
#include "ember/base/AutoreleasePool.h"
#include "support/HeadlessGL.h"
#include "support/HeadlessScene.h"
#include "support/WindowScene.h"

namespace ember {
namespace {

void pushMouse(uint32_t type, uint8_t button, int x, int y)
{
    test::pushMouseEvent(type, x, y, button);
}

class MenuMouseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        HeadlessGLContext* context = test::headlessGLContext(test::kDrawSurfaceSize, test::kDrawSurfaceSize, &error);
        if (!context) GTEST_SKIP() << "no headless GL ES context: " << error;
        view = GLViewImpl::createHeadlessWithContext("menu", context, &error);
        ASSERT_NE(view, nullptr) << error;
        view->retain();
        director = Director::getInstance();
        director->setOpenGLView(view);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

        // Two 20 x 20 buttons: A over (10..30, 10..30), B over (34..54, 10..30)
        // in GL coordinates; the view's y runs down from the top (64 high).
        Scene* scene = Scene::create();
        Menu* menu = Menu::create(button("A", Vec2(20, 20)), button("B", Vec2(44, 20)));
        menu->setPosition(Vec2::ZERO);
        scene->addChild(menu);
        director->runWithScene(scene);
        director->mainLoop();
    }
    void TearDown() override
    {
        if (!view) return;
        Director::destroyInstance();
        view->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    MenuItemSprite* button(const std::string& name, const Vec2& at)
    {
        auto face = [] {
            Node* node = Node::create();
            node->setContentSize(Size(20, 20));
            return node;
        };
        MenuItemSprite* item =
            MenuItemSprite::createWithCallback(face(), face(), [this, name](Ref*) { activated += name; });
        item->setPosition(at);
        return item;
    }

    GLViewImpl* view = nullptr;
    Director* director = nullptr;
    std::string activated;
};

TEST_F(MenuMouseTest, ALeftClickIsOneTouch)
{
    // View (20, 44) is GL (20, 20), over A.
    pushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, 44);
    pushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 20, 44);
    view->pollEvents();
    EXPECT_EQ(activated, "A");

    pushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, 44);
    pushMouse(SDL_MOUSEMOTION, 0, 44, 44);
    pushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 44, 44);
    view->pollEvents();
    EXPECT_EQ(activated, "AB") << "dragged from A onto B";

    pushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 20, 44);
    pushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 20, 44);
    pushMouse(SDL_MOUSEMOTION, 0, 44, 44);
    view->pollEvents();
    EXPECT_EQ(activated, "AB") << "the right button is no touch";
}

} // namespace
} // namespace ember
