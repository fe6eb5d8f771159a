// File utilities of the installed Linux game. Resources live in a read-only
// folder ("Resources" beside the executable, or $EMBER_RESOURCE_DIR); saved
// data lives in the per-user data folder ($EMBER_DATA_DIR, else
// $XDG_DATA_HOME/ostrevan/, else ~/.local/share/ostrevan/).
#pragma once

#include "ember/platform/FileUtils.h"

namespace ember {

class FileUtilsLinux : public FileUtils
{
public:
    // The per-user data folder (created when missing) unless setWritablePath
    // chose another; always ends in "/" except for a path set explicitly.
    std::string getWritablePath() const override;

    ValueMap getValueMapFromFile(const std::string& filename) override;
    // Parses XML or binary property lists; the root must be a dictionary.
    // Malformed input gives an empty map and a log line.
    ValueMap getValueMapFromData(const char* filedata, int filesize) override;
    bool writeToFile(ValueMap& dict, const std::string& fullPath) override;
    ValueVector getValueVectorFromFile(const std::string& filename) const override;

protected:
    friend class FileUtils;
    FileUtilsLinux();

    bool init() override;
    bool isFileExistInternal(const std::string& filename) const override;
    std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                   const std::string& filename) const override;
    void valueMapCompact(ValueMap& valueMap) override;
    void valueVectorCompact(ValueVector& valueVector) override;
};

} // namespace ember
