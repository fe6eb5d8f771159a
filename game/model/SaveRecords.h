// The saved forms of an item and a unit, as the save slot keeps them and
// the save file stores them. Units and items fill themselves from these.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Item types; an empty record or slot has type 0.
inline constexpr std::int32_t kItemNone = 0;
inline constexpr std::int32_t kItemHead = 1;
inline constexpr std::int32_t kItemBody = 2;
inline constexpr std::int32_t kItemWeapon = 3;
inline constexpr std::int32_t kItemAccessory = 4;
inline constexpr std::int32_t kItemConsumable = 5;

// The unit id of "no such unit" answers.
inline constexpr std::int32_t kMissingUnitId = -9999;

// Equipment slots of a unit, in the order their bonuses are added.
inline constexpr int kEquipSlotCount = 4;

struct ItemRecord
{
    std::int32_t type = kItemNone;
    std::int32_t itemId = 0;
    std::int32_t weaponType = 0;
    std::int32_t level = 0;
    std::int32_t reqLevel = 0;
    std::int32_t hp = 0;
    std::int32_t attack = 0;
    std::int32_t magic = 0;
    std::int32_t defence = 0;
    std::int32_t magicDefence = 0;
    std::int32_t speed = 0;
    std::int32_t specialSkill = 0;

    friend bool operator==(const ItemRecord&, const ItemRecord&) = default;
};

struct UnitRecord
{
    // Level in each player class (index class id - 1); 0: not open.
    std::array<std::int32_t, 25> classLevels{};
    std::int32_t classId = 0;
    std::int32_t level = 0;
    std::int32_t unitId = 0;
    std::int32_t killCount = 0;
    // Two values kept in memory only (never saved).
    std::int32_t memoryOnly[2] = {0, 0};
    // Growth bonuses: hit points, attack, magic, defence, magic defence,
    // critical, speed.
    std::array<float, 7> growth{};
    std::vector<std::int32_t> skills;
    std::string name;
    // Head, body, weapon, accessory.
    std::array<ItemRecord, kEquipSlotCount> equipment{};
    std::array<std::int32_t, 5> conditions{};
    std::array<std::int32_t, 5> actions{};

    friend bool operator==(const UnitRecord&, const UnitRecord&) = default;
};
