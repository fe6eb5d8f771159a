/*
 * Moves a list layer with the finger and lets it run on afterwards. startScrolling registers the
 * frame update, scrollBy moves the layer and records its speed, and startCoasting or stopDrag sets
 * state 2, the only state in which updateScroll acts.
 */
#include "game/party/ScrollingList.h"

#include <algorithm>
#include <cmath>

#include "ember/2d/Director.h"
#include "ember/base/Scheduler.h"
#include "game/party/PartyNodes.h"

namespace {

constexpr float kTickDistance = 100.0f;
// Used twice in updateScroll: for the pull of the spring and for the loss of speed.
constexpr float kFriction = 5.0f;
constexpr float kRestStep = 0.1f;

} // namespace

bool ScrollingList::init()
{
    if (!Layer::init()) return false;
    visibleSize = ember::Director::getInstance()->getVisibleSize();
    return true;
}

void ScrollingList::startScrolling()
{
    scrollState = 0;
    scrollPosition = ember::Vec2::ZERO;
    scrollDistance = 0.0f;
    // An interval of 0 means a call every frame.
    schedule(ember::schedule_selector(&ScrollingList::updateScroll), 0.0f);
}

bool ScrollingList::scrollBy(const ember::Vec2& delta)
{
    const float y = getPositionY();
    const float visible = visibleSize.height;
    const float height = getContentSize().height;
    float dy = delta.y;
    // A list without a height (no window) follows the finger as it is.
    if (height > 0.0f) {
        if (y > visible) {
            dy *= std::min((y + static_cast<float>(listHeight)) / height, 1.0f);
        } else if (y < 0.0f) {
            dy *= 1.0f - std::min(y / height, 1.0f);
        }
    }
    setPosition(getPositionX(), y + dy);
    // Speed and tick distance take the raw finger step, not the scaled dy.
    scrollVelocity = -delta.y;
    scrollPosition = getPosition();
    scrollDistance += std::fabs(scrollVelocity);
    if (scrollDistance > kTickDistance) {
        scrollDistance = 0.0f;
        playPartyEffect("sound/se_click2.wav");
    }
    return true;
}

void ScrollingList::startCoasting()
{
    scrollState = 2;
    scrollPosition = getPosition();
    scrollDistance = 0.0f;
}

void ScrollingList::stopDrag()
{
    // Cleared before coasting starts, so only the spring can move the list.
    scrollVelocity = 0.0f;
    startCoasting();
}

void ScrollingList::updateScroll(float dt)
{
    if (scrollState != 2) return;
    const float y = getPositionY();
    const float top = static_cast<float>(listHeight) + getContentSize().height;
    float spring = 0.0f;
    if (y > top) {
        // With dt 1/60 and 60 points too far, the step is -5 * 60 / 60 = -5.
        spring = -kFriction * dt * (y - top);
        scrollVelocity = 0.0f;
    } else if (y < 0.0f) {
        spring = -kFriction * dt * y;
        scrollVelocity = 0.0f;
    }
    scrollVelocity -= kFriction * dt * scrollVelocity;
    // The speed is stored negated, so subtracting it carries the list on in the finger's
    // direction.
    const float step = spring - scrollVelocity;
    // The last small step is still applied below.
    if (std::fabs(step) <= kRestStep) scrollState = 0;
    setPosition(getPositionX(), y + step);
    scrollPosition = getPosition();
}
