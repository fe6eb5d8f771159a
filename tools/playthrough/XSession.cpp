/*
 * Acts on a game's window through an X server: finds the window, fakes pointer and key events with
 * XTest, and reads back the screen. open must succeed before anything else, as the other methods
 * use the connection unchecked, and findWindow chooses the window whose corner tap and drag
 * measure from. The faked events go to the server, not to that window, so they reach whatever lies
 * under the pointer or holds the keyboard focus. Characters the keyboard lacks are typed by
 * lending them unused key codes for a while.
 */
#include "tools/playthrough/XSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <thread>
#include <vector>

namespace playthrough {

namespace {

// Windows may go away between a query and the next request; such errors are
// expected while searching, and must not end the driver.
int ignoreErrors(Display*, XErrorEvent*)
{
    // Returning is enough to carry on; the failed call itself tells its caller through its return
    // value.
    return 0;
}

// The first 32-bit item of a window's property; false when it has none.
bool cardinalProperty(Display* display, Window window, Atom property, unsigned long& value)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Xlib hands over format 32 items as longs, even where a long has 64 bits, which is why the
    // value is read as an unsigned long.
    const bool read = XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                                         &after, &data) == Success &&
                      data && format == 32 && count == 1;
    if (read) value = *reinterpret_cast<unsigned long*>(data);
    // Data can come back even when the type or count is not the wanted one, so it is freed whether
    // or not it was used.
    if (data) XFree(data);
    return read;
}

// Takes the bytes of the window's name as they are, without converting their encoding; empty when
// there is no name.
std::string windowTitle(Display* display, Window window)
{
    XTextProperty text{};
    std::string title;
    if (XGetWMName(display, window, &text) && text.value) {
        title.assign(reinterpret_cast<const char*>(text.value), text.nitems);
        XFree(text.value);
    }
    return title;
}

// Depth first; the first window `matches` accepts.
Window findIn(Display* display, Window window, const std::function<bool(Window)>& matches)
{
    if (matches(window)) return window;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // A window that has gone away since it was listed ends this branch, and the search goes on
    // with its siblings.
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) found = findIn(display, children[i], matches);
    if (children) XFree(children);
    return found;
}

// Code points of UTF-8 text; false for malformed text.
bool decodeUtf8(const std::string& text, std::vector<char32_t>& points)
{
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the length; 0 marks a byte that cannot start a character,
        // such as a stray continuation byte.
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        // The mask keeps the lead byte's payload: 0x1f, 0x0f or 0x07 for lengths 2, 3 and 4. For
        // the bytes C3 A9 that leaves 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
        char32_t point = length == 1 ? lead : lead & (0x7f >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            point = (point << 6) | (next & 0x3f);
        }
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // Refuses characters written longer than needed (C0 80 decodes to 0, below the 0x80 that
        // two bytes must reach), surrogates, and values past the end of Unicode.
        if (point < smallest[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) return false;
        points.push_back(point);
        i += length;
    }
    return true;
}

// Latin-1 characters have keysyms of their own value; the rest of Unicode
// has 0x01000000 plus the code point.
KeySym keysymFor(char32_t point)
{
    if (point == '\n') return XK_Return;
    if (point == '\t') return XK_Tab;
    if ((point >= 0x20 && point <= 0x7e) || (point >= 0xa0 && point <= 0xff)) return point;
    // What is left below 0x100 are control characters, which type refuses.
    if (point < 0x100) return NoSymbol;
    return 0x01000000 | point;
}

// The server's keyboard map as the core protocol shows it.
struct KeyboardMap
{
    int minCode = 0, maxCode = 0, perCode = 0;
    std::vector<KeySym> syms;

    // A snapshot: later changes to the server's map do not show in it, so type builds a new one
    // for each batch.
    explicit KeyboardMap(Display* display)
    {
        XDisplayKeycodes(display, &minCode, &maxCode);
        KeySym* all = XGetKeyboardMapping(display, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
        if (all) {
            syms.assign(all, all + size_t(maxCode - minCode + 1) * perCode);
            XFree(all);
        }
    }
    KeySym at(int code, int level) const
    {
        // The syms lie in rows of `perCode`, one row a key code: with minCode 8 and perCode 7,
        // code 10 at level 1 is entry 2 * 7 + 1 = 15.
        return level < perCode ? syms[size_t(code - minCode) * perCode + level] : NoSymbol;
    }
    // The key and whether shift is held for it; 0 when no key has it.
    unsigned int find(KeySym keysym, bool& shifted) const
    {
        // Tries all keys unshifted before any shifted one, so shift is held only when needed.
        // Higher levels are left out because pressKey can hold no modifier but shift. `shifted` is
        // untouched when nothing is found.
        for (int level = 0; level < 2; ++level)
            for (int code = minCode; code <= maxCode && perCode > 0; ++code)
                if (at(code, level) == keysym) {
                    shifted = level == 1;
                    return unsigned(code);
                }
        return 0;
    }
    // Key codes with no keysym on any level: the ones type can lend without taking a key away.
    std::vector<unsigned int> spareCodes() const
    {
        std::vector<unsigned int> spare;
        for (int code = minCode; code <= maxCode && perCode > 0; ++code) {
            bool unused = true;
            for (int level = 0; level < perCode && unused; ++level) unused = at(code, level) == NoSymbol;
            if (unused) spare.push_back(unsigned(code));
        }
        return spare;
    }
};

// Gives a key code the keysym on both levels (so that no case rule changes
// it), or takes it away again.
void mapSpare(Display* display, unsigned int code, KeySym keysym)
{
    // The change applies to the whole server, so other programs see it too until the code is
    // cleared with NoSymbol.
    KeySym both[2] = {keysym, keysym};
    XChangeKeyboardMapping(display, static_cast<int>(code), 2, both, 1);
}

// Long enough for the game to see a map change before the keys that use it.
constexpr std::chrono::milliseconds kMapSettle{150};
// The rest after each key, so that a long text does not arrive in one burst.
constexpr std::chrono::milliseconds kKeyGap{25};

} // namespace

XSession::~XSession()
{
    if (_display) XCloseDisplay(_display);
}

// After a failure for want of XTest the connection stays open until the destructor closes it.
bool XSession::open(std::string& error)
{
    _display = XOpenDisplay(nullptr);
    if (!_display) {
        error = "cannot open the X display (is DISPLAY set?)";
        return false;
    }
    // The handler holds for the whole process. Xlib's default one would exit the program at the
    // first request to a vanished window.
    XSetErrorHandler(ignoreErrors);
    int event = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(_display, &event, &errorBase, &major, &minor)) {
        error = "the X server lacks the XTest extension";
        return false;
    }
    return true;
}

// Looks once and does not wait; false leaves the window chosen earlier in place. With a positive
// pid only the window's _NET_WM_PID decides and the title is ignored; otherwise the title must
// match exactly.
bool XSession::findWindow(pid_t pid, const std::string& title)
{
    const Atom pidAtom = XInternAtom(_display, "_NET_WM_PID", False);
    const Window found = findIn(_display, DefaultRootWindow(_display), [&](Window window) {
        XWindowAttributes attributes;
        // Hidden windows are passed over; X refuses to give the input focus to a window that is
        // not viewable.
        if (!XGetWindowAttributes(_display, window, &attributes) || attributes.map_state != IsViewable) return false;
        unsigned long owner = 0;
        if (pid > 0) return cardinalProperty(_display, window, pidAtom, owner) && owner == static_cast<unsigned long>(pid);
        return windowTitle(_display, window) == title;
    });
    if (!found) return false;
    _window = found;
    XRaiseWindow(_display, _window);
    XSetInputFocus(_display, _window, RevertToPointerRoot, CurrentTime);
    XSync(_display, False);
    return true;
}

bool XSession::windowArea(int& x, int& y, int& width, int& height) const
{
    XWindowAttributes attributes;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame, so the window's own corner is translated to root coordinates instead.
    if (!_window || !XGetWindowAttributes(_display, _window, &attributes) ||
        !XTranslateCoordinates(_display, _window, DefaultRootWindow(_display), 0, 0, &x, &y, &child))
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

void XSession::pause(std::chrono::milliseconds length)
{
    std::this_thread::sleep_for(length);
}

// Takes window coordinates and asks for the window's place anew on each call, so a window that
// moves, even during a drag, is followed.
void XSession::pointerTo(int x, int y)
{
    int left = 0, top = 0, width = 0, height = 0;
    windowArea(left, top, width, height);
    XTestFakeMotionEvent(_display, -1, left + x, top + y, CurrentTime);
    XFlush(_display);
}

void XSession::tap(int x, int y)
{
    pointerTo(x, y);
    pause(std::chrono::milliseconds(30));
    XTestFakeButtonEvent(_display, 1, True, CurrentTime);
    // Without the flush the press could sit in Xlib's buffer through the pause and reach the
    // server together with the release.
    XFlush(_display);
    // Held as briefly as a finger is, so that the pressed look draws.
    pause(std::chrono::milliseconds(80));
    XTestFakeButtonEvent(_display, 1, False, CurrentTime);
    XSync(_display, False);
}

void XSession::drag(int x, int y, int dx, int dy)
{
    pointerTo(x, y);
    pause(std::chrono::milliseconds(30));
    XTestFakeButtonEvent(_display, 1, True, CurrentTime);
    XFlush(_display);
    // About one move per 8 pixels, within 4 to 60: a drag by (300, 400) is 500 long, giving 62,
    // cut to 60, while one of 10 pixels still gets 4.
    const int steps = std::clamp(static_cast<int>(std::hypot(dx, dy) / 8.0), 4, 60);
    for (int i = 1; i <= steps; ++i) {
        pause(std::chrono::milliseconds(16));
        // Multiplying before dividing makes the last move land exactly on the target: dx = 30 in 4
        // steps gives 7, 15, 22, 30.
        pointerTo(x + dx * i / steps, y + dy * i / steps);
    }
    // Lets the pointer rest on the target before the release, so that the game can take in the
    // last move first.
    pause(std::chrono::milliseconds(50));
    XTestFakeButtonEvent(_display, 1, False, CurrentTime);
    XSync(_display, False);
}

// Shift goes down before the key and up after it, so that it covers both of the key's events.
void XSession::pressKey(unsigned int keycode, bool shifted)
{
    const unsigned int shift = XKeysymToKeycode(_display, XK_Shift_L);
    if (shifted && shift) XTestFakeKeyEvent(_display, shift, True, CurrentTime);
    XTestFakeKeyEvent(_display, keycode, True, CurrentTime);
    XTestFakeKeyEvent(_display, keycode, False, CurrentTime);
    if (shifted && shift) XTestFakeKeyEvent(_display, shift, False, CurrentTime);
    XSync(_display, False);
    pause(kKeyGap);
}

bool XSession::key(const std::string& keysymName, std::string& error)
{
    const KeySym keysym = XStringToKeysym(keysymName.c_str());
    bool shifted = false;
    // NoSymbol must not reach find: it would match the first empty entry and press a key code that
    // means nothing. Unlike type, this lends no codes, so the key must already be on the keyboard.
    const unsigned int code = keysym == NoSymbol ? 0 : KeyboardMap(_display).find(keysym, shifted);
    if (!code) {
        error = "no key \"" + keysymName + "\" on the keyboard";
        return false;
    }
    pressKey(code, shifted);
    return true;
}

// The whole text is checked before the first key is pressed, so malformed text or a control
// character types nothing. A lack of spare codes shows later, possibly after earlier characters
// have gone out.
bool XSession::type(const std::string& text, std::string& error)
{
    std::vector<char32_t> points;
    if (!decodeUtf8(text, points)) {
        error = "the text is not UTF-8";
        return false;
    }
    std::vector<KeySym> keysyms;
    for (char32_t point : points) {
        keysyms.push_back(keysymFor(point));
        if (keysyms.back() == NoSymbol) {
            error = "a control character cannot be typed";
            return false;
        }
    }
    size_t next = 0;
    while (next < keysyms.size()) {
        // One batch: as many characters as the spare key codes cover.
        const KeyboardMap map(_display);
        std::vector<unsigned int> spare = map.spareCodes();
        std::map<KeySym, unsigned int> lent;
        std::vector<std::pair<unsigned int, bool>> presses;
        for (; next < keysyms.size(); ++next) {
            bool shifted = false;
            unsigned int code = map.find(keysyms[next], shifted);
            if (!code) {
                auto found = lent.find(keysyms[next]);
                if (found == lent.end()) {
                    // The size of `lent` is also the index of the next free code. Breaking here
                    // leaves `next` on the character that found none, and the next batch starts
                    // with it. With two spare codes, "αβγα" goes out as "αβ" and then "γα"; a
                    // character repeated within a batch reuses its code.
                    if (spare.size() == lent.size()) break;
                    found = lent.emplace(keysyms[next], spare[lent.size()]).first;
                }
                code = found->second;
            }
            presses.emplace_back(code, shifted);
        }
        // An empty batch means no progress, and without this exit the outer loop would never end.
        if (presses.empty()) {
            error = "no spare key code to type with";
            return false;
        }
        // All of the batch's codes are mapped before any key is pressed, so one settling pause
        // serves them all.
        for (const auto& [keysym, code] : lent) mapSpare(_display, code, keysym);
        if (!lent.empty()) {
            XSync(_display, False);
            pause(kMapSettle);
        }
        for (const auto& [code, shifted] : presses) pressKey(code, shifted);
        if (!lent.empty()) {
            // A program looks up what a key means when it handles the event; clearing the codes
            // too early could change characters still on their way. Once cleared, the codes count
            // as spare again for the next batch.
            pause(kMapSettle);
            for (const auto& [keysym, code] : lent) mapSpare(_display, code, NoSymbol);
            XSync(_display, False);
        }
    }
    return true;
}

// Takes the whole screen, not just the game's window, so cutting out the window is up to the
// caller. An empty image means that the screen could not be read.
Image XSession::screenshot() const
{
    Image shot;
    const Window root = DefaultRootWindow(_display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(_display, root, &attributes)) return shot;
    XImage* image = XGetImage(_display, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (!image) return shot;
    // Each channel's place and width in a pixel, from the visual's masks.
    const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
    int shifts[3] = {0, 0, 0};
    unsigned long maxima[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c) {
        // A channel without a mask has no lowest bit to find, and the shift loop below would not
        // end; it is written as 0 instead.
        if (!masks[c]) continue;
        while (!((masks[c] >> shifts[c]) & 1)) ++shifts[c];
        // The mask 0xf800 gives a shift of 11 and a maximum of 31, so a raw value of 16 is scaled
        // to 16 * 255 / 31 = 131 and 31 to 255.
        maxima[c] = masks[c] >> shifts[c];
    }
    shot.width = image->width;
    shot.height = image->height;
    shot.rgb.resize(size_t(shot.width) * shot.height * 3);
    uint8_t* out = shot.rgb.data();
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            for (int c = 0; c < 3; ++c)
                *out++ = maxima[c] ? uint8_t(((pixel & masks[c]) >> shifts[c]) * 255 / maxima[c]) : 0;
        }
    // Frees the pixel data along with the image, so it must come after the last XGetPixel.
    XDestroyImage(image);
    return shot;
}

} // namespace playthrough
