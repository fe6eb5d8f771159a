// What each macro condition code asks the board for: one search of the
// target selectors with its side and its number. The evaluator reads this
// table and nothing else, so a code means the same everywhere.
#pragma once

#include <cstdint>

// The unit numbers the stat conditions compare.
enum class UnitStat
{
    Hp,
    MaxHp,
    Attack,
    Defence,
    Magic,
    MagicDefence,
    Speed,
    Range,
};

enum class Selector
{
    None,
    // Searches over the other side (ownSide false) or the own side.
    Random,
    Nearest,
    Farthest,
    LowestStat,
    HighestStat,
    LongestRange,
    SkillType,
    Boss,
    WoundedEnemy,
    WoundedAlly,
    FallenAlly,
    FallenEnemy,
    FallenByShare,
    LivingByShare,
    DebuffedAlly,
    DebuffedEnemy,
    Unbuffed,
    SummonedAlly,
    HiddenEnemy,
    LastAttacker,
    UndeadEnemy,
    CastingEnemy,
    // The deciding unit itself, when its own test holds.
    Self,
    SelfWhileSlotUnused,
    SelfEveryNthAction,
    SelfWounded,
    SelfEtherAtLeast,
    SelfEtherAtMost,
    SelfWithoutSummon,
};

struct ConditionRule
{
    Selector selector = Selector::None;
    bool ownSide = false;
    // The threshold, percent, skill type, divisor or ether amount.
    std::int32_t value = 0;
    UnitStat stat = UnitStat::Hp;
    // The debuff conditions: with (true) or without a debuff.
    bool flag = false;
};

// The rule of a condition code; Selector::None for a code without one.
ConditionRule conditionRule(std::int32_t code);
