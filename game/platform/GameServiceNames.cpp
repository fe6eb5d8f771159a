/*
 * Builds service identifiers from short names, reading the application setting afresh on each
 * call.
 */
#include "game/platform/GameServiceNames.h"

#include "ember/platform/UserDefault.h"

std::string gameServiceIdentifier(std::string_view name)
{
    std::string application = ember::UserDefault::getInstance()->getStringForKey(kSettingApplicationId, "");
    // An empty setting counts as unset.
    if (application.empty()) application = kDefaultApplicationId;
    return application + "." + std::string(name);
}
