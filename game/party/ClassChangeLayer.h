// The class change page: the 25 player classes as 25 units on an
// elliptical ring, the unit's own class in front. Held arrows turn the ring
// a step every 0.1 s; the class in front is on offer, and the page shows
// its star ratings, ratio, range, weapon, special skill, the unit's level
// in it, its skills, the condition that opens it when locked, and its price
// (cost times that level, 0 when locked). The formation screen's class
// change button buys it (FormationClassChange.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "ember/2d/Layer.h"
#include "game/model/ClassTable.h"
#include "game/party/ClassRing.h"
#include "game/ui/BoardArt.h"

namespace ember {
class MenuItemSprite;
class Node;
class Ref;
class Sprite;
}

class GameData;
class Unit;
class UnitDetail;
class UserData;

inline constexpr int kStarRows = 7;
inline constexpr int kStarsPerRow = 5;
inline constexpr int kSkillBoxes = 4;
// The lock box stands this far above the window's middle while it shows.
inline constexpr float kLockBoxRise = 136.0f;

class ClassChangeLayer : public ember::Layer
{
public:
    static ClassChangeLayer* create();
    ~ClassChangeLayer() override;
    bool init() override;

    // The class at ring place i when the class c stands in front.
    static std::int32_t classAtPlace(std::int32_t frontClass, int place);
    // The skill boxes' scale in a window of that width, for box pictures
    // that wide: 1 where the four boxes' texts stand in the window, else
    // just small enough to bring them in.
    static float skillRowScale(float windowWidth, float boxWidth);

    // Builds the ring for unitClassId and classLevels (set them first).
    void createClassUnits();
    // Shows the class in front and sets the price and the class change
    // button.
    void updateClassInfo();
    // The left arrow brings the next lower class id to the front, the right
    // one the next higher.
    void rotateLeft();
    void rotateRight();
    // Every 0.1 s: a held arrow turns the ring a step.
    void checkArrowButtons(float dt);
    void touchBackground(ember::Ref* sender);
    // Shows the lock box with its condition for a locked class, else hides it.
    void setOpenCondition(std::int32_t classId);
    // The unit's level in the class; 0 (locked) outside 1 to 25.
    std::int32_t levelIn(std::int32_t classId) const;
    // The ring place of the class's unit.
    int placeOf(std::int32_t classId) const;
    // The "Lv." label over the class's unit (hidden in front once the ring
    // has turned, and for a locked class); null for a class not on the ring.
    ember::Node* levelLabelOf(std::int32_t classId) const;

    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    ember::Size visibleSize;
    std::int32_t unitClassId = 1;
    std::array<std::int32_t, kPlayerClassCount> classLevels{};
    // Gold: the class's cost times the unit's level in it (past 2^31 for
    // high levels).
    std::int64_t price = 0;
    UnitDetail* owner = nullptr;
    ember::MenuItemSprite* background = nullptr;
    ember::MenuItemSprite* leftArrow = nullptr;
    ember::MenuItemSprite* rightArrow = nullptr;
    ember::Node* ratioLabel = nullptr;
    ember::Node* rangeLabel = nullptr;
    ember::Node* weaponLabel = nullptr;
    ember::Node* priceLabel = nullptr;
    ember::Node* conditionLabel = nullptr;
    ember::Node* levelLabel = nullptr;
    ember::Node* classNameLabel = nullptr;
    ember::Node* specialSkillLabel = nullptr;
    std::array<ember::Node*, kSkillBoxes> skillNameLabels{};
    std::array<ember::Node*, kSkillBoxes> skillEtherLabels{};
    std::array<ember::Node*, kSkillBoxes> skillTextLabels{};
    std::array<ember::Sprite*, kSkillBoxes> skillBoxes{};
    // Where each skill box stands while its class has that many skills.
    std::array<ember::Vec2, kSkillBoxes> skillBoxPlaces{};
    ember::Sprite* lockBox = nullptr;
    std::array<std::array<ember::Sprite*, kStarsPerRow>, kStarRows> stars{};
    // Class id - 1 of the class in front.
    int selectedIndex = 0;
    Unit* selectedUnit = nullptr;
    // Key class id - 1; the units are the page's children.
    std::map<int, Unit*> classUnits;
    // The screen position of each ring place.
    std::array<ember::Vec2, kRingPlaces> ringPositions{};
    // The info panel (stars, weight, range, weapon, skill, price).
    ember::Sprite* infoPanel = nullptr;

private:
    // What the page keeps of each ring unit beside the unit itself.
    struct RingMark
    {
        int place = 0;
        bool showLevel = true;
        ember::Node* levelLabel = nullptr;
    };

    void buildInfoPanel();
    void buildLevelBar();
    void buildSkillBoxes();
    void rotate(int step);
    void showSkillBoxes(const Unit* unit, std::int32_t level);

    std::map<int, RingMark> _marks;
    BoardArt _art;
};
