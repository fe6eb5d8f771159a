// A ground field that outlives the action that laid it: a burning patch or
// a mine. The board keeps them in its ground-object list and strikes the
// units standing on them once a tick; the object itself is never added to
// the board (its sprite is).
#pragma once

#include <cstdint>

#include "ember/2d/Node.h"
#include "ember/math/Vec2.h"

namespace ember {
class Sprite;
}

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
