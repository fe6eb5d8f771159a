// The roster strip: its construction with the roster units and their
// decorations, the initial selection, picking a unit, following the finger
// and coasting after it.
#include "game/party/UnitListLayer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/base/Scheduler.h"
#include "ember/ui/UiInspector.h"
#include "game/model/GameData.h"
#include "game/model/SpriteLoading.h"
#include "game/model/Unit.h"
#include "game/party/FormationScene.h"
#include "game/party/PartyNodes.h"
#include "game/party/UnitSet.h"
#include "game/party/UnitStatus.h"
#include "game/save/UserData.h"

namespace {

// The glow waits here, off the strip, and stays here when the roster is empty, since
// selectInitialUnit then returns before moving it.
const ember::Vec2 kParkedGlow(-1000.0f, -1000.0f);
const ember::Color3B kRatioColour(0, 198, 255);
constexpr std::uint8_t kRatioOpacity = 180;
// Touches left of this belong to the board, not the strip.
constexpr float kStripLeftEdge = 300.0f;
// A click sounds every 100 points scrolled.
constexpr float kClickDistance = 100.0f;

} // namespace

// Adds trailing spaces up to eight bytes: "Ann" gains five, and a name of eight or more comes back
// unchanged. The count is in bytes, so a letter stored in several bytes uses up several of the
// eight.
std::string paddedName(const std::string& name)
{
    std::string padded = name;
    if (padded.size() < 8) padded.append(8 - padded.size(), ' ');
    return padded;
}

UnitListLayer* UnitListLayer::create()
{
    auto* strip = new (std::nothrow) UnitListLayer();
    if (strip && strip->init()) {
        strip->autorelease();
        return strip;
    }
    delete strip;
    return nullptr;
}

UnitListLayer::~UnitListLayer()
{
    removeAllChildren();
    units.clear();
}

// Slots stand 130 points apart in the strip's own space, so index 2 lies at x 640 whatever the
// scroll. The height is cut to whole points.
ember::Vec2 UnitListLayer::slotPosition(int index, float height)
{
    return ember::Vec2(380.0f + 130.0f * static_cast<float>(index), std::trunc(height - 196.0f));
}

bool UnitListLayer::init()
{
    if (!Layer::init()) return false;
    visibleSize = ember::Director::getInstance()->getVisibleSize();
    gameData = GameData::getInstance();
    userData = UserData::getInstance();
    art.loadSheet("ui/formation.plist");
    scrollState = 0;
    scrollPosition = ember::Vec2::ZERO;
    locked = false;
    scrollDistance = 0.0f;
    units.clear();

    selectionGlow = art.frameSprite("selectEffect.png");
    selectionGlow->setBlendFunc(ember::BlendFunc::ADDITIVE);
    selectionGlow->runAction(ember::RepeatForever::create(
        ember::Sequence::create(ember::FadeTo::create(0.4f, 80), ember::FadeTo::create(0.4f, 120))));
    // The glow is one shared node, moved from unit to unit. At order 3 it draws over the units
    // (2), which draw over the shadows (1).
    selectionGlow->setPosition(kParkedGlow);
    addChild(selectionGlow, 3);

    // A slot without a usable record shows only a shadow and adds nothing to units, so an index
    // into units counts units, not slots.
    for (int i = 0; i < kRosterSlotCount; ++i) {
        if (addRosterUnit(i)) continue;
        ember::Sprite* placeholder = art.sprite("ui/shadowSpr.png");
        placeholder->setPosition(slotPosition(i, visibleSize.height));
        addChild(placeholder, 1);
    }
    return true;
}

// Returns false, with nothing added to the strip, when the index has no record or the unit cannot
// be created; init then fills the slot with a shadow. The unit joins units only in the last step,
// decorateUnit.
bool UnitListLayer::addRosterUnit(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= userData->roster.size()) return false;
    const UnitRecord record = userData->roster[static_cast<std::size_t>(index)];
    const ember::Vec2 point = slotPosition(index, visibleSize.height);
    Unit* unit = Unit::create(record.classId, kSidePlayer, record.unitId, point, record.level, true);
    if (!unit) return false;
    unit->loadRecord(record);
    addChild(unit, 2);
    if (unit->selectShadow) {
        // The shadow is a child of the strip rather than of the unit, so it needs the slot's
        // position itself.
        unit->selectShadow->setPosition(point);
        addChild(unit->selectShadow, 1);
    }
    // What a tap on the unit hits, for the screen inspector.
    ember::Node* target = ember::Node::create();
    target->setName("formation.roster." + std::to_string(index));
    // The same box as the hit test in touchBegan: 80 by 160, starting 40 left of and 40 below the
    // unit's position. Change both together.
    target->setContentSize(ember::Size(80.0f, 160.0f));
    target->setPosition(-40.0f, -40.0f);
    ember::ui::inspector::markTapTarget(target);
    unit->addChild(target, 0);
    learnReachedSkills(unit);
    decorateUnit(unit);
    return true;
}

// Catches up on each class skill whose required level is reached, skipping those already known, so
// a second run adds nothing. The ids stay in ascending order, as buyLevel also keeps them.
void UnitListLayer::learnReachedSkills(Unit* unit)
{
    for (const SkillInfo& skill : unit->classSkills) {
        if (unit->getLevel() < skill.requiredLevel) continue;
        if (std::find(unit->learnedSkills.begin(), unit->learnedSkills.end(), skill.skillId) != unit->learnedSkills.end()) {
            continue;
        }
        unit->learnedSkills.push_back(skill.skillId);
        std::sort(unit->learnedSkills.begin(), unit->learnedSkills.end());
    }
}

// The labels and marks are children of the unit's sprite and placed from its centre, so they move
// with it. The tags let other code find a label again: buyLevel rewrites the level through
// kRosterLevelTag.
void UnitListLayer::decorateUnit(Unit* unit)
{
    art.loadSheet("ui/formation.plist");
    ember::Sprite* body = unit->sprite;
    if (body) {
        const ember::Size size = body->getContentSize();
        const ember::Vec2 centre(std::trunc(size.width / 2), std::trunc(size.height / 2));

        ember::Node* ratio = art.charMapLabel("ui/numSpr2.png", 30, 46, '.', std::to_string(unit->ratio));
        ratio->setAnchorPoint(ember::Vec2(0.4f, 0.0f));
        ratio->setScale(0.5f);
        ratio->setOpacity(kRatioOpacity);
        ratio->setColor(kRatioColour);
        ratio->setPosition(centre + ember::Vec2(42.0f, -46.0f));
        body->addChild(ratio, 3, kRosterRatioTag);

        ember::Sprite* joinMark = art.frameSprite("join_spr.png");
        joinMark->setPosition(centre);
        // Added fully transparent; the unit keeps the pointer through which the mark can be shown.
        joinMark->setOpacity(0);
        body->addChild(joinMark, 3);
        unit->joinMark = joinMark;

        TextStyle nameStyle;
        nameStyle.fontSize = 14.0f;
        ember::Node* name = languageLabel(art, paddedName(unit->name), nameStyle);
        name->setPosition(centre.x, centre.y + gameData->labelOffsetY - 60.0f);
        body->addChild(name, 2, kRosterNameTag);

        ember::Sprite* plate = art.frameSprite("unitLvSpr.png");
        plate->setAnchorPoint(ember::Vec2::ZERO);
        plate->setPosition(centre + ember::Vec2(-52.0f, -50.0f));
        body->addChild(plate, 2);

        ember::Node* level = art.charMapLabel("ui/numSpr2.png", 30, 46, '.', std::to_string(unit->level));
        level->setAnchorPoint(ember::Vec2::ZERO);
        level->setPosition(centre + ember::Vec2(-28.0f, -46.0f));
        level->setScale(0.5f);
        body->addChild(level, 3, kRosterLevelTag);
    }
    // A unit without a sprite gets no decorations but still enters units, so it can be found and
    // picked.
    unit->playStandAnimation();
    units.pushBack(unit);
}

// Needs owner set beforehand; without it the scrolling is scheduled but no unit is selected.
void UnitListLayer::selectInitialUnit()
{
    std::int32_t index = gameData->hasPartySelection ? gameData->partySelection : 0;
    // A remembered position that no longer names a unit selects the first.
    if (index < 0 || static_cast<std::size_t>(index) >= units.size()) index = 0;
    gameData->partySelection = index;
    schedule(ember::schedule_selector(&UnitListLayer::updateScroll), 0.0f);
    if (units.empty() || !owner) return;
    Unit* unit = units.at(static_cast<std::size_t>(index));
    owner->selectedUnit = unit;
    unit->playIdleAnimation();
    moveGlowOver(unit);
}

// Runs each frame but acts only in state 2, entered when a touch ends. Beyond an end, the strip is
// drawn back by a share of the excess: 60 points over at 1/60 s gives a step of -5. Otherwise it
// coasts and the speed decays: 12 becomes 11 in such a frame.
void UnitListLayer::updateScroll(float dt)
{
    if (scrollState != 2) return;
    const float x = getPositionX();
    const float width = getContentSize().width;
    float step = 0.0f;
    bool overshoot = true;
    float excess = 0.0f;
    if (x > 0.0f) {
        excess = x;
    } else if (x + kRosterLength < width) {
        // Negative here, so the step comes out positive and moves the strip back to the right.
        excess = x + kRosterLength - width;
    } else {
        overshoot = false;
    }
    if (overshoot) {
        scrollVelocity = 0.0f;
        step = -5.0f * dt * excess;
    } else {
        scrollVelocity *= 1.0f - 5.0f * dt;
        // scrollVelocity runs against the finger's direction, hence the sign change.
        step = -scrollVelocity;
    }
    // A step this small is the last one, though it is still applied below.
    if (std::fabs(step) <= 0.1f) scrollState = 0;
    setPosition(x + step, getPositionY());
    // touchBegan finds units through scrollPosition, so it must follow every move of the strip.
    scrollPosition = getPosition();
}

// Returns true even when no unit is hit, so a drag can begin between units.
bool UnitListLayer::touchBegan(const ember::Vec2& point)
{
    if (locked || !owner || !owner->selectedUnit) return false;
    touchLocation = point;
    if (point.x < kStripLeftEdge) return false;
    for (std::size_t i = 0; i < units.size(); ++i) {
        Unit* unit = units.at(i);
        // Unit positions are in the strip's space and the touch is not, so the scroll is added: a
        // unit at 510 in a strip at -130 is hit from 340 to 420.
        const ember::Rect box(unit->getPositionX() + scrollPosition.x - 40.0f,
                              unit->getPositionY() + scrollPosition.y - 40.0f, 80.0f, 160.0f);
        if (!box.containsPoint(point)) continue;
        // A tap on the unit already selected leaves its animation running but still goes through
        // the selection below.
        if (unit != owner->selectedUnit) {
            owner->selectedUnit->playStandAnimation();
            unit->playIdleAnimation();
        }
        owner->selectedUnit = unit;
        moveGlowOver(unit);
        // Set before the call, so that if the selection clears the lock, the clearing stands.
        // While locked, the strip refuses touches, moves and ends.
        locked = true;
        owner->selectRosterUnit(true);
        const int index = static_cast<int>(i);
        if (owner->owner) owner->owner->unitStatus->rosterIndex = index;
        gameData->partySelection = index;
        break;
    }
    return true;
}

// Takes the finger's movement since the last call, not its position.
bool UnitListLayer::touchMoved(const ember::Vec2& delta)
{
    if (locked) return false;
    float dx = delta.x;
    const float x = getPositionX();
    const float width = getContentSize().width;
    // The finger is followed less and less beyond either end.
    if (x > 0.0f) {
        // With the strip 100 points past its start in a width of 1000, the finger moves it at 0.9
        // of its pace.
        dx *= 1.0f - std::min(x / width, 1.0f);
    } else if (x < 0.0f) {
        // The factor stays 1 until the strip's far end comes inside the width; an end at 900 of
        // 1000 gives 0.9.
        dx *= std::min((x + kRosterLength) / width, 1.0f);
    }
    setPosition(x + dx, getPositionY());
    // Taken from the undamped movement; updateScroll starts coasting from this value.
    scrollVelocity = -delta.x;
    scrollPosition = getPosition();
    // Adds up travel in both directions. What exceeds the limit is dropped: 98 and then 7 sounds a
    // click and starts again from 0.
    scrollDistance += std::fabs(scrollVelocity);
    if (scrollDistance > kClickDistance) {
        scrollDistance = 0.0f;
        playPartyEffect("sound/se_click2.wav");
    }
    return true;
}

bool UnitListLayer::touchEnded(const ember::Vec2& point)
{
    if (locked) return false;
    touchLocation = point;
    scrollState = 2;
    scrollPosition = getPosition();
    scrollDistance = 0.0f;
    locked = false;
    return true;
}

// With the speed at zero the strip does not coast, but ending the touch still enters state 2, so a
// strip pulled past an end returns.
void UnitListLayer::stopDrag()
{
    scrollVelocity = 0.0f;
    touchEnded(touchLocation);
}

Unit* UnitListLayer::findUnit(std::int32_t unitId) const
{
    for (Unit* unit : units) {
        if (unit->unitId == unitId) return unit;
    }
    return nullptr;
}

// An absent id gives units.size(), not -1, so check the result before using it as an index.
int UnitListLayer::indexOf(std::int32_t unitId) const
{
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (units.at(i)->unitId == unitId) return static_cast<int>(i);
    }
    return static_cast<int>(units.size());
}

// Without a unit the glow stays where it was.
void UnitListLayer::moveGlowOver(const Unit* unit)
{
    if (unit) selectionGlow->setPosition(unit->getPositionX(), unit->getPositionY() + 35.0f);
}
