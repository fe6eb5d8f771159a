// Where a sound file named relative to the game's resources really is.
#pragma once

#include <string>

namespace ember::audio {

class AuUtilities
{
public:
    // An absolute path (or an empty one) comes back unchanged; a relative
    // one is looked up among the game's resources, and comes back unchanged
    // when it is not there.
    static std::string fullPathFromRelativePath(const std::string& path);
};

} // namespace ember::audio
