// Computing a result and granting it in memory; RewardCommit.cpp writes it.
#include "game/result/BattleRewards.h"

#include <algorithm>

#include "ember/base/Log.h"
#include "ember/platform/UserDefault.h"
#include "game/model/CampaignTables.h"
#include "game/model/ClassUnlock.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/RankTables.h"
#include "game/model/Stages.h"
#include "game/model/StatMath.h"
#include "game/save/UserData.h"

namespace {

// Region 14's stage 8: its first clear shows the epilogue, and no stage
// follows it.
constexpr int kFinalStageIndex = kSavedStageCount - 1;

bool offersNextStage(int region, int stageIndex)
{
    return region != kEndlessRegion && stageIndex < kFinalStageIndex;
}

} // namespace

BattleRewards::BattleRewards(RewardDraw draw, bool withIcons)
    : _game(GameData::getInstance()), _user(UserData::getInstance()), _draw(std::move(draw)), _withIcons(withIcons)
{
    _region = _game->currentMapIndex;
    _stage = _game->currentStage;
    _cleared = _game->stageCleared;
    // Counted before the branch below, because a return from the formation screen shows the wave
    // counts too.
    _waves = countWaves(_region, _stage, _game->currentWave, _cleared);

    if (_game->resultCommitted) {
        // Back from the formation screen: this result was committed before.
        _reentry = true;
        // The return path never calls prepareRewardItems, so the item list stays empty and no pack
        // is offered a second time.
        _game->itemPackCount = 0;
        _amounts.gold = _game->resultGold;
        _amounts.points = _game->resultPoints;
        _battleSeconds = _game->resultSeconds;
        // recordClear does not run on this path, so the flag is worked out again from the stage
        // alone.
        _nextStageOpen = _cleared && offersNextStage(_region, stageIndex());
        return;
    }
    // Must run before prepareRewardItems, whose item draws use the ratio computed here.
    calcReward();
    _game->resultGold = _amounts.gold;
    _game->resultPoints = _amounts.points;
    // Copied now because grant sets battleTime to 0; a later return reads the copy in
    // resultSeconds.
    _battleSeconds = _game->battleTime;
    _game->resultSeconds = _battleSeconds;
    // Before anything of the result shows: a restart shows this result
    // again, as it is now, instead of fighting the battle again. The banner
    // wrote the end already; a battle left through the pause panel ends
    // here.
    _user->recordBattleEnd();
    prepareRewardItems();
}

BattleRewards::~BattleRewards() = default;

int BattleRewards::stageIndex() const
{
    return UserData::getStageIndex(_region, _stage);
}

void BattleRewards::calcReward()
{
    RewardInput input;
    input.region = _region;
    input.stage = _stage;
    input.waves = _waves;
    input.cleared = _cleared;
    input.blessed = _game->isBlessResult(_user->getBlessCount());
    input.rankLevel = _user->rankLevel;
    if (const TempData* battle = _user->battleRecord()) {
        input.hasSavedTallies = true;
        input.savedEther = battle->boardEtherA;
        input.stolenCoins = battle->boardEtherB;
    }
    _amounts = computeRewardAmounts(input);
    // A result that does not count leaves here before any wave record, best time, achievement or
    // next stage is touched.
    if (!_amounts.counts()) return;

    const int index = stageIndex();
    recordWaves(index);
    if (_cleared) {
        recordClear(index);
    } else {
        gameServices().unlockAchievement("firstDefeat");
    }
}

void BattleRewards::recordWaves(int index)
{
    const std::int32_t waves = _waves.wavesCleared;
    // The endless region has a single wave record instead of one per stage, so it returns before
    // the index is used.
    if (_region == kEndlessRegion) {
        if (_user->getDeepWaveRecord() < waves) _user->setDeepWaveRecord(waves);
        if (waves >= 1) gameServices().reportScore("deepDarkWave", waves);
        return;
    }
    // Records only rise, so working out the same result again after a restart leaves them at the
    // same values. The range check guards the array.
    if (index >= 0 && index < kSavedStageCount && _user->stageBestWave[index] < waves) {
        _user->stageBestWave[index] = waves;
    }
}

void BattleRewards::recordClear(int index)
{
    _nextStageOpen = offersNextStage(_region, index);
    gameServices().unlockAchievement("firstDungeonClear");
    if (_region == kEndlessRegion || index < 0 || index >= kSavedStageCount) return;

    std::int32_t& bestTime = _user->stageBestTime[index];
    // -1 means no time is recorded yet. With a best of 95, a battle of 120 changes nothing and one
    // of 80 replaces it.
    if (bestTime == -1 || bestTime > _game->battleTime) bestTime = _game->battleTime;
    // Progress is the position of the stage just cleared, not a count of cleared stages: index 4
    // reports 5.
    gameServices().reportAchievementProgress("liberation", std::min(index + 1, kSavedStageCount),
                                             kSavedStageCount);
    if (index >= kFinalStageIndex) {
        // The setting is written by the commit, so a game closed before it
        // still shows the epilogue after the next clear.
        _showEpilogue = !ember::UserDefault::getInstance()->getBoolForKey(kSettingEpilogueViewed, false);
    } else if (_user->stageBestWave[index + 1] == -1) {
        // -1 marks a stage not yet open and 0 one that is open with no wave cleared, so clearing
        // this stage again does not announce the next one as new. The branch above keeps index + 1
        // inside the array.
        _user->stageBestWave[index + 1] = 0;
        _newStageOpened = true;
    }
}

void BattleRewards::prepareRewardItems()
{
    // The bounded count is written back, so GameData, the saved list and the drawing loop all work
    // with the same number.
    const std::int32_t packs = std::clamp(_game->itemPackCount, 0, kMaxRewardPacks);
    _game->itemPackCount = packs;
    _groups = getRewardGroups(stageIndex(), _game->rewardGroups);

    if (!_user->tempReward) _user->tempReward = std::make_unique<TempReward>();
    TempReward& list = *_user->tempReward;
    const bool loaded = list.load();
    const TempData* battle = _user->battleRecord();
    const std::int32_t serial = battle ? battle->battleSerial : 0;
    // A list drawn for this battle's packs is shown again rather than drawn
    // anew, so leaving the game on this screen changes nothing of what it
    // offers; one left over from another battle is not (a list without a
    // battle's number is an older game's, taken as before).
    const bool reuse = loaded && list.packCount != 0 && list.packCount == packs
                       && list.rewards.size() == static_cast<std::size_t>(packs)
                       && (list.battleSerial == 0 || list.battleSerial == serial);
    // For 3 packs and battle 12, a stored list of 3 rewards numbered 12 or 0 is kept, and one
    // numbered 11 is replaced. With no packs reuse is always false, so an empty list is saved over
    // whatever was left.
    if (!reuse) {
        const std::int32_t totalWaves = getTotalWaveCount(_region, _stage);
        list.packCount = packs;
        list.battleSerial = serial;
        list.rewards.clear();
        for (std::int32_t pack = 0; pack < packs; ++pack) {
            // Drawn in its own statement so that the item always takes its draws before the level
            // does; as two arguments of one call their order would be unspecified, and the same
            // draw sequence could give other rewards.
            const std::int32_t itemId = rollRewardItemId(_groups, _amounts.ratio, _draw);
            list.rewards.emplace_back(itemId, rollRewardLevel(totalWaves, _draw));
        }
        if (!list.save()) ember::log("result: the drawn rewards are not kept; a restart draws them again");
    }

    // An inventory holding exactly the maximum still opens its packs; only one already above it
    // does not. The drawn list has been saved by then either way.
    if (_user->inventory.size() > static_cast<std::size_t>(kMaxInventoryItems)) {
        ember::log("result: the inventory holds %zu items; no pack is opened", _user->inventory.size());
        return;
    }
    for (const auto& [itemId, level] : list.rewards) {
        // An id that makes no item is passed over, so there can be fewer items than packs.
        if (Item* item = Item::createWithId(itemId, level, _withIcons)) _items.pushBack(item);
    }
}

const ember::Vector<Unit*>& BattleRewards::buildRankedUnits()
{
    _unitsRanked = true;
    _rankedUnits.clear();
    // Without battle progress there are no battle points to rank by, so the list stays empty.
    if (!_user->tempData) return _rankedUnits;

    const std::int64_t capacity = getFormationCapacity(_user->rankLevel);
    const std::int64_t levelLimit = std::int64_t{100} * stageIndex();
    std::vector<Unit*> ranked;
    for (const UnitRecord& record : _user->roster) {
        const TempUnitEntry entry = _user->getSavedBattleUnit(record.unitId);
        if (entry.unitId == kMissingUnitId) continue;
        // At stage index 5 the limit is 500, so level 499 may qualify and 500 may not. The points
        // must also exceed level plus capacity: at level 10 with capacity 20, 30 points are too
        // few and 31 are enough. The sums are 64-bit and cannot overflow.
        if (record.level >= levelLimit || record.level + capacity >= entry.value) continue;
        Unit* unit = Unit::create(record.classId, kSidePlayer, record.unitId, ember::Vec2::ZERO, record.level, true);
        if (!unit) continue;
        unit->loadRecord(record);
        unit->battle.contribution = entry.value;
        ranked.push_back(unit);
    }
    // Stable, so units with equal points keep their roster order and a result computed again picks
    // the same ones to level up.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Unit* a, const Unit* b) { return a->battle.contribution > b->battle.contribution; });
    for (Unit* unit : ranked) _rankedUnits.pushBack(unit);
    return _rankedUnits;
}

void BattleRewards::grant()
{
    if (_granted) return;
    _granted = true;
    // Reset before the re-entry check because both paths need it; everything after the check would
    // grant the result twice.
    _game->itemPackCount = 0;
    if (_reentry) return;

    // Tests the flag rather than the list, since a ranking that found nobody is also finished. A
    // caller that skipped the unit rows still gets its levels.
    if (!_unitsRanked) buildRankedUnits();
    // With two ranked units only two level up, which keeps at() within the list.
    const std::size_t levelled = std::min<std::size_t>(_rankedUnits.size(), kRankedUnitsLevelled);
    for (std::size_t place = 0; place < levelled; ++place) levelUp(*_rankedUnits.at(place));
    _user->addGold(_amounts.gold);
    // Added in 64 bits, so the sum cannot wrap before capAmount bounds it.
    _user->rankPoints = capAmount(std::int64_t{_user->rankPoints} + _amounts.points);
    _game->battleTime = 0;
}

void BattleRewards::levelUp(Unit& unit)
{
    unit.levelUp();
    // Asked after the level-up, so that the new level counts towards opening a class.
    const std::int32_t opened = checkNewClassOpen(unit);
    // Class numbers start at 1 and the array at 0: opening class 3 sets classLevels[2]. A result
    // outside the range opens nothing.
    if (opened >= 1 && opened <= kPlayerClassCount) unit.classLevels[opened - 1] = 1;
    _game->reportOpenClassProgress(unit);
    // The unit was built from its roster record as a separate object, so it is handed over last,
    // when its level and classes are both final.
    _user->updateUnitGrowth(unit);
}

std::int32_t BattleRewards::sellRewardItems(std::span<Item* const> items)
{
    std::int64_t sum = 0;
    for (Item* item : items) {
        // An item named twice is paid for once, because the first sale takes it out of the list.
        if (!item || !_items.contains(item)) continue;
        // The price is read before the erase, which may drop the last reference to the item.
        sum += item->getSellPrice();
        _items.eraseObject(item);
    }
    const std::int32_t gold = capAmount(sum);
    _user->addGold(gold);
    return gold;
}

void BattleRewards::orderRewardItems(const std::function<bool(const Item*, const Item*)>& before)
{
    std::vector<Item*> ordered(_items.begin(), _items.end());
    // The comparison must be a strict ordering, false for equal items; one that answers true both
    // ways breaks the sort.
    std::stable_sort(ordered.begin(), ordered.end(), before);
    // The old list's references go only after the new one holds its own.
    ember::Vector<Item*> reordered;
    for (Item* item : ordered) reordered.pushBack(item);
    _items = std::move(reordered);
}
