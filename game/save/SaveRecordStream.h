// How items and units are laid out in a save stream, and the checks a
// saved record must pass before the game uses it.
//
// An item is 12 values: type, level, id, weapon type, required level,
// attack, magic, defence, magic defence, hit points, speed, special skill;
// an empty item (type 0) is 12 zeros. A unit is its class, id, level and
// kill count, then its "body": the seven growth bonuses x 10, the 25 class
// levels, the learned skills (a list), the four worn items, the five macro
// conditions, the five macro actions and the name.
#pragma once

#include <string>

#include "game/model/SaveRecords.h"

class DataTables;
class SaveReader;
class SaveWriter;

void writeItemRecord(SaveWriter& out, const ItemRecord& item);
ItemRecord readItemRecord(SaveReader& in);

void writeUnitRecord(SaveWriter& out, const UnitRecord& unit);
// Everything from the growth bonuses on (the arena's upload puts the
// unit's tiles between the head and this).
void writeUnitBody(SaveWriter& out, const UnitRecord& unit);
UnitRecord readUnitRecord(SaveReader& in);

// Why a saved item cannot be used; empty when it can. An empty item must be
// all zeros; equipment must name an item of its type in the item table
// (when one is given and holds items); consumables are 5001 to 5004.
std::string itemRecordProblem(const ItemRecord& item, const DataTables* tables);

// Why a saved roster unit cannot be used; empty when it can: a player class
// (1 to 25), a level from 1 to 9999, an id from 10001, class levels from 0
// to 9999 and a kill count of at least 0. Worn items are checked apart.
std::string unitRecordProblem(const UnitRecord& unit);
