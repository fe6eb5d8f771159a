/*
 * Supplies the Linux side of FileUtils: where resources and writable data live, whether a file
 * exists, and how property lists become value maps and vectors. init settles the resource root
 * that relative names are later resolved against, so it has to run before the lookups. The readers
 * load a file, parse it and move the root container out, answering failure with an empty
 * container. The compact methods call each other to strip nulls from nested containers in place.
 */
#include "ember/platform/linux/FileUtilsLinux.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>
#include <vector>

#include "ember/base/Log.h"
#include "ember/platform/PlatformFiles.h"
#include "ember/platform/PropertyList.h"

namespace ember {

namespace {

// An unset variable and an empty one look the same to callers.
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string currentDirectory()
{
    std::vector<char> buffer(PATH_MAX);
    return ::getcwd(buffer.data(), buffer.size()) != nullptr ? std::string(buffer.data()) : "";
}

// A relative folder is taken against the working directory once, so that
// every path built from it is absolute.
std::string absoluteFolder(std::string path)
{
    // With working directory /opt/game, "assets" becomes "/opt/game/assets/". If that directory
    // cannot be read the path stays relative, and an empty path stays empty rather than turning
    // into "/".
    if (!path.empty() && path[0] != '/') {
        const std::string cwd = currentDirectory();
        if (!cwd.empty()) path = cwd + "/" + path;
    }
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

std::string executableFolder()
{
    std::vector<char> buffer(PATH_MAX + 1);
    // readlink writes no terminator, so the string is built from the returned length. The result
    // keeps its last slash: /opt/game/bin/app gives /opt/game/bin/.
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return "";
    const std::string path(buffer.data(), std::size_t(length));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string logPropertyListError(const char* operation, const std::string& error)
{
    log("%s: malformed property list (%s)", operation, error.c_str());
    return error;
}

} // namespace

FileUtils* FileUtils::createPlatformInstance()
{
    return new (std::nothrow) FileUtilsLinux();
}

FileUtilsLinux::FileUtilsLinux() = default;

// The environment variable wins over the Resources folder beside the executable. If neither can be
// determined the root is empty, and relative names then depend on the working directory. The root
// is set before the base class initialises, so it is in place for that step.
bool FileUtilsLinux::init()
{
    const std::string overridden = environment("EMBER_RESOURCE_DIR");
    if (!overridden.empty()) {
        _defaultResRootPath = absoluteFolder(overridden);
    } else {
        const std::string executable = executableFolder();
        _defaultResRootPath = executable.empty() ? "" : executable + "Resources/";
    }
    return FileUtils::init();
}

// A path set beforehand is returned as it is. Otherwise the folder is worked out and created, for
// its owner only, on each call, as nothing is stored here. Failure to create it is only logged and
// the path is still returned, so callers must expect writes to fail.
std::string FileUtilsLinux::getWritablePath() const
{
    if (!_writablePath.empty()) return _writablePath;

    std::string folder = platform::userDataFolder();
    if (folder.empty()) {
        log("getWritablePath: no home folder to keep data in");
        return "";
    }
    folder = absoluteFolder(folder);
    if (!platform::makeDirectories(folder, 0700)) log("getWritablePath: cannot create %s", folder.c_str());
    return folder;
}

bool FileUtilsLinux::isFileExistInternal(const std::string& filename) const
{
    if (filename.empty()) return false;
    const std::string path = filename[0] == '/' ? filename : _defaultResRootPath + filename;
    struct stat info
    {};
    // True for whatever stat can reach, folders included.
    return ::stat(path.c_str(), &info) == 0;
}

std::string FileUtilsLinux::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                               const std::string& filename) const
{
    // Relative folders are inside the resource folder, as in a bundle.
    if (directory.empty() || directory[0] != '/')
        return FileUtils::getFullPathForDirectoryAndFilename(_defaultResRootPath + directory, filename);
    return FileUtils::getFullPathForDirectoryAndFilename(directory, filename);
}

ValueMap FileUtilsLinux::getValueMapFromFile(const std::string& filename)
{
    const Data data = getDataFromFile(filename);
    // The parser entry below takes an int, so larger sizes are refused before the cast could cut
    // them down.
    if (data.isNull() || data.getSize() > INT_MAX) return ValueMap();
    return getValueMapFromData(reinterpret_cast<const char*>(data.getBytes()), int(data.getSize()));
}

// Missing data, malformed text and a root that is no dictionary all give an empty map, which
// callers cannot tell from an empty dictionary.
ValueMap FileUtilsLinux::getValueMapFromData(const char* filedata, int filesize)
{
    if (filedata == nullptr || filesize <= 0) return ValueMap();
    Value root;
    std::string error;
    if (!PropertyList::parse(filedata, std::size_t(filesize), &root, &error)) {
        logPropertyListError("getValueMapFromData", error);
        return ValueMap();
    }
    if (root.getType() != Value::Type::MAP) {
        log("getValueMapFromData: the property list holds no dictionary");
        return ValueMap();
    }
    // The local root is about to go, so its map is moved out instead of copied.
    return std::move(root.asValueMap());
}

bool FileUtilsLinux::writeToFile(ValueMap& dict, const std::string& fullPath)
{
    return writeValueMapToFile(dict, fullPath);
}

ValueVector FileUtilsLinux::getValueVectorFromFile(const std::string& filename) const
{
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) return ValueVector();
    const Data data = getDataFromFile(fullPath);
    if (data.isNull()) return ValueVector();

    Value root;
    std::string error;
    if (!PropertyList::parse(data.getBytes(), std::size_t(data.getSize()), &root, &error)) {
        logPropertyListError("getValueVectorFromFile", error);
        return ValueVector();
    }
    if (root.getType() != Value::Type::VECTOR) return ValueVector();
    return std::move(root.asValueVector());
}

// erase returns the next entry, so the iterator is advanced only past entries that are kept. The
// null test comes before the descent, so a container emptied by compacting remains: {a: null, b:
// [null, 1], c: {d: null}} becomes {b: [1], c: {}}.
void FileUtilsLinux::valueMapCompact(ValueMap& valueMap)
{
    for (auto entry = valueMap.begin(); entry != valueMap.end();) {
        Value& value = entry->second;
        if (value.isNull()) {
            entry = valueMap.erase(entry);
            continue;
        }
        if (value.getType() == Value::Type::MAP)
            valueMapCompact(value.asValueMap());
        else if (value.getType() == Value::Type::VECTOR)
            valueVectorCompact(value.asValueVector());
        ++entry;
    }
}

// Removing an item moves the later ones down, so indices change: in [null, 5] the 5 goes from
// index 1 to 0.
void FileUtilsLinux::valueVectorCompact(ValueVector& valueVector)
{
    for (auto item = valueVector.begin(); item != valueVector.end();) {
        if (item->isNull()) {
            item = valueVector.erase(item);
            continue;
        }
        if (item->getType() == Value::Type::MAP)
            valueMapCompact(item->asValueMap());
        else if (item->getType() == Value::Type::VECTOR)
            valueVectorCompact(item->asValueVector());
        ++item;
    }
}

} // namespace ember
