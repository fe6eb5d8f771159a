// One fighter: a unit of the player's roster, an enemy of a wave, a
// monster, a boss, a turret or a summoned creature. It is both the unit's
// data (class, level, statistics, equipment, learned skills, five macro
// slots) and its node on screen (sprite, shadow, hit-point bar and effect
// overlays as children).
//
// Made with new and init (or create); statistics come from the class's
// unit parameters, the level, the growth bonuses and the equipment.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ember/2d/Node.h"
#include "ember/base/Vector.h"
#include "ember/platform/PixelFormat.h"
#include "game/model/ClassTable.h"
#include "game/model/SaveRecords.h"
#include "game/model/SkillTable.h"
#include "game/model/UnitBattleState.h"

namespace ember {
class Animation;
class Sprite;
}

class Item;

// Sides of a battle.
inline constexpr std::int32_t kSidePlayer = 1;
inline constexpr std::int32_t kSideEnemy = 2;

// A fallen unit's life counter (see Unit::lifeCounter): its body lies on
// the board.
inline constexpr std::int32_t kFallenLifeCounter = 25;

inline constexpr std::int32_t kMaxUnitLevel = 9999;
inline constexpr int kMacroSlotCount = 5;

// Equipment slots, in the order their bonuses are added.
enum EquipSlot : int
{
    kSlotHead = 0,
    kSlotBody = 1,
    kSlotWeapon = 2,
    kSlotAccessory = 3,
};

// The eight actions a unit's sheet animates, each in two facing groups.
enum UnitAction : int
{
    kActionIdle = 0,
    kActionMove,
    kActionAttack,
    kActionDamage,
    kActionDie,
    kActionTired,
    kActionCharge,
    kActionThrow,
    kActionCount
};

// Indexes of growthBonus and starBonus.
enum StatIndex : int
{
    kStatHp = 0,
    kStatAttack,
    kStatMagic,
    kStatDefence,
    kStatMagicDefence,
    kStatCritical,
    kStatSpeed,
    kStatCount
};

class Unit : public ember::Node
{
public:
    // An autoreleased unit made by init; null when that fails.
    static Unit* create(std::int32_t classId, std::int32_t side, std::int32_t unitId, const ember::Vec2& position,
                        std::int32_t level, bool listMode);

    Unit();
    ~Unit() override;

    // Resets the unit, applies its class data, builds its sprites (list mode:
    // the lighter list pieces) and computes its statistics with full hit
    // points. False only when the node base cannot be initialised.
    bool init(std::int32_t classId, std::int32_t side, std::int32_t unitId, const ember::Vec2& position,
              std::int32_t level, bool listMode);
    using ember::Node::init;

    // Fills class levels, growth, macros, kill count, skills, name and
    // equipment from a saved unit, then recomputes the statistics. Class,
    // level and id stay those given to init.
    void loadRecord(const UnitRecord& record);

    // Statistics -------------------------------------------------------

    // Recomputes every statistic and sets the hit points to full.
    void updateStatus();
    // The class's base statistics from the unit-parameter table (zeros for
    // a class without a record).
    void loadUnitParam();
    // Adds one worn item's bonuses (nothing for null).
    void addEquipmentBonus(const Item* item);
    // One level up: level (at most 9999), the current class's level and the
    // class's growth values. The caller recomputes the statistics.
    void levelUp();
    // The level that counts for the current class: the class level for the
    // player classes, `level` for every other class.
    std::int32_t getLevel() const;
    // Subtracts hit points (a negative amount heals, never beyond maxHp);
    // below 1 the unit dies.
    void takeDamage(std::int32_t amount);
    // On the board and usable: a class id from 1 to 1000, `valid` set and a
    // unit id above 9999.
    bool isValid() const;
    ember::Vec2 getBoardPosition() const { return getPosition(); }
    // Records the attacker, or its summoner when it was summoned.
    void setLastAttacker(Unit* attacker);
    // Distance to the summoner; 10000 without one.
    float getDistanceToOwner() const;
    // The accessory's special skill when it has one, else the class's own.
    std::int32_t getSpecialSkill();
    // Wears an item in a slot (retained; the old one released). The caller
    // recomputes the statistics.
    void setEquipment(EquipSlot slot, Item* item);
    Item* getEquipment(EquipSlot slot) const { return equipment[slot]; }

    // Class data ---------------------------------------------------------

    // Applies the class constants of `classId` (nothing for an id without
    // class data).
    void setClassData();

    // Sprites, animations and facing -----------------------------------

    void createSprites();
    void createTurretSprites();
    // Skill slot `slot` from skill sheet `slot`, frames 9.. and 25...
    void loadSkillAnimation(int slot, int frames);
    // Skill slots 2 and 3 cut from one sheet (frames from 9 and from 13).
    void loadSkillAnimation3(int sheet, int frames);
    void loadSkillAnimation4(int sheet, int frames);
    // The four skill slots of the holy and shadow knights, from sheet 0.
    void loadKnightSkillAnimations();
    // The frames a unit sheet gives an action (the length of its animation).
    static int actionFrameCount(UnitAction action);
    void playIdleAnimation();
    void playStandAnimation();
    // Sets `facing` from the unit's position toward the point (unchanged
    // when the point is level with it on either axis, for ordinary units).
    void setDirectionToward(const ember::Vec2& point);
    // Faces the point and loops the idle animation of that facing.
    void faceToward(const ember::Vec2& point);
    void setJoined(bool joined);
    // Orange for an enemy of a player class, white otherwise.
    void resetColor();
    // Releases every retained animation and the equipment, and clears the
    // effect-node lists.
    void releaseAnimations();

    // The battle screen's skill button: a click and skills on or off.
    void toggleSkillsEnabled();

    // Macros ---------------------------------------------------------------

    // The class's recommended macros. A player's unit of a player class
    // keeps only the pairs whose condition resolves against the owned
    // macro codes and whose skill it has learned.
    void setBestMacros(const std::vector<std::int32_t>& ownedMacroCodes);
    // Slot 1 the plain attack on the nearest enemy, slots 2 to 5 empty.
    void resetMacros();
    // After a class change: keeps the slots the new class may use, packed
    // to the front.
    void removeInvalidMacros(std::int32_t newClassId);

    // Data -----------------------------------------------------------------

    std::int32_t side = kSidePlayer;
    std::int32_t unitId = 0;
    std::int32_t classId = 0;
    std::int32_t level = 1;
    std::int32_t hp = 0;
    std::int32_t fullHp = 0;
    std::int32_t maxHp = 0;
    std::int32_t attack = 0;
    std::int32_t range = 0;
    std::int32_t defence = 0;
    std::int32_t magic = 0;
    std::int32_t magicDefence = 0;
    std::int32_t move = 0;
    std::int32_t speed = 0;
    std::int32_t critical = 0;
    std::int32_t ratio = 0;
    std::int32_t cost = 0;
    // 0 to 3 (0 to 7 for the turret); -1 before the first turn.
    std::int32_t facing = -1;
    // A timed unit's life on the board in clock ticks, which the battle's
    // clock counts down until it goes; a fallen unit's is
    // kFallenLifeCounter. A fallen unit whose counter is down to 0 is
    // neither revived nor raised.
    std::int32_t lifeCounter = 0;
    std::int32_t currentSpeed = 0;
    std::int32_t classKind = 0;
    std::int32_t equipDefence = 0;
    std::int32_t equipMagicDefence = 0;
    std::int32_t currentAction = 0;
    std::int32_t weaponType = 0;
    std::int32_t attackKind = 0;
    std::int32_t magicBasicAttack = 0;
    std::int32_t specialSkill = 0;
    std::int32_t classSpecialSkill = 0;
    std::int32_t equipSpecialSkill = 0;
    std::int32_t killCount = 0;
    std::int32_t macroConditions[kMacroSlotCount] = {};
    std::int32_t macroActions[kMacroSlotCount] = {};
    std::int32_t classLevels[kPlayerClassCount] = {};
    std::vector<std::int32_t> learnedSkills;
    float growthBonus[kStatCount] = {};
    std::int32_t starBonus[kStatCount] = {};
    bool listMode = false;
    bool alive = true;
    bool joined = false;
    bool skillsEnabled = true;
    bool valid = false;
    float skillAnimationDelays[4] = {};
    std::string classKey;
    std::string className;
    std::string name;

    // Retained animations, two per action and skill slot (first and second
    // facing group); null where not built.
    ember::Animation* actionAnimations[kActionCount][2] = {};
    ember::Animation* skillAnimations[4][2] = {};
    // The frames each skill slot is cut from: how long it plays where its
    // pictures are missing.
    std::int32_t skillFrameCounts[4] = {};
    ember::Animation* turretIdleAnimations[5] = {};
    ember::Animation* turretAttackAnimations[5] = {};
    ember::Animation* standAnimation = nullptr;
    ember::Animation* faceAnimation = nullptr;

    // Worn items (retained), head, body, weapon, accessory.
    Item* equipment[kEquipSlotCount] = {};

    // Child nodes (owned through the node tree, except selectShadow, which
    // the unit retains for whoever places it, and joinMark, which the party
    // screens create and attach).
    ember::Sprite* sprite = nullptr;
    ember::Sprite* selectShadow = nullptr;
    ember::Sprite* hpBar = nullptr;
    ember::Sprite* hpBarBack = nullptr;
    ember::Sprite* icedEffect = nullptr;
    ember::Node* joinMark = nullptr;

    // Plain links, no reference.
    Unit* lastAttacker = nullptr;
    Unit* owner = nullptr;

    // The battle's lists on the unit: the targets of its current skill, its
    // buffs, and the buffs that ended while the buff list was being walked.
    ember::Vector<ember::Node*> skillTargets;
    ember::Vector<ember::Node*> buffs;
    ember::Vector<ember::Node*> endedBuffs;
    // The battle's per-unit state; init starts it afresh.
    UnitBattleState battle;
    std::vector<SkillInfo> classSkills;
    // The unit's skill button on the battle screen (set by that screen).
    ember::Node* skillToggle = nullptr;

    // The battle sheet of a class's units (as loadSheet loads it outside a
    // list), "" for a class without data; and the pixel format it loads in.
    static std::string battleSheetOf(std::int32_t classId);
    static constexpr ember::PixelFormat kSheetPixelFormat = ember::PixelFormat::RGBA4444;

private:
    void reset(std::int32_t newClassId, std::int32_t newSide, std::int32_t newUnitId, const ember::Vec2& position,
               std::int32_t newLevel, bool newListMode);
    // The key of the unit's sprite frames and sheet.
    std::string spriteKey() const;
    // Loads the unit's sheet into the frame cache (the list sheet in list
    // mode).
    void loadSheet() const;
    // The selection shadow and the hit-point bar with its frame.
    void createShadowAndHpBar();
    void buildActionAnimations();
    // Both facing groups of a skill slot from frames first to last of a
    // skill sheet (nothing in list mode).
    void buildSkillSlot(int slot, int sheet, int first, int last);
    void buildListAnimations();
    void releaseSelectShadow();
    // Lets the battle's machine form go.
    void releaseMount();
};
