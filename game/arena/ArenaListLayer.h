// What the arena's three lists share: the layer moves as a whole under the
// finger, scaled down (or up) once it is beyond an end, with a click every
// 100 points of travel; after the release it glides on with a decaying
// speed and is pulled back when it is beyond an end. The best list and the
// full ranking scroll vertically, the match history horizontally.
//
// Two lock flags belong to the arena screen's modes: `dragLock` stops the
// drag of the vertical lists, `scrollLock` stops the drag of every list and
// the glide of the vertical ones (a history strip that is locked still
// finishes its glide).
#pragma once

#include <cstdint>
#include <string>

#include "ember/2d/Layer.h"
#include "game/model/ArenaRecords.h"
#include "game/ui/BoardArt.h"

namespace ember {
class MenuItemSprite;
}

class ArenaScene;
class GameData;
class UserData;

// scrollState values.
inline constexpr int kListAtRest = 0;
inline constexpr int kListGliding = 2;
// The top of the bottom buttons, where the screen's window over a vertical
// list ends (the menu at 2, the buttons 10 above it and 64 high).
inline constexpr float kListWindowBottom = 76.0f;

// The drag factor of a vertical list at `y`: 1 in its range, below 1 above
// it, above 1 below it (the glide brings it back).
float verticalDragFactor(float y, float listLength, float visibleHeight, float contentHeight);
// The drag factor of the horizontal strip at `x`.
float horizontalDragFactor(float x, float listLength, float contentWidth);

class ArenaListLayer : public ember::Layer
{
public:
    enum class Axis
    {
        Vertical,
        Horizontal,
    };

    // Moves the list by the step along its axis; false (and nothing moves)
    // while it is locked.
    bool dragBy(const ember::Vec2& step);
    // One frame of the glide after a release.
    void glide(float dt);
    // The finger was lifted: the list glides from where it is.
    void release();
    // The finger's touch was cancelled: the list keeps no speed; beyond an
    // end it is still pulled back.
    void stopDrag();
    // Both flags set or cleared.
    void setLocked(bool locked);
    // A line of words centred at `centre` in the list, saying why it shows
    // nothing (more): the server did not answer for it. One at a time;
    // what the list holds stays.
    void showNotice(const std::string& text, const ember::Vec2& centre);
    void clearNotice();

    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    bool dragLock = false;
    bool scrollLock = false;
    ember::Size visibleSize;
    // The hosting arena screen (not retained; it outlives its lists).
    ArenaScene* ownerScene = nullptr;
    ember::Vec2 lastPosition;
    // Minus the last drag step along the axis.
    float dragVelocity = 0.0f;
    int scrollState = kListAtRest;
    // The far end of the scroll range, in points.
    std::int32_t listLength = 0;
    // Drag distance since the last click.
    float travel = 0.0f;
    // The line of showNotice, or null.
    ember::Node* notice = nullptr;

protected:
    ArenaListLayer(Axis axis, BoardArt::Mode artMode) : art(artMode, "arena"), _axis(axis) {}
    ~ArenaListLayer() override;

    // The base layer and the shared fields; false when the layer fails.
    bool initList(std::int32_t length);
    // The highest place a vertical list rests at: its length and a layer's
    // height above its start.
    virtual float farRest() const;
    // The glide every frame from now on.
    void scheduleGlide();
    // A row's button (tag `index`), which opens the details of the player
    // of that nickname.
    ember::MenuItemSprite* makeRowButton(const std::string& name, int index, const std::string& nickname,
                                         const std::string& framePrefix, bool withDisabledFrame = false);
    // The detail button of a bar or a box, alone in its menu at `position`.
    void addDetailButton(ember::Node* parent, const std::string& name, int index, const std::string& nickname,
                         const ember::Vec2& position);

    BoardArt art;

private:
    Axis _axis;
};
