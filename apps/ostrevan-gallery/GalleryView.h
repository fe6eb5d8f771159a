// One window size of the gallery: a headless view of that many pixels, with
// the design resolution the game picks for it, drawn on a clock that moves
// only when a frame is asked for, so that the same steps draw the same
// pictures. A screen is played the way a player would: taps and drags at
// the centre of a button the screen inspector lists by name, sent through
// the view as the platform sends them, and the back key.
//
// Waits are for a state (a button listed, a screen shown) with a bound in
// game time, never in wall time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ember/2d/Director.h"
#include "ember/ui/UiInspector.h"

namespace ember {
class HeadlessGLView;
class Scene;
}

class GalleryView
{
public:
    // Installs a view of `width` x `height` pixels in the director; null
    // (with the reason) when no GL ES context can be had.
    static std::unique_ptr<GalleryView> open(int width, int height, const std::string& resourceRoot,
                                             std::string* error);
    // Ends the director (its caches and singletons go with it).
    ~GalleryView();

    GalleryView(const GalleryView&) = delete;
    GalleryView& operator=(const GalleryView&) = delete;

    int width() const { return _width; }
    int height() const { return _height; }
    // "960x640".
    std::string sizeName() const;

    // Leaves the running screen for an empty one, with its listeners, so
    // that nothing of it runs on into the next state.
    void clear();
    // Runs the scene (a screen from the router) and draws its first frame.
    bool show(ember::Scene* scene);
    ember::Scene* runningScene() const;

    // Game time passing, drawn frame by frame.
    void frames(int count, float frameSeconds = kFrame);
    // Game time passing as drawn frames would run it (scheduled updates,
    // actions, timers), in ticks of kTick, without drawing: every frame
    // drawn costs, and the screens' logic does not need them. A frame is
    // drawn where the scene changes (only a drawn frame changes it).
    void advance(float duration);
    // Advances, then draws the screen as it stands.
    void seconds(float duration);

    // Game time passing until the named button is listed (or gone), or the
    // running scene has the name; false when `limit` game seconds passed
    // first. The screen is drawn at the end.
    bool waitFor(const std::string& button, float limit = 10.0f);
    bool waitGone(const std::string& button, float limit = 10.0f);
    bool waitScreen(const std::string& sceneName, float limit = 10.0f);
    // Frames until `done` holds, looked at every `poll` game seconds (a
    // state that lasts a few frames needs kTick).
    bool waitUntil(const std::function<bool()>& done, float limit, float poll = kPoll);

    // A tap at the centre of the named button once it is listed; false when
    // it never is.
    bool tap(const std::string& button, float limit = 10.0f);
    // A press on one button, moved onto another and released there.
    bool drag(const std::string& from, const std::string& to, float limit = 10.0f);
    // A press at one point of the window (pixels, from the top left), moved
    // to another and released there; with `hold`, held still there for a
    // moment first, so that what the drag moved does not fly on.
    void dragBetween(float x0, float y0, float x1, float y1, bool hold = false);
    // The back key, pressed and released.
    void backKey();

    // The named button as the listing has it now.
    std::optional<ember::ui::inspector::TapButton> button(const std::string& name) const;

    // The last frame drawn, RGBA, rows from the top down.
    std::vector<std::uint8_t> readFrame() const;
    // Draws the running scene again without game time passing.
    void redraw();

    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr float kTick = 1.0f / 30.0f;
    // How often a wait looks at the screen.
    static constexpr float kPoll = 0.1f;
    // The longest a reply of the local server may take on a busy machine,
    // in real seconds.
    static constexpr double kReplyLimit = 120.0;

private:
    GalleryView() = default;
    void touch(void (ember::GLView::*handler)(int, intptr_t[], float[], float[]), float x, float y);
    // A frame of no game time.
    void drawNow();
    // Until the requests sent have their replies and the pictures asked for
    // are decoded, which then come in the next tick: the screens see the
    // network answer and their art arrive at the same game time in every
    // run, however slow the machine.
    void awaitBackgroundWork();

    ember::HeadlessGLView* _view = nullptr;
    ember::Director::Clock::time_point _clock{};
    int _width = 0;
    int _height = 0;
};
