// The achievement and cloud hooks of GameServices on this platform: the
// model's achievement names go to the game service under their identifiers,
// and save files to the cloud slots. The shell derives its services object
// from this one (adding sound and vibration) and installs it at start-up.
#pragma once

#include "game/model/GameServices.h"

class PlatformServices : public GameServices
{
public:
    void unlockAchievement(const std::string& name) override;
    void reportAchievementProgress(const std::string& name, std::int32_t current,
                                   std::int32_t maximum) override;
    bool saveSlotToCloud(const std::vector<std::uint8_t>& plain, std::int32_t slot) override;
};
