// The save slots the tours start from, each written by the game's save
// code and read back before a screen opens, as on a start of the game.
#include <algorithm>

#include "ExpectedParty.h"
#include "GalleryTour.h"
#include "StageRun.h"
#include "game/model/GameData.h"
#include "game/model/Stages.h"
#include "game/save/SaveFiles.h"
#include "game/save/UserData.h"

namespace {

// The veteran's party: grown as the campaign's player grows it for the
// third region's first stage.
constexpr int kVeteranRegion = 3;
constexpr std::int32_t kVeteranLevel = 30;
constexpr double kVeteranGold = 250000;
// The stage the tutorial's party cannot hold.
constexpr int kHopelessRegion = 6;
// Every stage before the veteran's region cleared at its last wave, in
// two minutes.
constexpr std::int32_t kClearedWave = 10;
constexpr std::int32_t kClearSeconds = 120;
// The battle speed setting of the battles the tours fight: the fastest.
constexpr float kFastestBattleSpeed = 0.5f;

void openStagesBefore(UserData& user, int region)
{
    for (int index = 0; index < getStageIndex(region, 1); ++index) {
        user.stageBestWave[index] = kClearedWave;
        user.stageBestTime[index] = kClearSeconds;
    }
    user.stageBestWave[getStageIndex(region, 1)] = 0;
    user.updateRankTier();
}

void chooseStage(int region, int stage)
{
    GameData* game = GameData::getInstance();
    game->setCurrentMapIndex(region);
    game->currentStage = stage;
    game->currentWave = 1;
    game->setBattleSpeed(kFastestBattleSpeed);
}

} // namespace

bool prepareSave(SaveSetup setup, std::string& error)
{
    if (setup == SaveSetup::None) return true;
    UserData* user = UserData::getInstance();
    user->setNewGameData();
    switch (setup) {
    case SaveSetup::None: break;
    case SaveSetup::Settled: user->completeTutorial(); break;
    case SaveSetup::Veteran:
        user->completeTutorial();
        applyPlan(buildExpectedParty({.region = kVeteranRegion, .stage = 1, .level = kVeteranLevel}));
        openStagesBefore(*user, kVeteranRegion);
        user->addGold(kVeteranGold);
        break;
    case SaveSetup::Hopeless:
        user->completeTutorial();
        user->stageBestWave[getStageIndex(kHopelessRegion, 1)] = 0;
        break;
    }
    if (!user->save(kSaveKindSlot)) {
        error = "the save slot could not be written";
        return false;
    }
    // Read back from the file, as a start of the game reads it.
    UserData::destroyInstance();
    user = UserData::getInstance();
    if (user->tutorialProgress != kTutorialFinished) {
        error = "the save slot did not read back";
        return false;
    }
    chooseStage(setup == SaveSetup::Hopeless ? kHopelessRegion : 1, 1);
    return true;
}
