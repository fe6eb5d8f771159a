// The battle itself: a layer holding the isometric tile grid with its map
// pieces, every unit of both sides, the ether pools, the ground objects,
// item packs and effects, and the battle's clock and state machine. The
// battle screen creates one per battle, sets itself as the board's host and
// adds the board under its head-up display.
//
// The rules run on the engine's scheduler and action manager with time from
// the frame only, and every draw comes from `random`: a board stepped at a
// fixed frame length from one seed plays the same battle, drawn or not.
//
// One class, its members split over the files of this folder by purpose
// (set-up, waves, loop, clock, camera, unit presentation, tiles, effects,
// particles, and the rules each later file adds).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ember/2d/Layer.h"
#include "ember/2d/Sprite.h"
#include "ember/base/Vector.h"
#include "ember/math/Geometry.h"
#include "ember/math/Vec2.h"
#include "game/battle/behaviour/MacroConditions.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/BattleHost.h"
#include "game/battle/replay/BattleRandom.h"
#include "game/battle/rules/GroundObjects.h"
#include "game/model/DataRecords.h"
#include "game/model/Unit.h"
#include "game/save/BattleFiles.h"
#include "game/ui/BoardArt.h"
#include "game/ui/MapTile.h"

namespace ember {
class Animation;
class CallFunc;
class FiniteTimeAction;
class SpriteBatchNode;
class Texture2D;
}

class BuffObj;
class DrawingWarmUp;

class GameData;
class UserData;

inline constexpr int kEffectSheetCount = 19;
inline constexpr int kSharedCooldownCount = 5;

// Who deals a hit: a living attacker, or one that has just fallen (the
// self-destruct blast of a unit leaving the board).
enum class Striker
{
    Living,
    JustFallen,
};

// What a class's basic attack lands with, and after how long (seconds at
// normal speed).
struct BasicShot
{
    enum Kind
    {
        Melee,
        Arrow,
        Bolt,
        Bullet,
        FireBall,
        Bottle,
        CannonSlug,
        SunkenFlame,
        EnergyBall,
        EnergyThreeBall,
    };
    Kind kind = Melee;
    float delay = 0.2f;
};

BasicShot basicShotOf(std::int32_t classId);

class BattleBoard : public ember::Layer
{
public:
    // Set-up (BoardSetup.cpp) --------------------------------------------

    // An autoreleased board built by init (grid, formation, first wave or
    // the arena opponent, schedules); null when the layer cannot be made.
    // Stand-in art loads no pictures and keeps every timing.
    static BattleBoard* create(BoardArt::Mode artMode = BoardArt::Mode::Full);
    ~BattleBoard() override;
    bool init() override;

    // The 288 tiles, row by row, and the three map pieces.
    void initMap();
    // A map piece under another draws only the part the other leaves bare.
    static void drawUncoveredPart(ember::Sprite* piece);
    // The ground around the three map pieces wherever the camera can show
    // it (GroundLayout.h): more of the pieces' chain and the region's field.
    void layGroundBeyondPieces(const std::string& mapFile, const std::string& fieldFile);
    // Places one unit by kind: 1 formation, 2 wave enemy, 4 saved summon,
    // 5 arena opponent. Nothing is placed without a record or a tile.
    void spawnUnit(std::int32_t classId, std::int32_t unitId, std::int32_t tileX, std::int32_t tileY,
                   std::int32_t kind, bool firstWave);
    void makeWaveKey();
    // The enemies of the wave under waveKey, then a recount of the living.
    void spawnWave(bool firstWave);
    // The tile of a grid column and row; null off the grid.
    MapTile* findTile(std::int32_t column, std::int32_t row) const;

    // Waves (BoardWaves.cpp) -----------------------------------------------

    // Consumable and resurrection work between waves; true when a
    // resurrection skill was cast.
    bool runBetweenWaves();
    // Wave number + 1, the start banner, and the next wave.
    void advanceToNextWave();
    // Clears the board for the next wave, spawns it on the next map piece
    // and walks the player's side there; state 3.
    void startNextWave();
    // The board and its units swap map pieces and the progress is stored;
    // state 5.
    void shiftToNextMapPiece();
    // Every valid living unit decides again; state 1.
    void resumeFighting();
    // Every unit as the save slot stores the battle in progress
    // (BattleProgress.cpp).
    std::vector<BattleUnitState> makeBattleProgress() const;

    // Loop (BoardLoop.cpp) -------------------------------------------------

    void startSchedules();
    // Timers and the state machine, once a frame.
    void update(float dt) override;
    // Three sounds per 0.2 s at most.
    void resetSoundBudget(float dt);

    // Clock (BoardClock.cpp) -------------------------------------------------

    // Every 0.25 s while fighting; works once per 30 game frames (a tick).
    void oneSecondEvent(float dt);

    // Camera (BoardCamera.cpp) -----------------------------------------------

    void updateCamera(float dt);
    // The drag handlers take the touch only while fighting.
    bool beginDrag(const ember::Vec2& point);
    bool dragBoard(const ember::Vec2& delta);
    bool endDrag(const ember::Vec2& point);

    // Unit presentation (UnitPresentation.cpp) -----------------------------

    void updateUnitDepth(Unit* unit);
    void updateHpDisplay(Unit* unit);
    void updateHpBar(Unit* unit);
    void preloadSummonSheets(Unit* unit);
    void createUnitBubbles(Unit* unit);
    // Orders by the scratch distance the caller filled, nearest first.
    static bool compareUnitDistance(const Unit* a, const Unit* b);
    // Back to the idle pose, ready to decide.
    void toIdleAction(Unit* unit);
    void playTurretIdle(Unit* unit);
    // When a wave or the battle ends: everyone stands still.
    void stopAllUnits();

    // Tiles (BoardTiles.cpp) -------------------------------------------------

    // The first tile whose diamond holds the point (the point on the screen
    // when withCamera is set); null when none does.
    MapTile* findTileAt(const ember::Vec2& point, bool withCamera) const;

    // Effects and sounds (BoardEffects.cpp) --------------------------------

    // Effect 20001-20017 at a board point, played `repeats` times (0:
    // forever) and then removed.
    // The effect's sprite; null for an unknown effect.
    ember::Sprite* showBoardEffect(std::int32_t effectId, const ember::Vec2& position, std::int32_t zOrder,
                                   float scale, float xFactor, float yFactor, std::int32_t repeats);
    // A sound within the budget, when effects are on; the budget counts
    // either way.
    void playSound(const std::string& path);
    // The looping fire of a map piece.
    void addMapFire(ember::Node* parent, const ember::Vec2& position);
    // Removes an effect node from the board and from effectSprites.
    void removeEffectNode(ember::Node* node);

    // Particles (Particles.cpp) ---------------------------------------------

    // A particle effect on the board, kept in `particles`. A counted one
    // takes a place of the budget (the caller checked it) until
    // removeParticle gives it back.
    ember::Node* startParticle(const std::string& fileName, const ember::Vec2& position, std::int32_t zOrder,
                               bool counted);
    // Stops the emission, removes the node a second later and gives back
    // its budget place (once, and only for a counted particle).
    void removeParticle(ember::Node* node);
    // Gives back a counted particle's budget place and leaves the node
    // where it is (the wave change clears it).
    void releaseParticlePlace(ember::Node* node);

    // Rules of later files, called by the loop and the waves -----------------
    // (buffs: BuffAttach.cpp, BuffRemoval.cpp, BuffEffects.cpp; ground:
    // GroundTick.cpp; deaths and revivals: UnitDeath.cpp; heals:
    // HitsAndHeals.cpp; consumables: Consumables.cpp; loot: Loot.cpp)

    // Macro evaluation (MacroEvaluation.cpp) --------------------------------

    // The first of the unit's five slots whose condition finds a unit and
    // whose action may be carried out: the unit acts on it next.
    void decideUnitAction(Unit* unit);
    // The unit a condition code selects for the unit in a slot; none for a
    // code without a rule or a unit that is not a fighter.
    Unit* findMacroTarget(Unit* unit, std::int32_t condition, int slot);
    // Every gate a skill in a slot must pass against its target (cooldowns,
    // ether, level, class, the target's state, crowd and placement).
    bool passesSkillGates(Unit* unit, int slot, std::int32_t skill, Unit* target);
    // The gate of a skill on its target's (or the caster's) state.
    bool passesTargetGate(Unit* unit, std::int32_t skill, Unit* target);
    // A field, a mine or a turret within 240 x 120 of the point.
    bool isPlacementBlocked(const ember::Vec2& point) const;
    // The line from a unit to its new target, once.
    void showTargetLine(Unit* unit);
    // The ether pool of a side.
    std::int32_t etherOf(std::int32_t side) const;
    // The living count of side 1 or 2; 0 for any other side.
    std::int32_t livingOnSide(std::int32_t side) const;

    // Target selectors (TargetSelectors.cpp). Each walks the unit list once;
    // ties go to the unit earlier in the list. `ownSide` searches the
    // unit's own side without the unit itself, otherwise the other side,
    // where a taunter comes first.
    bool isTaunting(Unit* unit);
    Unit* findTaunter(Unit* unit);
    // The nearest eligible enemy (a taunter first unless told otherwise), or
    // with `allies` the nearest eligible ally.
    Unit* findNearestUnit(Unit* unit, bool allies, bool tauntFirst = true);
    Unit* findRandomUnit(Unit* unit, bool ownSide);
    Unit* findFarthestUnit(Unit* unit, bool ownSide);
    // The lowest or highest of a stat; the longest range counts only ranges
    // above 1.
    Unit* findByStat(Unit* unit, bool ownSide, UnitStat stat, bool highest);
    Unit* findUnitWithSkillType(Unit* unit, bool ownSide, std::int32_t type);
    Unit* findBoss(Unit* unit);
    Unit* findWoundedEnemy(Unit* unit, std::int32_t percent);
    Unit* findWoundedAlly(Unit* unit, std::int32_t percent);
    Unit* findHiddenEnemy(Unit* unit);
    Unit* findUndeadEnemy(Unit* unit);
    Unit* findCastingEnemy(Unit* unit);
    // Without any buff; the own side here counts the unit itself.
    Unit* findUnbuffedUnit(Unit* unit, bool ownSide);
    Unit* findDebuffedAlly(Unit* unit, bool debuffed);
    Unit* findDebuffedEnemy(Unit* unit, bool debuffed);
    Unit* findSummonedAlly(Unit* unit);
    Unit* findFallenEnemy(Unit* unit);
    // A fallen unit (of the player's side for `ownSide`) once that side's
    // living share is down to the percent or to one unit.
    Unit* findFallenByShare(Unit* unit, bool ownSide, std::int32_t percent);
    // The nearest living unit while the side's share is at least the percent.
    Unit* findLivingByShare(Unit* unit, bool ownSide, std::int32_t percent);
    // Living units in percent of the side's size (the player's formation, or
    // the wave's or the opponent's placements); none for a side of size 0.
    std::optional<double> livingShare(bool playerSide) const;
    Unit* pickRandomUnit(const std::vector<Unit*>& candidates);
    Unit* findUnitById(std::int32_t unitId) const;

    // Action step (ActionStep.cpp) -----------------------------------------

    // Carries out the chosen action: attack, go home, walk up, or a skill.
    void runUnitAction(Unit* unit);
    // Reach of the unit's weapon (or of its current skill's weapon) in px.
    float getAttackRange(Unit* unit, int extra);
    float getSkillRange(Unit* unit);
    // Another living unit standing in the unit's way.
    Unit* findBlockingUnit(Unit* unit) const;

    // Walking (Movement.cpp) -------------------------------------------------

    // One step toward the next waypoint; chains itself until the last.
    void toMoveAction(Unit* unit);
    ember::Vec2 getNextMovePoint(Unit* unit);
    // Seconds of a step to the point at the unit's speed.
    float getMoveDuration(Unit* unit, const ember::Vec2& point);
    bool isWalkingToNextPiece(const Unit* unit) const;

    // Skill targets and names (SkillTargets.cpp) ---------------------------

    // The skill's record, looked up once per battle.
    const SkillInfo& skillRule(std::int32_t code);
    // Fills the skill target list by the current skill; false when a skill
    // that needs targets finds none.
    bool selectSkillTargets(Unit* unit);
    void collectUnitsAround(Unit* unit, int tiles, bool allies, bool includeSelf);
    void collectUnitsAroundTarget(Unit* unit, int tiles, bool allies);
    void collectNearestEnemies(Unit* unit, int count);
    void showSkillName(Unit* unit);
    // A bubble and its label pop up over a point with the text, and fade.
    void popUpBubble(ember::Node* bubble, ember::Node* label, const std::string& text, const ember::Vec2& at);

    // Skill dispatch (SkillDispatch.cpp): the caster turns to its aim,
    // plays its animation, calls the skill's effect after its delay and
    // then stands and decides again.
    void toSkillAction(Unit* unit, std::int32_t skill);
    // Where a cast aims: a point beside the caster for the skills that
    // place something, else one of its skill targets (a random standing one
    // for a repeating skill), which becomes its target, else its target.
    ember::Vec2 aimCast(Unit* unit, std::int32_t skill);
    // The approach point 60 beside the unit, by its facing.
    void setApproachBeside(Unit* unit);

    // Skill choreography (SkillChoreography.cpp): the pieces the casts
    // share.
    // A random standing unit of the caster's skill target list (the fallen
    // are dropped from it first); none when it is empty.
    Unit* pickSkillTarget(Unit* caster);
    // The marks of a cast, each a particle within the budget.
    void showRisingEffect(const ember::Vec2& point);
    void showChargeEffect(const ember::Vec2& point);
    // The magic circle under a caster.
    void showCastEffect(Unit* unit);
    // The gathering of ether (skill 2115) and its end, which hands every
    // standing unit of the caster's side a share.
    void startGatherEther(Unit* caster);
    void finishGatherEther(ember::Node* particle, Unit* caster);
    // Every standing enemy within 90 of the caster but its target is
    // shoved; whoever stands where it would land takes the caster's attack.
    void knockBackAround(Unit* caster, std::int32_t skill);
    // Marks the struck unit for a knock-back and strikes whoever stands at
    // its knock-back point.
    void knockBackUnit(Unit* attacker, Unit* struck, std::int32_t amount, std::int32_t skill);
    // One turn of the spin: every standing enemy within 135 is hit.
    void spinStrike(Unit* caster, std::int32_t skill);

    // Weapon skills (WeaponSkills.cpp): the moving strikes. Each returns
    // whether the cast goes on to its closing.
    bool chargeAtTarget(Unit* unit, std::int32_t skill);
    bool leapAtTarget(Unit* unit, std::int32_t skill);
    // True when the spin repeats (the caster has moved on past its enemy).
    bool spinToNearest(Unit* unit, std::int32_t skill);
    // The strike at the end of the charge and the jump back.
    void toComebackAction(Unit* caster, std::int32_t skill);
    // The drop of the leap onto its target, and the jump back after it.
    void toFallingAttack(Unit* caster, std::int32_t skill);
    void toFallingComeBack(Unit* caster, std::int32_t skill);

    // Basic attacks (BasicAttacks.cpp) ---------------------------------------

    // The attack animation and, after the class's delay, the hit or shot.
    void toAttackAction(Unit* unit, std::int32_t code);
    void toAttackTurretAction(Unit* unit);
    // Skill 2142: the caster appears next to its target.
    void toWarpAttack(Unit* unit, std::int32_t code);
    // 45 short of `to` on the line from `from`, kept on the board.
    ember::Vec2 warpLandingPoint(const ember::Vec2& from, const ember::Vec2& to) const;
    // The animation once, or a wait as long as it would be where it has no
    // frames (logged once).
    ember::FiniteTimeAction* animateOrWait(Unit* unit, ember::Animation* animation, int frames, const char* what);
    void reportMissingAnimation(Unit* unit, const char* what);

    // Projectiles (Projectiles.cpp): the shots of the ranged classes, each
    // aimed at the caster's target, and the landing hit.
    void drawArrow(Unit* caster, std::int32_t code);
    void drawBolt(Unit* caster, std::int32_t code);
    void drawBullet(Unit* caster, std::int32_t code);
    void drawBottle(Unit* caster, std::int32_t code);
    void drawFireBall(Unit* caster, std::int32_t code);
    void drawEnergyBall(Unit* caster, std::int32_t code);
    void drawEnergyThreeBall(Unit* caster, std::int32_t code);
    void drawSunkenFlame(Unit* caster, std::int32_t code);
    void drawCannonSlug(Unit* caster, std::int32_t code);
    // Where a slug lands: a burst that strikes up to four units near it.
    void drawSlugBlast(ember::Node* slug, Unit* caster, std::int32_t code);
    void showFireBallBomb(ember::Node* node);
    void showEnergyBomb(ember::Node* node);
    // Rolls the amount of a basic attack (or a skill's strike) and lands it.
    void attackHit(Unit* attacker, Unit* target, std::int32_t code);
    // A bottle thrown at a friend heals it.
    void healByBottle(Unit* healer, Unit* target);

    // Skill shots (SkillShots.cpp): single shots of the skills.
    void drawKnife(Unit* caster, std::int32_t code);
    // A dust cloud lobbed at the target, which confuses it on landing.
    void drawDust(Unit* caster);
    void landDust(ember::Node* dust, Unit* target);
    // A charm over the target and, a moment later, the charm roll.
    void drawCharmEffect(Unit* caster, std::int32_t code);
    void tryCharm(Unit* target, std::int32_t code);

    // Volleys (Volleys.cpp): one shot, particle or strike at every
    // standing unit of the caster's skill target list, in list order.
    void drawFireMultiBall(Unit* caster, std::int32_t code);
    void drawProminenceBurst(Unit* caster, std::int32_t code);
    void drawShockWave(Unit* caster);
    void drawDrainFlames(Unit* caster, std::int32_t code);
    void drawCarpetBombing(Unit* caster, std::int32_t code);
    void drawKnifeAround(Unit* caster, std::int32_t code);
    // Paralysis for 2 ticks, unless shielded, paralysed or still
    // recovering from the last one.
    void tryParalysis(Unit* unit);

    // Sweeps (Hurricane.cpp, Earthquake.cpp): the skills that cross or
    // shake the whole board.
    // The hurricane from the caster through its target (its nearest enemy
    // when it aims at itself) on to the board's edge.
    void drawHurricane(Unit* caster, std::int32_t code);
    // A waypoint reached: every enemy within 90 is tossed and hit, again
    // when an earlier waypoint hit it too; then on to the next waypoint,
    // fading, or gone after the last one or once the fight has stopped.
    void movingHurricaneObj(HurricaneObject* hurricane, std::int32_t code);
    // Every enemy but the steady ones is pinned under smoke and gets a
    // chain of two to four rocks.
    void drawEarthquake(Unit* caster, std::int32_t code);
    // One rock of a chain: it bounces onto the target, starts the next and
    // lands its hit; the chain stops quietly once either side falls.
    void toDrawRockUnit(Unit* caster, Unit* target, float power, std::int32_t code, std::int32_t rocksLeft);

    // Summons (Summons.cpp, Machines.cpp, SummonCards.cpp): units and
    // objects a skill puts on the board, and the summoning cards.
    // Copies of the caster 180 short of each standing enemy, the ten
    // nearest the caster kept, for six ticks.
    void makeShadowUnits(Unit* caster);
    void makeMine(Unit* caster);
    void makeTurret(Unit* caster);
    void makeBattleMachine(Unit* caster);
    void makeCastleMachine(Unit* caster);
    // The monster of a summoning skill at the caster's approach point.
    void makeSummonUnit(Unit* caster, std::int32_t code);
    // Twelve skeletons on columns 9 to 11, rows 4 to 7.
    void makeSkeletonArmy(Unit* caster);
    // The fallen target rises as an undead of the caster's side.
    void raiseDeadUnit(Unit* caster, std::int32_t code);
    // The card of a summoning skill turns over the point; its outcome comes
    // with the end of its flash.
    void showSummonCardEffect(Unit* caster, std::int32_t code, const ember::Vec2& point);
    void endShowCardEffUnit(Unit* caster, std::int32_t code);
    // The monster class a summoning skill calls; 0 for any other code.
    static std::int32_t summonedClassOf(std::int32_t code);

    // Support effects (SupportEffects.cpp): the blessing, the mass cure,
    // the self heal, the reveal of hidden enemies and traps, coin theft.
    void drawBress(Unit* caster);
    void drawMassCure(Unit* caster);
    void selfHeal(Unit* caster);
    void drawDispel(Unit* caster);
    void stealCoin(Unit* caster);
    void drawStealCoin(Unit* unit, std::int32_t amount);

    // Damage effects (DamageEffects.cpp): burning corpses, the whole-field
    // strikes on enemies, the blood drain, the instant-death roll, the two
    // line effects, and the landings of earthquake rocks.
    void drawCorpseFire(Unit* caster, std::int32_t code);
    void drawMagicBacklash(Unit* caster, std::int32_t code);
    void drawPoisonImpact(Unit* caster);
    void drawGravity(Unit* caster);
    void drawSucksBlood(Unit* caster, std::int32_t code);
    void drawBloodSplash(ember::Node* node);
    void suckBloodHit(Unit* caster, std::int32_t code);
    void suckBloodReturn(Unit* caster);
    // The caster's target falls outright, or takes 1 (bosses always).
    void instantDeathHit(Unit* caster, std::int32_t code);
    void drawFireWall(Unit* caster, std::int32_t code);
    void fireWallHit(Unit* caster, const ember::Vec2& point, std::int32_t code);
    void drawShining(Unit* caster, std::int32_t code);
    void shiningHit(Unit* caster, const ember::Vec2& point, std::int32_t code);
    // Smoke where a falling rock lands, one above the rock.
    void landRock(const ember::Vec2& point, std::int32_t rockZOrder);

    // Fire spells (FireSpells.cpp): prominences and their burn chain, the
    // meteor, the dragon's breath.
    void drawProminences(Unit* caster, std::int32_t code);
    void toAfterProminrncesEff(ember::Node* flame, Unit* caster, Unit* target, float power, std::int32_t code,
                               std::int32_t hitsLeft);
    void drawMeteor(Unit* caster, std::int32_t code);
    void drawMeteorEnd(ember::Node* meteor, Unit* caster, std::int32_t code);
    // The flame that bursts on a unit the meteor struck.
    void burstMeteorFlame(Unit* unit);
    void breathStart(Unit* caster, const ember::Vec2& origin, std::int32_t code);
    void toAfterBreathEff(Unit* caster, Unit* target, std::int32_t code);
    // One burn or rock: an amount rolled from the power lands as a hit
    // while both units stand and the fight goes on.
    void rockHit(Unit* caster, Unit* target, std::int32_t code, float power);

    // Lightning and frost (FrostAndLightning.cpp).
    void drawSpark(Unit* caster, std::int32_t code);
    void drawAllSpark(Unit* caster, std::int32_t code);
    void drawIceBreath(Unit* caster);
    void drawFrozen(Unit* caster, std::int32_t code);
    void drawAllFrozen(Unit* caster, std::int32_t code);
    void toAfterFrozenEff(Unit* target, Unit* caster, std::int32_t code);
    void freezeUnit(Unit* target);

    // Support spells (SupportSpells.cpp): one scheme over a member table.
    void drawHeal(Unit* caster);
    void drawAllHeal(Unit* caster);
    void drawDefenceUp(Unit* caster);
    void drawPowerUp(Unit* caster);
    void drawBless(Unit* caster);
    void drawAllBless(Unit* caster);
    void drawProtect(Unit* caster);
    void drawTaunt(Unit* caster);
    void drawCure(Unit* caster);
    void drawResurrect(Unit* caster);
    void drawAllResurrect(Unit* caster);
    void drawAllDebuff(Unit* caster, std::int32_t code);
    void drawTurnUndead(Unit* caster, std::int32_t code);

    // The texture of a numbered effect's sheet; null when it is missing.
    ember::Texture2D* effectTexture(std::int32_t effectId) const;

    void attachBuff(Unit* unit, std::int32_t type, std::int32_t duration);
    void removeBuff(Unit* unit, std::int32_t type);
    void tickBuffs(Unit* unit);
    void tickGroundObjects();
    void removeGroundObject(DamageObject* object);
    void scheduleRegeneration(Unit* unit);
    void dealTickDamage(Unit* unit, std::int32_t amount, std::int32_t code);
    void healUnit(Unit* healer, Unit* target, std::int32_t amount, bool credit);
    void toDieProcess(Unit* unit);
    void disposeUnit(Unit* unit);
    bool reviveUnit(Unit* unit);
    bool hasRevivableUnit() const;
    Unit* findNearestRevivableAlly(Unit* unit) const;
    void useItem(std::int32_t itemId);
    void clearItemPackList();

    // Combat rules --------------------------------------------------------

    // Buffs (BuffAttach.cpp, BuffRemoval.cpp, BuffLookup.cpp,
    // BuffEffects.cpp). Lays the unit's live icons out in a row centred over
    // it, leaving out `leaving` and keeping `reserved` places at the end of
    // the row; returns the index of the first reserved place.
    int layOutBuffIcons(Unit* unit, const BuffObj* leaving, int reserved);
    // Ends every running buff (death, revival, removal).
    void clearAllBuffs(Unit* unit);
    // Ends one buff: marked, queued, its icon gone and its effect undone.
    void endBuff(Unit* unit, BuffObj* buff);
    // The running buff of a type; null for a unit that is not a fighter.
    BuffObj* getBuff(Unit* unit, std::int32_t type);
    bool hasBuff(Unit* unit, std::int32_t type);
    // A running poison, confusion, stun, cannot-act, paralysis or icing.
    bool hasCleansableDebuff(Unit* unit);
    // 1 to 5 for the first bullet level the unit holds, else 0.
    std::int32_t getAttackUpLevel(Unit* unit);
    // The looping overlay of the shield (14) or of a shock (any other).
    void showStatusAnimation(Unit* unit, std::int32_t effect);
    // One step up the bullet levels.
    void addBulletStack(Unit* unit);
    // The end of icing: the ice fades and bursts.
    void drawSnowBallBomb(Unit* unit);

    // Damage (DamageResolution.cpp, DamageApply.cpp). The amount one hit
    // deals: 0 between non-fighters, 1 for an evasion.
    std::int32_t computeDamage(Unit* attacker, Unit* target, std::int32_t power, std::int32_t kind);
    // A basic attack of a magic attacker, or a magic skill.
    static bool isMagicHit(const Unit* attacker, std::int32_t kind);
    // Applies an amount with the target's reactions and the hit's feedback.
    void damageUnit(Unit* attacker, Unit* target, std::int32_t amount, std::int32_t kind,
                    Striker striker = Striker::Living);
    // The stun at the end of a pull.
    void finishPull(Unit* attacker, Unit* target);
    // One hit: last attacker, damage, 2 ether for the attacker's side
    // (none against a shield), then damageUnit.
    void hitUnit(Unit* attacker, Unit* target, std::int32_t power, std::int32_t kind,
                 Striker striker = Striker::Living);

    // Hit feedback (HitFeedback.cpp).
    // Damage taken unchanged, with sound, spark, reaction, number and blood.
    void directDamage(Unit* unit, std::int32_t amount);
    // A heal (a negative amount): ends paralysis and icing.
    void applyHeal(Unit* unit, std::int32_t amount);
    // The floating number of a hit (white on side 2, orange otherwise) or of
    // a heal (green); null for 0.
    ember::Node* showDamageNumber(std::int32_t amount, const ember::Vec2& position, std::int32_t side);
    // A blood mark that fades away after 10 s (times the divisor) and stays,
    // unseen, until the next wave clears the board's effects: there is no
    // cap on the marks of a wave.
    void showBloodMark(const ember::Vec2& position);
    // One of the three hit sounds, picked at random.
    void playHitSound();
    // The hit spark near a point: a random offset and size.
    void showHitSpark(const ember::Vec2& position, std::int32_t zOrder);
    // After a hit on a unit: its number, its HP bar and a blood mark.
    void showHitMarks(Unit* unit, std::int32_t amount);
    // The first living unit standing at a board point.
    Unit* findUnitAt(const ember::Vec2& point) const;
    // The first living unit other than `exclude` in the 60 x 15 box around
    // a point.
    Unit* firstUnitInBox(const ember::Vec2& point, const Unit* exclude) const;
    // A mark over a point: 1 success, 2 fail, 3 miss, 4 head shot, 5
    // instant death, 6 sorry, any other a critical hit.
    void showBattleMessage(std::int32_t kind, const ember::Vec2& point);

    // Ground (GroundTick.cpp). A burning patch at a point, or the patch
    // already there refreshed.
    void addBurnPlace(const ember::Vec2& point, std::int32_t ticks, std::int32_t side, std::int32_t sizeLevel,
                      std::int32_t casterLevel);

    // Hits and heals (HitsAndHeals.cpp). The reaction to a hit with an
    // attacker (turn, flinch, knock-back) and without one.
    void toDamageAction(Unit* unit);
    void toSelfDamageAction(Unit* unit);
    // Where a knock-back from `from` pushes a unit standing at `to`.
    ember::Vec2 getKnockBackPoint(const ember::Vec2& from, const ember::Vec2& to) const;
    // The regeneration heal, a quarter second after its particle.
    void regenerateUnit(Unit* unit);

    // Deaths (UnitDeath.cpp).
    void playDeathSound(std::int32_t classId);
    // After the death knock-back: vanish, or leave a corpse.
    void finishDeath(Unit* unit);

    // Loot and clean-up (Loot.cpp).
    void showMacroCodeGain(Unit* killer);
    void dropItemPack(const ember::Vec2& position, bool bonus);
    // A macro code the player gains (1 in 101), or 0.
    std::int32_t rollLampDrop();
    // No unit keeps a leaving unit as target, summoner or last attacker.
    void forgetUnit(Unit* unit);
    // An action has ended: the unit decides again.
    void endUnitAction(Unit* unit);

    // Geometry (BoardGeometry.cpp) -----------------------------------------

    // The clockwise angle in degrees that turns a node drawn pointing right
    // along from -> to (any turn: 360 is level to the right, 180 level to
    // the left, 270 straight up, 450 straight down).
    static float getAngle(const ember::Vec2& from, const ember::Vec2& to);
    // A living unit, a burning patch or a sprung mine stands on the point.
    bool isPointTaken(const ember::Vec2& point) const;
    // A free standing point near `wanted`: itself when free, else a quarter
    // step away in a random direction that stays on the grid, searching on
    // from a taken one `depth` times; a tile centre when all else fails.
    ember::Vec2 findFreePoint(const ember::Vec2& origin, const ember::Vec2& wanted, const MapTile* tile, int depth);
    // The point a push from `from` toward `to` by fraction t reaches, drawn
    // back by fifths until it stands on the board (at the latest at `from`).
    ember::Vec2 clampPushPoint(const ember::Vec2& from, const ember::Vec2& to, float t) const;
    // The usable tile whose diamond holds the point, the outer band of the
    // grid's edge tiles left out; null off the grid.
    MapTile* getTileAtPoint(const ember::Vec2& point) const;
    // The standing point of the usable tile nearest to the point.
    ember::Vec2 getNearestTileCenter(const ember::Vec2& point) const;
    // The point itself on a tile, else the nearest tile's standing point.
    ember::Vec2 keepOnBoard(const ember::Vec2& point) const;

    // The unit's animation of an action for its facing (the machine form's
    // while mounted), timed for the battle speed, its body turned to match;
    // null where it has no frames (UnitPresentation.cpp).
    ember::Animation* facingAnimation(Unit* unit, int action);

    // Data, in the order of the board's record ------------------------------

    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    ember::Size visibleSize;
    // The board node's position as the camera last set it.
    ember::Vec2 cameraPosition;
    ember::Vec2 cameraTarget;
    ember::Vec2 glideVelocity;
    // Added to a tile centre to give a unit's position.
    ember::Vec2 boardOrigin;
    // Where the screen places board points, and the map pieces' offset.
    ember::Vec2 cameraOffset;
    bool cameraMoving = false;
    bool luckyBattle = false;
    float pinchStartDistance = 1.0f;
    // 2 while gliding after a drag.
    std::int32_t glideMode = 0;
    std::int32_t state = 0;
    std::int32_t nextUnitId = 0;
    std::int32_t battleGold = 0;
    std::int32_t playerEther = 0;
    std::int32_t enemyEther = 0;
    std::int32_t turretCount = 0;
    std::int32_t enemyLevel = 0;
    // Calls of the periodic event skipped since its last work.
    std::int32_t tickCounter = 0;
    std::int32_t enemyAliveCount = 0;
    std::int32_t playerAliveCount = 0;
    std::int32_t liveParticleCount = 0;
    // The fight resumes when it reaches 2 (banner end, map shift).
    std::int32_t readinessCount = 1;
    std::string waveKey;
    std::int32_t totalWaves = 0;
    std::int32_t soundCount = 0;
    std::int32_t soundLimit = 3;
    std::int32_t startItemCount = 0;
    // Frames left on the five shared skill cooldowns.
    std::array<float, kSharedCooldownCount> sharedCooldowns{};
    // The current wave's record (a copy).
    StageInfo currentWave;
    // The screen; calls from the board go through host().
    BattleHost* battleScene = nullptr;
    // Both sides, alive and dead, in order of arrival.
    ember::Vector<Unit*> units;
    // Dead units taken off the board at the next advance.
    ember::Vector<Unit*> deadUnits;
    ember::Vector<DamageObject*> groundObjects;
    ember::Vector<ember::Sprite*> itemPacks;
    ember::Vector<ember::Node*> effectSprites;
    // The blood marks on the ground, oldest first (all in effectSprites too).
    ember::Vector<ember::Node*> bloodMarks;
    // 288, row by row.
    ember::Vector<MapTile*> tiles;
    ember::Vector<ember::Node*> particles;
    ember::Sprite* nextMapPiece = nullptr;
    // Retained; null where the sheet is missing.
    std::array<ember::SpriteBatchNode*, kEffectSheetCount> effectSheets{};
    // Every draw of the battle.
    BattleRandom random;
    // The particles that hold a place of the budget.
    ember::Vector<ember::Node*> countedParticles;
    BoardArt art;
    // Until the board's first frame has been drawn (its child until then).
    DrawingWarmUp* drawingWarmUp = nullptr;
    // For tests and tools: while set, every cast appends its steps ("cast
    // 2126 animation 6", the effect routine's name, "repeat", "closed").
    std::vector<std::string>* skillJournal = nullptr;

    // The host the board calls (the silent one until a screen is set).
    BattleHost& host() { return battleScene ? *battleScene : _silentHost; }

protected:
    explicit BattleBoard(BoardArt::Mode artMode);

private:
    // Loop parts.
    void advanceTimers(float dt);
    void runFight();
    void runWalk();
    void runPan();
    void runEnding();
    // Clock parts.
    void generateEther(Unit* unit);
    void countDownLife(Unit* unit);
    // Counts the living by side (classes up to 600).
    void recountAlive();
    // Spawning parts.
    Unit* makeUnit(std::int32_t classId, std::int32_t side, std::int32_t unitId, MapTile* tile, std::int32_t level);
    void placeUnit(Unit* unit, bool shiftToNextPiece);
    void restoreSaved(Unit* unit, const TempUnitEntry& saved);
    // A buff of a continued battle, attached again with its ticks left. A
    // charm does not turn its unit a second time: the unit was saved on the
    // side the charm gave it, and goes home when the charm ends.
    void restoreSavedBuff(Unit* unit, std::int32_t type, std::int32_t ticks);
    void attachBuff(Unit* unit, std::int32_t type, std::int32_t duration, bool restored);
    void createEffectSheets();
    // Loads what the fight can show beyond the board and units (BoardPreload.cpp).
    void preloadArt();
    // Loads the units of the waves after the first, and what they call.
    void preloadLaterWaves();
    // Has every texture the fight may draw, and every label style, drawn
    // once with the board's first frame; lets the specks go after it.
    void warmDrawing();
    void endWarmUp();
    // Keeps the font page of a label style for the fight: a hidden label of it.
    void keepFontPage(const std::string& font, const TextStyle& style, const std::string& text);
    // The floating damage numbers' font and style.
    static constexpr const char* kDamageNumberFont = "fonts/Trebuchet MS Bold Italic.ttf";
    static TextStyle damageNumberStyle();
    // Action step parts.
    void runAttackStep(Unit* unit, int slot);
    void runSkillStep(Unit* unit, int slot, std::int32_t code);
    // Attack parts.
    void launchBasicShot(Unit* unit, BasicShot::Kind kind, Unit* heldTarget, std::int32_t code);
    // Projectile parts. A sprite shot from the caster's muzzle at its
    // target, in an arc (no speed) or straight at a speed, that lands a hit.
    void shootAtTarget(Unit* caster, std::int32_t code, const char* image, float pixelsPerSecond, const char* sound,
                       bool deathBlow = false);
    ember::Sprite* launchSprite(const char* image, const ember::Vec2& from, const ember::Vec2& to);
    void flyArc(ember::Sprite* node, const ember::Vec2& from, const ember::Vec2& to, ember::CallFunc* landing);
    void flyStraight(ember::Sprite* node, const ember::Vec2& from, const ember::Vec2& to, float pixelsPerSecond,
                     ember::CallFunc* landing);
    ember::CallFunc* landAsHit(ember::Node* projectile, Unit* caster, Unit* target, std::int32_t code);
    // The instant-death roll in place of the hit.
    ember::CallFunc* landAsDeathBlow(ember::Node* projectile, Unit* caster, std::int32_t code);
    void launchBall(Unit* caster, std::int32_t code, const char* particle, bool energy);
    void flyBall(Unit* caster, Unit* target, std::int32_t code, const char* particle, bool energy);
    void landBottle(Unit* thrower, Unit* target, std::int32_t code);
    // A slug lobbed from a point to land near the target, blasting there.
    void lobSlug(Unit* caster, const ember::Vec2& from, Unit* target, std::int32_t code);
    void throwKnife(Unit* caster, const ember::Vec2& from, Unit* target, std::int32_t code);
    void showBurst(ember::Node* node, const char* particle);
    // A cast mark: a particle at a point for a while, within the budget.
    void showCastMark(const char* particle, const ember::Vec2& point, float seconds);
    // Summon parts: a new unit of the caster's side at a point, with slot 1
    // set to attack the nearest enemy, home tile and summoner, put on the
    // board with a puff of smoke; null when it cannot be made.
    Unit* placeSummonedUnit(Unit* caster, std::int32_t classId, const ember::Vec2& point, std::int32_t level,
                            MapTile* home, bool summoned);
    // Dispatch parts.
    void noteSkillStep(const std::string& step);
    // The same for a step laid out earlier, when it comes for a unit still
    // on the board: what it calls passes over a unit taken off.
    void noteLaterStep(const Unit* unit, const std::string& step);
    // The cast is over (or cannot go on): the unit stands and decides again.
    void endCast(Unit* unit);
    // Plays a skill animation slot of the caster's facing (turned to match
    // when asked); false, and the cast ended, where the caster has none.
    bool playSkillSlot(Unit* caster, int slot, bool turn);
    // Shoves, strikes the target and jumps back to the point; then the
    // cast is over.
    void strikeAndJumpBack(Unit* caster, Unit* target, const ember::Vec2& landing, float height,
                           std::int32_t skill);
    // The cast's effect after its delay (times the battle speed), on the
    // unit it aims at now.
    void scheduleSkillEffect(Unit* unit, float delay, void (*effect)(BattleBoard&, Unit*, Unit*, std::int32_t),
                             const char* routine, std::int32_t skill);
    // After the animation: the same skill again (one cast fewer to come).
    void repeatCast(Unit* unit, ember::FiniteTimeAction* animation, std::int32_t skill);
    // After the animation and a hold: the unit stands and decides again.
    void closeCast(Unit* unit, ember::FiniteTimeAction* animation, float hold);

    // The skill records of this battle, by id from the first skill.
    std::vector<SkillInfo> _skillRules;

    BattleHost _silentHost;
};
