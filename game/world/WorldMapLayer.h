// The large scrolling map of the 15 regions on the world map screen. Each
// region the player has reached has a button with its name and one star
// per stage (black until cleared, a mark once all are); the others are
// darkened and have none; the endless region appears once the last stage of
// region 14 is cleared. The screen forwards its touches
// here: a drag pans the map (slowing as an edge of the map comes inside the
// screen), two fingers down zoom (however their events come), and after the
// finger lifts the map glides on and springs back until its edges lie
// outside the screen (or, where it is smaller than the screen, inside).
// A region button opens that region's map (StateMapLayer), or, for the
// endless region, the dungeon gate.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "ember/2d/Layer.h"
#include "game/ui/BoardArt.h"
#include "game/world/ScissorClip.h"

namespace ember {
class Menu;
class MenuItem;
class Sprite;
class Touch;
}

class GameData;
class UserData;
class WorldMapBlur;
class WorldMapScene;

// The map's scroll states.
inline constexpr std::int32_t kMapIdle = 0;
inline constexpr std::int32_t kMapGliding = 2;

class WorldMapLayer : public ember::Layer
{
public:
    static WorldMapLayer* create();
    bool init() override;

    // A region button; the region is its menu's tag.
    void selectStateCallBack(ember::Ref* sender);
    // Every frame: the glide after a drag.
    void scrollUpdate(float dt);

    // The screen's touches, once the tutorial is finished.
    void touchesBegan(const std::vector<ember::Touch*>& touches);
    void touchesMoved(const std::vector<ember::Touch*>& touches);
    void touchesEnded(const std::vector<ember::Touch*>& touches);
    // A cancelled touch: the map keeps no speed; an edge inside the screen
    // still springs back.
    void touchesCancelled(const std::vector<ember::Touch*>& touches);
    // Zoom steps up (positive) or down, as a pinch makes them; once the
    // tutorial is finished and while input is not locked.
    void zoomBy(int steps);

    // Draws only what lies within `area` of the screen (the layer's
    // parent): the rest lies under the screen's opaque bars.
    void drawOnlyWithin(const ember::Rect& area) { _clip.setArea(area); }
    void visit(ember::Renderer* renderer, const ember::Mat4& parentTransform, uint32_t parentFlags) override;

    // The region buttons' menus, by region (null where the region has none).
    ember::Menu* getRegionMenu(int region) const;
    // Whether the map takes touches: the tutorial is finished.
    bool isTutorialFinished() const;

    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    ember::Vec2 mapPosition;
    ember::Vec2 releasePoint;
    bool touchEnded = false;
    bool touchMoved = false;
    // The negated last one-finger drag step.
    ember::Vec2 glideVelocity;
    // Set while a notice of the screen is shown: the region buttons, the
    // drag and the glide ignore everything.
    bool inputLocked = false;
    std::int32_t scrollState = kMapIdle;
    // The region the screen centres the map on.
    std::int32_t focusState = 1;
    // The distance of the two fingers of a pinch at its last step.
    float pinchDistance = 1.0f;
    WorldMapScene* ownerScene = nullptr;
    WorldMapBlur* blurLayer = nullptr;
    // The open sea under the map, kept at its position and scale as the
    // blur is.
    ember::Node* seaLayer = nullptr;

    // The map's picture (null without one).
    ember::Sprite* mapPicture() const { return _mapPicture; }

protected:
    WorldMapLayer() = default;

private:
    void addRegion(int region, const ember::Vec2& mapCentre, const ember::Vec2& shift);
    void addEndlessRegion(const ember::Vec2& mapCentre, const ember::Vec2& shift);
    // A region button with its name, in a menu of its own tagged with the
    // region, at its place on the map.
    ember::MenuItem* addRegionButton(int region, const ember::Vec2& shift, float labelLift);
    // Moves the map (and the blur with it) by a step, along each axis by
    // the share the edges allow.
    void panBy(const ember::Vec2& step);
    // The blur and the sea follow the map's position and scale.
    void moveFollowersWithMap();
    // Where the map's picture lies on the screen: the layer scales about
    // its centre and the picture does not start at the layer's origin, so
    // the layer's position alone does not say where its edges are.
    ember::Rect mapOnScreen() const;
    // The fingers down on the map, by touch id, where each was last.
    void followFingers(const std::vector<ember::Touch*>& touches);
    void forgetFingers(const std::vector<ember::Touch*>& touches);
    // Between the two fingers followed.
    float fingerDistance() const;

    BoardArt _art;
    ember::Sprite* _mapPicture = nullptr;
    // The map's picture in the layer's coordinates.
    ember::Rect _mapArea;
    std::vector<ember::Menu*> _regionMenus;
    std::map<int, ember::Vec2> _fingers;
    ScissorClip _clip;
};
