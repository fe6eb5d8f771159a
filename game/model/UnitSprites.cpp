// A unit's nodes and animations, built from its sprite sheet, and how it
// faces a point.
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "ember/2d/ActionAnimate.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/Animation.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/Types.h"
#include "game/model/Facing.h"
#include "game/model/GameData.h"
#include "game/model/Item.h"
#include "game/model/SpriteLoading.h"
#include "game/model/Unit.h"

namespace {

constexpr float kFrameDelay = 0.032f;
// Twice the normal delay: eight idle frames last 8 x 0.064 = 0.512 in a list instead of 0.256.
constexpr float kListIdleDelay = 0.064f;
const ember::Color3B kEnemyTint{255, 156, 0};
const ember::Color3B kJoinedTint{50, 50, 50};

// Frame names of the actions, in UnitAction order.
constexpr const char* kActionNames[kActionCount] = {"idl", "mov", "att", "dmg", "die", "tir", "cha", "thr"};

// One row of the build table; `frames` counts one facing group, so an action has twice as many
// pictures in all.
struct ActionBuild
{
    UnitAction action;
    int frames;
};

// The order in which a sheet's actions are built, with their frame counts.
constexpr ActionBuild kActionBuildOrder[kActionCount] = {
    {kActionIdle, 8},  {kActionMove, 8},  {kActionAttack, 8}, {kActionDie, 8},
    {kActionDamage, 3}, {kActionThrow, 8}, {kActionCharge, 8}, {kActionTired, 1},
};

// How many of the build order a class's sheet animates.
int builtActionCount(std::int32_t classId)
{
    // The result is the length of a prefix of kActionBuildOrder, so the order of that table
    // matters: 3 gives idle, move and attack, 4 adds dying and 5 adds damage. Moving a row changes
    // what these classes get.
    switch (classId) {
    case 60:
    case 87:
    case 88:
    case 101:
    case 102:
        return 5;
    case 94:
        return 4;
    default:
        return classId >= 89 && classId <= 93 ? 3 : kActionCount;
    }
}

std::string frameName(const char* format, const std::string& key, const char* part, int frame)
{
    // snprintf cuts a longer name at 159 characters. The format must take two strings and then an
    // integer, in that order.
    char name[160];
    std::snprintf(name, sizeof name, format, key.c_str(), part, frame);
    return name;
}

// A retained animation of the cache's frames, in order; missing frames are
// left out.
ember::Animation* makeAnimation(const std::vector<std::string>& frameNames, float delay)
{
    // The caller owns the reference returned here; in this code it goes to replace, which keeps it
    // in a slot.
    ember::Animation* animation = ember::Animation::createRetained();
    animation->setDelayPerUnit(delay);
    ember::SpriteFrameCache* frames = ember::SpriteFrameCache::getInstance();
    for (const std::string& name : frameNames) {
        // When no frame is found the animation is still returned, only empty, which is why callers
        // test it with playable before running it.
        if (ember::SpriteFrame* frame = frames->getSpriteFrameByName(name)) animation->addSpriteFrame(frame);
    }
    return animation;
}

// Names "unit_<key>_<part>_NN.png" for the frames first to last.
std::vector<std::string> actionFrames(const std::string& key, const char* part, int first, int last)
{
    std::vector<std::string> names;
    for (int frame = first; frame <= last; ++frame) names.push_back(frameName("unit_%s_%s_%02d.png", key, part, frame));
    return names;
}

// Looping or playing an animation without frames would do nothing (and a
// looped one would never end a step), so those are not run.
bool playable(const ember::Animation* animation)
{
    return animation && !animation->getFrames().empty();
}

void replace(ember::Animation*& slot, ember::Animation* animation)
{
    // The slot takes over the new animation's reference without another retain. Passing null
    // empties the slot, and an empty slot may be emptied again.
    if (slot) slot->release();
    slot = animation;
}

// The two facing groups of one part: frames first to last looking down the
// board, and the same frames 16 further on looking up.
void buildFacingPair(ember::Animation* (&pair)[2], const std::string& key, const char* part, int first, int last,
                     float delay)
{
    // For frames 9 to 16 the first group gets 9 to 16 and the second 25 to 32.
    replace(pair[0], makeAnimation(actionFrames(key, part, first, last), delay));
    replace(pair[1], makeAnimation(actionFrames(key, part, first + 16, last + 16), delay));
}

// Takes the addresses of the slots, so that the members themselves become null and not just copies
// of them.
void releaseAll(std::initializer_list<ember::Animation**> slots)
{
    for (ember::Animation** slot : slots) replace(*slot, nullptr);
}

// Unit sheets load in 16-bit colour; the previous format returns after.
class UnitSheetPixelFormat
{
public:
    // The old format is read in the initialiser, before the body changes the default that all
    // texture loading shares.
    UnitSheetPixelFormat() : _previous(ember::Texture2D::getDefaultAlphaPixelFormat())
    {
        ember::Texture2D::setDefaultAlphaPixelFormat(Unit::kSheetPixelFormat);
    }
    ~UnitSheetPixelFormat() { ember::Texture2D::setDefaultAlphaPixelFormat(_previous); }

private:
    ember::PixelFormat _previous;
};

} // namespace

namespace {

std::string spriteKeyOf(std::int32_t classId, const std::string& classKey)
{
    // The suffix depends on the class id alone, not on the side; enemies of the player classes use
    // the same pictures and are told apart by a tint.
    if (classId >= 51 && classId <= 96) return classKey;
    return classKey + "_blue";
}

std::string battleSheetFor(std::int32_t classId, const std::string& classKey)
{
    // With the key "abc", class 5 loads "unit/abc_blue-hd.plist", class 60 "unit/abc-hd.plist" and
    // class 90 "unit/abc.plist".
    if (classId >= 87 && classId <= 96) return "unit/" + spriteKeyOf(classId, classKey) + ".plist";
    return "unit/" + spriteKeyOf(classId, classKey) + "-hd.plist";
}

} // namespace

std::string Unit::spriteKey() const
{
    return spriteKeyOf(classId, classKey);
}

std::string Unit::battleSheetOf(std::int32_t classId)
{
    // Works without a unit, so the key comes from the class table and not from classKey.
    const ClassData* data = findClassData(classId);
    return data ? battleSheetFor(classId, data->key) : std::string();
}

void Unit::loadSheet() const
{
    // Has to be a named local: it must live until the sheet is loaded, and its destructor then
    // puts the old format back.
    UnitSheetPixelFormat format;
    const std::string sheet = listMode ? "unit/unit_simpleAni-hd.plist" : battleSheetFor(classId, classKey);
    ember::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
}

void Unit::createSprites()
{
    const std::string key = spriteKey();
    // The frames are looked up by name in the cache, so the sheet must be there before the sprite
    // and the animations are made.
    loadSheet();

    sprite = spriteFromFrame("unit_" + key + "_idl_09.png");
    sprite->setPosition(0, 24);
    addChild(sprite, 2);
    if (side == kSideEnemy && classId < 26) sprite->setColor(kEnemyTint);

    createShadowAndHpBar();
    icedEffect = spriteFromSheetOrFile("effect/iced.png");
    icedEffect->setPosition(0, 48);
    icedEffect->setBlendFunc(ember::BlendFunc::ADDITIVE);
    // Added fully transparent, so the overlay can be shown later by raising its opacity alone.
    icedEffect->setOpacity(0);
    // The same ids, 89 to 94 and 96, get the larger shadow in init.
    if (classId >= 89 && classId <= 96 && classId != 95) icedEffect->setScale(2.0f);
    addChild(icedEffect, 2);

    if (listMode) {
        buildListAnimations();
    } else {
        buildActionAnimations();
    }
    updateStatus();
}

void Unit::createShadowAndHpBar()
{
    // The shadow is placed by whoever shows the unit; the unit keeps it alive.
    // From the battle's sheet where it is loaded: the board draws every
    // unit's shadow, and every bar, in one call.
    selectShadow =
        spriteFromSheetOrFile(side == kSidePlayer ? "ui/unitSelectShadow_Blue.png" : "ui/unitSelectShadow_Red.png");
    // Overwrites the pointer without releasing an earlier shadow, so releaseSelectShadow must have
    // run before, as reset sees to. The retain is needed because no parent holds the sprite.
    selectShadow->retain();
    hpBar = spriteFromSheetOrFile(side == kSideEnemy ? "ui/hpBar_enemy.png" : "ui/hpBar.png");
    hpBarBack = spriteFromSheetOrFile("ui/hpBar_back.png");
    for (ember::Sprite* bar : {hpBar, hpBarBack}) {
        // With the anchor in the lower left corner, a bar scaled in width keeps its left edge at
        // -20.
        bar->setAnchorPoint({0, 0});
        bar->setPosition(-20, 85);
    }
    addChild(hpBar, 4);
    addChild(hpBarBack, 3);
}

int Unit::actionFrameCount(UnitAction action)
{
    // Searched by action because the table is in build order, which differs from the order of the
    // enum.
    for (const ActionBuild& build : kActionBuildOrder) {
        if (build.action == action) return build.frames;
    }
    return 0;
}

void Unit::buildActionAnimations()
{
    const std::string key = spriteKey();
    const int built = builtActionCount(classId);
    for (int i = 0; i < built; ++i) {
        const ActionBuild& build = kActionBuildOrder[i];
        // Classes past the player's have no throw or charge frames.
        if (classId >= 27 && (build.action == kActionThrow || build.action == kActionCharge)) continue;
        // Frames count from 9: damage with 3 frames uses 9 to 11 and 25 to 27, and tired with 1
        // uses 9 and 25.
        buildFacingPair(actionAnimations[build.action], key, kActionNames[build.action], 9, 8 + build.frames,
                        kFrameDelay);
    }
}

void Unit::buildListAnimations()
{
    const std::string key = spriteKey();
    // Only the first facing group is built for a list, which is the one playIdleAnimation plays;
    // the second stays null.
    replace(actionAnimations[kActionIdle][0], makeAnimation(actionFrames(key, "idl", 9, 16), kListIdleDelay));
    replace(standAnimation, makeAnimation({"unit_" + key + "_std_09.png"}, kFrameDelay));
    hpBar->setVisible(false);
    hpBarBack->setVisible(false);
    // Emptied first, so that a class without a face picture does not keep an earlier one.
    replace(faceAnimation, nullptr);
    if (classId < 26) {
        ember::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/infoFace.plist");
        replace(faceAnimation, makeAnimation({"face_" + key + ".png"}, kFrameDelay));
    }
}

void Unit::createTurretSprites()
{
    {
        // The inner block ends the 16-bit format right after the turret sheet, so the shadow and
        // bars below load in the previous format.
        UnitSheetPixelFormat format;
        ember::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("unit/turret-hd.plist");
    }
    sprite = spriteFromFrame("unit_turret_idl_09.png");
    sprite->setPosition(0, 24);
    addChild(sprite, 2);

    createShadowAndHpBar();

    for (int direction = 0; direction < 5; ++direction) {
        // Each direction has eight frame numbers: direction 0 attacks with frames 1 to 3 and
        // direction 4 with 33 to 35, while idle uses just the first, 1 or 33. faceToward covers
        // the eight facings with these five by mirroring.
        const int first = 8 * direction + 1;
        replace(turretAttackAnimations[direction],
                makeAnimation(actionFrames("turret", "att", first, first + 2), kFrameDelay));
        replace(turretIdleAnimations[direction], makeAnimation(actionFrames("turret", "idl", first, first), kFrameDelay));
    }
    updateStatus();
}

void Unit::buildSkillSlot(int slot, int sheet, int first, int last)
{
    if (listMode || slot < 0 || slot > 3) return;
    // Recorded from the range asked for, not from the frames found, so 9 to 12 counts as 4 even if
    // pictures are missing.
    skillFrameCounts[slot] = last - first + 1;
    // setClassData calls this before createSprites has loaded the sheet, so it is loaded here as
    // well.
    loadSheet();
    char part[16];
    std::snprintf(part, sizeof part, "skl%d", sheet);
    buildFacingPair(skillAnimations[slot], spriteKey(), part, first, last, skillAnimationDelays[slot]);
}

void Unit::loadSkillAnimation(int slot, int frames)
{
    // Slot 1 with 8 frames reads "skl1", frames 9 to 16 and 25 to 32.
    buildSkillSlot(slot, slot, 9, 8 + frames);
}

void Unit::loadSkillAnimation3(int sheet, int frames)
{
    // With 4 frames this takes 9 to 12, and loadSkillAnimation4 takes 13 to 16 of the same sheet,
    // so the two skills do not overlap.
    buildSkillSlot(2, sheet, 9, 8 + frames);
}

void Unit::loadSkillAnimation4(int sheet, int frames)
{
    buildSkillSlot(3, sheet, 13, 12 + frames);
}

void Unit::loadKnightSkillAnimations()
{
    // Frames of sheet 0: 9-10 slot 0, 11 slot 1, 12-16 slot 2, all eight
    // slot 3 (and the same 16 further on for the second facing group).
    constexpr int kRanges[4][2] = {{9, 10}, {11, 11}, {12, 16}, {9, 16}};
    // The ranges include both ends, which gives the slots lengths of 2, 1, 5 and 8 frames.
    for (int slot = 0; slot < 4; ++slot) buildSkillSlot(slot, 0, kRanges[slot][0], kRanges[slot][1]);
}

void Unit::playIdleAnimation()
{
    if (!sprite) return;
    // Stops the running loop first, since two animations would otherwise compete for the same
    // sprite. Without idle frames the sprite keeps its present picture.
    sprite->stopAllActions();
    if (ember::Animation* idle = actionAnimations[kActionIdle][0]; playable(idle)) {
        sprite->runAction(ember::RepeatForever::create(ember::Animate::create(idle)));
    }
}

void Unit::playStandAnimation()
{
    if (!sprite) return;
    sprite->stopAllActions();
    // Played once and not repeated, unlike idle.
    if (playable(standAnimation)) sprite->runAction(ember::Animate::create(standAnimation));
}

void Unit::setDirectionToward(const ember::Vec2& point)
{
    const float x = getPosition().x;
    const float y = getPosition().y;
    if (classId == kTurretClassId) {
        // A point less than 40 to the side still counts as straight: from (100, 100) the point
        // (130, 200) gives facing 4.
        const bool near = std::fabs(x - point.x) < 40;
        const bool levelWith = std::fabs(y - point.y) < 20;
        // Straight down or up the board first, then left or right.
        if (near && y > point.y) {
            facing = 0;
        } else if (near && y < point.y) {
            facing = 4;
        } else if (x > point.x) {
            facing = y > point.y ? 1 : levelWith ? 2 : y < point.y ? 3 : facing;
        } else if (x < point.x) {
            facing = y < point.y ? 5 : levelWith ? 6 : y > point.y ? 7 : facing;
        }
        return;
    }
    // Each case needs a strict difference on both axes: from (100, 100), (50, 50) gives 0, (50,
    // 150) gives 1, (150, 150) gives 2 and (150, 50) gives 3.
    if (x > point.x && y > point.y) {
        facing = 0;
    } else if (x > point.x && y < point.y) {
        facing = 1;
    } else if (x < point.x && y < point.y) {
        facing = 2;
    } else if (x < point.x && y > point.y) {
        facing = 3;
    }
}

void Unit::faceToward(const ember::Vec2& point)
{
    if (!sprite) return;
    sprite->stopAllActions();
    // Must come before the animation is chosen, because both branches below read the new facing.
    setDirectionToward(point);
    ember::Animation* idle = nullptr;
    bool mirrored = false;
    if (classId == kTurretClassId) {
        const int direction = turretSheetDirection(facing);
        if (direction >= 0) idle = turretIdleAnimations[direction];
        mirrored = isTurretFacingMirrored(facing);
    } else {
        // The facing can still be -1 here, when the unit has never turned and the point is level
        // with it; the check keeps that from being used as an index.
        if (isUnitFacing(facing)) idle = actionAnimations[kActionIdle][unitSheetRow(facing)];
        mirrored = isUnitFacingMirrored(facing);
    }
    // Set before the check for frames, so a unit without an idle animation is still mirrored the
    // right way.
    sprite->setFlippedX(mirrored);
    if (!playable(idle)) return;
    // battleSpeed multiplies the delay, so a smaller value plays faster: 0.5 gives 0.016 for each
    // frame. It is read afresh at every call, and a loop already running is replaced.
    idle->setDelayPerUnit(kFrameDelay * GameData::getInstance()->battleSpeed);
    sprite->runAction(ember::RepeatForever::create(ember::Animate::create(idle)));
}

void Unit::setJoined(bool isJoined)
{
    joined = isJoined;
    // The mark is hidden by opacity and stays attached; a unit that was given none only changes
    // colour.
    if (joinMark) joinMark->setOpacity(isJoined ? 255 : 0);
    if (sprite) sprite->setColor(isJoined ? kJoinedTint : ember::Color3B::WHITE);
}

void Unit::resetColor()
{
    if (!sprite) return;
    // The same test as in createSprites, so this restores the colour the unit was built with and
    // also removes the dark joined tint.
    sprite->setColor(side == kSideEnemy && classId < 26 ? kEnemyTint : ember::Color3B::WHITE);
}

void Unit::releaseAnimations()
{
    for (auto& pair : actionAnimations) releaseAll({&pair[0], &pair[1]});
    for (auto& pair : skillAnimations) releaseAll({&pair[0], &pair[1]});
    // Cleared along with the animations, so a later class does not inherit the lengths of slots it
    // does not build.
    for (std::int32_t& frames : skillFrameCounts) frames = 0;
    for (int direction = 0; direction < 5; ++direction) {
        releaseAll({&turretIdleAnimations[direction], &turretAttackAnimations[direction]});
    }
    releaseAll({&standAnimation, &faceAnimation});
    // Goes through setEquipment so that each item's reference is released and its slot becomes
    // null.
    for (int slot = 0; slot < kEquipSlotCount; ++slot) setEquipment(static_cast<EquipSlot>(slot), nullptr);
    skillTargets.clear();
    buffs.clear();
    endedBuffs.clear();
}
