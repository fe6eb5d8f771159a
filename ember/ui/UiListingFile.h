// Keeps a file holding the running screen's listing (see UiInspector.h) as
// JSON, for a scripted player outside the process: update is called once per
// frame, and the file is replaced, atomically, only when the listing changed.
#pragma once

#include <string>

namespace ember::ui::inspector {

class ListingFile
{
public:
    explicit ListingFile(std::string path);

    // Writes the listing when it differs from the last one written; true
    // when it wrote. A failed write is logged once and tried again at each
    // update until one succeeds.
    bool update();

    const std::string& path() const { return _path; }

private:
    std::string _path;
    std::string _written;
    bool _failureLogged = false;
};

// A game's test switch in one call: keeps `path` current after every frame
// the director draws (until the director is reset) and adds the console
// command. False without a director.
bool enableListingFile(const std::string& path);

} // namespace ember::ui::inspector
