// The roster strip of the formation screen: one row of the player's units
// in roster order across the top of the board view, each with its ratio,
// level, name and a mark while it stands on the board. The strip is 6900
// points long, follows the finger sideways, coasts after the finger leaves
// and springs back at its ends. It lives inside the formation board.
#pragma once

#include <utility>

#include <cstdint>
#include <string>

#include "ember/2d/Layer.h"
#include "ember/base/Vector.h"
#include "game/model/Unit.h"
#include "game/ui/BoardArt.h"

namespace ember {
class Sprite;
}

class GameData;
class UnitSet;
class UserData;

inline constexpr int kRosterSlotCount = 50;
inline constexpr float kRosterLength = 6900.0f;

// Tags of a roster unit's decorations (children of its body sprite).
inline constexpr int kRosterNameTag = 101;
inline constexpr int kRosterLevelTag = 102;
inline constexpr int kRosterRatioTag = 103;

// A roster unit's name as its label shows it ("%-8s"): padded with spaces
// to 8 bytes.
std::string paddedName(const std::string& name);

class UnitListLayer : public ember::Layer
{
public:
    static UnitListLayer* create();
    ~UnitListLayer() override;
    bool init() override;

    // Slot i at (380 + 130 i, trunc(H - 196)).
    static ember::Vec2 slotPosition(int index, float height);

    // The unit of roster record i at slot i; false past the roster.
    bool addRosterUnit(int index);
    // Class skills the unit's class level has reached join its learned
    // skills, ascending (saved when the unit is next written back).
    void learnReachedSkills(Unit* unit);
    void decorateUnit(Unit* unit);
    // The first unit, or on a rebuild after a class change the remembered
    // one (the first when that index no longer names a unit).
    void selectInitialUnit();
    // The coasting after the finger left, each frame.
    void updateScroll(float dt);

    bool touchBegan(const ember::Vec2& point);
    bool touchMoved(const ember::Vec2& delta);
    bool touchEnded(const ember::Vec2& point);
    // The finger's touch was cancelled: the list keeps no speed and only
    // springs back into its range.
    void stopDrag();

    Unit* findUnit(std::int32_t unitId) const;
    // The roster position of the unit id; the unit count when absent.
    int indexOf(std::int32_t unitId) const;
    void moveGlowOver(const Unit* unit);

    bool locked = false;
    ember::Size visibleSize;
    ember::Vector<Unit*> units;
    ember::Vec2 scrollPosition;
    ember::Vec2 touchLocation;
    float scrollVelocity = 0.0f;
    // 2 while coasting, 0 at rest.
    std::int32_t scrollState = 0;
    float scrollDistance = 0.0f;
    UnitSet* owner = nullptr;
    ember::Sprite* selectionGlow = nullptr;
    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    BoardArt art;
};
