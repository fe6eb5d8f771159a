// The first battle as a new player fights it: stage 1-1 with the party the
// formation tutorial leaves, not the campaign player's dressed and
// levelled one. The tutorial has the four new units dragged onto the board
// and one item dragged from the bag onto the unit its detail page shows
// (the last one placed); the units keep the new game's macros and codes,
// carry no potions and stay at level 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "StageRun.h"

class SimEnvironment;
class UserData;
struct UnitRecord;

// The speed button's settings, as the clock divisor each sets: x1, x2 (a
// new game's setting) and x4.
inline constexpr float kSpeedX1 = 2.0f;
inline constexpr float kSpeedX2 = 1.0f;
inline constexpr float kSpeedX4 = 0.5f;

// The save slot as a new game with the tutorial followed as it asks: the
// units on the tiles its arrow shows, the bag's first item worn.
void fieldTutorialParty(SimEnvironment& env);

// The bag's item at `index` worn by the unit, as a drop onto the detail
// page wears it: into the slot of its type, the item worn there before back
// in the bag. False (and nothing changes) when the unit cannot wear it.
bool wearFromBag(UserData& user, UnitRecord& record, std::size_t index);

struct FirstBattleReport
{
    std::vector<StageOutcome> outcomes;
    int wins() const;
};

// Stage 1-1 fought once per seed (first, first + 1, ...) by the tutorial's
// party, a new game each time, at the given clock divisor.
FirstBattleReport fightFirstBattles(SimEnvironment& env, std::uint32_t firstSeed, int seeds, float speed);
