// Whole frames through the Linux platform layer: Application::run, the frame
// driver on a fake clock, the view polling SDL's queue, and listeners in a
// running scene.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include "FakeFrameClock.h"
#include "ProcessGLContext.h"
#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Layer.h"
#include "ember/2d/Scene.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/EventListenerCustom.h"
#include "ember/base/EventListenerKeyboard.h"
#include "ember/base/EventListenerTouch.h"
#include "ember/base/Touch.h"
#include "ember/platform/Application.h"
#include "ember/platform/linux/EmDirectorCaller.h"
#include "ember/platform/linux/GLViewImpl.h"

namespace ember {
namespace {

using test::FakeFrameClock;

// Runs a scene in the view that `makeView` creates; `onFrame` is called after
// each frame is drawn (before the swap) with the frame's number.
class FrameApplication : public Application
{
public:
    // Returns null on failure and leaves the reason in the string, which ends up in viewError for
    // the skip message.
    std::function<GLViewImpl*(std::string*)> makeView;
    std::function<void(int)> onFrame;
    std::shared_ptr<FakeFrameClock> clock = std::make_shared<FakeFrameClock>();
    std::string viewError;
    GLViewImpl* view = nullptr;
    int frames = 0;
    std::optional<Vec2> touchedAt;
    std::vector<int> keysPressed;

    bool applicationDidFinishLaunching() override
    {
        view = makeView(&viewError);
        if (!view) return false;
        // The application's own reference keeps the view alive after the director has let go of
        // it, so the tests can still query it once run() returns.
        view->retain();
        Director* director = Director::getInstance();
        director->setOpenGLView(view);
        // SHOW_ALL keeps the aspect ratio by taking the smaller scale: 2 for a 96 x 64 frame, and
        // 4/3 for 64 x 48, where 64/48 is less than 48/32.
        view->setDesignResolutionSize(48, 32, ResolutionPolicy::SHOW_ALL);
        // The director and the frame driver must read the same clock, or delta times would not
        // follow the driver's sleeps. The lambda holds its own shared pointer, so the clock lives
        // as long as the time source does.
        director->setTimeSource([clock = clock] { return clock->now(); });
        EmDirectorCaller::sharedDirectorCaller()->setClock(clock);
        director->setAnimationInterval(1.0f / 60.0f);

        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
        director->runWithScene(scene);

        EventDispatcher* dispatcher = director->getEventDispatcher();
        auto* touches = EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [this](Touch* touch, Event*) {
            touchedAt = touch->getLocation();
            return true;
        };
        dispatcher->addEventListenerWithFixedPriority(touches, 1);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](EventKeyboard::KeyCode code, Event*) {
            keysPressed.push_back(static_cast<int>(code));
            // SDL's Escape arrives here as the back key. Ending the director inside a frame lets
            // that frame finish; the purge comes with the next tick.
            if (code == EventKeyboard::KeyCode::KEY_BACK) Director::getInstance()->end();
        };
        dispatcher->addEventListenerWithFixedPriority(keys, 1);
        auto* afterDraw = EventListenerCustom::create(Director::EVENT_AFTER_DRAW, [this](EventCustom*) {
            // Counted after drawing, so input polled in a frame has already reached the listeners
            // above when onFrame sees that frame's number.
            ++frames;
            if (onFrame) onFrame(frames);
        });
        dispatcher->addEventListenerWithFixedPriority(afterDraw, 1);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

    ~FrameApplication() override
    {
        if (view) view->release();
        // Frees the autoreleased objects left by this run, so that they do not stay in the pool
        // into the next test.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
};

// Takes window pixels with the origin at the top left. SDL copies the event into its queue, so a
// local variable is enough.
void pushLeftButtonDown(int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

void pushEscape()
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&event);
}

void pushQuit()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

// The centre pixel of the frame being drawn.
std::vector<uint8_t> centrePixel(GLViewImpl* view)
{
    // Call this from onFrame: after the swap the back buffer's contents are no longer defined.
    // Four bytes hold one RGBA pixel.
    std::vector<uint8_t> pixel(4);
    glReadPixels(static_cast<GLint>(view->getFrameSize().width / 2), static_cast<GLint>(view->getFrameSize().height / 2),
                 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

TEST(GLViewImplFrameTest, HeadlessFramesTakeSyntheticInputUntilTheBackKey)
{
    FrameApplication app;
    app.makeView = [](std::string* error) {
        HeadlessGLContext* context = test::processGLContext(error);
        // Without a context the view is not attempted, and the error already set by the context
        // helper is what the skip message shows.
        return context ? GLViewImpl::createHeadlessWithContext("frames", context, error) : nullptr;
    };
    std::vector<double> frameTimes;
    app.onFrame = [&](int frame) {
        // The touch pushed in frame 2 is handled in frame 3, and the Escape pushed in frame 3 ends
        // the run in frame 4.
        frameTimes.push_back(app.clock->elapsed());
        // Reaches the engine in the next frame's poll.
        if (frame == 2) pushLeftButtonDown(48, 16);
        if (frame == 3) pushEscape();
    };
    EXPECT_EQ(app.run(), 0);
    if (!app.view) GTEST_SKIP() << "no headless GL ES context: " << app.viewError;

    // Pixel (48, 16) of a 96 × 64 frame showing 48 × 32 design units, in
    // the engine's coordinates (origin bottom left).
    ASSERT_TRUE(app.touchedAt.has_value());
    // At scale 2, x is 48 / 2 = 24; y is 16 / 2 = 8 from the top, which is 32 - 8 = 24 from the
    // bottom.
    EXPECT_NEAR(app.touchedAt->x, 24.0f, 0.05f);
    EXPECT_NEAR(app.touchedAt->y, 24.0f, 0.05f);
    EXPECT_EQ(app.keysPressed, (std::vector<int>{6}));
    // The back key arrived in frame 4, which finished; the next tick purged.
    ASSERT_EQ(frameTimes.size(), 4u);
    // The first frame is drawn at once and the others follow one refresh apart, so the fourth
    // comes at 3/60 = 0.05 s.
    for (size_t i = 0; i < frameTimes.size(); ++i) EXPECT_NEAR(frameTimes[i], static_cast<double>(i) / 60.0, 1e-6);
    EXPECT_TRUE(app.view->windowShouldClose());
    EXPECT_FALSE(app.view->isOpenGLReady());
    EXPECT_EQ(EmDirectorCaller::existingDirectorCaller(), nullptr);
}

TEST(GLViewImplFrameTest, AWindowUnderTheOffscreenDriverDrawsAndClosesOnQuit)
{
    const char* previous = std::getenv("SDL_VIDEODRIVER");
    // Copied because setenv may invalidate the pointer from getenv. Afterwards `previous` only
    // tells whether the variable was set.
    const std::string saved = previous ? previous : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Keeps Mesa's driver loaded after SDL lets its own display go.
    test::processGLContext(nullptr);

    FrameApplication app;
    app.makeView = [](std::string* error) { return GLViewImpl::createWithRect("window", Rect(-1, -1, 64, 48), error); };
    std::vector<uint8_t> pixel;
    app.onFrame = [&](int frame) {
        if (frame == 1)
        {
            // Read during the frame, since the window no longer exists when run() returns.
            pixel = centrePixel(app.view);
            pushLeftButtonDown(32, 24);
        }
        if (frame == 2) pushQuit();
    };
    EXPECT_EQ(app.run(), 0);
    // Restored before the skip below, which leaves the function, so later tests get the old
    // setting on both paths.
    if (previous) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_VIDEODRIVER");
    if (!app.view) GTEST_SKIP() << "no window under SDL's offscreen driver: " << app.viewError;

    EXPECT_EQ(app.view->getVideoDriverName(), "");  // ended: the window is gone
    EXPECT_EQ(pixel, (std::vector<uint8_t>{255, 0, 0, 255}));
    ASSERT_TRUE(app.touchedAt.has_value());
    // The scale of 4/3 makes the picture 42.67 pixels high, with bars of 2.67 above and below. So
    // x is 32 / (4/3) = 24, and y is (24 - 2.67) / (4/3) = 16 from the top, also 16 from the
    // bottom.
    EXPECT_NEAR(app.touchedAt->x, 24.0f, 0.05f);
    EXPECT_NEAR(app.touchedAt->y, 16.0f, 0.05f);
    // The quit pushed in frame 2 is polled in frame 3, which is still drawn; no fourth frame
    // follows.
    EXPECT_EQ(app.frames, 3);
    EXPECT_TRUE(app.view->windowShouldClose());
}

} // namespace
} // namespace ember
