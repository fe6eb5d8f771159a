/*
 * Fights battles without a player and boils each down to a StageOutcome. A caller sets up the
 * party in the shared UserData, by applyPlan or its own means; fightStage resets the shared battle
 * state, steps the battle to its end or a frame limit, and reads the result. fightEndless chains
 * such calls block by block. Battle state sits in the GameData and UserData singletons, so one
 * battle has to finish before the next starts.
 */
#include "StageRun.h"

#include <algorithm>

#include "ember/base/Log.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/replay/BattleStepper.h"
#include "game/battle/screen/BattleScene.h"
#include "game/model/CampaignTables.h"
#include "game/model/GameData.h"
#include "game/model/RankTables.h"
#include "game/result/BattleRewards.h"
#include "game/save/UserData.h"

namespace {

// Game frames in a second of the battle clock per unit of the clock
// divisor (15 at the fastest speed, 0.5).
constexpr float kFramesPerClockSecond = 30.0f;

// Dead units are left out. A party member shows as class:hp/max, so " 3:40/55" is class 3 with 40
// of 55. The enemy level is that of the last living enemy on the board's list, not an average.
void traceWave(const BattleBoard& board, const GameData& game)
{
    std::string party;
    std::int32_t enemies = 0;
    std::int32_t enemyLevel = 0;
    for (const Unit* unit : board.units) {
        if (!unit->alive) continue;
        if (unit->side == kSidePlayer) {
            party += " " + std::to_string(unit->classId) + ":" + std::to_string(unit->hp) + "/"
                + std::to_string(unit->maxHp);
        } else {
            ++enemies;
            enemyLevel = unit->level;
        }
    }
    ember::log("sim: stage %d-%d wave %d state %d clock %d s, %d enemies (level %d), party%s",
               game.currentMapIndex, game.currentStage, game.currentWave, board.state, game.battleTime,
               enemies, enemyLevel, party.c_str());
}

} // namespace

void applyPlan(const PartyPlan& plan)
{
    UserData* user = UserData::getInstance();
    user->roster = plan.roster;
    // The plan's formation goes into slot 0 and the other slots are blanked, so the index and the
    // slot filled below must agree.
    user->currentFormation = 0;
    user->formations = {};
    user->formations[0] = plan.formation;
    user->rankLevel = plan.rankLevel;
    user->formationCapacity = plan.capacity;
    user->ownedMacroCodes = plan.ownedMacroCodes;
    user->quickSlotItem = {};
    user->quickSlotCount = {};
    // The next free id lies just past the roster: 12 units leave it at kFirstUnitId + 12. This
    // relies on the plan numbering its units from kFirstUnitId without gaps.
    user->nextUnitId = kFirstUnitId + static_cast<std::int32_t>(plan.roster.size());
}

StageOutcome fightStage(int region, int stage, std::uint32_t seed, const StageLimits& limits,
                        const std::function<void(BattleRewards&)>& onResult, std::int32_t firstWave)
{
    GameData* game = GameData::getInstance();
    UserData* user = UserData::getInstance();
    user->clearTempData();
    game->setCurrentMapIndex(region);
    game->currentStage = stage;
    // Results are later read from this shared state, so what the last battle left is reset before
    // the board opens. A firstWave below 1 counts as 1.
    game->currentWave = std::max(firstWave, 1);
    game->battleSpeed = limits.battleSpeed;
    game->battleTime = 0;
    game->itemPackCount = 0;
    game->stageCleared = false;
    game->isArenaBattle = false;
    game->resultCommitted = false;
    game->blessResult = false;
    game->gameState = kGameStateBattle;

    StageOutcome outcome;
    const bool endless = region == kEndlessRegion;
    outcome.stageWaves = endless ? limits.endlessWaves : getStageWaveCount(region, stage);
    outcome.partySize = static_cast<std::int32_t>(user->currentFormationEntries().size());
    // An endless call fights a single block, so its frame limit is sized for the block, while
    // stageWaves reports the whole limit.
    const int wavesToFight = endless ? kEndlessBlockWaves : outcome.stageWaves;
    // A stop for battles that never end. Three waves at 60 seconds each give 3 * 60 * 30 * 2 =
    // 10800 frames at divisor 2 and 2700 at 0.5. The two lower bounds keep the limit from dropping
    // to nothing.
    const int mostFrames = static_cast<int>(std::max(1, wavesToFight) * limits.secondsPerWave
                                            * kFramesPerClockSecond * std::max(limits.battleSpeed, 0.5f));

    BattleStepper stepper(seed);
    BattleScene* screen = stepper.openBattle(BattleStart::New, BoardArt::Mode::StandIn);
    BattleBoard* board = stepper.board();
    // Without a board there is nothing to reward, so onResult is not called on this path.
    if (!screen || !board) {
        outcome.cutShort = true;
        return outcome;
    }
    const int lastWave = endless ? limits.endlessWaves : outcome.stageWaves;
    std::int32_t tracedWave = 0;
    stepper.runUntil(
        [&] {
            // Traced before the stop test below, so the final state is logged too. tracedWave
            // starts at 0, which no wave has, so the first wave gets its line.
            if (limits.trace && (tracedWave != game->currentWave || board->state == kBoardEnded)) {
                tracedWave = game->currentWave;
                traceWave(*board, *game);
            }
            return board->state == kBoardEnded || game->currentWave > lastWave;
        },
        mostFrames);

    outcome.frames = stepper.frames();
    outcome.hash = stepper.hash();
    // True when the frames ran out or the wave limit was passed with the board still fighting.
    outcome.cutShort = board->state != kBoardEnded;
    outcome.cleared = board->state == kBoardEnded && game->stageCleared;
    outcome.gameSeconds = game->battleTime;
    for (const FormationEntry& place : user->currentFormationEntries()) {
        Unit* unit = board->findUnitById(place.unitId);
        // A fielded unit that is no longer on the board counts as lost, like a dead one.
        if (!unit || !unit->alive) ++outcome.losses;
    }
    if (outcome.cutShort) {
        // Counted as the player leaving: the waves done so far stand.
        game->stageCleared = false;
    }
    // Made after stageCleared is settled above, because it is handed no outcome and has to go by
    // the shared state. The amounts are copied before onResult runs, so granting them cannot
    // change what is reported.
    BattleRewards rewards(sharedRewardDraw(), false);
    outcome.wavesCleared = rewards.wavesCleared();
    outcome.gold = rewards.rewardGold();
    outcome.rankPoints = rewards.rewardPoints();
    if (onResult) onResult(rewards);
    return outcome;
}

StageOutcome fightEndless(std::uint32_t seed, const StageLimits& limits)
{
    StageOutcome total;
    total.stageWaves = limits.endlessWaves;
    // Blocks start at wave 1 and then one block length further on: blocks of 10 under a limit of
    // 30 would start at 1, 11 and 21.
    for (std::int32_t first = 1; first <= limits.endlessWaves; first += kEndlessBlockWaves) {
        // Adding the first wave gives each block of a run a different seed, yet the same run
        // repeats exactly.
        const std::uint32_t blockSeed = seed + static_cast<std::uint32_t>(first);
        const StageOutcome block = fightStage(kEndlessRegion, 1, blockSeed, limits, nullptr, first);
        // Waves cleared, losses and party size are taken from the latest block, while time,
        // frames, gold and points add up over the run.
        total.wavesCleared = block.wavesCleared;
        total.gameSeconds += block.gameSeconds;
        total.frames += block.frames;
        total.gold += block.gold;
        total.rankPoints += block.rankPoints;
        total.losses = block.losses;
        total.partySize = block.partySize;
        total.hash = foldHash(total.hash, block.hash);
        if (!block.cleared) return total;
    }
    // Reached when the blocks were all cleared: the wave limit ended the run, not a defeat.
    total.cutShort = true;
    return total;
}
