// Plays the game's screens frame by frame as a player does, and charges
// every frame's main-thread CPU to the scene change under way. The frame
// clock advances 16,667 us a frame whatever a frame costs; a tap or a drag
// lands at the start of a frame, so its work counts in that frame, and only
// on a button the screen inspector lists, once the screen has settled and
// the button has stood still for a quarter of a second (as the scripted
// player aims).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DrawnFrames.h"
#include "MissingArt.h"
#include "ember/2d/Director.h"

namespace ember {
class HeadlessGLView;
class Node;
}

// The frames of one change (or of a screen's own stay, "  on ..."), the
// files each frame read on the main thread, the process's resident memory
// after each, the texture storage the cache made in each and the scene a
// frame entered ("" for none).
struct SceneChange
{
    std::string name;
    std::vector<drawnframes::Frame> frames;
    std::vector<std::vector<std::string>> reads;
    std::vector<double> residentMiB;
    std::vector<double> storageMiB;
    std::vector<std::string> entered;
};

class ScenePlayer
{
public:
    using Clock = ember::Director::Clock;

    // `settle`: the frames a screen draws after it has entered before its
    // change counts as done.
    ScenePlayer(ember::HeadlessGLView* view, const drawnframes::Options& options, int settle,
                std::shared_ptr<Clock::time_point> clock);
    ~ScenePlayer();
    ScenePlayer(const ScenePlayer&) = delete;
    ScenePlayer& operator=(const ScenePlayer&) = delete;

    // One frame, charged to the change under way. `input` runs first, as
    // the window's events do at the start of a frame, and its cost counts
    // in the frame's.
    void frame(const std::function<void()>& input = {});
    // Frames until `done`, at most `limit`; false when it never held.
    bool framesUntil(const std::function<bool()>& done, int limit);

    // Taps the listed button at once; false when it is not listed now.
    bool tap(const std::string& name);
    static bool isListed(const std::string& name);

    // Frames until the button can be aimed at, then a frame that starts
    // with its tap. With a `change` name, that frame begins the change.
    // False (said) when it never can.
    bool tapWhenListed(const std::string& name, const std::string& change = {});
    // The same for a drag from one listed button to another, over frames.
    bool dragWhenListed(const std::string& from, const std::string& to);
    // Follows the tutorial on the running screen as the scripted player
    // does, from the moment it starts: its dialog tapped through, the button its pointer shows tapped
    // or dragged where it shows, until it points at `until` (left
    // untapped) or, with `until` empty, until it shows nothing more.
    bool followTutorial(const std::string& until = {});

    void beginChange(std::string name);
    // Frames until `screen` runs with no transition, then the settling
    // frames; false (said) when it never comes. The frames after, until the
    // next change, are the screen's own.
    bool reach(const std::string& screen);
    // The same for a page opening within a screen: done once `button` can
    // be aimed at; its frames after are listed as `page`'s own.
    bool reachPage(const std::string& button, const std::string& page);

    const std::vector<SceneChange>& changes() const { return _changes; }
    const std::vector<std::string>& missingLines() const { return _missingLines; }

private:
    // Frames until the listing has settled and the button has stood still
    // where it is listed.
    bool waitToAim(const std::string& name);
    void touch(int phase, float x, float y);
    void settle(const std::string& ownName);

    ember::HeadlessGLView* _view;
    int _settle;
    std::shared_ptr<Clock::time_point> _clock;
    drawnframes::FrameMeter _meter;
    MissingArt _missing;
    ember::Node* _uncounted;
    std::vector<std::string> _missingLines;
    std::vector<SceneChange> _changes;
    bool _inChange = false;
    std::mutex _readsMutex;
    std::vector<std::string> _mainReads;
};
