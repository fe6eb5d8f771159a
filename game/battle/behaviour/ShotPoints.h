// Where shots leave a caster and reach a target, how deep they fly, and the
// small-bomb sound: shared by the single shots and the volleys.
#pragma once

#include <algorithm>

#include "ember/math/Vec2.h"
#include "game/model/Facing.h"
#include "game/model/Unit.h"

// Where a shot leaves the caster, by its facing.
inline ember::Vec2 muzzlePoint(const Unit* caster)
{
    const int facing = caster->facing;
    const ember::Vec2 offset
        = isUnitFacing(facing) ? ember::Vec2(0.0f, 10.0f) + facingOffset(facing, 10.0f, 5.0f) : ember::Vec2::ZERO;
    return caster->getPosition() + ember::Vec2(0.0f, 24.0f) + offset;
}

inline ember::Vec2 aimPoint(const Unit* target)
{
    return target->getPosition() + ember::Vec2(0.0f, 24.0f);
}

// The lower end of a flight decides its depth.
inline int flightDepth(const ember::Vec2& from, const ember::Vec2& to)
{
    return static_cast<int>(3000.0f - std::min(from.y, to.y));
}

// In front of everything standing above the point.
inline int frontDepth(const ember::Vec2& point)
{
    return static_cast<int>(10000.0f - point.y);
}

inline const char* smallBombSound(int pick)
{
    static constexpr const char* kSounds[3]
        = {"sound/se_smallBomb01.wav", "sound/se_smallBomb02.wav", "sound/se_smallBomb03.wav"};
    return kSounds[std::clamp(pick, 0, 2)];
}
