// What the meister builds in place: a mine in the ground and the castle
// machine it turns into. (Its turret and battle machine are units and come
// with the summons.)
#include <new>

#include "ember/2d/ActionInstant.h"
#include "ember/2d/Sprite.h"
#include "ember/base/Log.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/Fighters.h"
#include "game/battle/board/Retained.h"
#include "game/battle/rules/BuffObj.h"
#include "game/battle/skills/SpellMechanics.h"

namespace {

constexpr std::int32_t kMineTicks = 30;
constexpr std::uint8_t kOwnMineOpacity = 180;
constexpr std::int32_t kMachineFormTicks = 10;

} // namespace

void BattleBoard::makeMine(Unit* caster)
{
    if (!isStandingFighter(caster)) return;
    playSound("sound/se_make.wav");
    const ember::Vec2 point = caster->battle.approachPoint;
    auto* mine = new (std::nothrow) DamageObject();
    if (!mine || !mine->init(kGroundMine, kMineTicks, caster->side, 1, caster->getLevel(), point, 0)) {
        ember::log("battle: the mine of unit %d could not be laid", caster->unitId);
        if (mine) mine->release();
        return;
    }
    if (mine->sprite) {
        mine->sprite->setPosition(point + ember::Vec2(-2.0f, 0.0f));
        addChild(mine->sprite, static_cast<int>(3000.0f - point.y - 24.0f));
    }
    groundObjects.pushBack(mine);
    mine->release();
    if (caster->side == kSidePlayer) {
        if (mine->sprite) mine->sprite->setOpacity(kOwnMineOpacity);
        showBoardEffect(20002, point, caster->getLocalZOrder() + 1, 1.0f, 1.0f, 1.0f, 1);
        playSound("sound/se_smoke.wav");
    } else {
        // An enemy's mine lies hidden until revealed.
        if (mine->sprite) mine->sprite->setOpacity(0);
        mine->flag = true;
    }
}

void BattleBoard::makeCastleMachine(Unit* caster)
{
    if (!isStandingFighter(caster)) return;
    playSound("sound/se_mechanical.wav");
    showEffectAt(*this, 20002, caster);
    attachBuff(caster, kBuffMachineForm, kMachineFormTicks);
    ++caster->battle.contribution;
    ember::Node* body = caster->sprite ? static_cast<ember::Node*>(caster->sprite) : caster;
    body->runAction(ember::CallFunc::create([this, held = Retained<Unit>(caster)] {
        toIdleAction(held.get());
        // Ready to choose again, now as the machine.
        endUnitAction(held.get());
    }));
    updateHpBar(caster);
}
