/*
 * Builds the one GameData object from the settings store, the device language, fresh shop rolls
 * and the data tables, and writes settings back when a setter changes them. The constructor does
 * the set-up in that order, so the first getInstance call pays for file reading and random draws.
 * Effects and volumes go out through gameServices(), so the real services must be installed before
 * that first call: the volumes are sent once, in the constructor, and would otherwise reach the
 * silent default.
 */
#include "game/model/GameData.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "ember/2d/Director.h"
#include "ember/2d/ParticleSystem.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/base/Log.h"
#include "ember/platform/UserDefault.h"
#include "ember/renderer/TextureCache.h"
#include "game/model/ArenaRecords.h"
#include "game/model/GameRandom.h"
#include "game/model/GameServices.h"
#include "game/model/Language.h"
#include "game/model/Unit.h"

namespace {

GameData* instance = nullptr;

// Every macro condition code, family by family.
std::vector<std::int32_t> allConditionCodes()
{
    // Each pair is the first and last code of a family, both included: {1701, 1704} gives 1701,
    // 1702, 1703 and 1704. The pairs rise without overlapping, which is what keeps the list
    // ascending; all seven give 128 codes.
    constexpr std::int32_t families[][2] = {{1101, 1112}, {1201, 1230}, {1301, 1325}, {1401, 1442},
                                            {1501, 1507}, {1601, 1608}, {1701, 1704}};
    std::vector<std::int32_t> codes;
    for (const auto& family : families) {
        for (std::int32_t code = family[0]; code <= family[1]; ++code) codes.push_back(code);
    }
    return codes;
}

ember::UserDefault* settings()
{
    return ember::UserDefault::getInstance();
}

} // namespace

GameData* GameData::getInstance()
{
    // The pointer is set only after the constructor has returned, so nothing the constructor calls
    // may come back to getInstance: it would start building a second object.
    if (!instance) instance = new GameData();
    return instance;
}

void GameData::destroyInstance()
{
    delete instance;
    // Back to null so that the next getInstance builds anew; pointers taken earlier are dangling
    // from here on.
    instance = nullptr;
}

GameData::GameData()
{
    ember::UserDefault* store = settings();
    currentMapIndex = store->getIntegerForKey(kSettingCurrentMapIndex, 0);
    bgmVolume = store->getFloatForKey(kSettingMusicVolume, 0.7f);
    seVolume = store->getFloatForKey(kSettingEffectsVolume, 0.5f);
    battleSpeed = store->getFloatForKey(kSettingBattleSpeed, 1.0f);
    // The battle divides its time by the speed: only a finite value above 0
    // runs a battle.
    if (!std::isfinite(battleSpeed) || battleSpeed <= 0.0f) {
        ember::log("settings: battle speed %g cannot run a battle; 1 is used", static_cast<double>(battleSpeed));
        // Only the field is replaced; the store keeps its old value until setBattleSpeed writes a
        // new one.
        battleSpeed = 1.0f;
    }
    bgmOn = store->getBoolForKey(kSettingMusicOn, true);
    seOn = store->getBoolForKey(kSettingEffectsOn, true);
    blessResult = store->getBoolForKey(kSettingBlessResult, false);
    isEndViberator = store->getBoolForKey(kSettingEndVibration, true);

    gameServices().setMusicVolume(bgmVolume);
    gameServices().setEffectsVolume(seVolume);

    const LanguageSetup setup = languageSetupFor(deviceLanguage());
    language = setup.language;
    localFolder = setup.localFolder;
    fontPath = setup.fontPath;
    labelOffsetY = setup.labelOffsetY;

    rollStageValues();
    loadDataTables();
    conditionCodes = allConditionCodes();
}

// Only stores the two fields; a screen that changes the volume has to pass it to the game services
// itself.
void GameData::saveVolume()
{
    settings()->setFloatForKey(kSettingMusicVolume, bgmVolume);
    settings()->setFloatForKey(kSettingEffectsVolume, seVolume);
}

void GameData::setCurrentMapIndex(std::int32_t region)
{
    currentMapIndex = region;
    settings()->setIntegerForKey(kSettingCurrentMapIndex, region);
}

void GameData::setBattleSpeed(float speed)
{
    battleSpeed = speed;
    settings()->setFloatForKey(kSettingBattleSpeed, speed);
}

// Does not pause or resume the track now playing; that is left to the caller.
void GameData::setMusicOn(bool on)
{
    bgmOn = on;
    settings()->setBoolForKey(kSettingMusicOn, on);
}

void GameData::setEffectsOn(bool on)
{
    seOn = on;
    settings()->setBoolForKey(kSettingEffectsOn, on);
}

void GameData::setEndVibration(bool on)
{
    isEndViberator = on;
    settings()->setBoolForKey(kSettingEndVibration, on);
}

void GameData::setBlessResult(bool use, std::int32_t blessCount)
{
    // The combined value is what gets stored: a choice of true with a count of 0 is saved as
    // false.
    blessResult = use && blessCount >= 1;
    settings()->setBoolForKey(kSettingBlessResult, blessResult);
}

bool GameData::isBlessResult(std::int32_t blessCount)
{
    // The field stays off afterwards, even if a later call brings a higher count.
    if (blessCount < 1) blessResult = false;
    return blessResult;
}

void GameData::playEffect(const std::string& path) const
{
    if (seOn) gameServices().playEffect(path);
}


void GameData::playEquipSound(std::int32_t itemType)
{
    switch (itemType) {
    case 1:
        playEffect("sound/equip_helmet.wav");
        break;
    case 2:
        playEffect("sound/equip_armor.wav");
        break;
    case 3:
        playEffect("sound/equip_weapon.wav");
        break;
    case 4:
        playEffect("sound/equip_acce.wav");
        break;
    default:
        playEffect("sound/equip_potion.wav");
        break;
    }
}

void GameData::reportOpenClassProgress(const Unit& unit)
{
    // A class counts as opened from level 1, so levels 3, 1 and 0 count as two.
    const auto opened = std::count_if(std::begin(unit.classLevels), std::end(unit.classLevels),
                                      [](std::int32_t level) { return level >= 1; });
    if (opened >= 1) {
        gameServices().reportAchievementProgress("openAllClass", static_cast<std::int32_t>(opened),
                                                 kPlayerClassCount);
    }
}

void GameData::purgeUnusedCaches()
{
    ember::ParticleSystem::forgetKeptLists();
    ember::SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
    // Textures go last: a cached sprite frame still refers to its texture, so clearing textures
    // first would leave those of the dropped frames in memory.
    ember::Director::getInstance()->getTextureCache()->removeUnusedTextures();
}

void GameData::rollStageValues()
{
    GameRandom& random = GameRandom::shared();
    for (int stage = 0; stage < kStageCount; ++stage) {
        shopItemSet[stage] = random.intInRange(0, 7);
        // When the stage's bound is 1 or less this gives 1 without drawing. The order of the
        // draws, set then level for each stage, is part of what a fixed seed replays.
        shopItemLevel[stage] = random.intInRange(1, shopItemLevelBound(stage));
    }
    rewardGroups.clear();
    while (rewardGroups.size() < 2) {
        // A repeated group is drawn again, so the number of draws varies. Draws of 9, 9 and 4 keep
        // 9 and 4, and the list ends as 4, 9, 13.
        const std::int32_t group = random.intInRange(3, 12);
        if (std::find(rewardGroups.begin(), rewardGroups.end(), group) == rewardGroups.end()) {
            rewardGroups.push_back(group);
        }
    }
    rewardGroups.push_back(13);
    std::sort(rewardGroups.begin(), rewardGroups.end());
}

bool GameData::loadDataTables()
{
    // Loading empties the tables first, so record pointers from an earlier findItem or similar
    // call must not be kept across a reload.
    _tablesLoaded = _tables.load(&_tablesError);
    return _tablesLoaded;
}

std::string GameData::getLocalString(std::int32_t textId) const
{
    // The language is read at each lookup, so a change to the field shows in the next text without
    // a reload.
    return _tables.text(textId, language);
}
