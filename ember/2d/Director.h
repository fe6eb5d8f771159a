// The engine's singleton that owns the frame: the scheduler, the action
// manager, the event dispatcher, the running scene and the scene stack, and
// the matrix stacks drawing code pushes and multiplies.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "ember/base/Ref.h"
#include "ember/math/Geometry.h"
#include "ember/math/Mat4.h"
#include "ember/math/Vec2.h"
#include "ember/platform/FrameOwner.h"
#include "ember/renderer/RenderHost.h"

namespace ember {

class ActionManager;
struct Color4F;
class Console;
class ConsoleCommands;
class Event;
class EventCustom;
class EventDispatcher;
class EventListenerCustom;
class GLView;
class LabelAtlas;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;
namespace experimental {
class FrameBuffer;
}

class Director : public Ref, public RenderHost, public FrameOwner
{
public:
    // The frame's time source; steady by default, replaceable for tests.
    using Clock = std::chrono::steady_clock;
    using TimeSource = std::function<Clock::time_point()>;

    enum class Projection
    {
        _2D,
        _3D,
        CUSTOM,
        DEFAULT = _3D
    };

    // Names of the events the director dispatches.
    static constexpr const char* EVENT_PROJECTION_CHANGED = "director_projection_changed";
    static constexpr const char* EVENT_AFTER_DRAW = "director_after_draw";
    static constexpr const char* EVENT_AFTER_VISIT = "director_after_visit";
    static constexpr const char* EVENT_BEFORE_UPDATE = "director_before_update";
    static constexpr const char* EVENT_AFTER_UPDATE = "director_after_update";
    static constexpr const char* EVENT_RESET = "director_reset";

    // Creates the director on first call; null only when allocation fails.
    static Director* getInstance();
    // Tears the director down at once (reset, then delete), so that the next
    // getInstance builds a fresh one. Safe when none exists.
    static void destroyInstance();

    ~Director() override;

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    bool init();

    // --- frame ------------------------------------------------------------
    // One pass of the frame driver: purge when requested, else draw and clear
    // the autorelease pool.
    void mainLoop() override;
    void drawScene();

    // Replaces the clock the frame measures delta time with; an empty
    // function restores the steady clock.
    void setTimeSource(TimeSource source);
    // The frame clock's current time: what the time source says, else the
    // steady clock. Widgets measure touch speeds on it too.
    Clock::time_point now() const;

    float getDeltaTime() const { return _deltaTime; }
    void setNextDeltaTimeZero(bool nextDeltaTimeZero) { _nextDeltaTimeZero = nextDeltaTimeZero; }
    bool isNextDeltaTimeZero() const { return _nextDeltaTimeZero; }
    unsigned int getTotalFrames() const override { return _totalFrames; }
    float getSecondsPerFrame() const { return _secondsPerFrame; }
    float getFrameRate() const { return _frameRate; }
    std::thread::id getMainThreadId() const { return _mainThreadId; }

    // --- animation (the frame driver) ---------------------------------------
    void startAnimation();
    void stopAnimation();
    void setAnimationInterval(float interval);
    float getAnimationInterval() const override { return _animationInterval; }
    bool isValid() const { return !_invalid; }

    void pause();
    void resume();
    bool isPaused() const { return _paused; }

    // Requests the purge; the next mainLoop pass performs it.
    void end() override;
    bool isPurgeDirectorInNextLoop() const override { return _purgeDirectorInNextLoop; }
    // Stops everything scheduled, drops listeners and scenes, and destroys
    // the shared singletons.
    void reset();

    // --- scenes -------------------------------------------------------------
    Scene* getRunningScene() const { return _runningScene; }
    Scene* getNextScene() const { return _nextScene; }
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }
    // Number of scenes on the stack (the last is the current one).
    size_t getSceneStackSize() const { return _scenesStack.size(); }

    // Starts the first scene; it is entered at the next frame.
    void runWithScene(Scene* scene);
    // Swaps the current scene for `scene` at the next frame; the outgoing
    // scene is cleaned up and released.
    void replaceScene(Scene* scene);
    // Suspends the current scene (kept on the stack, not cleaned up) and
    // runs `scene` from the next frame.
    void pushScene(Scene* scene);
    // Drops the current scene and returns to the one below at the next
    // frame; popping the last scene ends the director.
    void popScene();

    // --- owned subsystems ---------------------------------------------------
    Scheduler* getScheduler() const override { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    Console* getConsole() const { return _console; }
    ConsoleCommands* getConsoleCommands() const { return _consoleCommands; }
    Renderer* getRenderer() const override { return _renderer; }
    TextureCache* getTextureCache() const override { return _textureCache; }

    // --- GL view ----------------------------------------------------------------
    // Installs the view (retained): gathers the GPU facts, takes the window
    // size from the view's design resolution, applies the GL defaults and
    // the projection, sets up the renderer's buffers and enables the event
    // dispatcher. Needs the view's GL context current.
    void setOpenGLView(GLView* openGLView);
    GLView* getOpenGLView() const override { return _openGLView; }

    // Alpha blending with premultiplied alpha, no depth test, and the
    // current projection again.
    void setGLDefaultValues();
    // The renderer's clear colour for every frame.
    void setClearColor(const Color4F& clearColor);
    void setDepthTest(bool on);
    // On: premultiplied-alpha blending; off: blending disabled.
    void setAlphaBlending(bool on);
    // The view's viewport in points := the whole window.
    void setViewport();

    // A point in UI coordinates (origin top left, design units) to the world
    // point on the plane z = 0 under the current projection.
    Vec2 convertToGL(const Vec2& uiPoint) const;
    // A world point on the plane z = 0 to UI coordinates; the inverse of
    // convertToGL.
    Vec2 convertToUI(const Vec2& glPoint) const;

    // --- projection and window ----------------------------------------------
    void setProjection(Projection projection);
    Projection getProjection() const { return _projection; }
    float getZEye() const;

    const Size& getWinSize() const { return _winSizeInPoints; }
    Size getWinSizeInPixels() const;
    // The GL view sets the window size from its design resolution; until a
    // view exists, launch code and tests set it here.
    void setWinSize(const Size& size) { _winSizeInPoints = size; }
    // The GL view's visible area; zero without a view.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    float getContentScaleFactor() const override { return _contentScaleFactor; }
    void setContentScaleFactor(float scaleFactor);

    bool isDisplayStats() const { return _displayStats; }
    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
    // The statistics labels, made when statistics are first drawn (null
    // before): the frame rate, the draw calls and the vertices.
    LabelAtlas* getFPSLabel() const { return _FPSLabel; }
    LabelAtlas* getDrawnBatchesLabel() const { return _drawnBatchesLabel; }
    LabelAtlas* getDrawnVerticesLabel() const { return _drawnVerticesLabel; }

private:
    // Only getInstance constructs: there is one director.
    Director();

    // What the platform hands over: input for the event dispatcher, and the
    // installed view's new design resolution.
    void dispatchInput(Event* event) override;
    void onDesignResolutionChanged(const Size& designResolutionSize) override;

    void setDefaultValues();
    void installImageLoaderHooks();
    Size designSize() const;
    void showStats();
    void createStatsLabel();
    void initTextureCache();
    void destroyTextureCache();
    void calculateDeltaTime();
    void setNextScene();
    void purgeDirector();
    void dispatch(EventCustom* event);

    bool _purgeDirectorInNextLoop = false;

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;

    EventCustom* _eventProjectionChanged = nullptr;
    EventCustom* _eventAfterDraw = nullptr;
    EventCustom* _eventAfterVisit = nullptr;
    EventCustom* _eventBeforeUpdate = nullptr;
    EventCustom* _eventAfterUpdate = nullptr;
    EventCustom* _eventResetDirector = nullptr;

    float _deltaTime = 0.0f;

    GLView* _openGLView = nullptr;
    // Owned by the event dispatcher.
    EventListenerCustom* _configFileLoadedListener = nullptr;
    TextureCache* _textureCache = nullptr;
    experimental::FrameBuffer* _defaultFrameBuffer = nullptr;

    float _animationInterval = 1.0f / 60.0f;
    float _oldAnimationInterval = 1.0f / 60.0f;

    bool _displayStats = false;
    float _accumDt = 0.0f;
    float _frameRate = 0.0f;

    bool _paused = false;
    unsigned int _totalFrames = 0;
    float _secondsPerFrame = 1.0f;
    // Running average behind the seconds per frame.
    float _smoothedSecondsPerFrame = 0.0f;

    Scene* _runningScene = nullptr;
    // Held by the scene stack, not by this pointer.
    Scene* _nextScene = nullptr;
    bool _sendCleanupToScene = false;
    // Retained scenes; the last is the current one.
    std::vector<Scene*> _scenesStack;

    TimeSource _timeSource;
    Clock::time_point _lastUpdate;
    bool _nextDeltaTimeZero = false;

    Projection _projection = Projection::DEFAULT;
    Size _winSizeInPoints;
    float _contentScaleFactor = 1.0f;

    Renderer* _renderer = nullptr;
    Console* _console = nullptr;
    ConsoleCommands* _consoleCommands = nullptr;

    // The statistics labels need rebuilding before they are next drawn.
    bool _isStatusLabelUpdated = true;
    LabelAtlas* _FPSLabel = nullptr;
    LabelAtlas* _drawnBatchesLabel = nullptr;
    LabelAtlas* _drawnVerticesLabel = nullptr;
    float _smoothedStatsDelta = 0.016f;
    int64_t _shownDrawnBatches = 0;
    int64_t _shownDrawnVertices = 0;
    std::thread::id _mainThreadId;
    bool _invalid = true;
};

} // namespace ember
