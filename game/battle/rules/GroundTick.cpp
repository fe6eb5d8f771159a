// Ground objects: the tick that burns (or heals) whoever of the other side
// stands in a burning patch and sets mines off, the laying of burning
// patches, and the removal of a finished object.
#include <cmath>
#include <new>

#include "ember/2d/ActionInterval.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteBatchNode.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/model/GameData.h"

namespace {

// Applies to patches and mines alike, whatever their radius field says.
constexpr float kGroundReach = 90.0f;
// A patch laid within this of another (on each axis) refreshes it.
constexpr float kSamePatch = 15.0f;
constexpr std::int32_t kPatchDelay = 30;
// The fire-frame sheet in effectSheets.
constexpr int kFireSheet = 5;

} // namespace

// Finished objects are gathered and removed after the loop, because removeGroundObject erases from
// the list being walked and would shift the indices.
void BattleBoard::tickGroundObjects()
{
    ember::Vector<DamageObject*> finished;
    for (std::size_t i = 0; i < groundObjects.size(); ++i) {
        DamageObject* object = groundObjects.at(i);
        // Read before this tick can change it, so a mine set off by its first victim still strikes
        // the others in range.
        const bool wasDone = object->done;
        // The count drops before the strike, so the last tick only ends the object: a patch laid
        // with 3 ticks burns twice and goes on the third.
        if (--object->lifetime < 1) {
            object->done = true;
            finished.pushBack(object);
            continue;
        }
        if (wasDone) continue;
        for (std::size_t j = 0; j < units.size(); ++j) {
            Unit* unit = units.at(j);
            if (!unit->alive || unit->side == object->side) continue;
            if (boardDistance(unit->getPosition(), object->position) >= kGroundReach) continue;
            if (object->kind == kGroundBurning) {
                // Power 3 gives a base of 48 for a patch; a mine of the same power has 120.
                const std::int32_t amount = random.amountRoll(16.0 * object->power);
                if (unit->specialSkill == kSpecialHealedByFire) {
                    healUnit(unit, unit, amount, false);
                } else {
                    dealTickDamage(unit, amount, 0);
                }
            } else if (object->kind == kGroundMine) {
                dealTickDamage(unit, random.amountRoll(40.0 * object->power), 0);
                // Every unit in range this tick is struck; the mine goes once.
                if (!object->done) {
                    // Marking it done at the first victim keeps the mine from entering the
                    // finished list twice.
                    object->done = true;
                    finished.pushBack(object);
                }
            }
        }
    }
    for (DamageObject* object : finished) removeGroundObject(object);
}

void BattleBoard::removeGroundObject(DamageObject* object)
{
    if (!object) return;
    if (object->kind == kGroundMine) showBoardEffect(20005, object->position, 5000, 1.0f, 1.0f, 1.0f, 1);
    if (object->sprite) object->sprite->removeFromParent();
    if (object->animation) object->animation->removeFromParent();
    object->animation = nullptr;
    // Comes last, since leaving the list gives up the list's hold on the object, and nothing here
    // may read it afterwards.
    groundObjects.eraseObject(object);
}

// Refreshes a patch that already burns at this place, or else lays a new one with a looping flame.
void BattleBoard::addBurnPlace(const ember::Vec2& point, std::int32_t ticks, std::int32_t side, std::int32_t sizeLevel,
                               std::int32_t casterLevel)
{
    if (state != kBoardFighting) return;
    // The last patch there in list order takes the new ticks, and grows.
    DamageObject* patch = nullptr;
    for (DamageObject* object : groundObjects) {
        // Only kind and place are compared. A refreshed patch keeps the side and power it was laid
        // with.
        if (object->kind == kGroundBurning && std::fabs(object->position.x - point.x) <= kSamePatch &&
            std::fabs(object->position.y - point.y) <= kSamePatch) {
            patch = object;
        }
    }
    if (patch) {
        // The new ticks replace the old ones and are not added: 5 left and 2 new gives 2.
        patch->lifetime = ticks;
        if (sizeLevel > patch->radius) {
            patch->radius = sizeLevel;
            if (patch->animation) patch->animation->setScale(2.0f);
        }
        return;
    }

    ember::SpriteBatchNode* sheet = effectSheets[kFireSheet];
    ember::Texture2D* texture = sheet ? sheet->getTexture() : nullptr;
    ember::Sprite* flame = art.cellSprite(texture, 64.0f);
    flame->setBlendFunc(ember::BlendFunc::ADDITIVE);
    flame->runAction(ember::RepeatForever::create(
        art.cellAnimation(texture, 64.0f, 8, 0, 64, 0.02f * gameData->battleSpeed)));
    addChild(flame, static_cast<int>(3001.0f - point.y));

    auto* field = new (std::nothrow) DamageObject();
    if (!field || !field->init(kGroundBurning, ticks, side, sizeLevel, casterLevel, point, kPatchDelay)) {
        delete field;
        // The flame is already on the board, so a failed field must take it off again. Deleting a
        // null field does nothing, so both failures can share this path.
        flame->removeFromParent();
        return;
    }
    if (field->sprite) {
        // Order 2 puts the patch above the blood marks, which lie at 1.
        addChild(field->sprite, 2);
        field->sprite->setPosition(point);
    }
    flame->setScale(sizeLevel <= 1 ? 1.5f : 2.5f);
    flame->setAnchorPoint(ember::Vec2(0.5f, 0.0f));
    flame->setPosition(point + ember::Vec2(-16.0f, -30.0f));
    field->animation = flame;
    groundObjects.pushBack(field);
    // Gives up the reference from new; from here on the list alone keeps the field alive.
    field->release();
}
