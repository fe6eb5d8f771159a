// What the board stores of itself when the battle in progress is saved.
#include "game/battle/board/BattleBoard.h"
#include "game/battle/rules/BuffObj.h"

std::vector<BattleUnitState> BattleBoard::makeBattleProgress() const
{
    std::vector<BattleUnitState> progress;
    progress.reserve(units.size());
    for (const Unit* unit : units) {
        BattleUnitState state = battleUnitState(*unit);
        state.summoned = unit->battle.summoned;
        // The entry's flag and value carry the skill switch and the score,
        // its link the home tile (summons are placed on it again).
        state.entry.flag = unit->skillsEnabled;
        state.entry.value = unit->battle.contribution;
        if (const auto* home = static_cast<const MapTile*>(unit->battle.homeTile)) {
            state.entry.linkedSide = home->column;
            state.entry.linkedUnitId = home->row;
        }
        // The running buffs with the ticks they have left.
        for (const ember::Node* entry : unit->buffs) {
            const BuffObj* buff = asBuff(entry);
            if (!buff->ended) state.entry.buffs.emplace_back(buff->type, buff->duration);
        }
        progress.push_back(std::move(state));
    }
    return progress;
}
