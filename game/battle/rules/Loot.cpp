// What a fall leaves and what ends with an action: the lamp (a macro code
// the player gains), item packs and their collection, the links to a unit
// that leaves the board, and the end of an action.
#include <algorithm>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/Particles.h"
#include "game/model/GameData.h"
#include "game/save/UserData.h"

namespace {

// Packs on the board and collected in one battle.
constexpr std::int32_t kMaxPacksPerBattle = 30;
// Room in the inventory.
constexpr std::int32_t kInventoryLimit = 250;

} // namespace

void BattleBoard::showMacroCodeGain(Unit* killer)
{
    if (!killer || !killer->isValid() || killer->classId > kLastFighterClass) return;
    const std::int32_t code = rollLampDrop();
    if (code == 0) return;
    art.loadSheet("ui/battleUI.plist");
    ember::Sprite* lamp = art.frameSprite("getLampSpr.png");
    lamp->setOpacity(0);
    lamp->setScale(0.1f);
    lamp->setPosition(killer->getPosition() + ember::Vec2(0.0f, 80.0f));
    addChild(lamp, 2000);
    const float divisor = gameData->battleSpeed;
    lamp->runAction(ember::Sequence::create(
        ember::Spawn::create(ember::FadeIn::create(0.2f * divisor), ember::ScaleTo::create(0.2f * divisor, 1.2f)),
        ember::ScaleTo::create(0.05f * divisor, 1.0f), ember::DelayTime::create(1.0f * divisor),
        ember::Spawn::create(ember::FadeOut::create(0.2f * divisor), ember::ScaleTo::create(0.2f * divisor, 1.8f)),
        ember::CallFuncN::create([this](ember::Node* node) { removeEffectNode(node); })));
    effectSprites.pushBack(lamp);
    host().showNewMacroBanner(code);
    userData->sortMacroCodes();
    gameData->playEffect("sound/se_lamp2.wav");
}

std::int32_t BattleBoard::rollLampDrop()
{
    if (random.uniformInt(0, 100) != 0) return 0;
    // The stage's droppable codes are every macro condition code.
    const std::vector<std::int32_t>& droppable = gameData->conditionCodes;
    if (droppable.empty()) return 0;
    const std::int32_t code = droppable[random.pickIndex(static_cast<int>(droppable.size()))];
    std::vector<std::int32_t>& owned = userData->ownedMacroCodes;
    if (std::find(owned.begin(), owned.end(), code) != owned.end()) return 0;
    owned.push_back(code);
    std::sort(owned.begin(), owned.end());
    return code;
}

void BattleBoard::dropItemPack(const ember::Vec2& position, bool bonus)
{
    if (gameData->isArenaBattle) return;
    const std::int32_t packs = static_cast<std::int32_t>(itemPacks.size()) + gameData->itemPackCount;
    if (packs >= kMaxPacksPerBattle || startItemCount + packs >= kInventoryLimit) return;
    // One chance in 5 on a lucky stage, in 21 with the lucky-find skill,
    // else in 31.
    int bound = luckyBattle ? 4 : bonus ? 40 : 50;
    if (bound > 10) bound -= 20;
    if (random.uniformInt(0, bound) != 0) return;

    gameData->playEffect("sound/se_recovery3.wav");
    art.loadSheet("ui/battleUI.plist");
    art.loadSheet("ui/buttonList.plist");
    ember::Sprite* pack = art.frameSprite("itemPack.png");
    pack->setPosition(position);
    addChild(pack, static_cast<int>(1005.0f - position.y));
    ember::Sprite* cursor = art.frameSprite("selectCursor.png");
    const ember::Size size = pack->getContentSize();
    cursor->setPosition(size.width * 0.5f, size.height * 0.5f + 40.0f);
    cursor->runAction(ember::RepeatForever::create(
        ember::Sequence::create(ember::MoveBy::create(0.3f, ember::Vec2(0.0f, 10.0f)),
                                ember::MoveBy::create(0.3f, ember::Vec2(0.0f, -10.0f)))));
    pack->addChild(cursor, 1);
    itemPacks.pushBack(pack);
}

void BattleBoard::clearItemPackList()
{
    for (ember::Sprite* pack : itemPacks) {
        // Every pack bursts, whatever the particle budget.
        const ember::Vec2 position = pack->getPosition();
        particleFor(*this, "particle/itemGetEffect.plist", position, static_cast<int>(1001.0f - position.y),
                    ParticleBudget::Uncapped, 0.25f);
        pack->runAction(ember::Sequence::create(
            ember::FadeOut::create(0.05f),
            ember::CallFuncN::create([this](ember::Node* node) { removeEffectNode(node); })));
    }
    // The packs are collected: the list empties now, the board holds them
    // until they have faded.
    itemPacks.clear();
}

void BattleBoard::forgetUnit(Unit* unit)
{
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass) return;
    unit->owner = nullptr;
    for (Unit* other : units) {
        if (other->battle.target == unit) {
            other->battle.target = nullptr;
            other->battle.actionPhase = kPhaseDecide;
        }
        if (other->owner == unit) other->owner = nullptr;
        if (other->lastAttacker == unit) other->lastAttacker = nullptr;
    }
}

void BattleBoard::endUnitAction(Unit* unit)
{
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass) return;
    unit->battle.target = nullptr;
    unit->battle.actionPhase = kPhaseDecide;
}
