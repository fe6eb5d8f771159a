/*
 * Resolves relative names through FileUtils; with no FileUtils instance, or no match, the caller
 * gets its own path back.
 */
#include "ember/audio/AuUtilities.h"

#include "ember/platform/FileUtils.h"

namespace ember::audio {

std::string AuUtilities::fullPathFromRelativePath(const std::string& path)
{
    if (path.empty() || path[0] == '/') return path;
    FileUtils* files = FileUtils::getInstance();
    const std::string found = files ? files->fullPathForFilename(path) : "";
    return found.empty() ? path : found;
}

} // namespace ember::audio
