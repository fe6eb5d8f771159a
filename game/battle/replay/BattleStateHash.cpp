/*
 * Folds the state of a battle into one 64-bit number, so that two runs can be compared by a single
 * value. hashBattleState feeds one Digest with the board's counters, then the ground objects, the
 * dead units and the units in the main list, for which addUnit goes through the fields. Each value
 * is mixed into the result of those before it, so the order counts, and adding, dropping or moving
 * a field makes hashes incomparable with earlier ones.
 */
#include "game/battle/replay/BattleStateHash.h"

#include <bit>

#include "game/battle/board/BattleBoard.h"
#include "game/battle/rules/BuffObj.h"
#include "game/model/GameData.h"

namespace {

// FNV-1a over little-endian integers and the bit patterns of floats.
class Digest
{
public:
    void add(std::uint32_t value)
    {
        for (int byte = 0; byte < 4; ++byte) {
            // Shifting takes the lowest byte first whatever the machine's byte order: 0x01020304
            // goes in as 04, 03, 02, 01.
            _value ^= (value >> (8 * byte)) & 0xffu;
            _value *= 0x100000001b3ull;
        }
    }
    void add(std::int32_t value) { add(static_cast<std::uint32_t>(value)); }
    void add(bool value) { add(static_cast<std::uint32_t>(value ? 1 : 0)); }
    // The exact bits count, so a difference in the last digit shows, and 0.0 and -0.0 hash
    // differently although they compare equal.
    void add(float value) { add(std::bit_cast<std::uint32_t>(value)); }
    void add(const ember::Vec2& point)
    {
        add(point.x);
        add(point.y);
    }
    // Units go in by their id, since addresses differ from run to run. Null adds a 0 instead of
    // nothing, which keeps the values after it in their places.
    void addId(const Unit* unit) { add(unit ? unit->unitId : 0); }

    std::uint64_t value() const { return _value; }

private:
    std::uint64_t _value = 0xcbf29ce484222325ull;
};

void addUnit(Digest& digest, const Unit& unit)
{
    const UnitBattleState& battle = unit.battle;
    for (std::int32_t value : {unit.unitId, unit.classId, unit.side, unit.level, unit.hp, unit.maxHp,
                               battle.displayedHp, unit.facing}) {
        digest.add(value);
    }
    digest.add(unit.getPosition());
    for (bool flag : {unit.alive, unit.valid, battle.active, battle.hidden, battle.summoned, battle.timed,
                      battle.mounted, battle.walkingToNextPiece, battle.deathProcessed, unit.skillsEnabled}) {
        digest.add(flag);
    }
    for (std::int32_t value : {battle.actionPhase, battle.motionState, battle.disabledKind, battle.macroSlot,
                               unit.currentAction}) {
        digest.add(value);
    }
    digest.addId(battle.target);
    digest.addId(unit.owner);
    digest.addId(unit.lastAttacker);
    digest.add(battle.charge);
    for (float cooldown : battle.slotCooldown) digest.add(cooldown);
    for (float full : battle.slotCooldownFull) digest.add(full);
    for (float timer : {battle.shieldTimer, battle.paralysisTimer, battle.blockTimer}) digest.add(timer);
    for (std::int32_t value : {battle.shieldPoints, battle.contribution, unit.killCount, battle.lastDamage,
                               unit.lifeCounter, battle.actionCount}) {
        digest.add(value);
    }
    for (bool used : battle.slotUsed) digest.add(used);
    digest.add(unit.currentSpeed);
    for (const ember::Node* entry : unit.buffs) {
        const BuffObj* buff = asBuff(entry);
        digest.add(buff->type);
        digest.add(buff->duration);
        digest.add(buff->ended);
    }
    // Ended buffs count only by their number, while those in `buffs` go in with type, duration and
    // ended flag.
    digest.add(static_cast<std::int32_t>(unit.endedBuffs.size()));
}

} // namespace

std::uint64_t hashBattleState(const BattleBoard& board)
{
    Digest digest;
    const GameData& game = *board.gameData;
    for (std::int32_t value : {board.state, board.readinessCount, board.tickCounter, game.currentWave,
                               game.battleTime, game.itemPackCount, board.playerEther, board.enemyEther,
                               board.battleGold, board.turretCount, board.nextUnitId, board.liveParticleCount,
                               board.soundCount, board.playerAliveCount, board.enemyAliveCount}) {
        digest.add(value);
    }
    for (float cooldown : board.sharedCooldowns) digest.add(cooldown);
    digest.add(board.cameraMoving);
    // Tells apart two runs that look the same but have drawn a different number of times, and so
    // would part later.
    digest.add(board.random.draws());
    for (const DamageObject* object : board.groundObjects) {
        for (std::int32_t value : {object->kind, object->side, object->lifetime, object->power}) digest.add(value);
        digest.add(object->position);
        digest.add(object->done);
        digest.add(object->flag);
    }
    digest.add(static_cast<std::int32_t>(board.itemPacks.size()));
    // The dead go in by id alone, the units below with all their fields, both in list order, so
    // the same units in another order give another hash.
    for (const Unit* unit : board.deadUnits) digest.addId(unit);
    for (const Unit* unit : board.units) addUnit(digest, *unit);
    return digest.value();
}
