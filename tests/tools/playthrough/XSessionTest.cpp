#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tools/playthrough/XSession.h"

namespace playthrough {
namespace {

// A window of this process that reads its keys as a game's event loop does:
// every few milliseconds, taking keyboard map changes as they come.
class KeyReader
{
public:
    KeyReader()
    {
        _display = XOpenDisplay(nullptr);
        if (!_display) return;
        const Window root = DefaultRootWindow(_display);
        _window = XCreateSimpleWindow(_display, root, 10, 10, 200, 100, 0, 0, 0);
        const unsigned long pid = static_cast<unsigned long>(::getpid());
        XChangeProperty(_display, _window, XInternAtom(_display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        XSelectInput(_display, _window, KeyPressMask | ButtonPressMask | StructureNotifyMask);
        XMapWindow(_display, _window);
        for (XEvent event; XNextEvent(_display, &event), event.type != MapNotify;) {}
    }
    ~KeyReader()
    {
        stop();
        if (_display) XCloseDisplay(_display);
    }

    bool ready() const { return _display != nullptr; }

    void start()
    {
        _thread = std::thread([this] {
            while (!_stop) {
                while (XPending(_display)) {
                    XEvent event;
                    XNextEvent(_display, &event);
                    if (event.type == MappingNotify) XRefreshKeyboardMapping(&event.xmapping);
                    if (event.type == ButtonPress) {
                        buttons.push_back({event.xbutton.x, event.xbutton.y});
                        ++_events;
                    }
                    if (event.type != KeyPress) continue;
                    char text[16];
                    KeySym keysym = NoSymbol;
                    XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
                    if (!IsModifierKey(keysym)) {
                        keysyms.push_back(keysym);
                        ++_events;
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(4));
            }
        });
    }
    // Ends the reading once `count` key and button presses have come, or
    // after a deadline far beyond a busy machine's delay when some never do.
    void stopAfter(size_t count)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (_events < count && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stop();
    }
    void stop()
    {
        if (!_thread.joinable()) return;
        _stop = true;
        _thread.join();
    }

    std::vector<KeySym> keysyms;
    std::vector<std::pair<int, int>> buttons;

private:
    Display* _display = nullptr;
    Window _window = 0;
    std::thread _thread;
    std::atomic<bool> _stop{false};
    std::atomic<size_t> _events{0};
};

// Runs only under the play-through's virtual X server (its CTest entry sets
// the switch): elsewhere it would type into the desktop in use.
class XSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("PLAYTHROUGH_X_TESTS")) GTEST_SKIP() << "needs the play-through's virtual X server";
        XInitThreads();
        ASSERT_TRUE(reader.ready());
        std::string error;
        ASSERT_TRUE(session.open(error)) << error;
        ASSERT_TRUE(session.findWindow(::getpid(), ""));
    }

    KeyReader reader;
    XSession session;
};

TEST_F(XSessionTest, TypesEveryCharacterAndKey)
{
    reader.start();
    std::string error;
    // Plain, shifted, Latin-1 off the keyboard, CJK, then a key by name.
    ASSERT_TRUE(session.type("aZ!\xc3\xab\xe5\x90\x8d\xc3\xab\n", error)) << error;
    ASSERT_TRUE(session.key("Escape", error)) << error;
    const std::vector<KeySym> expected = {XK_a, XK_Z, XK_exclam, XK_ediaeresis, 0x0100540d, XK_ediaeresis,
                                          XK_Return, XK_Escape};
    reader.stopAfter(expected.size());
    EXPECT_EQ(reader.keysyms, expected);

    EXPECT_FALSE(session.type("\xc3", error));
    EXPECT_FALSE(session.key("NoSuchKey", error));
}

TEST_F(XSessionTest, TapsAtWindowPixels)
{
    reader.start();
    session.tap(30, 40);
    reader.stopAfter(1);
    ASSERT_EQ(reader.buttons.size(), 1u);
    EXPECT_EQ(reader.buttons[0], std::make_pair(30, 40));
    const Image shot = session.screenshot();
    EXPECT_GE(shot.width, 210);
    EXPECT_EQ(shot.rgb.size(), size_t(shot.width) * shot.height * 3);
}

} // namespace
} // namespace playthrough
