/*
 * Each drawn frame, the running screen's listing is turned into JSON and compared with the text
 * last written, and the file is replaced only when they differ. A shared object, held by the
 * after-draw listener, remembers that text and whether a failure was already logged.
 */
#include "ember/ui/UiListingFile.h"

#include <memory>
#include <utility>

#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/base/Log.h"
#include "ember/platform/PlatformFiles.h"
#include "ember/ui/UiInspector.h"

namespace ember::ui::inspector {

ListingFile::ListingFile(std::string path)
    : _path(std::move(path))
{
}

bool ListingFile::update()
{
    std::string json = toJson(listScreen()) + "\n";
    if (json == _written) return false;
    std::string error;
    if (!platform::writeFileAtomically(_path, json, &error)) {
        if (!_failureLogged) log("ui listing: cannot write %s: %s", _path.c_str(), error.c_str());
        _failureLogged = true;
        // The JSON is never empty, so a cleared text matches nothing and the next update tries
        // again, even if the listing has not changed.
        _written.clear();
        return false;
    }
    _failureLogged = false;
    _written = std::move(json);
    return true;
}

bool enableListingFile(const std::string& path)
{
    Director* director = Director::getInstance();
    // Checked before anything is registered, so false leaves no listener or command behind.
    if (!director || !director->getEventDispatcher() || !director->getConsoleCommands()) return false;
    auto file = std::make_shared<ListingFile>(path);
    EventDispatcher* dispatcher = director->getEventDispatcher();
    dispatcher->addCustomEventListener(Director::EVENT_AFTER_DRAW, [file](EventCustom*) { file->update(); });
    // Screens clear their listeners as they leave; the listing goes on.
    dispatcher->keepThroughRemoveAll(Director::EVENT_AFTER_DRAW);
    registerConsoleCommand(*director->getConsoleCommands());
    return true;
}

} // namespace ember::ui::inspector
