// A fight for the units' behaviour: the combat fixture's soldier, scout and
// goblin standing where a test puts them, more units added on tiles, and
// macro slots written as (condition, action) pairs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "CombatTestSupport.h"

namespace battletest {

class BehaviourTest : public CombatTest
{
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        // Out of one another's way until a test places them.
        place(soldier, 1, 1);
        place(scout, 1, 3);
        place(goblin, 10, 10);
    }

    ember::Vec2 standingPoint(int column, int row) const
    {
        return board->findTile(column, row)->centre + board->boardOrigin;
    }

    void place(Unit* unit, int column, int row) const { unit->setPosition(standingPoint(column, row)); }

    // A plain unit of a class and side on a tile (any class: stats are the
    // plain ones), with empty slots; its home tile is that tile.
    Unit* addUnit(std::int32_t classId, std::int32_t side, int column, int row)
    {
        Unit* unit = Unit::create(classId, side, nextId++, standingPoint(column, row), 1, false);
        unit->classId = classId;
        unit->battle.homeTile = board->findTile(column, row);
        board->addChild(unit, 3000);
        unit->valid = true;
        board->units.pushBack(unit);
        makePlain(unit);
        setMacros(unit, {});
        return unit;
    }

    static void setMacros(Unit* unit, const std::vector<std::pair<std::int32_t, std::int32_t>>& slots)
    {
        for (int slot = 0; slot < kMacroSlotCount; ++slot) {
            const auto pair = slot < static_cast<int>(slots.size()) ? slots[slot] : std::make_pair(0, 0);
            unit->macroConditions[slot] = pair.first;
            unit->macroActions[slot] = pair.second;
        }
    }

    // The unit set to carry out an action against a target, as the macro
    // evaluation leaves it.
    static void aimAt(Unit* unit, Unit* target, std::int32_t action, int slot = 0)
    {
        unit->macroActions[slot] = action;
        unit->macroConditions[slot] = 1102;
        unit->battle.macroSlot = slot;
        unit->currentAction = action;
        unit->battle.target = target;
        unit->battle.approachPoint = target ? target->getPosition() : unit->getPosition();
        unit->battle.actionPhase = kPhaseAct;
    }

    std::int32_t nextId = 70001;
};

} // namespace battletest
