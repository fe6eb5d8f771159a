// One running buff (or debuff) on a battle unit: its type, the ticks it has
// left and its icon in the row over the unit. The unit keeps its buffs in
// its buff list in the order they came; a buff that ends is only marked and
// queued, and the board's loop erases it once no walk over the list runs.
#pragma once

#include <cstdint>

#include "ember/2d/Node.h"

namespace ember {
class Sprite;
}

class BoardArt;

// The 21 buff types.
inline constexpr std::int32_t kBuffPoison = 1;
inline constexpr std::int32_t kBuffSpeedUp = 2;
inline constexpr std::int32_t kBuffAttackUp = 3;
inline constexpr std::int32_t kBuffDefenceUp = 4;
inline constexpr std::int32_t kBuffCharm = 5;
inline constexpr std::int32_t kBuffConfusion = 6;
// Bullet levels 1 to 5 are types 7 to 11.
inline constexpr std::int32_t kBuffBullet1 = 7;
inline constexpr std::int32_t kBuffBullet5 = 11;
inline constexpr std::int32_t kBuffStun = 12;
inline constexpr std::int32_t kBuffCannotAct = 13;
inline constexpr std::int32_t kBuffShield = 14;
inline constexpr std::int32_t kBuffParalysis = 15;
inline constexpr std::int32_t kBuffIcing = 16;
inline constexpr std::int32_t kBuffMachineForm = 17;
inline constexpr std::int32_t kBuffCounter = 18;
inline constexpr std::int32_t kBuffTaunt = 19;
inline constexpr std::int32_t kBuffInvisible = 20;
inline constexpr std::int32_t kBuffInvisibleLong = 21;
inline constexpr std::int32_t kLastBuffType = 21;

// The debuffs a cure takes away and the macro conditions count.
inline constexpr bool isCleansableBuff(std::int32_t type)
{
    return type == kBuffPoison || type == kBuffConfusion || type == kBuffStun || type == kBuffCannotAct ||
           type == kBuffParalysis || type == kBuffIcing;
}

class BuffObj : public ember::Node
{
public:
    // An autoreleased buff made by init; null when the node cannot be made.
    static BuffObj* create(std::int32_t type, std::int32_t duration, BoardArt& art);
    ~BuffObj() override;

    // Stores type and duration and, for types 1 to 21, makes the icon of
    // the type (the caller adds it to the unit).
    bool init(std::int32_t buffType, std::int32_t ticks, BoardArt& art);
    using ember::Node::init;

    // Takes the icon off the unit and lets it go.
    void dropIcon();

    std::int32_t type = 0;
    // Ticks left.
    std::int32_t duration = 0;
    // Held by the buff too; null outside types 1 to 21 and once dropped.
    ember::Sprite* icon = nullptr;
    bool ended = false;
};

// An entry of a unit's buff list as the buff it is (the list holds only
// buffs).
inline BuffObj* asBuff(const ember::Node* entry)
{
    return static_cast<BuffObj*>(const_cast<ember::Node*>(entry));
}
