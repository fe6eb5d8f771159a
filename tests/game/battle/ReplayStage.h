// The tests' own stages for whole battles. The first: a party of 20 of nine
// classes, each with macro slots of its own, against a last wave of 20
// monsters of five kinds (melee, arrows, energy and fire balls, cannon
// slugs). The full one (namespace `full`): every player class with its
// recommended slots against a wave of the monsters that carry the monster
// skills, with a script of inputs (speed taps, a potion, a drag). The
// replay tests and the battle benchmark fight them alike. No test framework
// here.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "ember/base/Touch.h"
#include "ember/platform/UserDefault.h"
#include "game/TableFixtures.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/replay/BattleStepper.h"
#include "game/battle/screen/BattleScene.h"
#include "game/model/GameData.h"
#include "game/model/MacroCodes.h"
#include "game/model/SaveRecords.h"
#include "game/save/UserData.h"

namespace replaystage {

// Region 1, stage 1 (ten waves), from its last wave.
inline constexpr std::int32_t kRegion = 1;
inline constexpr std::int32_t kStage = 1;
inline constexpr std::int32_t kWave = 10;
// The party outranks the wave.
inline constexpr std::int32_t kPartyLevel = 24;
inline constexpr std::int32_t kWaveLevel = 12;

// The standard tables with the stage's classes and its wave.
inline gametest::FixtureTables tables()
{
    gametest::FixtureTables made = gametest::FixtureTables::standard();
    auto param = [](std::int32_t classId, std::int32_t hp, std::int32_t att, std::int32_t matt, std::int32_t range,
                    std::int32_t def, std::int32_t mdef, std::int32_t speed, std::int32_t critical) {
        UnitParam p{.classid = classId, .hp = hp, .att = att, .matt = matt, .range = range, .def = def, .mdef = mdef,
                    .move = 3, .speed = speed, .critical = critical, .ratio = 2, .cost = 10};
        p.up_hp = 30;
        p.up_att = 1.0f;
        p.up_matt = 1.0f;
        p.up_def = 0.5f;
        p.up_mdef = 0.5f;
        return p;
    };
    // The party's own classes, then the wave's monsters.
    const std::vector<UnitParam> extra = {
        param(2, 380, 11, 0, 3, 3, 2, 9, 50),   param(7, 340, 16, 0, 4, 2, 2, 8, 120),
        param(11, 350, 6, 14, 3, 2, 6, 8, 20),  param(13, 400, 18, 0, 4, 5, 2, 6, 30),
        param(5, 330, 5, 16, 3, 2, 6, 8, 20),   param(17, 340, 6, 15, 3, 3, 7, 8, 20),
        param(55, 400, 14, 0, 3, 6, 2, 8, 30),  param(61, 360, 4, 18, 3, 4, 8, 8, 20),
        param(63, 340, 4, 20, 3, 3, 9, 7, 20),
    };
    // Sturdier soldiers, scouts and sorcerers than the standard tables'.
    for (UnitParam& standard : made.unitParams) {
        if (standard.classid == 1 || standard.classid == 3 || standard.classid == 8) {
            standard.hp += 300;
            standard.up_hp = 30;
        }
        if (standard.classid == 51) standard.hp += 250;
    }
    made.unitParams.insert(made.unitParams.end(), extra.begin(), extra.end());

    StageInfo wave{"1_1_010", kWaveLevel, {}};
    const std::int32_t kinds[5] = {51, 55, 61, 63, 51};
    for (int i = 0; i < 20; ++i) {
        // Columns 8 to 11, rows 1 to 10.
        wave.posList.push_back({i % 4 - 1, i / 4 * 2 - 3 + (i % 2), kinds[i % 5]});
    }
    made.stages = {wave};
    return made;
}

using Macros = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Each class's slots: skills first (while the ether lasts and the slot has
// rested), then the plain actions.
inline Macros macrosOf(std::int32_t classId)
{
    switch (classId) {
    case 1: // attack when hurt; otherwise close in
        return {{1102, 2102}, {1420, 2004}, {1102, 2001}, {1102, 2003}};
    case 2:
        return {{1102, 2105}, {1102, 2001}};
    case 3: // the knock-back bolt; then the weakest enemy
        return {{1102, 2107}, {1201, 2001}};
    case 7: // the farthest
        return {{1103, 2001}};
    case 5: // heals for wounded friends
        return {{1410, 2114}, {1102, 2001}};
    case 8: // lightning, fire balls at a crowd; the strongest caster
        return {{1102, 2121}, {1102, 2120}, {1210, 2001}, {1102, 2001}};
    case 11: // bottles for wounded friends first: strength, then a heal
        return {{1410, 2128}, {1410, 2001}, {1102, 2001}};
    case 13: // the skill's shell
        return {{1102, 2133}, {1102, 2001}};
    case 17: // heals for wounded friends
        return {{1410, 2144}, {1102, 2001}};
    default:
        return {{1102, 2001}};
    }
}

// The party: 20 records and their formation in columns 0 to 3.
inline void setUpParty(UserData& user)
{
    const std::int32_t classes[20] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 7, 7, 8, 8, 8, 11, 11, 13, 13, 5, 17};
    user.roster.clear();
    std::vector<FormationEntry> formation;
    for (int i = 0; i < 20; ++i) {
        UnitRecord record;
        record.classId = classes[i];
        record.unitId = 10001 + i;
        record.level = kPartyLevel;
        record.classLevels[classes[i] - 1] = kPartyLevel;
        const Macros macros = macrosOf(classes[i]);
        for (std::size_t slot = 0; slot < macros.size() && slot < 5; ++slot) {
            record.conditions[slot] = macros[slot].first;
            record.actions[slot] = macros[slot].second;
        }
        user.roster.push_back(record);
        // Formation (x, y) stands on column 2 - x, row 7 - y.
        formation.push_back({classes[i], record.unitId, 2 - i % 4, 7 - (1 + i / 4 * 2 + (i % 2))});
    }
    user.currentFormation = 0;
    user.formations[0] = formation;
    user.quickSlotItem = {};
    user.quickSlotCount = {};
    user.rankLevel = 2;
}

inline void setUpGame(GameData& game)
{
    game.currentMapIndex = kRegion;
    game.currentStage = kStage;
    game.currentWave = kWave;
    game.battleSpeed = 1.0f;
    game.battleTime = 0;
    game.itemPackCount = 0;
    game.isArenaBattle = false;
}

// The scripted speed button: taps at these frames (1.0 -> 0.5 -> 2.0).
inline constexpr int kSpeedTaps[] = {300, 700};
inline constexpr std::uint32_t kSeed = 20240601;

// Steps the battle on the screen to its end (or `mostFrames`), tapping the
// speed button at its frames (and calling `eachFrame` before each frame);
// the frames stepped.
inline int fightToTheEnd(BattleStepper& stepper, BattleScene& screen, int mostFrames,
                         const std::function<void()>& eachFrame = {})
{
    std::size_t tap = 0;
    BattleBoard* board = stepper.board();
    return stepper.runUntil(
        [&] {
            if (tap < std::size(kSpeedTaps) && stepper.frames() == kSpeedTaps[tap]) {
                screen.speedToggle->activate();
                ++tap;
            }
            if (eachFrame) eachFrame();
            return board->state == kBoardEnded;
        },
        mostFrames);
}

namespace waves {

// The replay's stage from wave 8: two waves of twelve before the last wave
// of twenty, so the battle crosses two wave changes (the walk to the next
// map piece, the pan, the shift and its save) with what the party keeps
// from one wave to the next. The party carries a revival potion, its
// cleric a resurrection and a priest the mass revival, for the fallen
// between waves.
inline constexpr std::int32_t kFirstWave = 8;
// Waves 8 and 9 outrank the party: some of it falls in each.
inline constexpr std::int32_t kEarlyWaveLevel = 30;
inline constexpr std::int32_t kRevivalPotion = 5003;

inline gametest::FixtureTables tables()
{
    gametest::FixtureTables made = replaystage::tables();
    UnitParam priest{.classid = 23, .hp = 330, .att = 4, .matt = 16, .range = 3, .def = 3, .mdef = 8,
                     .move = 3, .speed = 8, .critical = 20, .ratio = 2, .cost = 10};
    priest.up_hp = 30;
    priest.up_matt = 1.0f;
    made.unitParams.push_back(priest);
    const std::int32_t kinds[6] = {51, 55, 61, 63, 51, 55};
    for (const std::int32_t wave : {8, 9}) {
        StageInfo record{wave == 8 ? "1_1_008" : "1_1_009", kEarlyWaveLevel, {}};
        for (int i = 0; i < 12; ++i) {
            // Columns 8 to 11, rows 2 to 9.
            record.posList.push_back({i % 4 - 1, i / 4 * 2 - 2 + (i % 2), kinds[(i + wave) % 6]});
        }
        made.stages.insert(made.stages.begin(), record);
    }
    return made;
}

// The replay's party; its healer is a priest here, and the cleric and the
// priest keep their revivals in their first slots.
inline void setUpParty(UserData& user)
{
    replaystage::setUpParty(user);
    constexpr std::size_t kHealer = 18;
    constexpr std::size_t kCleric = 19;
    UnitRecord& priest = user.roster[kHealer];
    priest.classLevels[priest.classId - 1] = 0;
    priest.classId = 23;
    priest.classLevels[22] = kPartyLevel;
    const std::pair<std::int32_t, std::int32_t> priestSlots[] = {{1501, 2165}, {1410, 2163}, {1102, 2001}};
    const std::pair<std::int32_t, std::int32_t> clericSlots[] = {{1501, 2147}, {1410, 2144}, {1102, 2001}};
    for (std::size_t slot = 0; slot < 5; ++slot) {
        priest.conditions[slot] = slot < 3 ? priestSlots[slot].first : 0;
        priest.actions[slot] = slot < 3 ? priestSlots[slot].second : 0;
        user.roster[kCleric].conditions[slot] = slot < 3 ? clericSlots[slot].first : 0;
        user.roster[kCleric].actions[slot] = slot < 3 ? clericSlots[slot].second : 0;
    }
    user.formations[0][kHealer].classId = 23;
    user.quickSlotItem[0] = kRevivalPotion;
    user.quickSlotCount[0] = 1;
}

inline void setUpGame(GameData& game)
{
    replaystage::setUpGame(game);
    game.currentWave = kFirstWave;
}

} // namespace waves

namespace full {

// Every skill unlocked: the highest needs level 125.
inline constexpr std::int32_t kPartyLevel = 130;
inline constexpr std::int32_t kWaveLevel = 100;
inline constexpr std::int32_t kPartySize = 25;
inline constexpr std::int32_t kHealingPotion = 5001;
// Hit points at level 1. The meister's machines wait the longest for the
// party's shared ether (its first slot, the castle machine, costs 225) and
// the wave's earthquakes and hurricanes reach it wherever it stands: it is
// the sturdiest, so that it lives to build them. The wave's monsters (but
// its goblins, 1600) hold out long enough for the cures, the mass cure,
// the shadow copies and the summons.
inline constexpr std::int32_t kPartyHp = 3400;
inline constexpr std::int32_t kMeisterClass = 19;
inline constexpr std::int32_t kMeisterHp = 6000;
inline constexpr std::int32_t kMonsterHp = 2000;
inline constexpr std::int32_t kBossHp = 3600;

// The party's classes 1 to 25, the wave's monsters (each carrying monster
// skills: the shock wave, the strength and guard cries, the ice breath, the
// hurricane, the bats, the debuff, the prominence burst, the lightning and
// frost storms, the earthquake, and the bosses' summons, prominences,
// instant death, skeleton army, magic burn, seal, meteor and mass cure) and
// what the skills call onto the board. (The gravity boss would end the
// party within seconds at the fast speed.)
inline constexpr std::int32_t kWaveClasses[20] = {65, 66, 67, 68, 72, 73, 77, 78, 82, 83,
                                                  84, 89, 90, 92, 93, 94, 96, 51, 55, 63};
inline constexpr std::int32_t kCalledClasses[] = {53, 54, 56, 59, 75, 85, 86, 87, 88, 101, 102};

inline bool isMagicClass(std::int32_t classId)
{
    switch (classId) {
    case 5: case 8: case 14: case 17: case 18: case 20: case 23: case 25:
        return true;
    default:
        return classId >= 61 && classId != 89;
    }
}

inline bool isRangedClass(std::int32_t classId)
{
    switch (classId) {
    case 2: case 3: case 5: case 7: case 8: case 11: case 13: case 14: case 17: case 18: case 20: case 23:
    case 25: case 55: case 61: case 63: case 68: case 82: case 84:
        return true;
    default:
        return false;
    }
}

inline UnitParam param(std::int32_t classId, std::int32_t hp)
{
    const bool magic = isMagicClass(classId);
    UnitParam p{.classid = classId, .hp = hp, .att = magic ? 8 : 22, .matt = magic ? 24 : 4,
                .range = isRangedClass(classId) ? 3 : 1, .def = 6, .mdef = 6, .move = 3, .speed = 8,
                .critical = 40, .ratio = 2, .cost = 10};
    p.up_hp = 20;
    p.up_att = magic ? 0.3f : 0.8f;
    p.up_matt = magic ? 0.8f : 0.2f;
    p.up_def = 0.3f;
    p.up_mdef = 0.3f;
    return p;
}

inline gametest::FixtureTables tables()
{
    gametest::FixtureTables made = gametest::FixtureTables::standard();
    std::vector<UnitParam> params;
    for (std::int32_t classId = 1; classId <= kPartySize; ++classId)
        params.push_back(param(classId, classId == kMeisterClass ? kMeisterHp : kPartyHp));
    for (std::int32_t classId : kWaveClasses) {
        if (classId == 51 || classId == 89) continue;
        params.push_back(param(classId, isBossClass(classId) ? kBossHp : kMonsterHp));
    }
    for (std::int32_t classId : kCalledClasses) params.push_back(param(classId, 400));
    // The standard goblin and spider give way to the stage's own.
    made.unitParams.erase(std::remove_if(made.unitParams.begin(), made.unitParams.end(),
                                         [](const UnitParam& p) { return p.classid != 201; }),
                          made.unitParams.end());
    made.unitParams.push_back(param(51, 1600));
    made.unitParams.push_back(param(89, kBossHp));
    made.unitParams.insert(made.unitParams.end(), params.begin(), params.end());
    made.items.push_back({.ItemID = kHealingPotion, .ItemType = 5, .ItemName = "potion",
                          .ImageFileName = "potion01.png"});

    StageInfo wave{"1_1_010", kWaveLevel, {}};
    for (int i = 0; i < 20; ++i) {
        // Columns 8 to 11, rows 1 to 10.
        wave.posList.push_back({i % 4 - 1, i / 4 * 2 - 3 + (i % 2), kWaveClasses[i]});
    }
    made.stages = {wave};
    return made;
}

// The 25 classes with their recommended slots (group codes as their
// representatives), in columns 0 to 2, and one
// healing potion in the first quick slot.
inline void setUpParty(UserData& user)
{
    user.roster.clear();
    std::vector<FormationEntry> formation;
    for (std::int32_t i = 0; i < kPartySize; ++i) {
        const std::int32_t classId = i + 1;
        UnitRecord record;
        record.classId = classId;
        record.unitId = 10001 + i;
        record.level = kPartyLevel;
        record.classLevels[classId - 1] = kPartyLevel;
        const std::vector<MacroPair>& macros = recommendedMacros(classId);
        for (std::size_t slot = 0; slot < macros.size() && slot < 5; ++slot) {
            // A group stands for its representative condition.
            record.conditions[slot] = getGroupCode(macros[slot].first);
            record.actions[slot] = macros[slot].second;
        }
        user.roster.push_back(record);
        // Formation (x, y) stands on column 2 - x, row 7 - y: rows 1 to 9.
        formation.push_back({classId, record.unitId, i % 3, 6 - i / 3});
    }
    user.currentFormation = 0;
    user.formations[0] = formation;
    user.quickSlotItem = {};
    user.quickSlotCount = {};
    user.quickSlotItem[0] = kHealingPotion;
    user.quickSlotCount[0] = 1;
    user.rankLevel = 9;
}

inline void setUpGame(GameData& game, float divisor)
{
    replaystage::setUpGame(game);
    game.battleSpeed = divisor;
}

// The player's inputs by frame: a one-finger drag over the board, the
// potion box, and the speed button twice.
enum class Input
{
    Speed,
    Potion,
    DragBegin,
    DragMove,
    DragEnd,
};

struct ScriptedInput
{
    int frame;
    Input input;
};

// In frame order: each input is given when the battle reaches its frame.
inline constexpr ScriptedInput kScript[] = {
    {420, Input::DragBegin}, {421, Input::DragMove}, {422, Input::DragMove}, {423, Input::DragEnd},
    {480, Input::Potion},    {500, Input::Speed},    {540, Input::Speed},
};
static_assert(std::is_sorted(std::begin(kScript), std::end(kScript),
                             [](const ScriptedInput& a, const ScriptedInput& b) { return a.frame < b.frame; }));

// What the script's inputs did: the inputs given, the speed divisor and
// the stored setting after each tap, the board before the drag and after
// it, and the first quick slot's count before and after the potion box.
struct ScriptOutcome
{
    std::size_t given = 0;
    std::vector<std::pair<float, float>> speedsAfterTaps;
    ember::Vec2 boardBeforeDrag;
    ember::Vec2 boardAfterDrag;
    std::int32_t potionsBefore = -1;
    std::int32_t potionsAfter = -1;
};

inline void touch(BattleScene& screen, Input input, int step)
{
    static ember::Touch finger;
    const std::vector<ember::Touch*> touches = {&finger};
    const float x = 480.0f - 40.0f * static_cast<float>(step);
    finger.setTouchInfo(0, x, 320.0f + 10.0f * static_cast<float>(step));
    switch (input) {
    case Input::DragBegin:
        screen.onTouchesBegan(touches, nullptr);
        break;
    case Input::DragMove:
        screen.onTouchesMoved(touches, nullptr);
        break;
    default:
        screen.onTouchesEnded(touches, nullptr);
        break;
    }
}

// Gives one input to the screen and notes what it did.
inline void give(BattleScene& screen, Input input, int& dragStep, ScriptOutcome& outcome)
{
    BattleBoard* board = screen.board;
    UserData* user = UserData::getInstance();
    switch (input) {
    case Input::Speed: {
        screen.speedToggle->activate();
        outcome.speedsAfterTaps.emplace_back(
            GameData::getInstance()->battleSpeed,
            ember::UserDefault::getInstance()->getFloatForKey(kSettingBattleSpeed, -1.0f));
        break;
    }
    case Input::Potion:
        outcome.potionsBefore = user->quickSlotCount[0];
        // The box of the first quick slot.
        if (auto* box = screen.potionMenu
                            ? dynamic_cast<ember::MenuItem*>(screen.potionMenu->getChildByTag(1))
                            : nullptr) {
            box->activate();
        }
        outcome.potionsAfter = user->quickSlotCount[0];
        break;
    case Input::DragBegin:
        outcome.boardBeforeDrag = board->getPosition();
        touch(screen, input, dragStep++);
        break;
    case Input::DragMove:
        touch(screen, input, dragStep++);
        break;
    case Input::DragEnd:
        touch(screen, input, dragStep++);
        outcome.boardAfterDrag = board->getPosition();
        break;
    }
    ++outcome.given;
}

// Gives the script's inputs as the frames pass, in the script's order: an
// input waits for its frame, and those after it wait behind it. Drawn and
// undrawn runs play it alike.
class ScriptPlayer
{
public:
    // The inputs due before frame `frame` (frames counted from 0).
    void play(int frame, BattleScene& screen)
    {
        for (; _next < std::size(kScript) && frame == kScript[_next].frame; ++_next) {
            give(screen, kScript[_next].input, _dragStep, _outcome);
        }
    }

    // What the inputs given so far did.
    const ScriptOutcome& outcome() const { return _outcome; }

private:
    std::size_t _next = 0;
    int _dragStep = 0;
    ScriptOutcome _outcome;
};

// Steps the battle on the screen to its end (or `mostFrames`), giving the
// script's inputs at their frames (and calling `eachFrame` before each
// frame); the frames stepped. `outcome`, when given, tells what the inputs
// did.
inline int fightToTheEnd(BattleStepper& stepper, BattleScene& screen, int mostFrames,
                         const std::function<void()>& eachFrame = {}, ScriptOutcome* outcome = nullptr)
{
    ScriptPlayer script;
    BattleBoard* board = stepper.board();
    const int frames = stepper.runUntil(
        [&] {
            script.play(stepper.frames(), screen);
            if (eachFrame) eachFrame();
            return board->state == kBoardEnded;
        },
        mostFrames);
    if (outcome) *outcome = script.outcome();
    return frames;
}

// The full stage's party and monsters, the monsters in three waves (8 to
// 10) of which each brings kinds the earlier ones did not: every wave
// change puts sheets, skills and particles on the board that the first
// wave never showed. The same script of inputs.
namespace waves {

inline constexpr std::int32_t kFirstWave = 8;
inline constexpr std::int32_t kWaveClasses[3][7] = {
    {51, 55, 63, 65, 66, 67, 68},
    {72, 73, 77, 78, 82, 83, 84},
    {89, 90, 92, 93, 94, 96, 0},
};

inline gametest::FixtureTables tables()
{
    gametest::FixtureTables made = full::tables();
    made.stages.clear();
    for (int wave = 0; wave < 3; ++wave) {
        char key[16];
        std::snprintf(key, sizeof key, "1_1_%03d", kFirstWave + wave);
        StageInfo record{key, kWaveLevel, {}};
        for (int i = 0; i < 7 && kWaveClasses[wave][i] != 0; ++i) {
            // Columns 8 to 11, rows 1 to 7.
            record.posList.push_back({i % 4 - 1, i - 3, kWaveClasses[wave][i]});
        }
        made.stages.push_back(record);
    }
    return made;
}

inline void setUpGame(GameData& game, float divisor)
{
    full::setUpGame(game, divisor);
    game.currentWave = kFirstWave;
}

} // namespace waves

} // namespace full

} // namespace replaystage
