// Writing a result into the save slot once, and the way out of the result
// screen.
#include <memory>

#include "ember/base/Log.h"
#include "ember/platform/UserDefault.h"
#include "game/model/CampaignTables.h"
#include "game/model/GameData.h"
#include "game/model/StageProgress.h"
#include "game/model/StatMath.h"
#include "game/result/BattleRewards.h"
#include "game/save/UserData.h"

RewardCommit BattleRewards::commitResult()
{
    RewardCommit outcome;
    if (_committed) {
        outcome.saved = true;
        return outcome;
    }
    if (!_granted) grant();
    _game->rollStageValues();
    if (!writeResult(outcome)) return RewardCommit{};

    if (_showEpilogue) ember::UserDefault::getInstance()->setBoolForKey(kSettingEpilogueViewed, true);
    if (!_user->tempReward) _user->tempReward = std::make_unique<TempReward>();
    // The slot holds the items now; a list left behind is only drawn from
    // again by a result with the same number of packs.
    if (!_user->tempReward->clear()) ember::log("result: the pending reward list could not be emptied");
    _committed = true;
    outcome.saved = true;
    return outcome;
}

bool BattleRewards::writeResult(RewardCommit& outcome)
{
    const std::size_t inventoryBefore = _user->inventory.size();
    const double goldBefore = _user->gold;
    std::int64_t sales = 0;
    for (const Item* item : _items) {
        if (_user->inventory.size() < static_cast<std::size_t>(kMaxInventoryItems)) {
            _user->inventory.push_back(UserData::makeItemRecord(item));
        } else {
            ++outcome.itemsSold;
            sales += item->getSellPrice();
        }
    }
    outcome.goldFromSales = capAmount(sales);
    if (outcome.itemsSold > 0) {
        ember::log("result: %d items find no room in the inventory and are sold for %d gold", outcome.itemsSold,
                   outcome.goldFromSales);
        _user->addGold(outcome.goldFromSales);
    }

    // The battle's record goes first: a game closed between the two writes
    // then loses this result rather than granting it again after a restart.
    std::unique_ptr<TempData> progress = std::move(_user->tempData);
    if (!progress) progress = std::make_unique<TempData>();
    const bool progressCleared = _user->clearTempData();
    if (progressCleared && _user->save(kSaveKindSlot)) return true;

    ember::log("result: the save slot could not be written; the result is not committed and is written again "
               "on leaving");
    _user->inventory.resize(inventoryBefore);
    _user->gold = goldBefore;
    _user->tempData = std::move(progress);
    if (progressCleared && !_user->tempData->save()) {
        ember::log("result: the ended battle could not be written back; after a restart its result is not "
                   "shown again");
    }
    return false;
}

ResultExit BattleRewards::leave(ResultButton button)
{
    if (button == ResultButton::NextStage && !_nextStageOpen) button = ResultButton::WorldMap;
    if (!commitResult().saved) return ResultExit::Stay;

    if (button == ResultButton::Formation) {
        _game->formationReturnScene = kSceneResult;
        _game->resultCommitted = true;
        return ResultExit::Formation;
    }
    _game->resultCommitted = false;
    _game->stageCleared = false;
    _game->currentWave = 1;
    switch (button) {
    case ResultButton::Retry:
        if (_region == kEndlessRegion) _game->currentWave = getEndlessStartWave(_user->getDeepWaveRecord());
        _game->gameState = kGameStateBattle;
        return ResultExit::Loading;
    case ResultButton::NextStage:
        if (isLastStage(_region, _stage)) {
            _game->setCurrentMapIndex(_region + 1);
            _game->currentStage = 1;
        } else {
            _game->currentStage = _stage + 1;
        }
        _game->gameState = kGameStateBattle;
        return ResultExit::Loading;
    default:
        if (_showEpilogue) return ResultExit::Epilogue;
        // The pause panel's to-title choice keeps the title as the way out.
        if (_game->gameState != kGameStateTitle) _game->gameState = kGameStateWorldMap;
        return ResultExit::Loading;
    }
}
