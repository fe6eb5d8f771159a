// Battle effects that outlive the action that made them. A ground field (a
// burning patch or a mine): the board keeps them in its ground-object list
// and strikes the units standing on them once a tick; the object itself is
// never added to the board (its sprite is). And the travelling hurricane of
// a magic skill, which remembers whom it has hit.
#pragma once

#include <cstdint>
#include <deque>

#include "ember/2d/Node.h"
#include "ember/base/Vector.h"
#include "ember/math/Vec2.h"
#include "game/battle/board/Retained.h"
#include "game/model/Unit.h"

namespace ember {
class Sprite;
}

class BoardArt;

inline constexpr std::int32_t kGroundBurning = 0;
inline constexpr std::int32_t kGroundMine = 1;

class DamageObject : public ember::Node
{
public:
    DamageObject() = default;
    ~DamageObject() override;

    // Stores the fields; power is value / 15 within 1 to 100. A mine gets
    // its side's sprite and is armed; a burning patch gets the patch
    // sprite; the creator adds the sprite to the board.
    bool init(std::int32_t kind, std::int32_t lifetime, std::int32_t side, std::int32_t radius,
              std::int32_t value, const ember::Vec2& position, std::int32_t delay);
    using ember::Node::init;

    // The ground image of a kind: a mine blue for side 1 and red for any
    // other side, a burning patch its patch; null for other kinds.
    static const char* spriteFile(std::int32_t kind, std::int32_t side);

    // Ticks left.
    std::int32_t lifetime = 0;
    std::int32_t radius = 0;
    std::int32_t power = 1;
    std::int32_t kind = kGroundBurning;
    // Units of this side are never struck.
    std::int32_t side = 0;
    // The mine check counts only objects without a delay.
    std::int32_t delay = 0;
    // Held by the object too, so it lives until the creator has placed it.
    ember::Sprite* sprite = nullptr;
    ember::Vec2 position;
    // The flame of a burning patch, set by its creator.
    ember::Node* animation = nullptr;
    // Hidden from the other side (a mine laid by an enemy).
    bool flag = false;
    bool armed = false;
    bool done = false;
};

class HurricaneObject : public ember::Node
{
public:
    HurricaneObject() = default;
    ~HurricaneObject() override;

    // Stores caster, power and side and adds the whirl, which loops its 16
    // frames and grows in from a tenth of its size.
    bool init(Unit* casterUnit, std::int32_t damagePower, std::int32_t ownerSide, BoardArt& art);
    using ember::Node::init;

    // Damage base (1.5 times the caster's magic).
    std::int32_t power = 0;
    std::int32_t side = 0;
    // Units this hurricane has hit, each once, however often it hit them.
    ember::Vector<Unit*> hitList;
    ember::Sprite* sprite = nullptr;
    // Held while the hurricane lives, so its steps can test it.
    Retained<Unit> caster;
    // The points still to travel, filled and used up by the board.
    std::deque<ember::Vec2> path;
};
