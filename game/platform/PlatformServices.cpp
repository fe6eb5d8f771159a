/*
 * Forwards the model's achievement and cloud calls to the platform's own functions, turning each
 * achievement name into its service identifier on the way and keeping no state.
 */
#include "game/platform/PlatformServices.h"

#include "game/platform/GameKitWrapper.h"
#include "game/platform/GameServiceNames.h"
#include "game/platform/PushWrapper.h"

void PlatformServices::unlockAchievement(const std::string& name)
{
    ::unlockAchievement(gameServiceIdentifier(name));
}

void PlatformServices::reportAchievementProgress(const std::string& name, std::int32_t current,
                                                 std::int32_t maximum)
{
    ::reportAchievementProgress(gameServiceIdentifier(name), current, maximum);
}

bool PlatformServices::saveSlotToCloud(const std::vector<std::uint8_t>& plain, std::int32_t slot)
{
    return PushWrapper::getInstance()->saveSlotToCloud(plain.data(), static_cast<std::int32_t>(plain.size()),
                                                       slot);
}
