// What a unit carries through a battle beyond its own data: the battle's
// per-unit state. The unit resets it in init; its meaning belongs to the
// battle, which reads and writes it. Plain data only: links are plain
// pointers that the battle clears when a unit leaves the board, and the home
// tile is kept as a node (tiles outlive the units standing on them).
#pragma once

#include <cstdint>

#include "ember/math/Vec2.h"

namespace ember {
class Node;
class Sprite;
}

class Unit;

inline constexpr int kBattleSlotCount = 5;

struct UnitBattleState
{
    // Hit points as the panel shows them; they roll toward the real ones.
    std::int32_t displayedHp = 0;
    // 1 decide, 2 act, 3 busy in an attack or skill.
    std::int32_t actionPhase = 1;
    // 0 idle, 1 walking, 2 attacking, 3 dying, 4 hit, 8 casting.
    std::int32_t motionState = 0;
    // 0 none, 1 iced, 2 woken from icing, 3 paralysed, 4 knock-back pending.
    std::int32_t disabledKind = 0;
    // Takes part in the loop.
    bool active = true;
    std::int32_t macroSlot = 0;
    Unit* target = nullptr;
    ember::Vec2 approachPoint;
    ember::Node* homeTile = nullptr;
    // Frames of attack charge, 0 to 1000.
    float charge = 30.0f;
    float slotCooldown[kBattleSlotCount] = {};
    float slotCooldownFull[kBattleSlotCount] = {100.0f, 100.0f, 100.0f, 100.0f, 100.0f};
    // Frames left on the shield, the paralysis and the magic block.
    float shieldTimer = 0.0f;
    float paralysisTimer = 0.0f;
    float blockTimer = 0.0f;
    std::int32_t shieldPoints = 0;
    // Raised while the unit's buff list is walked; buffs that end meanwhile
    // wait in the ended list.
    std::int32_t buffWalkDepth = 0;
    // Per wave: which slots acted, and how often the unit acted.
    bool slotUsed[kBattleSlotCount] = {};
    std::int32_t actionCount = 0;
    std::int32_t repeatMode = 0;
    std::int32_t repeatCount = 0;
    // The unit's score in this battle (kills, heals, buffs).
    std::int32_t contribution = 0;
    std::int32_t lastDamage = 0;
    bool timed = false;
    bool summoned = false;
    // The charm set `summoned` (and its end clears only that).
    bool summonedByCharm = false;
    bool deathProcessed = false;
    bool hidden = false;
    bool mounted = false;
    bool walkingToNextPiece = false;
    // The running walk loop.
    std::int32_t walkFacing = -1;
    float walkFrameDelay = 0.0f;
    // Sort key of the searches that order units by distance.
    float scratchDistance = 0.0f;
    // Nodes on the board that follow the unit (owned by the board's tree).
    ember::Node* statusOverlay = nullptr;
    ember::Node* speechBubble = nullptr;
    ember::Node* skillNameLabel = nullptr;
    ember::Node* coinBubble = nullptr;
    ember::Node* coinLabel = nullptr;
    // The battle screen's skill cooldown bars (owned by the screen's tree).
    ember::Sprite* cooldownBars[kBattleSlotCount] = {};
    // The unit's entry in the screen's panel (owned by the screen's tree):
    // face, its dead mark, hit-point bar, "Lv." and name, hit points.
    ember::Node* panelFace = nullptr;
    ember::Node* panelDeadMark = nullptr;
    ember::Sprite* panelHpBar = nullptr;
    ember::Node* panelNameLabel = nullptr;
    ember::Node* panelHpLabel = nullptr;
    // The machine form of buff 17 (a unit off the board), retained: the
    // battle lets it go when the buff ends, the unit when it goes itself.
    Unit* mount = nullptr;
};
