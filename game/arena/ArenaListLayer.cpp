/*
 * Scrolls a list by moving the whole layer, and hands it from the finger to a decaying glide. A
 * subclass calls initList first, since dragging and notices read the sizes it sets, and
 * scheduleGlide to have glide run each frame. dragBy moves the layer and leaves its last step in
 * dragVelocity; release switches scrollState to gliding, and glide spends that speed, pulling back
 * a list beyond an end, until a step is small enough to rest.
 */
#include "game/arena/ArenaListLayer.h"

#include <algorithm>
#include <cmath>

#include "ember/2d/Director.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/base/Scheduler.h"
#include "game/arena/ArenaNodes.h"
#include "game/arena/ArenaScene.h"
#include "game/model/GameData.h"
#include "game/save/UserData.h"
#include "game/ui/ScrollMenu.h"

namespace {

constexpr float kClickTravel = 100.0f;
constexpr const char* kDragClickSound = "sound/se_click2.wav";
// The share of its speed (and of its distance beyond an end) a gliding
// list gives up per second.
constexpr float kGlideDamping = 5.0f;
constexpr float kRestStep = 0.1f;
// A notice's line: at most this wide, and this far from the window's edges.
constexpr float kNoticeWidth = 480.0f;
constexpr float kNoticeMargin = 20.0f;
constexpr int kNoticeZOrder = 4;

} // namespace

// Below the start y / contentHeight is negative, so subtracting it raises the factor: y = -64 at a
// height of 640 gives 1 + 0.1 = 1.1.
float verticalDragFactor(float y, float listLength, float visibleHeight, float contentHeight)
{
    if (y > visibleHeight) return std::min((y + listLength) / contentHeight, 1.0f);
    if (y < 0.0f) return 1.0f - std::min(y / contentHeight, 1.0f);
    return 1.0f;
}

// A strip 1500 long in a content width of 960 ends at x = 960 - 1500 = -540, where the factor is
// still 960 / 960 = 1. At -700 it is 800 / 960, about 0.83; at x = 96, beyond the start, it is
// 0.9.
float horizontalDragFactor(float x, float listLength, float contentWidth)
{
    if (x > 0.0f) return 1.0f - std::min(x / contentWidth, 1.0f);
    if (x < 0.0f) return std::min((x + listLength) / contentWidth, 1.0f);
    return 1.0f;
}

ArenaListLayer::~ArenaListLayer()
{
    removeAllChildren();
}

bool ArenaListLayer::initList(std::int32_t length)
{
    if (!Layer::init()) return false;
    gameData = GameData::getInstance();
    userData = UserData::getInstance();
    dragLock = false;
    scrollLock = false;
    visibleSize = ember::Director::getInstance()->getVisibleSize();
    // Cleared here, so the scene has to be set after initList.
    ownerScene = nullptr;
    lastPosition = ember::Vec2::ZERO;
    dragVelocity = 0.0f;
    scrollState = kListAtRest;
    listLength = length;
    travel = 0.0f;
    return true;
}

float ArenaListLayer::farRest() const
{
    // glide tests this first, so an override can make a list rest lower; with a length of zero or
    // more it cannot rest higher, because the branch after it still pulls back to this sum.
    return static_cast<float>(listLength) + getContentSize().height;
}

void ArenaListLayer::scheduleGlide()
{
    schedule(ember::schedule_selector(&ArenaListLayer::glide));
}

ember::MenuItemSprite* ArenaListLayer::makeRowButton(const std::string& name, int index, const std::string& nickname,
                                                     const std::string& framePrefix, bool withDisabledFrame)
{
    // The callback holds its own copy of the nickname and reads ownerScene only when tapped, so
    // rows can be built before the scene is set.
    ember::MenuItemSprite* button = makeNamedButton(
        art, name, framePrefix + "_n.png", framePrefix + "_s.png",
        [this, nickname](ember::Ref*) {
            if (ownerScene) ownerScene->requestPlayerInfo(nickname);
        },
        withDisabledFrame ? framePrefix + "_d.png" : std::string());
    button->setTag(index);
    return button;
}

void ArenaListLayer::addDetailButton(ember::Node* parent, const std::string& name, int index,
                                     const std::string& nickname, const ember::Vec2& position)
{
    ember::MenuItemSprite* detail = makeRowButton(name, index, nickname, "btn_arenaDetailView");
    detail->setAnchorPoint(ember::Vec2::ZERO);
    detail->setPosition(ember::Vec2::ZERO);
    ScrollMenu* menu = ScrollMenu::create(detail);
    menu->setAnchorPoint(ember::Vec2::ZERO);
    menu->setPosition(position);
    parent->addChild(menu, 3);
}

bool ArenaListLayer::dragBy(const ember::Vec2& step)
{
    const bool vertical = _axis == Axis::Vertical;
    if (scrollLock || (vertical && dragLock)) return false;
    const ember::Vec2 position = getPosition();
    const ember::Size content = getContentSize();
    const auto length = static_cast<float>(listLength);
    if (vertical) {
        const float factor = verticalDragFactor(position.y, length, visibleSize.height, content.height);
        setPosition(position.x, position.y + step.y * factor);
        dragVelocity = -step.y;
    } else {
        const float factor = horizontalDragFactor(position.x, length, content.width);
        setPosition(position.x + step.x * factor, position.y);
        dragVelocity = -step.x;
    }
    lastPosition = getPosition();
    travel += std::fabs(dragVelocity);
    if (travel > kClickTravel) {
        // The excess is dropped: steps of 30 add up to 30, 60, 90, 120, the fourth clicks, and the
        // count restarts at 0, not at 20.
        travel = 0.0f;
        GameData::getInstance()->playEffect(kDragClickSound);
    }
    return true;
}

void ArenaListLayer::glide(float dt)
{
    const bool vertical = _axis == Axis::Vertical;
    // Returns before anything changes, so a glide stopped by the lock keeps its speed and goes on
    // after the unlock.
    if (vertical && scrollLock) return;
    if (scrollState != kListGliding) return;
    // A pass that takes no time moves nothing.
    if (dt <= 0.0f) return;
    const ember::Vec2 position = getPosition();
    const float p = vertical ? position.y : position.x;
    const float span = vertical ? getContentSize().height : getContentSize().width;
    const float limit = vertical ? -static_cast<float>(listLength) : static_cast<float>(listLength);
    // The ends of the resting range with their signs turned, a for the upper end and b for the
    // lower. Vertical, length 200 and height 600: a = -800, b = 0, range 0 to 800. Horizontal,
    // length 1500 and width 960: a = 0, b = 540, range -540 to 0.
    const float a = std::min(limit - span, 0.0f);
    const float b = std::max(limit - span, 0.0f);
    float pull = 0.0f;
    if (vertical && p > farRest()) {
        pull = (p - farRest()) * dt * -kGlideDamping;
        dragVelocity = 0.0f;
    } else if (p > a && p + limit > span) {
        pull = (p + a) * dt * -kGlideDamping;
        dragVelocity = 0.0f;
    } else if (p < b && p + limit < span) {
        pull = (p + b) * dt * -kGlideDamping;
        dragVelocity = 0.0f;
    }
    // The speed is in points per frame; only its decay depends on dt. At dt = 0.02 it keeps 0.9 of
    // itself: a last drag step of 10 left -10, which becomes -9 and moves the list on by 9.
    dragVelocity += dragVelocity * dt * -kGlideDamping;
    const float step = pull - dragVelocity;
    // This last step is still applied below. At dt = 0.02 a list half a point beyond an end is
    // pulled by 0.05 and rests there, not exactly on the end.
    if (std::fabs(step) <= kRestStep) scrollState = kListAtRest;
    if (vertical) {
        setPosition(position.x, position.y + step);
    } else {
        setPosition(position.x + step, position.y);
    }
    lastPosition = getPosition();
}

void ArenaListLayer::release()
{
    // dragVelocity is left as it is, so the last drag step becomes the glide's starting speed.
    scrollState = kListGliding;
    lastPosition = getPosition();
    travel = 0.0f;
}

void ArenaListLayer::stopDrag()
{
    dragVelocity = 0.0f;
    release();
}

void ArenaListLayer::setLocked(bool locked)
{
    dragLock = locked;
    scrollLock = locked;
}

void ArenaListLayer::showNotice(const std::string& text, const ember::Vec2& centre)
{
    clearNotice();
    TextStyle style = arenaShadowStyle(22.0f);
    style.outline = 2;
    style.box = ember::Size(std::min(kNoticeWidth, visibleSize.width - 2.0f * kNoticeMargin), 0.0f);
    style.horizontalAlignment = 1;
    notice = placeNode(this, languageLabel(art, text, style), ember::Vec2(0.5f, 0.5f),
                       ember::Vec2(centre.x, centre.y + arenaFontOffset()), kNoticeZOrder);
    notice->setName("arena.list.notice");
}

void ArenaListLayer::clearNotice()
{
    if (!notice) return;
    notice->removeFromParent();
    // A plain pointer: code that removes the layer's children another way has to clear it too, or
    // the next clearNotice would use a node that may be gone.
    notice = nullptr;
}
