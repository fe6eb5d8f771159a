/*
 * Turns the ranking protocol's replies into the records the game works with. makeArenaPlayerInfo
 * converts a whole player, passing the country code through flagNation and each unit through
 * unitRecordFromBlock, which converts the equipment slot by slot.
 */
#include "game/model/ArenaRecords.h"

#include <algorithm>
#include <cctype>

std::string flagNation(std::string_view code)
{
    if (!ranking::isCountryCode(code)) return kNoNation;
    std::string lower(code);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF, which a plain char could give.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

namespace {

// Designated initialisers must follow the declaration order of ItemRecord, and a field left out
// silently keeps its default.
ItemRecord itemRecordFromBlock(const ranking::ItemBlock& block)
{
    // An all-zero block is an empty slot; ItemRecord{} is the same.
    return ItemRecord{.type = block.type,
                      .itemId = block.itemId,
                      .weaponType = block.weaponType,
                      .level = block.level,
                      .reqLevel = block.reqLevel,
                      .hp = block.hp,
                      .attack = block.attack,
                      .magic = block.magic,
                      .defence = block.defence,
                      .magicDefence = block.magicDefence,
                      .speed = block.speed,
                      .specialSkill = block.specialSkill};
}

} // namespace

UnitRecord unitRecordFromBlock(const ranking::UnitBlock& block)
{
    UnitRecord unit;
    unit.classLevels = block.classLevels;
    unit.classId = block.classId;
    unit.level = block.level;
    unit.unitId = block.unitId;
    unit.killCount = block.killCount;
    unit.memoryOnly[0] = block.column;
    unit.memoryOnly[1] = block.row;
    // std::transform does not check its destination, so unit.growth needs at least as many entries
    // as growthTenths; the same holds for the equipment below.
    std::transform(block.growthTenths.begin(), block.growthTenths.end(), unit.growth.begin(),
                   ranking::growthFromWire);
    unit.skills = block.skills;
    unit.name = block.name;
    std::transform(block.equipment.begin(), block.equipment.end(), unit.equipment.begin(), itemRecordFromBlock);
    unit.conditions = block.conditions;
    unit.actions = block.actions;
    return unit;
}

// Taken by value so that the strings and the formation can be moved out; a caller that moves its
// reply in avoids copying them.
ArenaPlayerInfo makeArenaPlayerInfo(ranking::PlayerInfo info)
{
    ArenaPlayerInfo player;
    player.ranking = info.ranking;
    player.win = info.win;
    player.defeat = info.defeat;
    player.point = info.point;
    player.nickname = std::move(info.nickname);
    player.comment = std::move(info.rankData.comment);
    player.nation = flagNation(info.rankData.nation);
    player.formation = std::move(info.rankData.formation);
    player.units.reserve(info.units.size());
    for (const ranking::UnitBlock& block : info.units) player.units.push_back(unitRecordFromBlock(block));
    return player;
}

UnitRecord ArenaPlayerInfo::getUnitRecord(std::int32_t unitId) const
{
    for (const UnitRecord& record : units) {
        if (record.unitId == unitId) return record;
    }
    UnitRecord missing;
    // Callers detect a miss by comparing the returned unitId with kMissingUnitId.
    missing.unitId = kMissingUnitId;
    return missing;
}
