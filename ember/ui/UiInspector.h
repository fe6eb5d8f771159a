// What a player could tap on the running screen, for scripted players and
// the debug console: the screen's name and each visible, enabled, named
// button with its rectangle in window pixels.
//
// Buttons are menu items of an enabled menu, touch-enabled widgets (with
// every widget above them enabled), and nodes the game marks as tap targets.
// A button is listed when a tap at the centre of its rectangle would reach
// it, as far as the scene graph tells cheaply:
// - the node and every ancestor are visible, and the event dispatcher is
//   enabled (it is not during a scene transition);
// - its rectangle (content box through the topmost camera that shows it and
//   the GL view's scale and offset, clipped to the view's viewport and to
//   every clipping layout above) is not empty;
// - no swallowing claimer above it in the dispatcher's touch order covers
//   that centre. Claimers are the buttons themselves (unnamed ones too;
//   a widget whose listener does not swallow claims nothing for others),
//   touch-enabled layers taking touches one by one and swallowing them (a
//   modal shade: its whole box), and nodes marked modal.
// Not seen: listeners paused by their node, fixed-priority listeners, and
// layers that claim only part of their box; a game whose pop-up relies on
// those marks its shade modal.
//
// The listing also says whether the screen is still changing by itself, so
// that a scripted player judges a picture only once it has settled: while a
// scene transition runs (or a new scene waits to replace the running one),
// while a finite action (a fade, a slide, a timed sequence) runs on a shown
// node of the running scene, and while a shown node carries the game's busy
// mark (text typed out letter by letter). Endless actions (a blinking
// arrow) do not count: such a screen is as settled as it gets.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ember/math/Geometry.h"

namespace ember {

class ConsoleCommands;
class Node;
class Scene;

namespace ui::inspector {

// A rectangle in window pixels: origin at the top left, y growing down.
struct PixelRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PixelRect&) const = default;
};

struct TapButton
{
    std::string name;
    PixelRect rect;
    // "menu-item", "widget" or "target".
    std::string kind;

    bool operator==(const TapButton&) const = default;
};

struct ScreenListing
{
    std::string screen;
    // The button the game points the player at (a tutorial's arrow); empty
    // when none. When the arrow shows a drag, `drop` names where to.
    std::string hint;
    std::string drop;
    // Why the screen is not settled: "transition", "animation" (a finite
    // action: a fade, a slide) or "busy" (the game's mark); empty once
    // settled.
    std::string busy;
    // A text field has the keyboard: typed keys reach it.
    bool typing = false;
    // How many times the game said a tap changed what it shows in a way
    // the rest of the listing may not show (noteChange).
    int changes = 0;
    // The window's size in pixels.
    int windowWidth = 0;
    int windowHeight = 0;
    // Topmost first: the order a tap tries them in.
    std::vector<TapButton> buttons;
    // Reachable buttons without a name, which a script cannot tap.
    int unnamed = 0;

    bool operator==(const ScreenListing&) const = default;
};

// The running scene's listing; empty buttons without one.
ScreenListing listScreen();
ScreenListing listScene(Scene* scene);

// One claimer of touches the listing weighs: a button (named or not) or a
// shade. For tools that check a screen's layout.
struct TouchClaim
{
    Node* node = nullptr;
    // "menu-item", "widget" and "target" are buttons; "modal" is a shade the
    // game marked, "layer" a layer that swallows its whole box.
    std::string kind;
    // The node's whole content box, and the part of it a tap can hit (cut
    // by the view and by clipping layouts above).
    PixelRect whole;
    PixelRect shown;
    bool swallows = true;
    // A tap at the centre of `shown` reaches it.
    bool reachable = false;
};

// Every claimer of the scene, topmost first; empty while the dispatcher is
// off.
std::vector<TouchClaim> listTouchClaims(Scene* scene);
// A rectangle in the node's space, in window pixels through the camera that
// shows the node; nothing when no camera of its scene shows it or a corner
// cannot be projected.
std::optional<PixelRect> windowRectOf(const Node* node, const Rect& local);
// The part of the window the view draws into.
PixelRect viewWindowRect();

// One JSON object: {"screen", "hint" (null when none), "drop" (null when
// none), "busy" (null when
// settled), "typing", "changes", "window": {"width", "height"}, "buttons": [{"name",
// "kind", "x", "y", "width", "height"}], "unnamed"}.
std::string toJson(const ScreenListing& listing);

// The screen name the listing reports; empty (the default) reports the
// running scene's name. A game whose screens share one scene sets it as a
// screen opens.
void setScreenName(const std::string& name);
const std::string& getScreenName();
// The button pointed at and, for a drag shown, the one to drop it on.
void setHint(const std::string& buttonName, const std::string& dropName = "");
const std::string& getHint();

// Counts a change a tap made that the rest of the listing may not show: the
// next page of text in the same box, typed out within one frame on a slow
// machine. A scripted player sees its tap taken by the count.
void noteChange();

// Marks a node as a button (its content box is what a tap hits; it is listed
// by its name) or as a modal shade (it swallows taps over its content box).
// The mark goes with the node. Null is ignored.
void markTapTarget(Node* node);
void markModal(Node* node);
void clearMark(Node* node);

// Marks a node as still changing by itself in a way no action shows (text
// typed out by a scheduled function): while it is shown in the running
// scene, the listing is busy. Kept apart from the tap mark; goes with the
// node, or with clearBusy. Null is ignored.
void markBusy(Node* node);
void clearBusy(Node* node);

// Adds the console command "buttons", which prints the listing as JSON.
void registerConsoleCommand(ConsoleCommands& commands);

} // namespace ui::inspector
} // namespace ember
