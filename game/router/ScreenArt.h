// The pictures a screen shows as it opens, registered beside its factory,
// so that the screen before it can load them ahead (decoded on the loader
// thread, uploaded a little a frame, the picture moving meanwhile) and open
// it once they are in: building it then reads and decodes no picture, and
// the frame that builds it stays short.
#pragma once

#include <bitset>
#include <functional>
#include <string>
#include <vector>

#include "ember/2d/TexturePreloader.h"
#include "ember/platform/PixelFormat.h"
#include "game/router/ScreenRouter.h"

// An image file or a sprite sheet, and the pixel format its screen loads
// it in (AUTO: the default).
struct ArtFile
{
    std::string file;
    ember::PixelFormat format = ember::PixelFormat::AUTO;
};

// Read as the screen is about to be loaded ahead: the list may depend on the
// game's state (the stage a battle fights).
using ScreenArtList = std::function<std::vector<ArtFile>()>;

// Replaces any list registered before; an empty one unregisters it.
void registerScreenArt(ScreenId screen, ScreenArtList art);
// The screen's pictures; none when it registered none.
std::vector<ArtFile> screenArt(ScreenId screen);
// Forgets every list (tests start clean).
void clearScreenArt();

// What the player's input reaches while a way off the screen waits for the
// next screen's pictures: nothing (so that nothing else the player does can
// overtake the answer), or the screen as before (so that the player can
// still change their mind; the screen then drops the wait with forget()).
enum class InputWhileWaiting
{
    Off,
    On,
};

// The pictures of the screens a screen leaves for, loaded ahead while it
// shows. It waits for ready() frame by frame before it leaves.
class NextScreenArt
{
public:
    NextScreenArt() = default;
    ~NextScreenArt();
    NextScreenArt(const NextScreenArt&) = delete;
    NextScreenArt& operator=(const NextScreenArt&) = delete;

    // Starts loading the screen's pictures beside any asked for before;
    // a screen asked for again is already under way.
    void load(ScreenId screen);
    // Everything asked for is in (or failed, logged): the screen can open.
    bool ready() const { return _preloader.isResident(); }

    // Runs `then` (a way off the screen, say) once everything is in: at once
    // when it is; else in the first frame it is. With the input off, every
    // listener of the player's input is taken off meanwhile and put back
    // just before `then` runs. A later call replaces a waiting `then` (and
    // its input rule); the wait ends with this object.
    void whenReady(std::function<void()> then, InputWhileWaiting input = InputWhileWaiting::Off);
    // Drops a waiting `then` unrun; the input it took off comes back.
    void forget();

private:
    class Waiter;

    ember::TexturePreloader _preloader;
    std::bitset<kScreenCount> _asked;
    Waiter* _waiter = nullptr;
};
