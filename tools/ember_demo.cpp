// The engine on the desktop until the game can start on its own: a window
// with a scene of coloured layers in motion. Escape or closing the window
// ends it. `--headless --frames N` draws N frames without a display and
// exits, for machines with no screen.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Layer.h"
#include "ember/2d/Scene.h"
#include "ember/base/EventListenerCustom.h"
#include "ember/base/EventListenerKeyboard.h"
#include "ember/base/EventListenerTouch.h"
#include "ember/base/Touch.h"
#include "ember/base/Version.h"
#include "ember/platform/Application.h"
#include "ember/platform/linux/GLViewImpl.h"

namespace {

using namespace ember;

constexpr float kDesignWidth = 960.0f;
constexpr float kDesignHeight = 640.0f;

struct Options
{
    bool headless = false;
    long frames = 0;  // 0: until closed
};

void printUsage()
{
    std::fprintf(stderr, "usage: ember-demo [--headless --frames N]\n");
}

// False on anything it does not understand.
bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--headless") == 0) options.headless = true;
        else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
        {
            char* end = nullptr;
            errno = 0;
            const long frames = std::strtol(argv[++i], &end, 10);
            if (errno != 0 || end == argv[i] || *end != '\0' || frames <= 0) return false;
            options.frames = frames;
        }
        else return false;
    }
    // Without a display nothing would ever close the run.
    return !options.headless || options.frames > 0;
}

// A square that drifts, swings and pulses for ever.
LayerColor* makeDancer(const Color4B& color, const Vec2& position, float size, float period)
{
    LayerColor* square = LayerColor::create(color, size, size);
    square->setIgnoreAnchorPointForPosition(false);
    square->setAnchorPoint(Vec2(0.5f, 0.5f));
    square->setPosition(position);
    auto* drift = MoveBy::create(period, Vec2(260.0f, 0.0f));
    auto* fade = FadeTo::create(period / 2.0f, 90);
    auto* unfade = FadeTo::create(period / 2.0f, 255);
    square->runAction(RepeatForever::create(Sequence::create(drift, drift->reverse())));
    square->runAction(RepeatForever::create(Sequence::create(fade, unfade)));
    square->runAction(RepeatForever::create(
        Sequence::create(RotateTo::create(period / 2.0f, 45.0f), RotateTo::create(period / 2.0f, -45.0f))));
    return square;
}

Scene* makeScene()
{
    Scene* scene = Scene::create();
    scene->addChild(LayerGradient::create(Color4B(20, 24, 60, 255), Color4B(90, 30, 80, 255), Vec2(0.0f, -1.0f)));

    // A band that breathes across the middle.
    LayerColor* band = LayerColor::create(Color4B(250, 200, 60, 255), kDesignWidth, 80.0f);
    band->setPosition(Vec2(0.0f, kDesignHeight / 2.0f - 40.0f));
    band->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(1.5f, 1.0f, 0.4f), ScaleTo::create(1.5f, 1.0f, 1.0f))));
    scene->addChild(band);

    scene->addChild(makeDancer(Color4B(230, 70, 70, 255), Vec2(200.0f, 480.0f), 120.0f, 2.0f));
    scene->addChild(makeDancer(Color4B(70, 200, 120, 255), Vec2(300.0f, 160.0f), 90.0f, 3.0f));
    scene->addChild(makeDancer(Color4B(80, 140, 240, 255), Vec2(620.0f, 320.0f), 150.0f, 4.0f));

    // A touch (or click) sends a small square jumping from where it landed.
    auto* touches = EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [scene](Touch* touch, Event*) {
        LayerColor* spark = LayerColor::create(Color4B(255, 255, 255, 255), 30.0f, 30.0f);
        spark->setPosition(touch->getLocation() - Vec2(15.0f, 15.0f));
        spark->runAction(Sequence::create(JumpBy::create(0.8f, Vec2(0.0f, 0.0f), 120.0f, 1), FadeOut::create(0.4f),
                                          CallFuncN::create([](Node* node) { node->removeFromParent(); })));
        scene->addChild(spark);
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, scene);
    return scene;
}

class DemoApplication : public Application
{
public:
    explicit DemoApplication(const Options& options)
        : _options(options)
    {
    }

    bool applicationDidFinishLaunching() override
    {
        std::string error;
        GLViewImpl* view = _options.headless
                               ? GLViewImpl::createHeadless("ember demo", static_cast<int>(kDesignWidth),
                                                            static_cast<int>(kDesignHeight), &error)
                               : GLViewImpl::createWithRect("ember demo", Rect(-1, -1, kDesignWidth, kDesignHeight),
                                                            &error);
        if (!view)
        {
            std::fprintf(stderr, "ember-demo: %s\n", error.c_str());
            if (!_options.headless) std::fprintf(stderr, "ember-demo: without a display, try --headless --frames N\n");
            _exitCode = 1;
            return false;
        }
        const std::string driver = view->getVideoDriverName();
        const char* forcedDriver = std::getenv("SDL_VIDEODRIVER");
        const bool driverChosen = forcedDriver && *forcedDriver;
        if (!_options.headless && (driver == "offscreen" || driver == "dummy") && !driverChosen)
        {
            std::fprintf(stderr, "ember-demo: no display to show a window on; try --headless --frames N\n");
            view->end();
            _exitCode = 1;
            return false;
        }

        Director* director = Director::getInstance();
        director->setOpenGLView(view);
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight, ResolutionPolicy::SHOW_ALL);
        director->setAnimationInterval(1.0f / 60.0f);
        director->runWithScene(makeScene());

        EventDispatcher* dispatcher = director->getEventDispatcher();
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [](EventKeyboard::KeyCode code, Event*) {
            if (code == EventKeyboard::KeyCode::KEY_BACK) Director::getInstance()->end();
        };
        dispatcher->addEventListenerWithFixedPriority(keys, 1);
        auto* frameCounter = EventListenerCustom::create(Director::EVENT_AFTER_DRAW, [this](EventCustom*) {
            ++_framesDrawn;
            if (_options.frames > 0 && _framesDrawn == _options.frames) Director::getInstance()->end();
        });
        dispatcher->addEventListenerWithFixedPriority(frameCounter, 1);

        _mode = _options.headless ? "headless" : "window (" + driver + ")";
        std::printf("%s: %s\n", emberVersion(), _mode.c_str());
        return true;
    }
    void applicationDidEnterBackground() override { Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }

    int exitCode() const { return _exitCode; }
    long framesDrawn() const { return _framesDrawn; }
    const std::string& mode() const { return _mode; }

private:
    Options _options;
    int _exitCode = 0;
    long _framesDrawn = 0;
    std::string _mode;
};

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options))
    {
        printUsage();
        return 2;
    }
    DemoApplication app(options);
    app.run();
    if (app.exitCode() != 0) return app.exitCode();
    std::printf("ember-demo: drew %ld frames at %.0fx%.0f design units, %s\n", app.framesDrawn(), kDesignWidth,
                kDesignHeight, app.mode().c_str());
    return 0;
}
