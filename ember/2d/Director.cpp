/*
 * Drives the program one frame at a time: mainLoop measures the time passed, runs the scheduler,
 * switches to a pending scene, draws, then empties the autorelease pool. The scene calls only edit
 * the stack and set _nextScene; the switch itself waits for drawScene. init builds the subsystems,
 * reset ends the running scene and the shared caches, and the destructor releases the rest. Once a
 * GL view is set, the window size comes from it, and the projection is built from that size.
 */
#include "ember/2d/Director.h"

#include <climits>
#include <new>

#include "ember/2d/ActionManager.h"
#include "ember/2d/Animation.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Scene.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/2d/TransitionScene.h"
#include "ember/2d/console/ConsoleCommands.h"
#include "ember/2d/text/FontAtlasCache.h"
#include "ember/2d/text/FontFNT.h"
#include "ember/2d/text/FontFreeType.h"
#include "ember/2d/text/LabelAtlas.h"
#include "ember/2d/text/StatsCharacterImage.h"
#include "ember/base/AsyncTaskPool.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/Console.h"
#include "ember/base/EventCustom.h"
#include "ember/base/EventListenerCustom.h"
#include "ember/base/Log.h"
#include "ember/base/Scheduler.h"
#include "ember/base/StringUtils.h"
#include "ember/base/EventListenerCustom.h"
#include "ember/base/Touch.h"
#include "ember/base/Value.h"
#include "ember/math/Colors.h"
#include "ember/math/Vec3.h"
#include "ember/math/Vec4.h"
#include "ember/platform/Application.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/GLView.h"
#include "ember/platform/Image.h"
#include "ember/platform/UserDefault.h"
#include "ember/platform/image/ImageCapabilities.h"
#include "ember/platform/image/NinePatchImageParser.h"
#include "ember/renderer/Configuration.h"
#include "ember/renderer/FrameBuffer.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/GLProgramStateCache.h"
#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/RenderState.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureCache.h"

namespace ember {

namespace {

// Set by getInstance before init and cleared by the destructor. The helpers below read it
// directly, so asking for a conversion or a scale does not create a director.
Director* s_sharedDirector = nullptr;

// Seconds per frame while paused: the frame driver slows to four frames a
// second, since nothing but drawing happens.
constexpr float kPausedAnimationInterval = 1.0f / 4.0f;

// Scenes the stack has room for before it grows.
constexpr size_t kSceneStackReserve = 15;

// Eye distance factor: slightly more than 2 × tan 30°, so the plane z = 0
// shows very nearly the window size.
constexpr float kZEyeDivisor = 1.1566f;

// What the image loaders may keep compressed, from the GL configuration.
ImageCapabilities capabilitiesFromConfiguration()
{
    const Configuration* configuration = Configuration::getInstance();
    ImageCapabilities capabilities;
    if (!configuration) return capabilities;
    capabilities.supportsPVRTC = configuration->supportsPVRTC();
    capabilities.supportsETC = configuration->supportsETC();
    capabilities.supportsS3TC = configuration->supportsS3TC();
    capabilities.supportsATITC = configuration->supportsATITC();
    capabilities.supportsNPOT = configuration->supportsNPOT();
    capabilities.supportsBGRA8888 = configuration->supportsBGRA8888();
    return capabilities;
}

Vec2 viewToGL(const Vec2& viewPoint)
{
    return s_sharedDirector ? s_sharedDirector->convertToGL(viewPoint) : viewPoint;
}

// Nine-patch images measure their insets in points; never creates a director.
float directorContentScaleFactor()
{
    return s_sharedDirector ? s_sharedDirector->getContentScaleFactor() : 1.0f;
}

} // namespace

Director* Director::getInstance()
{
    // The pointer is set before init, so code that asks for the director while init runs gets this
    // same object instead of starting a second one.
    if (!s_sharedDirector)
    {
        auto* director = new (std::nothrow) Director();
        if (!director) return nullptr;
        s_sharedDirector = director;
        // Drawing code, the platform and touches reach the director through
        // these from the start: init already creates nodes and GL objects.
        RenderHost::install(director);
        FrameOwner::install(director);
        Touch::setViewToGLConversion(&viewToGL);
        if (!director->init())
        {
            log("Director: could not create the engine's subsystems");
            // The destructor clears s_sharedDirector and removes the hooks installed above, so the
            // next call tries again from the start.
            delete director;
            return nullptr;
        }
    }
    return s_sharedDirector;
}

void Director::destroyInstance()
{
    // Purges at once, unlike end, which waits for the next mainLoop. Without a director it does
    // nothing and creates none.
    if (s_sharedDirector) s_sharedDirector->purgeDirector();
}

Director::Director() = default;

Director::~Director()
{
    // Also runs for a director whose init stopped half way, so some of these may still be null.
    safeRelease(_FPSLabel);
    safeRelease(_drawnBatchesLabel);
    safeRelease(_drawnVerticesLabel);
    safeRelease(_runningScene);
    destroyTextureCache();
    // Normally ended and dropped by the purge already.
    safeRelease(_openGLView);
    safeRelease(_scheduler);
    safeRelease(_actionManager);
    safeRelease(_defaultFrameBuffer);

    safeRelease(_eventBeforeUpdate);
    safeRelease(_eventAfterUpdate);
    safeRelease(_eventAfterDraw);
    safeRelease(_eventAfterVisit);
    safeRelease(_eventProjectionChanged);
    safeRelease(_eventResetDirector);

    delete _renderer;
    _renderer = nullptr;
    // The commands were built on the console, so they go before it.
    delete _consoleCommands;
    _consoleCommands = nullptr;
    if (_console)
    {
        // The log would otherwise keep a pointer to a deleted console; a different console
        // installed since then stays.
        if (Console::getLogConsole() == _console) Console::setLogConsole(nullptr);
        delete _console;
        _console = nullptr;
    }
    safeRelease(_eventDispatcher);
    // The loaders' hooks read the configuration and this director.
    if (s_sharedDirector == this)
    {
        setImageCapabilitiesProvider(nullptr);
        NinePatchImageParser::setContentScaleFactorProvider(nullptr);
    }
    Configuration::destroyInstance();

    if (s_sharedDirector == this)
    {
        s_sharedDirector = nullptr;
        RenderHost::install(nullptr);
        FrameOwner::install(nullptr);
        Touch::setViewToGLConversion(nullptr);
    }

    for (Scene* scene : _scenesStack) scene->release();
    _scenesStack.clear();
}

void Director::setDefaultValues()
{
    Configuration* configuration = Configuration::getInstance();
    if (!configuration) return;

    // The interval is in seconds per frame: a rate of 60 gives about 0.0167, a rate of 30 about
    // 0.0333.
    const double fps = configuration->getValue("ember.fps", Value(60)).asDouble();
    // A frame rate of 0 or less would give an infinite or negative interval.
    _animationInterval = fps > 0.0 ? static_cast<float>(1.0 / fps) : static_cast<float>(1.0 / 60.0);
    _oldAnimationInterval = _animationInterval;

    _displayStats = configuration->getValue("ember.display_fps", Value(false)).asBool();

    const std::string projection = configuration->getValue("ember.gl.projection", Value("3d")).asString();
    // Any other text matches no branch and leaves the projection as it was.
    if (projection == "3d") _projection = Projection::_3D;
    else if (projection == "2d") _projection = Projection::_2D;
    else if (projection == "custom") _projection = Projection::CUSTOM;

    const std::string pngFormat =
        configuration->getValue("ember.texture.pixel_format_for_png", Value("rgba8888")).asString();
    // Any other text leaves the format as it is.
    if (pngFormat == "rgba8888") Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    else if (pngFormat == "rgba4444") Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    else if (pngFormat == "rgba5551") Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB5A1);

    Image::setPVRImagesHavePremultipliedAlpha(
        configuration->getValue("ember.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool());
}

bool Director::init()
{
    // Each step below that cannot create its part returns false; what exists by then is left for
    // the destructor, which getInstance runs.
    setDefaultValues();

    _runningScene = nullptr;
    _nextScene = nullptr;
    _scenesStack.reserve(kSceneStackReserve);
    _accumDt = 0.0f;
    _frameRate = 0.0f;
    _totalFrames = 0;
    _lastUpdate = now();
    _secondsPerFrame = 1.0f;
    _smoothedSecondsPerFrame = 0.0f;
    _paused = false;
    _purgeDirectorInNextLoop = false;
    _invalid = false;
    _winSizeInPoints = Size::ZERO;
    _openGLView = nullptr;
    _contentScaleFactor = 1.0f;

    _console = new (std::nothrow) Console();
    if (!_console) return false;
    Console::setLogConsole(_console);
    _consoleCommands = new (std::nothrow) ConsoleCommands(*_console);
    if (!_consoleCommands) return false;

    _scheduler = new (std::nothrow) Scheduler();
    _actionManager = new (std::nothrow) ActionManager();
    if (!_scheduler || !_actionManager) return false;
    // Actions step before every other per-frame callback.
    _scheduler->scheduleUpdate(_actionManager, INT_MIN, false);

    _eventDispatcher = new (std::nothrow) EventDispatcher();
    if (!_eventDispatcher) return false;

    _eventAfterDraw = new (std::nothrow) EventCustom(EVENT_AFTER_DRAW);
    _eventAfterVisit = new (std::nothrow) EventCustom(EVENT_AFTER_VISIT);
    _eventBeforeUpdate = new (std::nothrow) EventCustom(EVENT_BEFORE_UPDATE);
    _eventAfterUpdate = new (std::nothrow) EventCustom(EVENT_AFTER_UPDATE);
    _eventProjectionChanged = new (std::nothrow) EventCustom(EVENT_PROJECTION_CHANGED);
    _eventResetDirector = new (std::nothrow) EventCustom(EVENT_RESET);
    // These events carry the director as user data; the reset event carries none and is only
    // checked for null.
    EventCustom* const withDirector[] = {_eventAfterDraw, _eventAfterVisit, _eventBeforeUpdate, _eventAfterUpdate,
                                         _eventProjectionChanged};
    for (EventCustom* event : withDirector)
    {
        if (!event) return false;
        event->setUserData(this);
    }
    if (!_eventResetDirector) return false;

    initTextureCache();
    if (!_textureCache) return false;
    initMatrixStack();

    _renderer = new (std::nothrow) Renderer();
    if (!_renderer) return false;
    RenderState::initialize();
    return true;
}

void Director::initTextureCache()
{
    // A failed allocation leaves null, which init reports as its own failure. The test handed over
    // below captures this director, so destroyTextureCache has to take it away again.
    _textureCache = new (std::nothrow) TextureCache();
    // Building and entering a scene makes a frame long already: a large
    // texture storage then waits for the next frame.
    if (_textureCache) _textureCache->setFrameIsHeavy([this] { return _nextScene != nullptr; });
}

void Director::destroyTextureCache()
{
    // Both reset and the destructor come here; the null left at the end makes the second call do
    // nothing.
    if (!_textureCache) return;
    // The loader stops first. The heavy-frame test is cleared before the release, because another
    // holder could keep the cache alive longer than this director.
    _textureCache->waitForQuit();
    _textureCache->setFrameIsHeavy({});
    _textureCache->release();
    _textureCache = nullptr;
}

// --- frame ------------------------------------------------------------------

void Director::setTimeSource(TimeSource source)
{
    // An empty source goes back to the real clock, since now tests it on each call.
    _timeSource = std::move(source);
    // Measure the next frame against the new clock, not the old one.
    _lastUpdate = now();
}

Director::Clock::time_point Director::now() const
{
    return _timeSource ? _timeSource() : Clock::now();
}

void Director::dispatch(EventCustom* event)
{
    if (_eventDispatcher && event) _eventDispatcher->dispatchEvent(event);
}

void Director::dispatchInput(Event* event)
{
    if (_eventDispatcher && event) _eventDispatcher->dispatchEvent(event);
}

void Director::mainLoop()
{
    if (_purgeDirectorInNextLoop)
    {
        // Cleared first and followed by a return: the purge may delete this director, so no member
        // may be touched after it.
        _purgeDirectorInNextLoop = false;
        purgeDirector();
        return;
    }
    // While stopped there is no update, no drawing and no clearing of the pool.
    if (_invalid) return;

    drawScene();
    // Objects autoreleased during the frame live until here unless something has retained them.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

void Director::drawScene()
{
    // Time is taken once, at the start, so updates, physics and statistics share one _deltaTime.
    // Input comes next, ahead of the updates that may react to it.
    calculateDeltaTime();
    if (_openGLView) _openGLView->pollEvents();

    if (!_paused)
    {
        // While paused, scheduled callbacks stand still, actions included, but scene switches and
        // drawing go on.
        dispatch(_eventBeforeUpdate);
        _scheduler->update(_deltaTime);
        dispatch(_eventAfterUpdate);
    }

    _renderer->clear();
    experimental::FrameBuffer::clearAllFBOs(_renderer);

    // A scene asked for during the updates above is entered and drawn in this same frame. Waiting
    // until here also keeps the old scene from being torn down inside its own update.
    if (_nextScene) setNextScene();

    pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    if (_runningScene)
    {
        _runningScene->stepPhysicsAndNavigation(_deltaTime);
        // Reset before the scene draws, so the counts shown belong to this frame.
        _renderer->clearDrawStats();
        // Without a view (logic-only runs) the scene is still visited through
        // its cameras; GL calls then reach no context.
        _runningScene->render(_renderer, Mat4::IDENTITY, nullptr);
        dispatch(_eventAfterVisit);
    }
    // Comes before render, which executes the commands that the labels add.
    if (_displayStats) showStats();
    _renderer->render();
    // Listeners run after the queued commands have been executed and before the buffers are
    // swapped, with the model-view matrix still pushed.
    dispatch(_eventAfterDraw);
    popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);

    ++_totalFrames;
    if (_openGLView) _openGLView->swapBuffers();

    if (_displayStats)
    {
        // _lastUpdate was set at the start of this frame, so this is the time the frame took, swap
        // included. A tenth of it is blended in: from a smoothed 0.010 s, a frame of 0.020 s gives
        // 0.011 s.
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now() - _lastUpdate).count();
        _secondsPerFrame = 0.9f * _smoothedSecondsPerFrame + 0.1f * static_cast<float>(micros) / 1000000.0f;
        _smoothedSecondsPerFrame = _secondsPerFrame;
    }
}

void Director::calculateDeltaTime()
{
    const Clock::time_point current = now();
    if (_nextDeltaTimeZero)
    {
        // The request holds for one frame. startAnimation and resume make it, so that time spent
        // stopped or paused does not reach the updates as one long step.
        _nextDeltaTimeZero = false;
        _deltaTime = 0.0f;
    }
    else
    {
        // Whole microseconds, truncated; a stall gives its whole length.
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(current - _lastUpdate).count();
        // A clock that stood still or ran backwards gives 0 rather than a negative step; 20000
        // microseconds give 0.02.
        _deltaTime = micros > 0 ? static_cast<float>(micros) / 1000000.0f : 0.0f;
    }
    _lastUpdate = current;
}

// --- animation ----------------------------------------------------------------

void Director::startAnimation()
{
    // Timing starts afresh, and the calling thread is recorded as the main one. Without an
    // Application the interval just stays stored.
    _lastUpdate = now();
    _invalid = false;
    _mainThreadId = std::this_thread::get_id();
    if (Application* application = Application::getInstance()) application->setAnimationInterval(_animationInterval);
    setNextDeltaTimeZero(true);
}

void Director::stopAnimation()
{
    // Only sets the flag that mainLoop tests; scenes and subsystems stay as they are.
    _invalid = true;
}

void Director::setAnimationInterval(float interval)
{
    _animationInterval = interval;
    // A stopped director just keeps the value, and startAnimation passes it on later. A running
    // one restarts, which also makes its next delta 0.
    if (!_invalid)
    {
        // Restarting hands the new interval to the frame driver.
        stopAnimation();
        startAnimation();
    }
}

void Director::pause()
{
    if (_paused) return;
    // Saved before the next line overwrites it. The early return above keeps a second pause from
    // saving the slow interval as the normal one.
    _oldAnimationInterval = _animationInterval;
    setAnimationInterval(kPausedAnimationInterval);
    _paused = true;
}

void Director::resume()
{
    if (!_paused) return;
    // On a stopped director this only stores the interval, so the zero delta is asked for
    // separately below.
    setAnimationInterval(_oldAnimationInterval);
    _paused = false;
    _deltaTime = 0.0f;
    setNextDeltaTimeZero(true);
}

void Director::end()
{
    // The purge waits for the next mainLoop, so a callback of the running scene can call this
    // without its scene being destroyed under it.
    _purgeDirectorInNextLoop = true;
}

void Director::reset()
{
    if (_runningScene)
    {
        _runningScene->onExit();
        _runningScene->cleanup();
        // Gives back the reference taken by setNextScene; the stack's own references go further
        // down.
        _runningScene->release();
    }
    _runningScene = nullptr;
    // Not released: a pending scene is held by the stack, and this pointer adds no reference of
    // its own.
    _nextScene = nullptr;

    // Sent while the listeners are still registered, since they are removed just below.
    dispatch(_eventResetDirector);

    if (_scheduler) _scheduler->unscheduleEverything();
    // Keeps the dispatcher's own internal listeners.
    if (_eventDispatcher) _eventDispatcher->removeAllEventListeners();

    std::vector<Scene*> scenes;
    // Swapped out first, so a scene that calls back into the director while being destroyed finds
    // an empty stack and not one being walked.
    scenes.swap(_scenesStack);
    for (Scene* scene : scenes) scene->release();

    stopAnimation();

    safeRelease(_FPSLabel);
    safeRelease(_drawnBatchesLabel);
    safeRelease(_drawnVerticesLabel);

    FontFNT::purgeCachedData();
    FontAtlasCache::purgeCachedData();
    FontFreeType::shutdownFreeType();
    AnimationCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    GLProgramCache::destroyInstance();
    GLProgramStateCache::destroyInstance();
    // The texture cache's loader thread decodes through the file utilities:
    // it stops before they go.
    if (_textureCache) _textureCache->waitForQuit();
    FileUtils::destroyInstance();
    AsyncTaskPool::destroyInstance();
    UserDefault::destroyInstance();

    // The matrix stacks start over with the GL state cache.
    initMatrixStack();
    GL::invalidateStateCache();
    RenderState::finalize();
    // The listener was removed from the dispatcher above and was not retained when stored, so the
    // pointer must not be kept. Null makes a later setOpenGLView register a new one.
    _configFileLoadedListener = nullptr;

    destroyTextureCache();
}

void Director::purgeDirector()
{
    // Comes before the view ends, so scenes and caches can still free their GL objects.
    reset();
    if (_openGLView)
    {
        _openGLView->end();
        // The reference taken by setOpenGLView.
        _openGLView->release();
        _openGLView = nullptr;
    }
    // Gives up the reference the director was created with. If it is the last, the destructor runs
    // now and the object is gone on return.
    release();
}

// --- scenes -------------------------------------------------------------------

void Director::setNextScene()
{
    // A transition makes the outgoing scene's exit calls and the incoming
    // scene's enter calls itself.
    const bool runningIsTransition = dynamic_cast<TransitionScene*>(_runningScene) != nullptr;
    // Between two plain scenes the old one exits, then the new one enters. From a plain scene to a
    // transition only the transition's enter calls are made here, and from a transition to a plain
    // scene only the transition's exit calls.
    const bool nextIsTransition = dynamic_cast<TransitionScene*>(_nextScene) != nullptr;

    Scene* const outgoing = _runningScene;
    if (!nextIsTransition && outgoing)
    {
        outgoing->onExitTransitionDidStart();
        outgoing->onExit();
        // A scene that another was pushed over comes back later and must keep its actions and
        // schedules; replaced and popped scenes are cleaned up.
        if (_sendCleanupToScene) outgoing->cleanup();
    }
    _runningScene = _nextScene;
    _nextScene = nullptr;
    // This reference is separate from the stack's, so a running scene that is popped or replaced
    // lives on until the switch.
    if (_runningScene) _runningScene->retain();
    // Released after the new scene is held: both may be the same scene.
    if (outgoing) outgoing->release();

    if (!runningIsTransition && _runningScene)
    {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
}

void Director::runWithScene(Scene* scene)
{
    if (!scene)
    {
        log("Director::runWithScene: the scene is null");
        return;
    }
    _sendCleanupToScene = false;
    scene->retain();
    // The stack owns the reference just taken. The scene is entered in the next drawn frame, not
    // here.
    _scenesStack.push_back(scene);
    _nextScene = scene;
    startAnimation();
}

void Director::replaceScene(Scene* scene)
{
    if (!scene)
    {
        log("Director::replaceScene: the scene is null");
        return;
    }
    if (!_runningScene)
    {
        // With nothing running yet this is a first start, so the frame loop has to be started as
        // well.
        runWithScene(scene);
        return;
    }
    if (scene == _nextScene) return;

    if (_nextScene)
    {
        // A scene still pending from earlier in this frame never runs.
        if (_nextScene->isRunning()) _nextScene->onExit();
        _nextScene->cleanup();
        _nextScene = nullptr;
    }

    _sendCleanupToScene = true;
    // Retained before the old top is released, because both may be the same scene.
    scene->retain();
    if (_scenesStack.empty())
    {
        // The stack was emptied by popping its last scene.
        _scenesStack.push_back(scene);
    }
    else
    {
        // Only the top changes: with A and B on the stack, replacing by C leaves A and C, and a
        // later pop returns to A.
        Scene* const replaced = _scenesStack.back();
        _scenesStack.back() = scene;
        replaced->release();
    }
    _nextScene = scene;
}

void Director::pushScene(Scene* scene)
{
    if (!scene)
    {
        log("Director::pushScene: the scene is null");
        return;
    }
    // The scene underneath keeps its place on the stack and is not cleaned up, ready for popScene
    // to bring it back.
    _sendCleanupToScene = false;
    scene->retain();
    _scenesStack.push_back(scene);
    _nextScene = scene;
}

void Director::popScene()
{
    if (_scenesStack.empty())
    {
        log("Director::popScene: there is no scene to pop");
        return;
    }
    Scene* const popped = _scenesStack.back();
    _scenesStack.pop_back();
    // The release below may destroy a scene that was pushed but never run, so it must not stay
    // pending.
    if (popped == _nextScene) _nextScene = nullptr;
    popped->release();

    if (_scenesStack.empty())
    {
        // Only sets a flag: a frame in progress still finishes with the running scene, which has
        // its own reference.
        end();
        return;
    }
    // With A and B on the stack, popping B makes A pending, and B is cleaned up at the switch.
    _sendCleanupToScene = true;
    // Popping a scene pushed in this same frame lands on the running scene:
    // there is nothing to switch to, and switching would exit and clean it up.
    Scene* const top = _scenesStack.back();
    _nextScene = top == _runningScene ? nullptr : top;
}

Vec2 Director::convertToGL(const Vec2& uiPoint) const
{
    const Size design = designSize();
    // A zero size cannot be divided by, so the point comes back as given.
    if (design.width == 0.0f || design.height == 0.0f) return uiPoint;

    Mat4 clipTransform;
    getClipTransform(&clipTransform);
    bool invertible = false;
    const Mat4 inverse = clipTransform.getInversed(&invertible);
    if (!invertible || clipTransform.m[15] == 0.0f) return uiPoint;

    // The clip depth the plane z = 0 lands at.
    const float zClip = clipTransform.m[14] / clipTransform.m[15];
    // Turns a point measured from the top left into clip space, where y points up: at 960 by 640,
    // (0, 0) gives (-1, 1) and (480, 320) gives (0, 0).
    const Vec4 clipPoint(2.0f * uiPoint.x / design.width - 1.0f, 1.0f - 2.0f * uiPoint.y / design.height, zClip, 1.0f);
    Vec4 world;
    inverse.transformVector(clipPoint, &world);
    if (world.w == 0.0f) return uiPoint;
    // The inverse of a perspective transform leaves w different from 1, and dividing by it gives
    // the real position.
    const float inverseW = 1.0f / world.w;
    return Vec2(world.x * inverseW, world.y * inverseW);
}

// --- projection and window ----------------------------------------------------

float Director::getZEye() const
{
    // A height of 640 puts the eye about 553.3 away; with the 60 degree field of view it then sees
    // about 639 units at z = 0.
    return _winSizeInPoints.height / kZEyeDivisor;
}

void Director::setProjection(Projection projection)
{
    const Size size = _winSizeInPoints;
    // Without a window size nothing changes, _projection included.
    if (size.width == 0.0f || size.height == 0.0f) return;

    if (_openGLView) _openGLView->setViewPortInPoints(0.0f, 0.0f, size.width, size.height);

    switch (projection)
    {
    case Projection::_3D:
    {
        const float zEye = getZEye();
        Mat4 perspective;
        Mat4 view;
        // The far plane lies half a window height behind z = 0. At 640 high that is about 553.3 +
        // 320 = 873.3 from the eye, and whatever is farther away is cut off.
        Mat4::createPerspective(60.0f, size.width / size.height, 10.0f, zEye + size.height / 2.0f, &perspective);
        const Vec3 eye(size.width / 2.0f, size.height / 2.0f, zEye);
        const Vec3 centre(size.width / 2.0f, size.height / 2.0f, 0.0f);
        const Vec3 up(0.0f, 1.0f, 0.0f);
        Mat4::createLookAt(eye, centre, up, &view);
        loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, perspective * view);
        loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        break;
    }
    case Projection::_2D:
    {
        Mat4 orthographic;
        // One unit is one point, with the origin at the bottom left, and there is no
        // foreshortening with depth.
        Mat4::createOrthographicOffCenter(0.0f, size.width, 0.0f, size.height, -1024.0f, 1024.0f, &orthographic);
        loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, orthographic);
        loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        break;
    }
    case Projection::CUSTOM:
        // The caller has loaded its own matrices.
        break;
    }

    _projection = projection;
    GL::setProjectionMatrixDirty();
    // Sent last, when the matrices and _projection already agree.
    dispatch(_eventProjectionChanged);
}

Size Director::getWinSizeInPixels() const
{
    // For example, 480 by 320 points at a factor of 2 are 960 by 640 pixels.
    return Size(_winSizeInPoints.width * _contentScaleFactor, _winSizeInPoints.height * _contentScaleFactor);
}

Size Director::getVisibleSize() const
{
    return _openGLView ? _openGLView->getVisibleSize() : Size::ZERO;
}

Vec2 Director::getVisibleOrigin() const
{
    return _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO;
}

void Director::setContentScaleFactor(float scaleFactor)
{
    // A factor of 0 or less would divide sizes by zero or flip them.
    if (!(scaleFactor > 0.0f))
    {
        // The negated test brings NaN here too, since NaN > 0 is false.
        log("Director::setContentScaleFactor: %g is not a positive factor", static_cast<double>(scaleFactor));
        return;
    }
    // Only stored: statistics labels that already exist keep their scale until they are rebuilt.
    _contentScaleFactor = scaleFactor;
}

} // namespace ember

namespace ember {

// --- GL view --------------------------------------------------------------------

Size Director::designSize() const
{
    // The window size follows the view's design resolution; before a view
    // exists it is what launch code set.
    return _openGLView ? _openGLView->getDesignResolutionSize() : _winSizeInPoints;
}

Vec2 Director::convertToUI(const Vec2& glPoint) const
{
    const Size design = designSize();
    Mat4 clipTransform;
    getClipTransform(&clipTransform);
    Vec4 clipPoint;
    // Projects a point of the plane z = 0, the reverse of convertToGL. At 960 by 640, a projected
    // (0, 0) ends at (480, 320) and (-1, 1) at (0, 0), because y is flipped back to run downwards.
    clipTransform.transformVector(Vec4(glPoint.x, glPoint.y, 0.0f, 1.0f), &clipPoint);
    if (clipPoint.w == 0.0f) return glPoint;
    const float inverseW = 1.0f / clipPoint.w;
    const Vec2 ndc(clipPoint.x * inverseW, clipPoint.y * inverseW);
    return Vec2((ndc.x + 1.0f) * 0.5f * design.width, (1.0f - ndc.y) * 0.5f * design.height);
}

void Director::setOpenGLView(GLView* openGLView)
{
    // Setting the same view again does nothing, so its reference is not taken twice.
    if (openGLView == _openGLView) return;

    Configuration* configuration = Configuration::getInstance();
    // Also loads the OES entry points the renderer may use.
    if (configuration) configuration->gatherGPUInfo();
    RenderState::initialize();
    installImageLoaderHooks();

    // The new view is held before the old one goes. Null is accepted and leaves the director
    // without a view but with its last window size.
    if (openGLView) openGLView->retain();
    if (_openGLView) _openGLView->release();
    _openGLView = openGLView;

    if (_openGLView)
    {
        // Must be in place before setGLDefaultValues, whose setProjection returns at once for a
        // zero size.
        _winSizeInPoints = _openGLView->getDesignResolutionSize();
        _isStatusLabelUpdated = true;
        setGLDefaultValues();
    }

    _renderer->initGLView();
    _eventDispatcher->setEnabled(true);

    if (!_configFileLoadedListener)
    {
        // The lighting programs follow the light counts of a loaded
        // configuration file.
        _configFileLoadedListener = EventListenerCustom::create(Configuration::CONFIG_FILE_LOADED, [](EventCustom*) {
            GLProgramCache::getInstance()->reloadDefaultGLProgramsRelativeToLights();
        });
        if (_configFileLoadedListener)
        {
            _eventDispatcher->addEventListenerWithFixedPriority(_configFileLoadedListener, -1);
        }
    }

    if (!_defaultFrameBuffer)
    {
        // Looked up once and then held; setClearColor keeps its colour in step with the
        // renderer's.
        _defaultFrameBuffer = experimental::FrameBuffer::getOrCreateDefaultFBO(_openGLView);
        if (_defaultFrameBuffer)
        {
            _defaultFrameBuffer->retain();
            // Cleared after the renderer each frame: keep the director's colour.
            _defaultFrameBuffer->setClearColor(_renderer->getClearColor());
        }
    }
}

void Director::installImageLoaderHooks()
{
    // These are plain functions not bound to this object: they look up the configuration and the
    // shared director on each call, and the destructor removes them.
    setImageCapabilitiesProvider(&capabilitiesFromConfiguration);
    NinePatchImageParser::setContentScaleFactorProvider(&directorContentScaleFactor);
    if (const Configuration* configuration = Configuration::getInstance())
    {
        Image::setPVRImagesHavePremultipliedAlpha(
            configuration->getValue("ember.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool());
    }
}

void Director::onDesignResolutionChanged(const Size& designResolutionSize)
{
    // The size comes first because setProjection reads it. The flag makes showStats rebuild its
    // labels, which are placed from the visible origin.
    _winSizeInPoints = designResolutionSize;
    _isStatusLabelUpdated = true;
    setProjection(_projection);
}

void Director::setGLDefaultValues()
{
    setAlphaBlending(true);
    setDepthTest(false);
    setProjection(_projection);
}

void Director::setClearColor(const Color4F& clearColor)
{
    _renderer->setClearColor(clearColor);
    if (_defaultFrameBuffer) _defaultFrameBuffer->setClearColor(clearColor);
}

void Director::setDepthTest(bool on)
{
    _renderer->setDepthTest(on);
}

void Director::setAlphaBlending(bool on)
{
    // Colours count as already multiplied by their alpha: 0.5 with alpha 0.5 over 1.0 gives 0.5 +
    // 1.0 × 0.5 = 1.0. When off, the source simply replaces what is there.
    if (on) GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else GL::blendFunc(GL_ONE, GL_ZERO);
}

void Director::setViewport()
{
    if (_openGLView) _openGLView->setViewPortInPoints(0.0f, 0.0f, _winSizeInPoints.width, _winSizeInPoints.height);
}

// --- statistics -------------------------------------------------------------------

void Director::showStats()
{
    if (_isStatusLabelUpdated)
    {
        // A new view or design size sets the flag; the labels are built here, in the next frame
        // drawn with statistics on.
        createStatsLabel();
        _isStatusLabelUpdated = false;
    }
    _accumDt += _deltaTime;
    // Building the labels can fail, for example without a texture, so they are checked on each
    // call.
    if (!_displayStats || !_FPSLabel || !_drawnBatchesLabel || !_drawnVerticesLabel) return;

    // Each frame counts for a tenth: after a steady 1/60 s, one frame of 1/30 s gives about 0.0183
    // s, shown as 54.5 frames a second rather than 30.
    _smoothedStatsDelta = 0.1f * _deltaTime + 0.9f * _smoothedStatsDelta;
    _frameRate = 1.0f / _smoothedStatsDelta;
    // Limits the text to about ten changes per second of _deltaTime.
    if (_accumDt > 0.1f)
    {
        _FPSLabel->setString(StringUtils::format("%.1f / %.3f", static_cast<double>(_frameRate),
                                                 static_cast<double>(_secondsPerFrame)));
        _accumDt = 0.0f;
    }
    const int64_t batches = _renderer->getDrawnBatches();
    // The text is formatted again only when the count differs from the one on screen.
    if (batches != _shownDrawnBatches)
    {
        _drawnBatchesLabel->setString(StringUtils::format("GL calls:%6lu", static_cast<unsigned long>(batches)));
        _shownDrawnBatches = batches;
    }
    const int64_t vertices = _renderer->getDrawnVertices();
    if (vertices != _shownDrawnVertices)
    {
        _drawnVerticesLabel->setString(StringUtils::format("GL verts:%6lu", static_cast<unsigned long>(vertices)));
        _shownDrawnVertices = vertices;
    }
    // Visiting only queues the drawing; drawScene calls render right afterwards.
    _drawnVerticesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _drawnBatchesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _FPSLabel->visit(_renderer, Mat4::IDENTITY, 0);
}

void Director::createStatsLabel()
{
    static const char* const kTextureKey = "/em_fps_images";
    std::string fpsText = "00.0";
    std::string batchesText = "000";
    std::string verticesText = "00000";
    if (_FPSLabel)
    {
        // The old text is carried over because showStats writes the batch and vertex labels only
        // when their counts change; new labels would otherwise show placeholders for as long as
        // the counts stand still.
        fpsText = _FPSLabel->getString();
        batchesText = _drawnBatchesLabel ? _drawnBatchesLabel->getString() : batchesText;
        verticesText = _drawnVerticesLabel ? _drawnVerticesLabel->getString() : verticesText;
        safeRelease(_FPSLabel);
        safeRelease(_drawnBatchesLabel);
        safeRelease(_drawnVerticesLabel);
        // The atlas is added again under this key below, so the old texture is taken out first.
        if (_textureCache) _textureCache->removeTextureForKey(kTextureKey);
        FileUtils::getInstance()->purgeCachedEntries();
    }
    if (!_textureCache) return;

    // The default format is shared by other texture loads, so it is changed only around this one
    // and put back below, also when the texture or a label could not be made.
    const PixelFormat previousFormat = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
    Texture2D* texture = nullptr;
    auto* image = new (std::nothrow) Image();
    const std::vector<uint8_t> pixels = stats_image::pixels();
    if (image && image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), stats_image::kWidth,
                                        stats_image::kHeight, 8, true))
        texture = _textureCache->addImage(image, kTextureKey);
    if (image) image->release();
    if (texture)
    {
        // At a factor of 2 the scale is 0.5, so a glyph covers as many pixels as at a factor of 1.
        const float scale = 1.0f / _contentScaleFactor;
        auto makeLabel = [&](const std::string& text) -> LabelAtlas* {
            LabelAtlas* label = LabelAtlas::create();
            if (!label) return nullptr;
            // The director's own reference, given back when the labels are rebuilt, in reset or in
            // the destructor.
            label->retain();
            label->setIgnoreContentScaleFactor(true);
            label->initWithString(text, texture, stats_image::kCellWidth, stats_image::kCellHeight,
                                  stats_image::kFirstCharacter);
            label->setScale(scale);
            return label;
        };
        _FPSLabel = makeLabel(fpsText);
        _drawnBatchesLabel = makeLabel(batchesText);
        _drawnVerticesLabel = makeLabel(verticesText);
    }
    Texture2D::setDefaultAlphaPixelFormat(previousFormat);
    if (!_FPSLabel || !_drawnBatchesLabel || !_drawnVerticesLabel) return;

    // The line height in whole points, rounded down: a factor of 1 gives 22, 2 gives 11 and 3
    // gives 7. Upwards from the visible origin come the frame rate, the GL calls and the vertices.
    const float step = static_cast<float>(static_cast<int>(22.0f / _contentScaleFactor));
    const Vec2 origin = getVisibleOrigin();
    _drawnVerticesLabel->setPosition(Vec2(0.0f, step * 2.0f) + origin);
    _drawnBatchesLabel->setPosition(Vec2(0.0f, step) + origin);
    _FPSLabel->setPosition(origin);
}

} // namespace ember
