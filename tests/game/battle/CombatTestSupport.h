// A fight ready for the combat rules: the test stage's soldier and scout
// against its goblin on a board that is fighting, every unit with plain
// round numbers that a test changes and with no macro slots (they stand
// still), sounds without a budget, and the board's draws written to a
// journal.
#pragma once

#include <string>
#include <vector>

#include "BattleTestSupport.h"
#include "game/battle/rules/BuffObj.h"

namespace battletest {

class CombatTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        board = openBoard();
        startFight(board);
        soldier = unitOfClass(1);
        scout = unitOfClass(3);
        goblin = unitOfClass(51);
        for (Unit* unit : {soldier, scout, goblin}) makePlain(unit);
        standStill(board);
        board->soundLimit = 1000;
        board->random.setJournal(&draws);
        services.calls.clear();
    }

    void TearDown() override
    {
        // A test may have let the board go already.
        if (stepper) board->random.setJournal(nullptr);
        BattleTest::TearDown();
    }

    static void makePlain(Unit* unit)
    {
        unit->maxHp = unit->hp = 1000;
        unit->battle.displayedHp = 1000;
        unit->attack = unit->magic = 100;
        unit->defence = unit->magicDefence = 50;
        unit->equipDefence = unit->equipMagicDefence = 0;
        unit->critical = 0;
        unit->ratio = 1;
        unit->speed = unit->currentSpeed = 8;
        unit->range = 1;
        unit->specialSkill = 0;
        unit->magicBasicAttack = 0;
    }

    Unit* unitOfClass(std::int32_t classId) const
    {
        for (Unit* unit : board->units) {
            if (unit->classId == classId) return unit;
        }
        return nullptr;
    }

    // The types of the unit's running buffs, in list order.
    static std::vector<std::int32_t> runningBuffs(const Unit* unit)
    {
        std::vector<std::int32_t> types;
        for (const ember::Node* entry : unit->buffs) {
            if (!asBuff(entry)->ended) types.push_back(asBuff(entry)->type);
        }
        return types;
    }

    // The draws of one hit's sound, spark, number and blood mark.
    static std::vector<std::string> feedbackDraws()
    {
        return {"0..2", "-20..20", "-20..20", "R", "0..359", "-40..40", "40..100", "0..2", "3..8", "0..360"};
    }

    // The sounds that reached the device, in order.
    std::vector<std::string> sounds() const
    {
        std::vector<std::string> played;
        for (const std::string& call : services.calls) {
            if (call.rfind("effect ", 0) == 0) played.push_back(call.substr(7));
        }
        return played;
    }

    BattleBoard* board = nullptr;
    Unit* soldier = nullptr;
    Unit* scout = nullptr;
    Unit* goblin = nullptr;
    std::vector<std::string> draws;
};

} // namespace battletest
