// The fire spells that sweep every enemy at once: prominences with their
// burn chains, the meteor and its impact, and the summoned dragon's breath;
// and the burn (or rock) that each link of a chain lands.
#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionEase.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/skills/SpellMechanics.h"

namespace {

// A link of a burn chain waits 0.1, 0.2 or 0.3 s.
float drawLinkDelay(BattleRandom& random)
{
    // Both bounds of uniformInt can come up, so the draw is 0, 1 or 2. The result is not yet
    // scaled; the chain passes it through timesSpeed.
    return 0.1f * static_cast<float>(1 + random.uniformInt(0, 2));
}

} // namespace

// Lights one flame on each swept enemy and hits nobody itself. The damage comes later from the
// chain that toAfterProminrncesEff runs on that flame.
void BattleBoard::drawProminences(Unit* caster, std::int32_t code)
{
    if (!isEligibleCaster(caster)) return;
    for (const Retained<Unit>& held : sweepEnemies(*this, caster)) {
        Unit* enemy = held.get();
        // The number of links this enemy's chain may land, 3 to 5, drawn separately for each
        // enemy.
        const int hits = random.uniformInt(3, 5);
        const ember::Vec2 at = enemy->getPosition();
        ember::Node* flame
            = spawnParticle(*this, "particle/prominences.plist", at, 10000, ParticleBudget::Uncapped);
        enemy->setLastAttacker(caster);
        // Fixed at the cast, so a later change of the caster's magic does not reach the chain.
        // Magic 40 gives 50 a link before the roll.
        const float power = 1.25f * static_cast<float>(caster->magic);
        // The callback keeps its own hold on caster and enemy, because both may leave the board
        // before it runs. The links run as separate actions on the same flame, beside the 1.25 s
        // wait. That wait is not scaled by timesSpeed, while the links' waits are.
        flame->runAction(ember::Sequence::create(
            ember::DelayTime::create(timesSpeed(*this, 0.25f)),
            ember::CallFuncN::create(
                [this, burner = Retained<Unit>(caster), held, power, code, hits](ember::Node* node) {
                    toAfterProminrncesEff(node, burner.get(), held.get(), power, code, hits);
                }),
            ember::DelayTime::create(1.25f), particleFinish(*this)));
        if (enemy->battle.homeTile) fadeScorch(*this, addScorchMark(*this, at, drawScorchScale(random), 0));
        addBurnPlace(at, random.uniformInt(1, 5), caster->side, 2, caster->getLevel());
    }
    playSound("sound/se_meteorBomb.wav");
}

// Lays out one link, then calls itself with one hit fewer. With hitsLeft 3 the links run at 3, 2
// and 1, and the call with 0 returns at once, so rockHit is called three times at most.
void BattleBoard::toAfterProminrncesEff(ember::Node* flame, Unit* caster, Unit* target, float power,
                                        std::int32_t code, std::int32_t hitsLeft)
{
    if (!flame || state != kBoardFighting || !isStandingFighter(caster) || hitsLeft <= 0) return;
    // A fallen target ends its chain here. A null target passes this test, but rockHit turns it
    // away.
    if (target && !target->alive) return;
    // One wait goes before the hit and one after it, so two hits lie 0.2 to 0.6 s apart before
    // scaling. With waits of 0.2 and 0.3, then 0.1 in the next link, the hits come at 0.2 and 0.6
    // s.
    const float before = drawLinkDelay(random);
    const float after = drawLinkDelay(random);
    // The chain lives in the flame's actions: it ends when the flame goes.
    flame->runAction(ember::Sequence::create(
        ember::DelayTime::create(timesSpeed(*this, before)),
        ember::CallFunc::create([this, burner = Retained<Unit>(caster), burnt = Retained<Unit>(target), code,
                                 power] { rockHit(burner.get(), burnt.get(), code, power); }),
        ember::DelayTime::create(timesSpeed(*this, after)),
        ember::CallFuncN::create([this, burner = Retained<Unit>(caster), burnt = Retained<Unit>(target),
                                  power, code, hitsLeft](ember::Node* node) {
            toAfterProminrncesEff(node, burner.get(), burnt.get(), power, code, hitsLeft - 1);
        })));
}

// Tests everything again because it runs after a wait, in which the fight may have ended or either
// unit fallen.
void BattleBoard::rockHit(Unit* caster, Unit* target, std::int32_t code, float power)
{
    if (state != kBoardFighting || !isStandingFighter(caster) || !isStandingFighter(target)) return;
    // The target is held through the hit's own reactions.
    const Retained<Unit> struck(target);
    // The roll is made anew for each link, so the burns of one chain can differ although their
    // power is the same.
    hitUnit(caster, target, random.amountRoll(power), code);
}

// Throws a single meteor for all enemies. Nothing is hit until it lands and drawMeteorEnd takes
// over, holding the caster through the fall.
void BattleBoard::drawMeteor(Unit* caster, std::int32_t code)
{
    if (!isEligibleCaster(caster)) return;
    // The middle of the board as the camera first shows it.
    const ember::Vec2 landing(visibleSize.width * 0.5f + 300.0f, visibleSize.height * 0.5f + 300.0f);
    // The fall starts 700 across and 1000 up from the landing point. On a visible size of 1280 by
    // 720 it lands at (940, 660) and starts at (1640, 1660).
    ember::Sprite* meteor
        = addEffectSprite(*this, "effect/meteor.png", landing + ember::Vec2(700.0f, 1000.0f), 20000, false);
    meteor->setRotation(30.0f);
    meteor->setScale(2.0f);
    meteor->setOpacity(180);
    // The fall and the shrinking from 2.0 to 1.5 run side by side, and the impact follows when
    // both are done. So drawMeteorEnd can take the node's position as the point of impact.
    meteor->runAction(ember::Sequence::create(
        ember::Spawn::create(
            ember::EaseIn::create(ember::MoveTo::create(timesSpeed(*this, 0.75f), landing), 0.2f),
            ember::ScaleTo::create(0.75f, 1.5f)),
        ember::CallFuncN::create([this, thrower = Retained<Unit>(caster), code](ember::Node* node) {
            drawMeteorEnd(node, thrower.get(), code);
        })));
    // The tail is only for show. It starts farther out and takes 1.25 s against the meteor's 0.75
    // s, then finishes itself, so the impact code need not know of it.
    ember::Node* tail
        = spawnParticle(*this, "particle/meteorTail.plist", landing + ember::Vec2(2200.0f, 1800.0f), 20001,
                        ParticleBudget::Uncapped);
    tail->runAction(ember::Sequence::create(
        ember::EaseIn::create(ember::MoveTo::create(timesSpeed(*this, 1.25f), landing), 0.2f),
        particleFinish(*this)));
    playSound("sound/se_meteorStart.wav");
}

void BattleBoard::drawMeteorEnd(ember::Node* meteor, Unit* caster, std::int32_t code)
{
    // After the fight the meteor stays where it stopped until the wave
    // change clears it.
    if (!meteor || state != kBoardFighting || !isEligibleCaster(caster)) return;
    // Enemies are gathered at the impact, not at the cast, so the blow goes by how the board
    // stands when the meteor lands.
    for (const Retained<Unit>& held : sweepEnemies(*this, caster)) {
        Unit* enemy = held.get();
        // Read before the hit, so that the scorch and the burning ground lie where the enemy stood
        // when struck, whatever the hit does to it.
        const ember::Vec2 at = enemy->getPosition();
        // Magic is read at the impact, unlike the prominences' power. Magic 40 gives 290 before
        // the roll.
        hitUnit(caster, enemy, random.amountRoll(7.25 * caster->magic), code);
        // The struck unit runs its own flame burst, so its next walk, attack
        // or cast cuts it.
        const float wait = timesSpeed(*this, 0.1f + 0.3f * static_cast<float>(random.fraction()));
        // A plain pointer is enough because the action runs on that same unit. A Retained one
        // would make the unit hold itself for as long as the action lasts.
        enemy->runAction(
            ember::Sequence::create(ember::DelayTime::create(wait),
                                    ember::CallFunc::create([this, enemy] { burstMeteorFlame(enemy); })));
        if (enemy->battle.homeTile) fadeScorch(*this, addScorchMark(*this, at, 1.0f, 0));
        addBurnPlace(at, random.uniformInt(1, 5), caster->side, 2, caster->getLevel());
    }
    meteor->runAction(ember::Sequence::create(ember::FadeOut::create(0.5f), spriteRemoval(*this)));
    particleFor(*this, "particle/meteorImpact.plist", meteor->getPosition(), 20000, ParticleBudget::Capped,
                1.0f);
}

// Takes the unit's position when the burst runs, so the flame appears where the unit is by then. A
// fallen unit still gets its burst, as isFighter does not ask whether it is alive.
void BattleBoard::burstMeteorFlame(Unit* unit)
{
    if (!isFighter(unit)) return;
    particleFor(*this, "particle/prominences.plist", unit->getPosition(), 10000, ParticleBudget::Uncapped,
                0.25f);
}

// Gives each swept enemy a scorch mark that also times its hit: the mark appears, waits, calls
// toAfterBreathEff, then fades and is removed.
void BattleBoard::breathStart(Unit* caster, const ember::Vec2& origin, std::int32_t code)
{
    if (!isEligibleCaster(caster)) return;
    particleFor(*this, "particle/dragonBreath.plist", origin + ember::Vec2(-120.0f, -100.0f), 20000,
                ParticleBudget::Uncapped, 0.5f);
    for (const Retained<Unit>& held : sweepEnemies(*this, caster)) {
        Unit* enemy = held.get();
        ember::Sprite* scorch = addScorchMark(*this, enemy->getPosition(), drawScorchScale(random), 0);
        enemy->setLastAttacker(caster);
        // A wait of 0.1 to 0.5 s after the 0.25 s fade-in spreads the hits over 0.35 to 0.75 s
        // from the breath, before scaling.
        const float wait = timesSpeed(*this, 0.1f * static_cast<float>(random.uniformInt(1, 5)));
        // These actions run on the mark, not on the enemy, so the enemy's next walk or cast does
        // not cut the hit.
        scorch->runAction(ember::Sequence::create(
            ember::FadeTo::create(timesSpeed(*this, 0.25f), 255), ember::DelayTime::create(wait),
            ember::CallFunc::create([this, breather = Retained<Unit>(caster), held, code] {
                toAfterBreathEff(breather.get(), held.get(), code);
            }),
            ember::DelayTime::create(2.5f), ember::FadeTo::create(timesSpeed(*this, 1.25f), 0),
            spriteRemoval(*this)));
    }
    playSound("sound/se_meteorBomb.wav");
}

// Lands the breath on one enemy if both units still stand. Magic 40 gives 220 before the roll.
void BattleBoard::toAfterBreathEff(Unit* caster, Unit* target, std::int32_t code)
{
    if (state != kBoardFighting || !isStandingFighter(caster) || !isStandingFighter(target)) return;
    showEffectAt(*this, 20009, target);
    hitUnit(caster, target, random.amountRoll(5.5 * caster->magic), code);
}
