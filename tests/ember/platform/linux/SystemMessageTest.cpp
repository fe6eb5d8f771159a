// The system's message box on an X server of the test's own, as a desktop
// player sees it: a window with the title, its text drawn, closed by the
// window manager's close; and where no display can show it, false and the
// message in the log.
#include "ember/platform/SystemMessage.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace ember {
namespace {

// An Xvfb of the test's own on a display no other server holds; empty
// display when Xvfb is not installed or does not start.
class VirtualScreen
{
public:
    VirtualScreen()
    {
        int ready[2];
        if (::pipe(ready) != 0) return;
        _server = ::fork();
        if (_server == 0) {
            ::close(ready[0]);
            // Its own words (a display number taken, say) are no test's.
            const int quiet = ::open("/dev/null", O_WRONLY);
            if (quiet >= 0) ::dup2(quiet, STDERR_FILENO);
            const std::string fd = std::to_string(ready[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "800x600x24",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        // The server writes its display number once it takes clients.
        char number[16] = {};
        ssize_t got = 0;
        while (_server > 0 && got < static_cast<ssize_t>(sizeof number - 1)) {
            const ssize_t count = ::read(ready[0], number + got, sizeof number - 1 - static_cast<std::size_t>(got));
            if (count <= 0) break;
            got += count;
            if (number[got - 1] == '\n') break;
        }
        ::close(ready[0]);
        if (got > 0 && number[got - 1] == '\n') _display = ":" + std::string(number, static_cast<std::size_t>(got - 1));
    }
    ~VirtualScreen() { stop(); }

    // Its clients lose their connection.
    void stop()
    {
        if (_server <= 0) return;
        ::kill(_server, SIGTERM);
        ::waitpid(_server, nullptr, 0);
        _server = 0;
    }
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    const std::string& display() const { return _display; }

private:
    pid_t _server = 0;
    std::string _display;
};

// A top-level window of the screen with this title (0 when none).
Window windowTitled(Display* display, const std::string& title)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        // The name as its bytes, whatever its encoding says (a plain title
        // reads the same in all).
        Atom type = 0;
        int format = 0;
        unsigned long length = 0;
        unsigned long left = 0;
        unsigned char* name = nullptr;
        if (XGetWindowProperty(display, children[i], XA_WM_NAME, 0, 256, False, AnyPropertyType, &type, &format,
                               &length, &left, &name) == Success &&
            name) {
            if (format == 8 && title == std::string(reinterpret_cast<const char*>(name), length)) found = children[i];
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

// The colours the window shows.
std::set<unsigned long> coloursOf(Display* display, Window window)
{
    XWindowAttributes attributes;
    std::set<unsigned long> colours;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return colours;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned int>(attributes.width),
                              static_cast<unsigned int>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return colours;
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) colours.insert(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
    return colours;
}

// The window manager's close, as a click on the title bar's cross sends it.
void askToClose(Display* display, Window window)
{
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &close);
    XFlush(display);
}

// The environment variable set for the test, and put back after.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const char* value) : _name(name)
    {
        if (const char* old = std::getenv(name)) _old = old, _had = true;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedVariable()
    {
        if (_had) {
            ::setenv(_name, _old.c_str(), 1);
        } else {
            ::unsetenv(_name);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* _name;
    std::string _old;
    bool _had = false;
};

// Only a hang outlives this: every wait below is for a state.
constexpr std::chrono::minutes kHangDeadline{2};

// Waits for the process to end; its exit status, or -1 when it did not end
// before the hang deadline (it is then killed).
int exitStatusOf(pid_t process)
{
    std::mutex mutex;
    std::condition_variable ended;
    bool reaped = false;
    bool killed = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!ended.wait_for(lock, kHangDeadline, [&] { return reaped; })) {
            killed = true;
            ::kill(process, SIGKILL);
        }
    });
    int status = 0;
    ::waitpid(process, &status, 0);
    {
        std::lock_guard<std::mutex> lock(mutex);
        reaped = true;
    }
    ended.notify_one();
    watchdog.join();
    return !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Until the X server has something new to say, or a short while: the box's
// mapping and drawing come as events on the connection.
void awaitXEvents(Display* display)
{
    XFlush(display);
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    ::poll(&connection, 1, 50);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

TEST(SystemMessageTest, TheBoxShowsItsTitleAndTextUntilClosed)
{
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    VirtualScreen screen;
    ASSERT_FALSE(screen.display().empty()) << "the virtual X server did not start";
    const std::string title = "Ostrevan notice test";
    // A game shows it from its main thread before any other runs: so does a
    // process of its own here (this one's threads hold locks a fork keeps).
    const pid_t game = ::fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        ::setenv("DISPLAY", screen.display().c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("SDL_VIDEODRIVER");
        const bool shown = platform::showSystemMessage(title, "The game is already running with this save folder.");
        ::_exit(shown ? 0 : 1);
    }

    Display* x = XOpenDisplay(screen.display().c_str());
    ASSERT_NE(x, nullptr);
    // Until the box is up and drawn: its background, its text and its
    // button's frame at least.
    Window box = 0;
    std::set<unsigned long> colours;
    int status = 0;
    bool ended = false;
    // New windows and their drawing wake the wait below.
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    const auto deadline = std::chrono::steady_clock::now() + kHangDeadline;
    while (colours.size() < 3 && std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(game, &status, WNOHANG) == game) {
            ended = true;
            break;
        }
        if (!box) {
            box = windowTitled(x, title);
            if (box) XSelectInput(x, box, ExposureMask | StructureNotifyMask);
        }
        if (box) colours = coloursOf(x, box);
        if (colours.size() < 3) awaitXEvents(x);
    }
    EXPECT_FALSE(ended) << "the box closed by itself, or never opened";
    EXPECT_NE(box, 0u) << "no window titled \"" << title << "\"";
    EXPECT_GE(colours.size(), 3u) << "the box shows no text";
    if (box) askToClose(x, box);
    XCloseDisplay(x);
    if (ended) return;
    if (!box) screen.stop();
    EXPECT_EQ(exitStatusOf(game), box ? 0 : -1) << "closed, the box reports it was shown";
}

TEST(SystemMessageTest, WithoutADisplayItSaysSoInTheLog)
{
    const ScopedVariable display("DISPLAY", nullptr);
    const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
    const ScopedVariable driver("SDL_VIDEODRIVER", nullptr);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(platform::showSystemMessage("Ostrevan", "Close the other copy."));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Ostrevan: the message box cannot be shown ("), std::string::npos) << log;
    EXPECT_NE(log.find("it said: Close the other copy."), std::string::npos) << log;
}

} // namespace
} // namespace ember
