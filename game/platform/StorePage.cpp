/*
 * Opens the address held in the settings, through an installed opener when there is one and
 * otherwise in the desktop's browser.
 */
#include "game/platform/StorePage.h"

#include "ember/base/Log.h"
#include "ember/platform/UserDefault.h"
#include "ember/ui/linux/BrowserLauncher.h"

namespace {

UrlOpener& installedOpener()
{
    static UrlOpener opener;
    return opener;
}

} // namespace

void setUrlOpener(UrlOpener opener)
{
    installedOpener() = std::move(opener);
}

bool openStorePage()
{
    const std::string address = ember::UserDefault::getInstance()->getStringForKey(kSettingStorePage, "");
    if (address.empty()) {
        ember::log("store page: no address is set (setting \"%s\")", kSettingStorePage);
        return false;
    }
    // An empty std::function tests false, which is how setting an empty opener brings the browser
    // back.
    if (const UrlOpener& opener = installedOpener()) return opener(address);
    return ember::ui::browser::openInBrowser(address);
}
