// The camera is the board's own position: it pans to the next map piece at
// a wave change, follows a one-finger drag while fighting, and glides on
// after the drag, springing back inside the map.
#include <cmath>

#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"

namespace {

// Moves a coordinate toward the goal by one step, staying put when within
// a step of it.
float stepToward(float value, float goal, float step)
{
    if (value > goal) value -= step;
    if (value < goal) value += step;
    return value;
}

// The pull back into [low, high] (low <= high) of a coordinate that left it.
float spring(float value, float low, float high, float dt)
{
    if (value > high) return (high - value) * 5.0f * dt;
    if (value < low) return (low - value) * 5.0f * dt;
    return 0.0f;
}

// How much of a drag moves a board that is `offset` past its resting edge,
// with `extent` the scaled map size and `window` the window size.
float dragDamping(float offset, float extent, float window)
{
    if (window <= 0.0f) return 1.0f;
    if (offset < 0.0f) return std::min((offset + extent) / window, 1.0f);
    if (offset > 0.0f) return 1.0f - std::min(offset / window, 1.0f);
    return 1.0f;
}

} // namespace

void BattleBoard::updateCamera(float dt)
{
    if (cameraMoving) {
        const ember::Vec2 goal(visibleSize.width * 0.5f - 300.0f - cameraTarget.x,
                               visibleSize.height * 0.5f - 100.0f - cameraTarget.y);
        const float distance = plainDistance(cameraPosition, goal);
        if (distance <= 20.0f) {
            cameraPosition = goal;
            cameraMoving = false;
        } else {
            const float step = distance <= 50.0f ? 6.0f : 12.0f;
            cameraPosition.x = stepToward(cameraPosition.x, goal.x, step);
            cameraPosition.y = stepToward(cameraPosition.y, goal.y, step);
        }
        setPosition(cameraPosition);
        return;
    }
    if (state != kBoardFighting || glideMode != 2) return;

    const float scale = getScale();
    const float width = kCameraBoundsWidth * scale;
    const float height = kCameraBoundsHeight * scale;
    const ember::Size window = getContentSize();
    const ember::Vec2 position = getPosition();

    // The board rests with its edges inside the window (or the window
    // inside the board, when the board is the larger).
    const float lowX = std::min(window.width - width, 0.0f);
    const float highX = std::max(window.width - width, 0.0f);
    const float lowY = std::min(window.height - height, 0.0f);
    const float highY = std::max(window.height - height, 0.0f);
    const float springX = spring(position.x, lowX, highX, dt);
    const float springY = spring(position.y, lowY, highY, dt);
    if (springX != 0.0f) glideVelocity.x = 0.0f;
    if (springY != 0.0f) glideVelocity.y = 0.0f;

    glideVelocity = glideVelocity - glideVelocity * (5.0f * dt);
    const ember::Vec2 move(springX - glideVelocity.x, springY - glideVelocity.y);
    if (plainDistance(move, ember::Vec2::ZERO) <= 0.1f) glideMode = 0;
    setPosition(position + move);
    cameraPosition = getPosition();
}

bool BattleBoard::beginDrag(const ember::Vec2&)
{
    return state == kBoardFighting;
}

bool BattleBoard::dragBoard(const ember::Vec2& delta)
{
    if (state != kBoardFighting) return false;
    const float scale = getScale();
    const ember::Size window = getContentSize();
    const ember::Vec2 position = getPosition();
    const ember::Vec2 scaled(delta.x * dragDamping(position.x, kCameraBoundsWidth * scale, window.width),
                             delta.y * dragDamping(position.y, kCameraBoundsHeight * scale, window.height));
    setPosition(position + scaled);
    glideVelocity = ember::Vec2(-delta.x, -delta.y);
    cameraPosition = getPosition();
    return true;
}

bool BattleBoard::endDrag(const ember::Vec2&)
{
    if (state != kBoardFighting) return false;
    glideMode = 2;
    cameraPosition = getPosition();
    return true;
}
