// The rules of a finished single-player battle's result: what it grants
// (gold, rank points, the items of the packs picked up, one level for each of
// the three best units and the classes that opens), what it records (waves
// reached, best time, the deep-wave record, the next stage, the epilogue),
// and the one commit that writes it all into the save slot.
//
// The result screen drives it and only calls it:
//   1. construct it while the screen is built: the numbers to reveal are
//      known at once (wave counts, gold, points, the items of the packs);
//   2. when the reveal reaches the unit rows, buildRankedUnits for the rows,
//      then grant;
//   3. every leaving button calls leave, which commits first and says where
//      the player goes (nowhere while the save fails; pressing again
//      retries).
// Built again on return from the formation screen (GameData's result-shown
// flag), it shows the stored gold and points and grants nothing.
//
// Before the result shows, the battle's record says it has ended and how,
// under the number after the slot's last granted battle (and the drawn items
// wait in the pending reward list under that number); the slot holds
// nothing of the result until the commit, whose one slot write takes the
// result and the number together. A game closed on the result screen, or
// during the commit before that write, therefore starts again with the
// ended battle, whose result the title shows again: computed from the same
// record, slot and list, it is the same result, and it is granted once, by
// its commit. Closed after that write, it starts with the result granted and
// drops the record the number covers. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "ember/base/Vector.h"
#include "game/model/Item.h"
#include "game/model/RewardDraws.h"
#include "game/model/Unit.h"
#include "game/result/RewardAmounts.h"

class GameData;
class UserData;

// How many of the best units level up.
inline constexpr int kRankedUnitsLevelled = 3;

struct RewardCommit
{
    // The save slot holds the result (written now or by an earlier call).
    bool saved = false;
    // Reward items beyond the room in the inventory, which the save slot
    // cannot keep, sold at their sell price instead of lost.
    std::int32_t itemsSold = 0;
    std::int32_t goldFromSales = 0;
};

enum class ResultButton
{
    WorldMap,
    Formation,
    Retry,
    NextStage,
};

// Where a leaving button goes; Stay when the commit failed.
enum class ResultExit
{
    Stay,
    Epilogue,
    // The loading screen, which opens what GameData's game state names.
    Loading,
    Formation,
};

class BattleRewards
{
public:
    // Reads the battle that just ended from GameData and the save slot. On
    // first showing it computes the rewards, writes the stage records into
    // the slot in memory, reports the achievements, stores gold and points
    // in GameData for a return from the formation screen, and draws (or
    // reuses) the pending reward list from `draw` and makes its items, with
    // their icons unless told otherwise. Before the list, makes sure the
    // battle's end is written (UserData::recordBattleEnd).
    explicit BattleRewards(RewardDraw draw = sharedRewardDraw(), bool withIcons = true);
    ~BattleRewards();

    BattleRewards(const BattleRewards&) = delete;
    BattleRewards& operator=(const BattleRewards&) = delete;

    // The roster units that earned a level by their battle points, best
    // first; built anew on each call (empty on return from the formation
    // screen, whose result has cleared the battle progress).
    const ember::Vector<Unit*>& buildRankedUnits();

    // Once: the three best units level up (opening a class where their
    // levels earn one), gold and rank points go into the slot in memory, and
    // the battle clock and pack count are reset. On return from the
    // formation screen only the pack count is reset.
    void grant();

    // Once: grants first if that has not happened, appends the reward items
    // to the inventory, saves the slot with the ended battle's number (the
    // commit), then empties the pending reward list and the battle's record.
    // When the end (if it was not written before) or the slot cannot be
    // written, everything stays as before the call (logged, `saved` false;
    // only the shops' stage values are drawn anew on every try) and a later
    // call tries again. Emptying the two records after the commit may fail
    // without harm (logged).
    RewardCommit commitResult();

    // A leaving button: commits, then sets GameData for the next screen.
    // The next-stage button leads to the world map when no next stage is
    // offered.
    ResultExit leave(ResultButton button);

    // Sells reward items the player picked before leaving: their sell
    // prices go into the gold and they leave the reward list (items not in
    // it are ignored). Returns the gold added.
    std::int32_t sellRewardItems(std::span<Item* const> items);
    // Puts the reward items in a new order (the order the screen shows them
    // in, and the order they join the inventory); equal items keep theirs.
    void orderRewardItems(const std::function<bool(const Item*, const Item*)>& before);

    int region() const { return _region; }
    int stage() const { return _stage; }
    std::int32_t stageWaves() const { return _waves.stageWaves; }
    std::int32_t wavesCleared() const { return _waves.wavesCleared; }
    // The completed share of the stage, 0 to 1.
    float rewardRatio() const { return _amounts.ratio; }
    std::int32_t rewardGold() const { return _amounts.gold; }
    std::int32_t rewardPoints() const { return _amounts.points; }
    // How long the battle took, in whole seconds (also on return from the
    // formation screen, after the granting has reset the battle clock).
    std::int32_t battleSeconds() const { return _battleSeconds; }
    // The items of the packs, in pack order: one pack per item (none when
    // the inventory was over its bound).
    const ember::Vector<Item*>& rewardItems() const { return _items; }
    const std::vector<std::int32_t>& rewardGroups() const { return _groups; }
    const ember::Vector<Unit*>& rankedUnits() const { return _rankedUnits; }
    bool nextStageOpen() const { return _nextStageOpen; }
    bool newStageOpened() const { return _newStageOpened; }
    // The first clear of the final stage: the world button leads to the
    // epilogue.
    bool showEpilogue() const { return _showEpilogue; }
    // Built again on return from the formation screen.
    bool isReentry() const { return _reentry; }
    bool isGranted() const { return _granted; }
    bool isCommitted() const { return _committed; }

private:
    void calcReward();
    void recordWaves(int stageIndex);
    void recordClear(int stageIndex);
    void prepareRewardItems();
    void levelUp(Unit& unit);
    bool writeResult(RewardCommit& outcome);
    int stageIndex() const;

    GameData* _game;
    UserData* _user;
    RewardDraw _draw;
    bool _withIcons;
    int _region = 0;
    int _stage = 0;
    bool _cleared = false;
    WaveCounts _waves;
    RewardAmounts _amounts;
    std::int32_t _battleSeconds = 0;
    std::vector<std::int32_t> _groups;
    ember::Vector<Item*> _items;
    ember::Vector<Unit*> _rankedUnits;
    bool _unitsRanked = false;
    bool _reentry = false;
    bool _nextStageOpen = false;
    bool _newStageOpened = false;
    bool _showEpilogue = false;
    bool _granted = false;
    bool _committed = false;
};
