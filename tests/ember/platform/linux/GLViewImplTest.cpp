/*
 * Feeds synthetic SDL events to a headless GLViewImpl and checks what reaches the engine: touches,
 * keys, wheel events, IME calls and life-cycle calls. The push helpers only queue events; nothing
 * is delivered until takeLog polls the view, which runs the listeners set up by the fixture and
 * returns the lines they logged. Tests therefore push a batch, poll once and compare, because what
 * lies between two polls decides which moves are merged. The SDL queue, the director and the
 * autorelease pool outlive a single test, so the fixture flushes, destroys or clears them around
 * each one.
 */
#include "ember/platform/linux/GLViewImpl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "ProcessGLContext.h"
#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/EventCustom.h"
#include "ember/base/EventListenerCustom.h"
#include "ember/base/EventListenerKeyboard.h"
#include "ember/base/EventListenerTouch.h"
#include "ember/base/IMEDispatcher.h"
#include "ember/base/Touch.h"
#include "ember/platform/Application.h"
#include "ember/platform/linux/EmDirectorCaller.h"
#include "ember/platform/linux/MouseWheel.h"
#include "support/WindowScene.h"

namespace ember {
namespace {

// Pushes synthetic events the way SDL queues real ones.
void pushWindowEvent(uint8_t what)
{
    // The braces zero the whole event, so fields not set here, such as the window id, reach the
    // view as 0.
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    SDL_PushEvent(&event);
}

void pushFinger(uint32_t type, SDL_FingerID finger, float x, float y)
{
    SDL_Event event{};
    event.type = type;
    // Every finger is on the same touch device, so the finger id alone tells them apart.
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    SDL_PushEvent(&event);
}

// A which of 0 stands for an ordinary mouse; SDL_TOUCH_MOUSEID marks an event that SDL derived
// from a touch.
void pushMouseButton(uint32_t type, uint8_t button, int x, int y, uint32_t which = 0)
{
    SDL_Event event{};
    event.type = type;
    event.button.which = which;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

void pushWheel(int y, uint32_t direction = SDL_MOUSEWHEEL_NORMAL, int x = 0, uint32_t which = 0)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.which = which;
    event.wheel.x = x;
    event.wheel.y = y;
    event.wheel.direction = direction;
    SDL_PushEvent(&event);
}

// The held-button state stays 0 even in a drag, so whether a motion counts as a touch move has to
// follow from the button event pushed before it.
void pushMouseMotion(int x, int y, uint32_t which = 0)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.which = which;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

// What the view handed to the engine, one line per call.
class RecordingDelegate : public IMEDelegate
{
public:
    std::vector<std::string> calls;

protected:
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    // The text is taken by length, so it need not end in a null byte.
    void insertText(const char* text, size_t length) override { calls.push_back("insert " + std::string(text, length)); }
    void deleteBackward() override { calls.push_back("delete"); }
    // The enum's number is logged, so the tests pin the values 0 to 11; reordering IMEControlKey
    // would break them.
    bool controlKey(IMEControlKey key, bool extend) override
    {
        calls.push_back("key " + std::to_string(static_cast<int>(key)) + (extend ? " shift" : ""));
        return true;
    }
    void setMarkedText(const char* text, size_t length) override
    {
        calls.push_back("marked " + std::string(text, length));
    }
    void keyboardWillShow(IMEKeyboardNotificationInfo&) override { calls.push_back("will show"); }
    void keyboardDidShow(IMEKeyboardNotificationInfo&) override { calls.push_back("did show"); }
    void keyboardWillHide(IMEKeyboardNotificationInfo&) override { calls.push_back("will hide"); }
    void keyboardDidHide(IMEKeyboardNotificationInfo&) override { calls.push_back("did hide"); }
};

// The test constructs this and hands it to nobody, so the calls can reach it only through what the
// Application base sets up.
class LifeCycleApplication : public Application
{
public:
    std::vector<std::string> calls;
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
};

// A headless view installed in the director, with listeners that log what
// reaches the engine.
class GLViewImplTest : public ::testing::Test
{
protected:
    // After a skip or a failed assertion here googletest skips the test body but still runs
    // TearDown, which then may find view null.
    void SetUp() override
    {
        std::string error;
        HeadlessGLContext* context = test::processGLContext(&error);
        if (!context) GTEST_SKIP() << "no headless GL ES context: " << error;
        view = GLViewImpl::createHeadlessWithContext("test", context, &error);
        ASSERT_NE(view, nullptr) << error;
        // The fixture's own reference keeps the view alive past the director's end, so TearDown
        // can still question it.
        view->retain();
        director = Director::getInstance();
        director->setOpenGLView(view);
        // SDL's queue belongs to the process: events left by an earlier test, or by making the
        // view, would otherwise show up in the first poll.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

        auto* touches = EventListenerTouchAllAtOnce::create();
        // Builds the callback for one phase. It logs one line per touch, not per event, so the log
        // cannot show whether two moves came together; tests that care add a listener that looks
        // at the list itself. Only string literals are passed as phase, so keeping the bare
        // pointer is fine.
        auto record = [this](const char* phase) {
            return [this, phase](const std::vector<Touch*>& list, Event*) {
                for (Touch* touch : list)
                {
                    // View coordinates count down from the top: a finger at 0.25 of the height 64
                    // logs y as 16, not 48.
                    const Vec2 at = touch->getLocationInView();
                    log.push_back(std::string(phase) + " " + std::to_string(touch->getID()) + " " +
                                  std::to_string(static_cast<int>(at.x)) + "," +
                                  std::to_string(static_cast<int>(at.y)));
                }
            };
        };
        touches->onTouchesBegan = record("began");
        touches->onTouchesMoved = record("moved");
        touches->onTouchesEnded = record("ended");
        touches->onTouchesCancelled = record("cancelled");
        director->getEventDispatcher()->addEventListenerWithFixedPriority(touches, 1);

        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](EventKeyboard::KeyCode code, Event*) {
            log.push_back("pressed " + std::to_string(static_cast<int>(code)));
        };
        keys->onKeyReleased = [this](EventKeyboard::KeyCode code, Event*) {
            log.push_back("released " + std::to_string(static_cast<int>(code)));
        };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);
    }
    void TearDown() override
    {
        // The order matters: the director goes first, which is expected to mark the window as
        // closing, and only then is the last use of view followed by its release.
        if (view)
        {
            Director::destroyInstance();
            EXPECT_TRUE(view->windowShouldClose());
            view->release();
        }
        EmDirectorCaller::destroy();
        // No main loop runs here to empty the pool between frames, so autoreleased objects are
        // dropped by hand before the next test.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // Delivers everything queued so far and empties the log by swapping, so each call returns only
    // what its own poll caused. Some tests call it just to poll and ignore the result.
    std::vector<std::string> takeLog()
    {
        view->pollEvents();
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    GLViewImpl* view = nullptr;
    Director* director = nullptr;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(GLViewImplTest, FingersAndTheLeftButtonBecomeTouches)
{
    EXPECT_TRUE(view->isHeadless());
    EXPECT_EQ(view->getFrameSize(), Size(96, 64));
    EXPECT_EQ(view->getEAGLView(), nullptr);
    EXPECT_FLOAT_EQ(view->getContentScaleFactor(), 1.0f);

    // Finger positions are fractions of the frame.
    pushFinger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    pushFinger(SDL_FINGERMOTION, 7, 0.75f, 0.5f);
    pushFinger(SDL_FINGERUP, 7, 0.75f, 0.5f);
    // 96 * 0.5 = 48 and 64 * 0.25 = 16, then 96 * 0.75 = 72 and 64 * 0.5 = 32. The touch id is the
    // view's own slot number, 0, and not SDL's finger id 7.
    EXPECT_EQ(takeLog(), (Log{"began 0 48,16", "moved 0 72,32", "ended 0 72,32"}));

    // The left button is one more finger; other buttons, hovering and
    // mouse events made up from touches are not.
    pushMouseMotion(5, 5);
    pushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5);
    pushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 9, 9, SDL_TOUCH_MOUSEID);
    pushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
    pushMouseMotion(12, 22);
    pushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 12, 22);
    pushMouseMotion(30, 30);
    // The motions to 5,5 and 30,30 fall outside the press and leave no line. Had the press at 9,9
    // counted, the touch would have begun there instead of at 10,20.
    EXPECT_EQ(takeLog(), (Log{"began 0 10,20", "moved 0 12,22", "ended 0 12,22"}));
    EXPECT_EQ(view->getLiveTouchCount(), 0);
}

TEST_F(GLViewImplTest, FingersThatMoveTogetherMoveInOneEvent)
{
    // Holds the number of touches in each move event, which the shared log does not tell. The
    // listener refers to this local, so no move may be dispatched once the test body has returned.
    std::vector<size_t> moveSizes;
    auto* sizes = EventListenerTouchAllAtOnce::create();
    sizes->onTouchesMoved = [&](const std::vector<Touch*>& list, Event*) { moveSizes.push_back(list.size()); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(sizes, 2);

    pushFinger(SDL_FINGERDOWN, 1, 0.25f, 0.5f);
    pushFinger(SDL_FINGERDOWN, 2, 0.75f, 0.5f);
    // Drops the two "began" lines, so the comparisons below see moves only.
    takeLog();
    // A pinch: both fingers move between two polls.
    pushFinger(SDL_FINGERMOTION, 1, 0.125f, 0.5f);
    pushFinger(SDL_FINGERMOTION, 2, 0.875f, 0.5f);
    // 96 * 0.125 = 12 and 96 * 0.875 = 84. Two log lines but a single event, as the size check
    // below shows.
    EXPECT_EQ(takeLog(), (Log{"moved 0 12,32", "moved 1 84,32"}));
    EXPECT_EQ(moveSizes, (std::vector<size_t>{2}));

    // A finger that moves twice moves once, to where it went last; a move
    // after another event starts a new move. The mouse SDL makes up from
    // the fingers keeps the batch whole.
    moveSizes.clear();
    pushFinger(SDL_FINGERMOTION, 1, 0.25f, 0.5f);
    pushMouseMotion(24, 32, SDL_TOUCH_MOUSEID);
    pushFinger(SDL_FINGERMOTION, 1, 0.375f, 0.5f);
    pushFinger(SDL_FINGERMOTION, 2, 0.75f, 0.5f);
    pushFinger(SDL_FINGERUP, 2, 0.75f, 0.5f);
    pushFinger(SDL_FINGERMOTION, 1, 0.5f, 0.5f);
    // Finger 1 goes to 24 and then 36, and only 36 is reported, together with finger 2 at 72. The
    // lift of finger 2 sends that pair out before its own "ended". The last move, to 48, comes
    // after the lift and so travels alone, which gives the sizes 2 and 1.
    EXPECT_EQ(takeLog(), (Log{"moved 0 36,32", "moved 1 72,32", "ended 1 72,32", "moved 0 48,32"}));
    EXPECT_EQ(moveSizes, (std::vector<size_t>{2, 1}));
}

TEST_F(GLViewImplTest, AMouseThatReportsOftenMovesOnceAFrame)
{
    std::vector<Vec2> steps;
    auto* deltas = EventListenerTouchAllAtOnce::create();
    deltas->onTouchesMoved = [&](const std::vector<Touch*>& list, Event*) {
        // The step is what a scrolling view would add up, so merging motions must not lose any of
        // the distance.
        for (Touch* touch : list) steps.push_back(touch->getLocationInView() - touch->getPreviousLocationInView());
    };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(deltas, 2);

    pushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10);
    for (int x = 12; x <= 26; x += 2) pushMouseMotion(x, 10);
    // Eight motions, x from 12 to 26, arrive as one move to the last position.
    EXPECT_EQ(takeLog(), (Log{"began 0 10,10", "moved 0 26,10"}));
    // The next frame's moves step from where this one ended.
    for (int x = 28; x <= 42; x += 2) pushMouseMotion(x, 10);
    pushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 42, 10);
    // The release does not overtake the held-back move: 42,10 is reported as moved first, then as
    // ended.
    EXPECT_EQ(takeLog(), (Log{"moved 0 42,10", "ended 0 42,10"}));
    // 26 - 10 = 16 and 42 - 26 = 16. The previous location is that of the last move delivered;
    // measured from the last raw motion, each step would be 2.
    EXPECT_EQ(steps, (std::vector<Vec2>{Vec2(16, 0), Vec2(16, 0)}));
}

TEST_F(GLViewImplTest, WheelNotchesBecomeWheelEvents)
{
    std::vector<int> notches;
    auto* wheel = EventListenerCustom::create(kMouseWheelEvent, [&](EventCustom* event) {
        // The payload is read during the dispatch and only the number is kept, so the test does
        // not depend on how long the event's data lives.
        notches.push_back(static_cast<const MouseWheelScroll*>(event->getUserData())->notches);
    });
    director->getEventDispatcher()->addEventListenerWithFixedPriority(wheel, 1);

    pushWheel(1);
    pushWheel(-2);
    pushWheel(3, SDL_MOUSEWHEEL_FLIPPED);
    // Sideways, no whole notch, or made up from a touch: nothing.
    pushWheel(0, SDL_MOUSEWHEEL_NORMAL, 2);
    pushWheel(1, SDL_MOUSEWHEEL_NORMAL, 0, SDL_TOUCH_MOUSEID);
    EXPECT_EQ(takeLog(), Log{});
    // The flipped 3 comes out as -3, because SDL reports the opposite sign in that mode. The empty
    // log above shows that scrolling makes no touches or keys.
    EXPECT_EQ(notches, (std::vector<int>{1, -2, -3}));
}

TEST_F(GLViewImplTest, FocusLossCancelsTouchesWhoseEndNeverComes)
{
    pushFinger(SDL_FINGERDOWN, 3, 0.0f, 0.0f);
    pushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 40, 30);
    // Fingers and the mouse share one numbering, so the mouse takes slot 1 while the finger holds
    // slot 0.
    EXPECT_EQ(takeLog(), (Log{"began 0 0,0", "began 1 40,30"}));
    EXPECT_EQ(view->getLiveTouchCount(), 2);

    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    const Log cancelled = takeLog();
    // Only the number of lines is checked, which leaves the order of the cancelled touches open.
    EXPECT_EQ(cancelled.size(), 2u);
    EXPECT_EQ(view->getLiveTouchCount(), 0);

    // The ends that arrive late change nothing; the slots are free again.
    pushFinger(SDL_FINGERUP, 3, 0.0f, 0.0f);
    pushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 40, 30);
    pushFinger(SDL_FINGERDOWN, 4, 0.0f, 0.0f);
    // Finger 4 gets id 0 again, and neither late release adds an "ended" line.
    EXPECT_EQ(takeLog(), (Log{"began 0 0,0"}));
}

TEST_F(GLViewImplTest, EscapeIsTheBackKeyAndTextGoesToTheIME)
{
    // Escape presses and releases code 6 once, however long it is held.
    test::pushKeyEvent(SDL_KEYDOWN, SDLK_ESCAPE);
    test::pushKeyEvent(SDL_KEYDOWN, SDLK_ESCAPE, KMOD_NONE, true);
    test::pushKeyEvent(SDL_KEYUP, SDLK_ESCAPE);
    test::pushKeyEvent(SDL_KEYDOWN, SDLK_F5);
    // F5 leaves no line at all, and the repeated Escape adds no second press.
    EXPECT_EQ(takeLog(), (Log{"pressed 6", "released 6"}));

    RecordingDelegate field;
    ASSERT_TRUE(field.attachWithIME());
    // Text typed before the engine opens the keyboard is not for it.
    test::pushTextEvent(SDL_TEXTINPUT, "lost");
    takeLog();
    EXPECT_TRUE(field.calls.empty());

    view->setIMEKeyboardState(true);
    EXPECT_TRUE(view->isKeyboardShown());
    test::pushTextEvent(SDL_TEXTINPUT, "h\xC3\xA9");
    // Unlike Escape, a held Backspace acts on each repeat, hence two "delete" calls. Return
    // arrives as the inserted text "\n".
    test::pushKeyEvent(SDL_KEYDOWN, SDLK_BACKSPACE);
    test::pushKeyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, KMOD_NONE, true);
    test::pushKeyEvent(SDL_KEYDOWN, SDLK_RETURN);
    // Composed text waits; committing replaces it.
    test::pushTextEvent(SDL_TEXTEDITING, "ka");
    test::pushTextEvent(SDL_TEXTINPUT, "\xE3\x81\x8B");
    test::pushTextEvent(SDL_TEXTEDITING, "ki");
    takeLog();
    // The committed character ended the composition of "ka", so only the later "ki" is still
    // marked.
    EXPECT_EQ(view->getMarkedText(), "ki");
    // Closing commits what is still composed.
    view->setIMEKeyboardState(false);
    EXPECT_FALSE(view->isKeyboardShown());
    // "insert ki" comes before "will hide": the composed text is committed while the field is
    // still being told about an open keyboard.
    EXPECT_EQ(field.calls, (Log{"will show", "did show", "insert h\xC3\xA9", "delete", "delete", "insert \n",
                                "marked ka", "insert \xE3\x81\x8B", "marked ki", "insert ki", "will hide",
                                "did hide"}));
}

TEST_F(GLViewImplTest, EditingKeysGoToTheFieldWithTheirReleases)
{
    RecordingDelegate field;
    ASSERT_TRUE(field.attachWithIME());
    view->setIMEKeyboardState(true);
    // Forgets the "will show" and "did show" calls that opening the keyboard made.
    field.calls.clear();

    struct Case
    {
        SDL_Keycode key;
        uint16_t modifiers;
        const char* call;
    };
    // Left and right modifier keys both occur, since either must work. Ctrl+V and the Paste key
    // share number 10, and Escape goes to the field as 11 instead of acting as the back key.
    const Case cases[] = {
        {SDLK_LEFT, KMOD_NONE, "key 0"},        {SDLK_RIGHT, KMOD_LSHIFT, "key 1 shift"},
        {SDLK_UP, KMOD_NONE, "key 2"},          {SDLK_DOWN, KMOD_NONE, "key 3"},
        {SDLK_HOME, KMOD_RSHIFT, "key 4 shift"}, {SDLK_END, KMOD_NONE, "key 5"},
        {SDLK_DELETE, KMOD_NONE, "key 6"},      {SDLK_a, KMOD_LCTRL, "key 7"},
        {SDLK_c, KMOD_RCTRL, "key 8"},          {SDLK_x, KMOD_LCTRL, "key 9"},
        {SDLK_v, KMOD_LCTRL, "key 10"},         {SDLK_PASTE, KMOD_NONE, "key 10"},
        {SDLK_ESCAPE, KMOD_NONE, "key 11"},
    };
    for (const Case& c : cases)
    {
        field.calls.clear();
        test::pushKeyEvent(SDL_KEYDOWN, c.key, c.modifiers);
        test::pushKeyEvent(SDL_KEYDOWN, c.key, c.modifiers, true); // held: repeats
        test::pushKeyEvent(SDL_KEYUP, c.key, c.modifiers);
        EXPECT_EQ(takeLog(), Log{}) << c.call; // no listener hears press or release
        // One call for the press and one for the repeat; the release adds none.
        EXPECT_EQ(field.calls, (Log{c.call, c.call}));
    }
    // A plain letter is text, which arrives as text input.
    field.calls.clear();
    // No text event is pushed with it, so a call here would mean that real typing, which sends
    // both events, enters the letter twice.
    test::pushKeyEvent(SDL_KEYDOWN, SDLK_a);
    takeLog();
    EXPECT_TRUE(field.calls.empty());

    // With the keyboard closed the arrows are keys for the screen again.
    view->setIMEKeyboardState(false);
    test::pushKeyEvent(SDL_KEYDOWN, SDLK_LEFT);
    test::pushKeyEvent(SDL_KEYUP, SDLK_LEFT);
    EXPECT_EQ(takeLog(), (Log{"pressed 26", "released 26"}));
}

TEST_F(GLViewImplTest, MinimiseAndRestoreDriveTheLifeCycle)
{
    LifeCycleApplication app;
    EmDirectorCaller* caller = EmDirectorCaller::sharedDirectorCaller();
    ASSERT_NE(caller, nullptr);

    // Leaves a touch live, so that minimising has something to cancel.
    pushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1);
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    pushWindowEvent(SDL_WINDOWEVENT_HIDDEN);
    takeLog();
    // Minimised and hidden both arrive, yet the application hears of the background once; restored
    // and shown below likewise give one "foreground".
    EXPECT_EQ(app.calls, (Log{"background"}));
    EXPECT_FALSE(caller->isAppActive());
    EXPECT_EQ(view->getLiveTouchCount(), 0);

    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    pushWindowEvent(SDL_WINDOWEVENT_SHOWN);
    takeLog();
    EXPECT_EQ(app.calls, (Log{"background", "foreground"}));
    EXPECT_TRUE(caller->isAppActive());

    EXPECT_FALSE(view->windowShouldClose());
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    takeLog();
    EXPECT_TRUE(view->windowShouldClose());
}

} // namespace
} // namespace ember
