#include "game/app/AppDelegate.h"

#include <cstdlib>
#include <utility>

#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/console/ConsoleCommands.h"
#include "ember/base/EventListenerCustom.h"
#include "ember/base/Log.h"
#include "ember/platform/Device.h"
#include "ember/platform/FrameOwner.h"
#include "ember/platform/GLView.h"
#include "ember/platform/linux/GLViewImpl.h"
#include "ember/ui/UiListingFile.h"
#include "ember/ui/linux/BrowserLauncher.h"
#include "game/app/DesignResolution.h"
#include "game/app/GameScreens.h"
#include "game/battle/screen/BattleScene.h"
#include "game/model/GameData.h"
#include "game/model/GameRandom.h"
#include "game/party/FormationScene.h"
#include "game/platform/GameKitWrapper.h"
#include "game/platform/UsageReports.h"
#include "game/router/ScreenRouter.h"
#include "game/save/SaveFiles.h"

namespace {

// The window's title.
constexpr const char* kViewName = "Tarvossa 2";

} // namespace

AppDelegate::AppDelegate(LaunchOptions options, SeedClock clock, GameServices* services)
    : _options(std::move(options)), _clock(clock ? std::move(clock) : [] { return std::time(nullptr); }),
      _services(services ? services : &_shellServices)
{}

AppDelegate::~AppDelegate()
{
    if (&gameServices() == &_shellServices) setGameServices(nullptr);
    // The steady clock lives here; a director that outlives the game goes
    // back to its own.
    if (_options.steadyFrames) {
        if (auto* director = dynamic_cast<ember::Director*>(ember::FrameOwner::get())) director->setTimeSource({});
    }
}

int AppDelegate::runGame()
{
    Application::run();
    // A launch that failed after its view was installed left the director
    // without the frame that purges it.
    if (ember::FrameOwner* owner = ember::FrameOwner::get(); owner && owner->getOpenGLView()) {
        owner->end();
        owner->mainLoop();
    }
    if (&gameServices() == &_shellServices) setGameServices(nullptr);
    return _exitCode;
}

void AppDelegate::initGLContextAttrs()
{
    // 32-bit colour, and a 24-bit depth buffer with 8 bits of stencil.
    ember::GLContextAttrs attributes {8, 8, 8, 8, 24, 8};
    ember::GLView::setGLContextAttrs(attributes);
}

bool AppDelegate::applicationDidFinishLaunching()
{
    // Before anything asks for sound, the game service or the usage reports.
    setGameServices(_services);
    // Before anything reads or writes a file of the game.
    if (!holdSaveFolder()) {
        _exitCode = kExitSaveFolderInUse;
        return false;
    }
    _seed = _options.seed ? *_options.seed : static_cast<std::uint32_t>(_clock());
    GameRandom::shared().seed(_seed);
    registerGameScreens();

    // The settings and the data tables; the game cannot run without them.
    GameData* gameData = GameData::getInstance();
    if (!gameData->dataTablesLoaded()) {
        ember::log("ostrevan: %s", gameData->dataTablesError().c_str());
        // Started from a desktop, the log is seen by no one. Plain English:
        // the game's own texts are among what could not be read.
        if (!_options.headless) {
            gameServices().showStartupNotice(kViewName, "The game cannot read its data:\n" +
                                                            gameData->dataTablesError() +
                                                            ".\nInstall the game again, then start it.");
        }
        _exitCode = 1;
        return false;
    }
    if (!installView()) {
        _exitCode = 1;
        return false;
    }

    ember::Director* director = ember::Director::getInstance();
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0f / 60.0f);
    ember::GLView* view = director->getOpenGLView();
    const ember::Size design = designResolutionFor(view->getFrameSize());
    view->setDesignResolutionSize(design.width, design.height, ember::ResolutionPolicy::SHOW_ALL);
    ember::Device::setKeepScreenOn(true);

    ember::Scene* first = createScreen(ScreenId::Logo);
    if (!first) {
        _exitCode = 1;
        return false;
    }
    director->runWithScene(first);
    if (!_options.uiDump.empty()) ember::ui::inspector::enableListingFile(_options.uiDump);
    countFrames();

    initAnalyticsTracker();
    GameKitWrapper().authenticateLocalPlayer();
    return true;
}

bool AppDelegate::holdSaveFolder()
{
    const std::string folder = getSaveFolder();
    if (folder.empty()) return true;
    ember::platform::makeDirectories(folder);
    std::string detail;
    // Nothing the debug console uploads lands among the saves.
    ember::ConsoleCommands::protectFolderFromUploads(folder);
    std::string notice;
    switch (_saveFolderLock.take(saveFolderLockPath(), &detail)) {
    case ember::platform::FileLock::Outcome::kTaken:
        return true;
    case ember::platform::FileLock::Outcome::kFailed:
        // Unlocked, a second copy on the folder could not be stopped, and
        // the last one to save would overwrite the other's progress.
        ember::log("ostrevan: the save folder %s cannot be locked (%s); the game does not start, so that no other "
                   "copy could overwrite its progress",
                   folder.c_str(), detail.c_str());
        notice = "The game cannot lock its save folder:\n" + saveFolderLockPath() + "\n(" + detail +
                 ").\nMake that file yours, or remove it, then start the game again.";
        break;
    case ember::platform::FileLock::Outcome::kHeldElsewhere:
        ember::log("ostrevan: another copy of the game%s runs on the save folder %s; this one does not start, so "
                   "that neither overwrites the other's progress",
                   detail.empty() ? "" : (" (" + detail + ")").c_str(), folder.c_str());
        notice = "The game is already running with this save folder.\n"
                 "Close the other copy, then start the game again.";
        break;
    }
    // Before the game's texts are read: plain English.
    if (!_options.headless) gameServices().showStartupNotice(kViewName, notice);
    return false;
}

bool AppDelegate::installView()
{
    ember::Director* director = ember::Director::getInstance();
    // Tests install a view of their own.
    if (director->getOpenGLView()) return true;
    std::string error;
    ember::GLViewImpl* view = _options.headless
        ? ember::GLViewImpl::createHeadless(kViewName, _options.width, _options.height, &error)
        : ember::GLViewImpl::createWithRect(kViewName,
                                            ember::Rect(-1.0f, -1.0f, static_cast<float>(_options.width),
                                                        static_cast<float>(_options.height)),
                                            &error);
    if (!view) {
        ember::log("ostrevan: %s", error.c_str());
        if (!_options.headless) ember::log("ostrevan: without a display, try --headless --frames N");
        return false;
    }
    const std::string driver = view->getVideoDriverName();
    const char* forcedDriver = std::getenv("SDL_VIDEODRIVER");
    const bool driverChosen = forcedDriver && *forcedDriver;
    if (!_options.headless && (driver == "offscreen" || driver == "dummy") && !driverChosen) {
        ember::log("ostrevan: no display to show a window on; try --headless --frames N");
        view->end();
        return false;
    }
    director->setOpenGLView(view);
    ember::log("ostrevan: %s", _options.headless ? "headless" : ("window (" + driver + ")").c_str());
    return true;
}

void AppDelegate::countFrames()
{
    ember::Director* director = ember::Director::getInstance();
    if (_options.steadyFrames) {
        // The battle measures its steps by the frame's time; on a machine too
        // busy to keep up, long frames would fight another battle. Here the
        // game's time moves on by one frame interval a drawn frame. Counted
        // by the director's own frames: a transition turns the event
        // dispatcher off, and the clock must go on through it.
        _steadyNow = ember::Director::Clock::now();
        _steadyFrame = director->getTotalFrames();
        director->setTimeSource([this, director] {
            const unsigned int frames = director->getTotalFrames();
            _steadyNow += (frames - _steadyFrame) * std::chrono::duration_cast<ember::Director::Clock::duration>(
                std::chrono::duration<double>(director->getAnimationInterval()));
            _steadyFrame = frames;
            return _steadyNow;
        });
    }
    ember::EventDispatcher* dispatcher = director->getEventDispatcher();
    dispatcher->addCustomEventListener(ember::Director::EVENT_AFTER_DRAW, [this](ember::EventCustom*) {
        ++_framesDrawn;
        if (_options.frames > 0 && _framesDrawn == _options.frames) ember::Director::getInstance()->end();
    });
    // Screens clear their listeners as they leave; the count goes on.
    dispatcher->keepThroughRemoveAll(ember::Director::EVENT_AFTER_DRAW);
}

void AppDelegate::applicationDidEnterBackground()
{
    ember::Director::getInstance()->stopAnimation();
    gameServices().pauseMusic();
    gameServices().pauseAllEffects();
    // A fight pauses and stays paused until the player goes on. Levels a
    // held button bought are saved, as its release would have: a game
    // closed in the background keeps them.
    pauseBattleForBackground();
    saveHeldLevelsForBackground();
}

void AppDelegate::applicationWillEnterForeground()
{
    ember::Director::getInstance()->startAnimation();
    // The effects follow the music switch too.
    if (GameData::getInstance()->bgmOn) {
        gameServices().resumeMusic();
        gameServices().resumeAllEffects();
    } else {
        gameServices().pauseMusic();
        gameServices().pauseAllEffects();
    }
}

bool AppDelegate::openURL(const std::string& url)
{
    return ember::ui::browser::openInBrowser(url);
}
