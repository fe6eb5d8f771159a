// Keeps a file holding the running screen's listing (see UiInspector.h) as
// JSON, for a scripted player outside the process: whoever enables it calls
// update once per frame, and the file is replaced, atomically, only when the
// listing changed.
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

} // namespace ember::ui::inspector
