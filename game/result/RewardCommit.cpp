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

    // Committed: the slot's write alone holds the result. What follows only
    // tidies; a game closed before it finds records whose battle number the
    // slot already holds, and drops them.
    if (_showEpilogue) ember::UserDefault::getInstance()->setBoolForKey(kSettingEpilogueViewed, true);
    if (!_user->tempReward) _user->tempReward = std::make_unique<TempReward>();
    if (!_user->tempReward->clear()) ember::log("result: the pending reward list could not be emptied");
    if (!_user->clearTempData()) ember::log("result: the ended battle's record could not be emptied");
    _committed = true;
    outcome.saved = true;
    return outcome;
}

bool BattleRewards::writeResult(RewardCommit& outcome)
{
    // The slot takes the ended battle's number with its result, so the end
    // must be on disk with that number first: then a restart either finds
    // the slot without the result and the end to show again, or the slot
    // with both, and drops the end.
    const bool ended = _user->hasEndedBattle();
    if (ended && !_user->recordBattleEnd()) {
        ember::log("result: the battle's end could not be written; the result is not committed");
        return false;
    }
    const std::size_t inventoryBefore = _user->inventory.size();
    const double goldBefore = _user->gold;
    const std::int32_t grantedBefore = _user->lastGrantedBattle;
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
    if (ended) _user->lastGrantedBattle = _user->battleRecord()->battleSerial;
    if (_user->save(kSaveKindSlot)) return true;

    ember::log("result: the save slot could not be written; the result is not committed and is written again "
               "on leaving");
    _user->inventory.resize(inventoryBefore);
    _user->gold = goldBefore;
    _user->lastGrantedBattle = grantedBefore;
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
