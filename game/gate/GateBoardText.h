// What the gate board says about the stage it leads to: its title, the
// best record and time, and the names of its reward groups.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Whether the gate can stand before the stage: regions 1 to 14 with a stage
// their list holds, or the endless region (whose one stage any number
// names).
bool isGateStage(int region, int stage);

// "<region name> <region> - <stage>"; the endless region's name alone.
std::string getGateStageTitle(int region, int stage);

// A best time in seconds as "m:ss"; "--:--" for none (any negative time).
std::string formatBestTime(std::int32_t seconds);

// The best record: "<record>/<waves>"; the endless region's deepest wave
// as "<record>/???".
std::string formatStageRecord(std::int32_t record, std::int32_t waves);
std::string formatDeepWaveRecord(std::int32_t record);

// The localised name of a reward group: groups 3 to 12 (the weapons) and
// 13 (the accessories); empty for any other.
std::string getRewardGroupName(std::int32_t group);

// The first three groups' names on three lines; a group without a name
// leaves its line empty.
std::string getRewardListText(std::span<const std::int32_t> groups);
