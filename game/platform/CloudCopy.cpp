#include "game/platform/CloudCopy.h"

#include "game/model/GameData.h"
#include "game/platform/PushWrapper.h"
#include "game/save/UserData.h"

void startCloudCopy(CloudCopyDirection direction)
{
    GameData::getInstance()->cloudState = kCloudRequested;
    // A battle left unfinished is dropped from the copy's device; one that
    // has ended keeps its record, so its result is still shown and granted.
    UserData* user = UserData::getInstance();
    if (direction == CloudCopyDirection::kSave && !user->hasEndedBattle()) user->clearTempData();
}

void pollCloudCopy(CloudCopyDirection direction, CloudCopyScreen& screen)
{
    GameData* game = GameData::getInstance();
    const bool saving = direction == CloudCopyDirection::kSave;
    switch (game->cloudState) {
    case kCloudRequested:
        game->cloudState = kCloudInProgress;
        if (saving) {
            game->cloudState
                = UserData::getInstance()->uploadFileToCloud(kSaveKindSlot) ? kCloudDone : kCloudFailed;
        } else if (PushWrapper::getInstance()->loadSlotFromCloud(kSaveKindSlot)) {
            // Nothing may save the old slot over the new file; the next
            // getInstance reads it.
            UserData::destroyInstance();
        }
        break;
    case kCloudDone:
        game->cloudState = kCloudIdle;
        game->sceneId = kSceneTitle;
        screen.cloudCopyDone();
        break;
    case kCloudFailed:
        game->cloudState = kCloudIdle;
        screen.cloudCopyFailed(saving ? kCloudSaveFailedText : kCloudLoadFailedText);
        break;
    default:
        break;
    }
}
