// What the ranged attacks throw: arrows (the fire arrow too), bolts,
// bullets, bottles, fire and energy balls, the sunken flame and the cannon
// slug with its blast; and the landing hit every basic attack and strike
// ends in. Each flight holds its node, caster and target until it lands and
// tests them again there.
#include <algorithm>
#include <cmath>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionEase.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "game/battle/behaviour/ShotPoints.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/Fighters.h"
#include "game/battle/board/Particles.h"
#include "game/battle/board/Retained.h"
#include "game/battle/rules/BuffObj.h"
#include "game/model/Facing.h"
#include "game/model/GameData.h"
#include "game/model/SkillTable.h"

namespace {

constexpr std::int32_t kMountedFireClass = 19;
constexpr std::int32_t kFireFistClass = 78;
// The specialSkill value of a target that receives double healing from bottles.
constexpr std::int32_t kStrongHeals = 14;
constexpr std::int32_t kFireArrow = 2106;
constexpr std::int32_t kQuickBolt = 2110;
constexpr std::int32_t kHeadShot = 2119;
constexpr std::int32_t kPoisonShell = 2133;
constexpr std::int32_t kFireShell = 2134;

// The bottle skills: the buff each leaves on its target.
std::int32_t bottleBuff(std::int32_t code)
{
    // Returns 0 for a skill without a bottle buff, which landBottle takes as a landing without
    // effect.
    switch (code) {
    case 2128:
        return kBuffAttackUp;
    case 2129:
        return kBuffDefenceUp;
    case 2130:
        return kBuffSpeedUp;
    default:
        return 0;
    }
}

// Strikes that knock their target back.
bool knocksBack(std::int32_t code)
{
    // attackHit asks this before dealing the damage, and pushes the target for these codes.
    return code == 2107 || code == kQuickBolt || code == 2116;
}

} // namespace

// Throws the node along a curve in a fixed time, whatever the distance, and runs the landing once
// both the jump and the turn are over. shootAtTarget comes here for shots with a speed of 0.
void BattleBoard::flyArc(ember::Sprite* node, const ember::Vec2& from, const ember::Vec2& to, ember::CallFunc* landing)
{
    const float angle = getAngle(from, to);
    // Tilted up at the start, down at the end.
    const bool rightward = from.x < to.x;
    node->setRotation(rightward ? angle - 30.0f : angle + 30.0f);
    const float time = 0.2f * gameData->battleSpeed;
    // The arc rises with the horizontal distance: 300 px apart gives a height of 85, while a
    // target straight above or below still gets 25.
    const float height = std::fabs(from.x - to.x) / 5.0f + 25.0f;
    node->runAction(ember::Sequence::create(
        ember::Spawn::create(ember::EaseOut::create(ember::JumpTo::create(time, to, height, 1), 0.8f),
                             ember::RotateTo::create(time, rightward ? angle + 30.0f : angle)),
        landing));
}

// Flies at constant speed, so the time grows with the distance: 475 px at 950 px per second takes
// 0.5 s, times battleSpeed. The speed must be above zero because it is the divisor.
void BattleBoard::flyStraight(ember::Sprite* node, const ember::Vec2& from, const ember::Vec2& to, float pixelsPerSecond,
                              ember::CallFunc* landing)
{
    node->setRotation(getAngle(from, to));
    const float time = plainDistance(from, to) / pixelsPerSecond * gameData->battleSpeed;
    node->runAction(ember::Sequence::create(ember::MoveTo::create(time, to), landing));
}

// The node is placed on the board at once, at a depth worked out from both ends of the flight. The
// caller still has to start the flight and see that the landing removes the node.
ember::Sprite* BattleBoard::launchSprite(const char* image, const ember::Vec2& from, const ember::Vec2& to)
{
    ember::Sprite* node = art.sprite(image);
    addChild(node, flightDepth(from, to));
    node->setPosition(from);
    return node;
}

// Builds the usual end of a flight: the node goes, then the hit is dealt. Node, shooter and struck
// unit are held by the callback, so the pointers stay usable even if one of them leaves the board
// in mid-flight. Whether the hit still counts is left to attackHit.
ember::CallFunc* BattleBoard::landAsHit(ember::Node* projectile, Unit* caster, Unit* target, std::int32_t code)
{
    return ember::CallFunc::create([this, held = Retained<ember::Node>(projectile), shooter = Retained<Unit>(caster),
                                    struck = Retained<Unit>(target), code] {
        removeEffectNode(held.get());
        attackHit(shooter.get(), struck.get(), code);
    });
}

// Takes no target, unlike landAsHit. If the shooter has turned to another unit while the shot was
// under way, the roll concerns that one.
ember::CallFunc* BattleBoard::landAsDeathBlow(ember::Node* projectile, Unit* caster, std::int32_t code)
{
    // The roll reads the shooter's target as it is when the shot arrives.
    return ember::CallFunc::create(
        [this, held = Retained<ember::Node>(projectile), shooter = Retained<Unit>(caster), code] {
            removeEffectNode(held.get());
            instantDeathHit(shooter.get(), code);
        });
}

// The common path of arrows, bolts and bullets. A speed above zero chooses the straight flight and
// zero the arc; deathBlow swaps the ordinary hit for the kill roll. Nothing is shown or played
// when the caster is unfit or its target no longer stands.
void BattleBoard::shootAtTarget(Unit* caster, std::int32_t code, const char* image, float pixelsPerSecond,
                                const char* sound, bool deathBlow)
{
    // The caster has to be tested first, because the second test reads the target through it.
    if (!isFighter(caster) || !isStandingFighter(caster->battle.target)) return;
    Unit* target = caster->battle.target;
    const ember::Vec2 from = muzzlePoint(caster);
    const ember::Vec2 to = aimPoint(target);
    ember::Sprite* shot = launchSprite(image, from, to);
    // The landing is built after the sprite because it must hold that very node to remove it
    // later.
    ember::CallFunc* landing
        = deathBlow ? landAsDeathBlow(shot, caster, code) : landAsHit(shot, caster, target, code);
    if (pixelsPerSecond > 0.0f) {
        flyStraight(shot, from, to, pixelsPerSecond, landing);
    } else {
        flyArc(shot, from, to, landing);
    }
    playSound(sound);
}

// Ordinary arrows take the common path. The fire arrow has its own because it is animated in
// flight and also leaves a burning place where it lands.
void BattleBoard::drawArrow(Unit* caster, std::int32_t code)
{
    if (code != kFireArrow) {
        shootAtTarget(caster, code, "ui/arrowSpr.png", 0.0f, "sound/se_bowShot.wav");
        return;
    }
    if (!isFighter(caster) || !isStandingFighter(caster->battle.target)) return;
    Unit* target = caster->battle.target;
    const ember::Vec2 from = muzzlePoint(caster);
    const ember::Vec2 to = aimPoint(target);
    // Four burning frames of 60 x 20, one under the other.
    ember::Sprite* arrow = launchSprite("ui/fireArrowSpr.png", from, to);
    ember::Texture2D* texture = arrow->getTexture();
    // Cuts the sprite down to the first frame; otherwise the whole strip of four would be its
    // starting picture.
    if (texture) arrow->setTextureRect(ember::Rect(0.0f, 0.0f, 60.0f, 20.0f));
    // Loops beside the flight as a separate action. It has no end of its own and stops with the
    // removal of the arrow at the landing.
    arrow->runAction(ember::RepeatForever::create(
        art.cellAnimation(texture, ember::Size(60.0f, 20.0f), 1, 0, 4, 0.03f * gameData->battleSpeed)));
    // The burning place goes to the point aimed at when the arrow was loosed, while the hit goes
    // to the held target. If the target walks on during the flight, the fire lies behind it and
    // the hit still reaches it.
    flyArc(arrow, from, to,
           ember::CallFunc::create([this, held = Retained<ember::Node>(arrow), shooter = Retained<Unit>(caster),
                                    struck = Retained<Unit>(target), code, to] {
               // The ground burns where the arrow comes down.
               addBurnPlace(to, random.uniformInt(1, 5), shooter->side, 1, shooter->getLevel());
               attackHit(shooter.get(), struck.get(), code);
               removeEffectNode(held.get());
           }));
    playSound("sound/se_bowShot.wav");
}

// Both speeds are above zero, so bolts fly straight, although they share the picture of the arrow.
// Over 950 px an ordinary bolt needs 1 s and the quick one 0.5 s, each times battleSpeed.
void BattleBoard::drawBolt(Unit* caster, std::int32_t code)
{
    // The quick bolt flies twice as fast.
    shootAtTarget(caster, code, "ui/arrowSpr.png", code == kQuickBolt ? 1900.0f : 950.0f, "sound/se_bowShot.wav");
}

// The last argument is true for the head shot alone, which sends its landing through
// landAsDeathBlow.
void BattleBoard::drawBullet(Unit* caster, std::int32_t code)
{
    // The head shot rolls for the kill where it lands instead of hitting.
    shootAtTarget(caster, code, "ui/bulletSpr.png", 1550.0f, "sound/se_gunShot.wav", code == kHeadShot);
}

// Flies like an arrow but cannot use shootAtTarget, because its landing may heal or leave a buff
// and is decided in landBottle.
void BattleBoard::drawBottle(Unit* caster, std::int32_t code)
{
    if (!isFighter(caster) || !isStandingFighter(caster->battle.target)) return;
    Unit* target = caster->battle.target;
    const ember::Vec2 from = muzzlePoint(caster);
    const ember::Vec2 to = aimPoint(target);
    ember::Sprite* bottle = launchSprite("ui/bottle.png", from, to);
    flyArc(bottle, from, to,
           ember::CallFunc::create([this, held = Retained<ember::Node>(bottle), thrower = Retained<Unit>(caster),
                                    struck = Retained<Unit>(target), code] {
               removeEffectNode(held.get());
               landBottle(thrower.get(), struck.get(), code);
           }));
}

// Settles what a bottle does once it arrives. Codes below kFirstSkillId heal or hurt according to
// side; codes from there on leave the buff that bottleBuff names.
void BattleBoard::landBottle(Unit* thrower, Unit* target, std::int32_t code)
{
    if (code < kFirstSkillId) {
        // A thrown bottle heals a friend and hurts a foe.
        if (target->side == thrower->side) {
            healByBottle(thrower, target);
        } else {
            attackHit(thrower, target, code);
        }
        return;
    }
    // A skill's bottle leaves its buff; other skills' bottles land as
    // nothing.
    const std::int32_t buff = bottleBuff(code);
    // Leaves before the contribution is counted, so a bottle without a buff earns its thrower
    // nothing.
    if (buff == 0) return;
    attachBuff(target, buff, 5);
    ++thrower->battle.contribution;
}

void BattleBoard::drawFireBall(Unit* caster, std::int32_t code)
{
    launchBall(caster, code, "particle/fireBallEff.plist", false);
}

void BattleBoard::drawEnergyBall(Unit* caster, std::int32_t code)
{
    launchBall(caster, code, "particle/energyBall.plist", true);
}

// Tests caster and target, then leaves the flight to flyBall, which tests neither. The energy flag
// chooses both the sound here and the burst at the landing.
void BattleBoard::launchBall(Unit* caster, std::int32_t code, const char* particle, bool energy)
{
    if (!isFighter(caster) || !isStandingFighter(caster->battle.target)) return;
    flyBall(caster, caster->battle.target, code, particle, energy);
    playSound(energy ? smallBombSound(random.uniformInt(0, 2)) : "sound/se_flame.wav");
}

// Expects a valid caster and target. The ball needs 0.25 s times battleSpeed for any distance, so
// a far target is reached by a faster ball and not a later one.
void BattleBoard::flyBall(Unit* caster, Unit* target, std::int32_t code, const char* particle, bool energy)
{
    const ember::Vec2 from = caster->getPosition() + ember::Vec2(0.0f, 24.0f);
    // A flying ball always starts, and counts while it lives.
    ember::Node* ball = startParticle(particle, from, frontDepth(caster->getPosition()), true);
    // The aim point is fixed at the start. On arrival the ball is taken off the board first and
    // the burst then reads its position, which works because the callback still holds the node.
    ball->runAction(ember::Sequence::create(
        ember::MoveTo::create(0.25f * gameData->battleSpeed, aimPoint(target)),
        ember::CallFunc::create([this, held = Retained<ember::Node>(ball), energy, shooter = Retained<Unit>(caster),
                                 struck = Retained<Unit>(target), code] {
            removeParticle(held.get());
            energy ? showEnergyBomb(held.get()) : showFireBallBomb(held.get());
            attackHit(shooter.get(), struck.get(), code);
        })));
}

// Sends out three different balls on bent paths of their own, yet deals a single hit. The damage
// falls when the first ball arrives, which may be before or after the other two.
void BattleBoard::drawEnergyThreeBall(Unit* caster, std::int32_t code)
{
    if (!isFighter(caster) || !isStandingFighter(caster->battle.target)) return;
    Unit* target = caster->battle.target;
    static constexpr const char* kBalls[3] = {"particle/energyBall.plist", "particle/bloodEff.plist",
                                              "particle/fireBallEff.plist"};
    const ember::Vec2 from = caster->getPosition() + ember::Vec2(0.0f, 24.0f);
    const ember::Vec2 to = aimPoint(target);
    for (int i = 0; i < 3; ++i) {
        ember::Node* ball = startParticle(kBalls[i], from, frontDepth(caster->getPosition()), true);
        // The bend is drawn anew for each ball, up to 220 px to either side and 190 px up or down,
        // so the paths spread out.
        const float bendX = static_cast<float>(random.uniformInt(-220, 220));
        const float bendY = static_cast<float>(random.uniformInt(-190, 190));
        // Gives 0.1, 0.2 or 0.3 s before battleSpeed is applied, so the balls can arrive one after
        // another.
        const float time = (0.1f * static_cast<float>(random.uniformInt(0, 2)) + 0.1f) * gameData->battleSpeed;
        const ember::BezierConfig curve{to, from, from + ember::Vec2(bendX, bendY)};
        // The first ball carries the hit; the others only show.
        const bool carriesHit = i == 0;
        ball->runAction(ember::Sequence::create(
            ember::BezierTo::create(time, curve),
            ember::CallFunc::create([this, held = Retained<ember::Node>(ball), carriesHit,
                                     shooter = Retained<Unit>(caster), struck = Retained<Unit>(target), code] {
                removeParticle(held.get());
                // The two showy balls end here, without burst or damage. Dropping this test would
                // triple the damage of the skill.
                if (!carriesHit) return;
                showEnergyBomb(held.get());
                attackHit(shooter.get(), struck.get(), code);
            })));
    }
    playSound(smallBombSound(random.uniformInt(0, 2)));
}

// Nothing flies here: the effect appears at the target and the hit is dealt in the same call, so
// no node or unit has to be held for later.
void BattleBoard::drawSunkenFlame(Unit* caster, std::int32_t code)
{
    if (!isFighter(caster) || !isStandingFighter(caster->battle.target)) return;
    Unit* target = caster->battle.target;
    showBoardEffect(20012, target->getPosition() + ember::Vec2(0.0f, 60.0f), caster->getLocalZOrder() + 1, 1.0f,
                    1.0f, 2.0f, 1);
    attackHit(caster, target, code);
    playSound("sound/se_flame.wav");
}

// Fires the slug from just before the barrel. The target only gives the place to aim around; who
// is hurt is decided by the blast when the slug lands.
void BattleBoard::drawCannonSlug(Unit* caster, std::int32_t code)
{
    // An unfit caster leaves the target null, so the test below has to stop both cases before
    // caster is read again.
    Unit* target = isFighter(caster) ? caster->battle.target : nullptr;
    // The slug lands near the target's place, whether it still stands or not.
    if (!isFighter(target)) return;
    const ember::Vec2 barrel = caster->getPosition() + ember::Vec2(0.0f, 24.0f);
    showBoardEffect(20002, barrel, caster->getLocalZOrder() + 1, 1.0f, 1.0f, 1.0f, 1);
    // Moves the start from the caster's middle toward the side it faces, so the slug leaves at the
    // muzzle and not inside the body.
    const ember::Vec2 from = barrel + facingOffset(caster->facing, 10.0f, 5.0f);
    lobSlug(caster, from, target, code);
    playSound("sound/se_gunShot.wav");
}

// Lobs the slug to a random place up to 80 px beside and 40 px above or below the target's
// position at firing. A target that moves away in time can escape the blast.
void BattleBoard::lobSlug(Unit* caster, const ember::Vec2& from, Unit* target, std::int32_t code)
{
    const float spreadX = static_cast<float>(random.uniformInt(-80, 80));
    const float spreadY = static_cast<float>(random.uniformInt(-40, 40));
    const ember::Vec2 landing = target->getPosition() + ember::Vec2(spreadX, spreadY);
    ember::Sprite* slug = art.sprite("ui/slug.png");
    // The smaller y of the two ends gives the larger depth: from 300 to 200 the slug gets 9800 and
    // stays in front for the whole flight.
    addChild(slug, static_cast<int>(10000.0f - std::min(from.y, landing.y)));
    slug->setPosition(from);
    // The blast reads where the slug came down: the landing holds it.
    slug->runAction(ember::Sequence::create(
        ember::JumpTo::create(0.8f * gameData->battleSpeed, landing, 120.0f, 1),
        ember::CallFunc::create([this, held = Retained<ember::Node>(slug), shooter = Retained<Unit>(caster), code] {
            removeEffectNode(held.get());
            drawSlugBlast(held.get(), shooter.get(), code);
        })));
    effectSprites.pushBack(slug);
}

// Does everything that follows the landing: the burst, the scorch mark, the hits on units nearby
// and, for the fire shell, the burning ground. The battle state is tested again because the fight
// may have ended during the flight.
void BattleBoard::drawSlugBlast(ember::Node* slug, Unit* caster, std::int32_t code)
{
    if (!slug || state != kBoardFighting || !isFighter(caster)) return;
    ember::Vec2 point = slug->getPosition();
    const MapTile* tile = findTileAt(point, false);
    // Moves the point down by 23 px for each step of tile height, so height 2 means 46 px. All
    // that follows, the search for victims included, uses the moved point.
    if (tile) point.y -= 23.0f * tile->height;
    playSound("sound/se_flame.wav");
    showBoardEffect(20016, point, frontDepth(point), 1.0f, 1.0f, 1.0f, 1);
    particleFading(*this, "particle/fireBallBombEff.plist", point, frontDepth(point), ParticleBudget::Capped, 0.1f);
    // The mark needs a usable tile to lie on. It stays for 3 s and fades for 2 s; these times are
    // not scaled by battleSpeed.
    if (tile && tile->usable) {
        ember::Sprite* scorch = art.packedSprite("effect/fireGround.png");
        scorch->setBlendFunc(ember::BlendFunc::ADDITIVE);
        scorch->setPosition(point);
        scorch->setScaleY(0.6f);
        addChild(scorch, 1);
        effectSprites.pushBack(scorch);
        scorch->runAction(ember::Sequence::create(
            ember::DelayTime::create(3.0f), ember::FadeOut::create(2.0f),
            ember::CallFuncN::create([this](ember::Node* node) { removeEffectNode(node); })));
    }
    // Caps the victims at one to four per blast. When more enemies are in reach, their order in
    // units decides who is struck, not their distance.
    const int most = random.uniformInt(1, 4);
    // A basic shot bursts over one tile; a skill's shell over more.
    const float radius = code <= 2100 ? 90.0f : 216.00002f;
    int struck = 0;
    // The size is read again in each round, so the index stays in range should a hit change the
    // list.
    for (std::size_t i = 0; i < units.size() && struck < most; ++i) {
        Unit* unit = units.at(i);
        // Fallen units and the caster's own side are passed over without using up one of the
        // allowed hits.
        if (!unit->alive || unit->side == caster->side) continue;
        if (boardDistance(point, unit->getPosition()) >= radius) continue;
        attackHit(caster, unit, code);
        // The poison comes on top of the hit and adds one contribution for each unit struck, so a
        // shell that reaches three enemies counts three.
        if (code == kPoisonShell) {
            attachBuff(unit, kBuffPoison, 10);
            ++caster->battle.contribution;
        }
        ++struck;
    }
    if (code != kFireShell) return;
    // The fire shell sets its point alight, and the four around it for
    // longer, where they lie on the board.
    if (getTileAtPoint(point))
        addBurnPlace(point, random.uniformInt(1, 6), caster->side, 2, caster->getLevel());
    static constexpr ember::Vec2 kAround[4]
        = {{60.0f, 30.0f}, {-60.0f, 30.0f}, {60.0f, -30.0f}, {-60.0f, -30.0f}};
    // Each neighbouring point is checked by itself, so at the edge of the board only the points
    // over a tile burn.
    for (const ember::Vec2& offset : kAround) {
        if (getTileAtPoint(point + offset))
            addBurnPlace(point + offset, random.uniformInt(10, 20), caster->side, 2, caster->getLevel());
    }
}

void BattleBoard::showFireBallBomb(ember::Node* node)
{
    showBurst(node, "particle/fireBallBombEff.plist");
}

void BattleBoard::showEnergyBomb(ember::Node* node)
{
    showBurst(node, "particle/energyBomb.plist");
}

// The common burst of both ball kinds. The node may already be off the board, since only its
// position is read.
void BattleBoard::showBurst(ember::Node* node, const char* particle)
{
    // With the particle budget used up, both burst and sound are left out. The limit is tested
    // here, which is why the particle itself is then started as uncapped.
    if (!node || liveParticleCount >= kParticleBudget) return;
    const ember::Vec2 point = node->getPosition();
    particleFor(*this, particle, point, frontDepth(point), ParticleBudget::Uncapped, 0.1f);
    playSound(smallBombSound(random.uniformInt(0, 2)));
}

// The common end of basic attacks and strikes: it rolls the amount, shows the fire of certain
// classes, pushes and then hurts. Flights call it on arrival without tests of their own, so the
// checks on battle state, attacker and target have to stay here.
void BattleBoard::attackHit(Unit* attacker, Unit* target, std::int32_t code)
{
    if (!attacker || state != kBoardFighting || !isFighter(attacker) || !isFighter(target)) return;
    // The kind of hit decides which of the attacker's values feeds the roll; the same rolled
    // amount then serves both push and damage.
    const std::int32_t base = isMagicHit(attacker, code) ? attacker->magic : attacker->attack;
    const std::int32_t amount = random.amountRoll(base);
    const ember::Vec2 at = target->getPosition();
    // Needs the class, the mounted flag and an actual mount together. These hits flare up whatever
    // their code, while the fire fist does so with its basic attack alone.
    const bool mountedFire = attacker->classId == kMountedFireClass && attacker->battle.mounted && attacker->battle.mount;
    if (mountedFire || (code == kBasicAttack && attacker->classId == kFireFistClass)) {
        playSound(mountedFire ? "sound/se_flame.wav" : "sound/se_smallBomb01.wav");
        particleFading(*this, "particle/fireBallBombEff.plist", at, frontDepth(at), ParticleBudget::Capped, 0.1f);
        // Only the fire fist leaves burning ground; the mounted attacker's flare is for show.
        if (!mountedFire) addBurnPlace(at, random.uniformInt(2, 6), attacker->side, 2, attacker->getLevel());
    }
    // The push happens also to a target that has fallen meanwhile: whoever
    // stands where it would land is struck.
    if (knocksBack(code)) knockBackUnit(attacker, target, amount / 2, code);
    // Life is tested after the push, so a target that is no longer alive by then takes no damage
    // here.
    if (target->alive) hitUnit(attacker, target, amount, code);
}

// Reached from landBottle for a friend of the thrower. Both units must still be standing at the
// landing, so a bottle that arrives too late heals nobody.
void BattleBoard::healByBottle(Unit* healer, Unit* target)
{
    if (state != kBoardFighting || !isStandingFighter(healer) || !isStandingFighter(target)) return;
    const ember::Vec2 at = target->getPosition();
    particleFading(*this, "particle/healingEffect.plist", at, frontDepth(at), ParticleBudget::Capped, 0.2f);
    // Three quarters of the healer's magic, cut to a whole number and at least 1: magic 10 gives
    // 7, and magic 1 gives 1 instead of 0.
    const double power = std::max(std::trunc(healer->magic * 0.75), 1.0);
    std::int32_t heal = random.healRoll(power);
    // The doubling depends on who receives the heal, not on who throws, and comes after the roll.
    if (target->specialSkill == kStrongHeals) heal *= 2;
    healUnit(healer, target, heal, true);
    playSound("sound/se_heal.wav");
}
