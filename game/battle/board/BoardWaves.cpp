// The wave change: the work between waves (the revival potion, revival
// skills), clearing the board for the next wave, the walk to the next map
// piece and the shift of the map.
#include "ember/2d/ActionMotion.h"
#include "ember/2d/ParticleSystem.h"
#include "ember/2d/Sprite.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/model/CampaignTables.h"
#include "game/model/GameData.h"
#include "game/model/SkillTable.h"
#include "game/save/ConsumableSlots.h"
#include "game/save/UserData.h"

namespace {

constexpr std::int32_t kRevivalPotion = 5003;
// Both skills need a fallen ally and enough ether. This one revives the nearest such ally, the
// other everyone fallen on the caster's side.
constexpr std::int32_t kReviveOneSkill = 2147;
constexpr std::int32_t kReviveAllSkill = 2165;
// Summons that keep a place on the board at a wave change.
constexpr int kMaxCarriedSummons = 12;

// Stops a node's actions and hides it (a bubble between waves).
void silence(ember::Node* node)
{
    if (!node) return;
    node->stopAllActions();
    node->setOpacity(0);
}

} // namespace

// True only if a unit cast a revival skill. A potion is tried first and returns false at once, so
// a call uses one potion at most and never a potion and a skill together. The endless region skips
// potions.
bool BattleBoard::runBetweenWaves()
{
    if (gameData->currentMapIndex != kEndlessRegion) {
        for (int slot = 0; slot < kQuickSlotCount; ++slot) {
            if (userData->quickSlotItem[slot] != kRevivalPotion || userData->quickSlotCount[slot] < 1) continue;
            // Whether anyone can be revived does not depend on the slot, so the search ends here
            // and no potion is spent.
            if (!hasRevivableUnit()) break;
            useItem(kRevivalPotion);
            takeOneConsumable(*userData, slot);
            host().refreshPotionBoxes();
            return false;
        }
    }

    bool cast = false;
    for (std::size_t i = 0; i < units.size(); ++i) {
        Unit* caster = units.at(i);
        if (!caster->isValid() || !caster->alive || caster->side == kSideEnemy || !caster->skillsEnabled) continue;
        // Takes the first revival skill in the unit's own order that can be paid for, then stops,
        // so each unit casts once at most. All casters draw on the same ether, so an early one can
        // leave too little for the next.
        for (std::int32_t action : caster->macroActions) {
            if (action != kReviveOneSkill && action != kReviveAllSkill) continue;
            const std::int32_t cost = getSkillInfo(action).etherCost;
            if (playerEther < cost) continue;
            Unit* ally = findNearestRevivableAlly(caster);
            if (!ally) continue;
            cast = true;
            playerEther -= cost;
            caster->currentAction = action;
            showSkillName(caster);
            if (action == kReviveOneSkill) {
                reviveUnit(ally);
            } else {
                for (std::size_t j = 0; j < units.size(); ++j) {
                    Unit* fallen = units.at(j);
                    if (fallen->side == caster->side && !fallen->alive) reviveUnit(fallen);
                }
            }
            break;
        }
    }
    return cast;
}

void BattleBoard::advanceToNextWave()
{
    // Raised before startNextWave, which reads it for the wave label and the key of the wave to
    // spawn.
    ++gameData->currentWave;
    host().showBattleStartBar();
    startNextWave();
}

// Clears the old wave away before spawning the new one, so that the loops over units, effects and
// particles touch nothing that belongs to the new wave.
void BattleBoard::startNextWave()
{
    state = kBoardWalking;
    liveParticleCount = 0;

    int carriedSummons = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        Unit* unit = units.at(i);
        unit->skillTargets.clear();
        // The tests further down ask isValid() again because a unit may have been disposed of by
        // an earlier step of the same pass.
        if (!unit->alive) disposeUnit(unit);
        if (unit->isValid() && unit->battle.summoned && unit->side == kSidePlayer) {
            if (carriedSummons < kMaxCarriedSummons) {
                // Carried summons fill columns 3 to 5, four rows each from row 4: the first gets
                // column 3, row 4, the sixth column 4, row 5, and the twelfth column 5, row 7. Any
                // beyond that are disposed of.
                unit->battle.homeTile = findTile(carriedSummons / 4 + 3, carriedSummons % 4 + 4);
                ++carriedSummons;
            } else {
                disposeUnit(unit);
            }
        }
        if (unit->isValid() && (unit->classId == kTurretClassId || unit->battle.timed)) disposeUnit(unit);
        if (unit->isValid() && unit->alive && unit->side == kSidePlayer) {
            unit->battle.walkingToNextPiece = true;
            for (std::int32_t buff : {15, 12, 16}) removeBuff(unit, buff);
            unit->battle.active = true;
            const auto* home = static_cast<const MapTile*>(unit->battle.homeTile);
            // A unit without a home tile walks one map piece on from where it stands.
            const ember::Vec2 homePoint = home ? home->centre + boardOrigin : unit->getPosition();
            unit->battle.approachPoint = homePoint + ember::Vec2(kPieceShiftX, kPieceShiftY);
            unit->stopAllActions();
            toMoveAction(unit);
        }
        silence(unit->battle.skillNameLabel);
        silence(unit->battle.speechBubble);
        silence(unit->battle.coinLabel);
        silence(unit->battle.coinBubble);
    }

    // Each removal takes its object off the list.
    while (!groundObjects.empty()) removeGroundObject(groundObjects.front());

    // Packs still lying on the board are counted as collected before the list is emptied.
    gameData->itemPackCount += static_cast<std::int32_t>(itemPacks.size());
    clearItemPackList();

    host().setWaveLabel(gameData->currentWave, totalWaves);

    for (ember::Node* sprite : effectSprites) {
        sprite->stopAllActions();
        sprite->removeFromParent();
    }
    effectSprites.clear();
    bloodMarks.clear();
    for (ember::Node* particle : particles) {
        particle->stopAllActions();
        // The list holds plain nodes, and only real particle systems have an emission to stop.
        if (auto* system = dynamic_cast<ember::ParticleSystem*>(particle)) system->stopSystem();
        particle->removeFromParent();
    }
    particles.clear();
    countedParticles.clear();

    turretCount = 0;
    sharedCooldowns.fill(0.0f);

    makeWaveKey();
    spawnWave(false);

    // MoveTo takes an absolute position, so the board ends at this point wherever it was before.
    runAction(ember::MoveTo::create(0.5f, ember::Vec2(-1080.0f, -540.0f)));
}

// The board moves by the shift and its living units by the opposite, so they stay in place on the
// screen while their coordinates return to the range of the tile grid. The progress is saved last,
// with the new positions and the cleared slots.
void BattleBoard::shiftToNextMapPiece()
{
    state = kBoardShifted;
    const ember::Vec2 shift(kPieceShiftX, kPieceShiftY);
    setPosition(getPosition() + shift);
    cameraPosition = getPosition();
    for (Unit* unit : units) {
        if (!unit->alive) continue;
        updateUnitDepth(unit);
        unit->setPosition(unit->getPosition() - shift);
        if (unit->selectShadow) unit->selectShadow->setPosition(unit->selectShadow->getPosition() - shift);
        unit->battle.actionCount = 0;
        for (bool& used : unit->battle.slotUsed) used = false;
    }
    host().saveBattleProgress();
}

void BattleBoard::resumeFighting()
{
    // Every living unit is set to decide afresh before the state lets the fight go on.
    for (Unit* unit : units) {
        if (unit->isValid() && unit->alive) unit->battle.actionPhase = kPhaseDecide;
    }
    state = kBoardFighting;
}
