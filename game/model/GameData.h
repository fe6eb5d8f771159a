// The game's process-wide state apart from the save slot: the persisted
// settings (volumes, switches, battle speed, last region, bless choice,
// end-of-battle vibration), the language, the data tables with the text
// lookup, the per-stage shop values and the state through which the screens
// hand over to each other. Screens read and write the plain fields directly;
// the setters below are the ones that also write the settings store.
// Created on first use, main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/model/DataTables.h"
#include "game/model/Stages.h"

namespace ember {
class Layer;
}

// Arena records (game/model/ArenaRecords.h): GameData holds them for the
// arena client and screens without reading them.
namespace ranking {
struct ArenaRankEntry;
}
struct ArenaPlayerInfo;
class Unit;

// Settings keys.
inline constexpr const char* kSettingCurrentMapIndex = "currentMapIndex";
inline constexpr const char* kSettingMusicVolume = "bgm_vol";
inline constexpr const char* kSettingEffectsVolume = "se_vol";
inline constexpr const char* kSettingBattleSpeed = "battle_speed";
inline constexpr const char* kSettingMusicOn = "bgm_on";
inline constexpr const char* kSettingEffectsOn = "se_on";
inline constexpr const char* kSettingBlessResult = "isBlessResult";
inline constexpr const char* kSettingEndVibration = "isEndViberator";
// Set once the epilogue has been shown after the first clear of the final
// stage.
inline constexpr const char* kSettingEpilogueViewed = "isEpilogueView";

// Screens (sceneId, formationReturnScene).
inline constexpr std::int32_t kSceneTitle = 1;
inline constexpr std::int32_t kSceneWorldMap = 2;
inline constexpr std::int32_t kSceneFormation = 3;
inline constexpr std::int32_t kSceneDungeonGate = 4;
inline constexpr std::int32_t kSceneBattle = 7;
inline constexpr std::int32_t kSceneResult = 8;
inline constexpr std::int32_t kSceneArena = 9;

// What the loading screen opens next (gameState); other values: world map.
inline constexpr std::int32_t kGameStateWorldMap = 1;
inline constexpr std::int32_t kGameStateBattle = 3;
inline constexpr std::int32_t kGameStateTitle = 4;
inline constexpr std::int32_t kGameStateArena = 5;

// Arena match kinds (arenaMatchMode).
inline constexpr std::int32_t kArenaFriendlyMatch = 1;
inline constexpr std::int32_t kArenaRankingMatch = 2;

// The state of a cloud copy (cloudState): asked for, under way, done,
// failed, and idle between copies.
inline constexpr std::int32_t kCloudRequested = 0;
inline constexpr std::int32_t kCloudInProgress = 1;
inline constexpr std::int32_t kCloudDone = 2;
inline constexpr std::int32_t kCloudFailed = 3;
inline constexpr std::int32_t kCloudIdle = 4;

// The "none" value of the party screens' hand-over.
inline constexpr std::int32_t kNoSelection = -99;

class GameData
{
public:
    // Created on the first call: reads the settings, sets the volumes,
    // chooses the language from the device, rolls the stage values and
    // loads the data tables (see dataTablesLoaded).
    static GameData* getInstance();
    // Deletes the instance; the next getInstance builds a new one. For tests
    // and tools: the game keeps one for the whole run.
    static void destroyInstance();

    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;

    // Writes bgmVolume and seVolume to the settings.
    void saveVolume();
    void setCurrentMapIndex(std::int32_t region);
    void setBattleSpeed(float speed);
    void setMusicOn(bool on);
    void setEffectsOn(bool on);
    void setEndVibration(bool on);

    // The bless choice holds only while the save slot has a bless left
    // (blessCount, from the save slot): with none it is forced off, in the
    // field and in the settings.
    void setBlessResult(bool use, std::int32_t blessCount);
    bool isBlessResult(std::int32_t blessCount);

    void setTitleScene(ember::Layer* layer) { titleScene = layer; }
    void setWorldMapScene(ember::Layer* layer) { worldMapScene = layer; }
    void setBattleScene(ember::Layer* layer) { battleScene = layer; }
    void setArenaScene(ember::Layer* layer) { arenaScene = layer; }
    ember::Layer* getBattleScene() const { return battleScene; }
    ember::Layer* getArenaScene() const { return arenaScene; }

    // One sound effect, when effects are on: the one place the game's
    // effects heed the switch.
    void playEffect(const std::string& path) const;
    // The equip sound of an item type (1 helmet, 2 armour, 3 weapon, 4
    // accessory, anything else a potion) when effects are on.
    void playEquipSound(std::int32_t itemType);
    // Reports how many of the 25 player classes the unit has opened (when
    // at least one) as the progress of the "openAllClass" achievement.
    void reportOpenClassProgress(const Unit& unit);
    // Drops the kept particle lists, then the sprite frames and the
    // textures that only the caches still hold.
    void purgeUnusedCaches();
    // Rolls every stage's shop item list and level, and the reward groups.
    void rollStageValues();

    // Reads the four data tables again. False when a table is left empty;
    // start-up must then stop, with dataTablesError() naming the files.
    bool loadDataTables();
    bool dataTablesLoaded() const { return _tablesLoaded; }
    const std::string& dataTablesError() const { return _tablesError; }
    const DataTables& tables() const { return _tables; }

    // The text in the current language; "error: " and the id when missing.
    std::string getLocalString(std::int32_t textId) const;

    // Live screen layers (null when not shown).
    ember::Layer* titleScene = nullptr;
    ember::Layer* worldMapScene = nullptr;
    ember::Layer* battleScene = nullptr;
    ember::Layer* arenaScene = nullptr;

    bool blessResult = false;
    std::string localFolder;
    // The language's caption sheet: every picture that carries words.
    std::string captionSheet() const { return localFolder + "btnTitle.plist"; }
    std::string fontPath;
    float labelOffsetY = 0;
    std::int32_t currentMapIndex = 0;
    std::int32_t currentStage = 1;
    std::int32_t currentWave = 1;
    std::int32_t sceneId = 0;
    std::int32_t formationReturnScene = 0;
    std::int32_t itemPackCount = 0;
    std::int32_t gameState = kGameStateWorldMap;
    float bgmVolume = 0.7f;
    float seVolume = 0.5f;
    float battleSpeed = 1.0f;
    std::int32_t battleTime = 0;
    std::int32_t waveStartTime = 0;
    // 0 English, 1 Korean, 2 Japanese (see Language.h).
    std::int32_t language = 0;
    // A cloud copy of the save slot (kCloud... below).
    std::int32_t cloudState = 0;
    bool stageCleared = false;
    bool hasPartySelection = false;
    bool isArenaBattle = false;
    bool isEndViberator = true;
    bool resultCommitted = false;
    std::int32_t resultGold = 0;
    std::int32_t resultPoints = 0;
    // The battle's clock as its result first showed.
    std::int32_t resultSeconds = 0;
    std::int32_t partySelection = kNoSelection;
    // The formation screen is built anew after a save that failed and was
    // undone; the new screen tells the player.
    bool partySaveFailed = false;
    bool bgmOn = true;
    bool seOn = true;
    // Per stage index: which of the eight item lists the gate's shop offers
    // (0 to 7), and the level of its items.
    std::array<std::int32_t, kStageCount> shopItemSet{};
    std::array<std::int32_t, kStageCount> shopItemLevel{};
    // Every macro condition code, ascending.
    std::vector<std::int32_t> conditionCodes;
    // Three ascending reward groups: two distinct from 3 to 12, then 13.
    std::vector<std::int32_t> rewardGroups;
    // The ranking server's base address ("server_info_get"); empty until the
    // first arena visit reaches the server.
    std::string arenaServerAddress;
    // The full ranking (grown a page at a time), the best list and the
    // player's match history; emptied at each arena visit.
    std::vector<ranking::ArenaRankEntry> arenaRankList;
    std::vector<ranking::ArenaRankEntry> arenaBestList;
    std::vector<ranking::ArenaRankEntry> arenaHistoryList;
    // A page of the full ranking was asked for and no rows came yet; it
    // stays set after the end of the list, so no more pages are asked.
    bool arenaRankPagePending = false;
    // The player looked up last, or the opponent drawn; null before.
    std::shared_ptr<ArenaPlayerInfo> arenaOpponent;
    std::int32_t arenaMatchMode = kArenaFriendlyMatch;

private:
    GameData();
    ~GameData() = default;

    DataTables _tables;
    bool _tablesLoaded = false;
    std::string _tablesError;
};
