/*
 * Resolves resource names to full paths, and reads, writes and removes files. fullPathForFilename
 * maps a relative name through the lookup dictionary, tries the search paths combined with the
 * resolution directories, and keeps the first hit in _fullPathCache. getContents and mapFile take
 * their path from pathToRead, and getContents fills a ResizableBuffer wrapped around the caller's
 * string or Data. Writers hand complete contents to writeFileAtomically. The search lists,
 * dictionary and cache belong to the instance, while the popup flag and the read observer are
 * file-level variables that survive destroyInstance. Platform differences come in through virtual
 * methods of the subclass that createPlatformInstance makes.
 */
#include "ember/platform/FileUtils.h"

#include <fcntl.h>
#include <ftw.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "ember/base/Log.h"
#include "ember/platform/PlatformFiles.h"
#include "ember/platform/PropertyList.h"
#include "ember/platform/RegularFile.h"

namespace ember {

namespace {

FileUtils* s_sharedFileUtils = nullptr;
bool s_popupNotify = true;
std::function<void(const std::string&)> s_readObserver;

// An empty path stays empty: adding "/" to it would turn "no folder" into the file system root.
void appendSlash(std::string* path)
{
    if (!path->empty() && path->back() != '/') *path += '/';
}

// True when the relative name, read component by component, steps above the
// folder it starts in.
bool climbsOut(const std::string& name)
{
    // Number of folders below the start. "a/../b" goes 1, 0, 1 and is accepted; "a/../../b" goes
    // 1, 0, -1 and is refused at the second "..", even though a later component steps down again.
    int depth = 0;
    std::size_t start = 0;
    // The test is <= because a name ending in "/" leaves one last empty component at start ==
    // size. After the final component start becomes size + 1, which ends the loop.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string_view part(name.data() + start, end - start);
        if (part == "..") {
            if (--depth < 0) return true;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return false;
}

// The walk of removeDirectory in progress on this thread: how it removes an
// entry, and whether one of them stayed. nftw hands its callback no context
// of its own.
struct TreeRemoval
{
    std::function<bool(const char* path)> remove;
    bool somethingStayed = false;
};
// Points at a local variable of the removeDirectory call now walking, and is null outside a walk.
// Being per thread, it lets several threads remove different trees at once.
thread_local TreeRemoval* t_treeRemoval = nullptr;

// An entry that resists is logged and the walk goes on, so that everything
// else below the directory still goes.
int removeWalkedEntry(const char* path, const struct stat*, int, struct FTW*)
{
    if (!t_treeRemoval->remove(path)) {
        log("Fail to remove: %s ", path);
        t_treeRemoval->somethingStayed = true;
    }
    // A non-zero return would make nftw stop the walk, so failures are recorded in somethingStayed
    // instead.
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Buffers

void ResizableBufferAdapter<std::string>::resize(std::size_t size)
{
    // A file may claim a size no string can hold (/proc/kcore, say); an empty
    // target then makes the read fail instead of throwing.
    try {
        _target->resize(size);
    } catch (...) {
        _target->clear();
    }
}

// Null stands for "no room". After asking for a size above zero, getContents takes null as the
// sign that resize failed.
void* ResizableBufferAdapter<std::string>::buffer() const
{
    return _target->empty() ? nullptr : _target->data();
}

void ResizableBufferAdapter<Data>::resize(std::size_t size)
{
    const auto current = std::size_t(_target->getSize());
    if (size == current) return;
    // Handled apart because realloc with size 0 may free the block and return null, which the code
    // below would take for a failed allocation.
    if (size == 0) {
        _target->clear();
        return;
    }
    auto* bytes = static_cast<unsigned char*>(std::realloc(_target->getBytes(), size));
    if (bytes == nullptr) {
        // The old buffer is still valid and still too small: drop it so that
        // nobody fills it to the requested size.
        _target->clear();
        return;
    }
    // realloc leaves the added tail uninitialised. Growing from 10 to 16 bytes zeroes bytes 10 to
    // 15; shrinking has no tail to clear.
    if (size > current) std::memset(bytes + current, 0, size - current);
    // realloc may have moved the block, so the Data has to take the new pointer along with the new
    // size; its old pointer must not be used again.
    _target->fastSet(bytes, std::int64_t(size));
}

void* ResizableBufferAdapter<Data>::buffer() const
{
    return _target->getBytes();
}

// ---------------------------------------------------------------------------
// Life cycle

void FileUtils::setReadObserver(std::function<void(const std::string& fullPath)> observer)
{
    s_readObserver = std::move(observer);
}

// Creates the instance on the first call and owns it until destroyInstance. If init fails, the
// half-made object is deleted and the pointer reset, so the next call starts over instead of
// returning an unusable instance.
FileUtils* FileUtils::getInstance()
{
    if (s_sharedFileUtils != nullptr) return s_sharedFileUtils;
    s_sharedFileUtils = createPlatformInstance();
    if (s_sharedFileUtils != nullptr && !s_sharedFileUtils->init()) {
        delete s_sharedFileUtils;
        s_sharedFileUtils = nullptr;
    }
    return s_sharedFileUtils;
}

// Pointers obtained from getInstance dangle after this. Resetting the variable lets a later
// getInstance build a new instance, with empty caches and freshly initialised search lists.
void FileUtils::destroyInstance()
{
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

FileUtils::~FileUtils() = default;

// Gives both lists one entry, so that lookups work before a caller sets them: the resource root,
// and "" for no resolution directory. The root is copied as it is at this moment, so a subclass
// has to fill in _defaultResRootPath before calling this version.
bool FileUtils::init()
{
    _searchPathArray.push_back(_defaultResRootPath);
    _searchResolutionsOrderArray.push_back("");
    return true;
}

// Needed when files move or vanish while the program runs, since fullPathForFilename returns a
// remembered path without looking at the disk again.
void FileUtils::purgeCachedEntries()
{
    _fullPathCache.clear();
}

void FileUtils::setPopupNotify(bool notify)
{
    s_popupNotify = notify;
}

bool FileUtils::isPopupNotify() const
{
    return s_popupNotify;
}

void FileUtils::setWritablePath(const std::string& writablePath)
{
    _writablePath = writablePath;
}

// ---------------------------------------------------------------------------
// Search lists

void FileUtils::setDefaultResourceRootPath(const std::string& path)
{
    _defaultResRootPath = path;
    appendSlash(&_defaultResRootPath);
    // The stored search paths were built with the old root, so they are rebuilt from the entries
    // as the caller gave them. The copy keeps the argument separate from _requestedSearchPaths,
    // which setSearchPaths overwrites. This also empties the path cache.
    setSearchPaths(std::vector<std::string>(_requestedSearchPaths));
}

// Replaces the list, keeping the caller's order as the priority. With the root "/res/", "img"
// becomes "/res/img/" and "/data" becomes "/data/". The entry "" becomes the root itself, which
// lets the caller choose its rank; if no entry yields the root, it goes last as the fallback.
void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths)
{
    _requestedSearchPaths = searchPaths;
    _fullPathCache.clear();
    _searchPathArray.clear();
    bool rootListed = false;
    for (const std::string& entry : searchPaths) {
        std::string path = isAbsolutePath(entry) ? entry : _defaultResRootPath + entry;
        appendSlash(&path);
        rootListed = rootListed || path == _defaultResRootPath;
        _searchPathArray.push_back(std::move(path));
    }
    if (!rootListed) _searchPathArray.push_back(_defaultResRootPath);
}

void FileUtils::addSearchPath(const std::string& entry, bool front)
{
    std::string path = isAbsolutePath(entry) ? entry : _defaultResRootPath + entry;
    appendSlash(&path);
    // Both lists change together: _searchPathArray holds the resolved path used for lookups,
    // _requestedSearchPaths the raw entry that is resolved anew when the root changes.
    if (front) {
        _searchPathArray.insert(_searchPathArray.begin(), std::move(path));
        _requestedSearchPaths.insert(_requestedSearchPaths.begin(), entry);
    } else {
        _searchPathArray.push_back(std::move(path));
        _requestedSearchPaths.push_back(entry);
    }
}

const std::vector<std::string>& FileUtils::getSearchPaths() const
{
    return _searchPathArray;
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder)
{
    _fullPathCache.clear();
    _searchResolutionsOrderArray.clear();
    bool emptyListed = false;
    for (std::string directory : searchResolutionsOrder) {
        emptyListed = emptyListed || directory.empty();
        appendSlash(&directory);
        _searchResolutionsOrderArray.push_back(std::move(directory));
    }
    // Without an empty entry, a file lying directly in its folder, outside a resolution directory,
    // would not be found. It goes last so that the listed directories win.
    if (!emptyListed) _searchResolutionsOrderArray.push_back("");
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front)
{
    std::string directory = order;
    appendSlash(&directory);
    if (front)
        _searchResolutionsOrderArray.insert(_searchResolutionsOrderArray.begin(), std::move(directory));
    else
        _searchResolutionsOrderArray.push_back(std::move(directory));
}

const std::vector<std::string>& FileUtils::getSearchResolutionsOrder() const
{
    return _searchResolutionsOrderArray;
}

// ---------------------------------------------------------------------------
// Resolution

void FileUtils::setFilenameLookupDictionary(const ValueMap& filenameLookupDict)
{
    _fullPathCache.clear();
    _filenameLookupDict = filenameLookupDict;
}

// Installs the "filenames" table of a property list whose "metadata" has version 1. A file that is
// not found, yields an empty map or has another version leaves the present dictionary in force.
// The reader in this class returns an empty map, so a subclass has to override getValueMapFromFile
// for this to have an effect.
void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename)
{
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) return;
    ValueMap dict = getValueMapFromFile(fullPath);
    if (dict.empty()) return;
    const ValueMap& metadata = dict["metadata"].asValueMap();
    const auto version = metadata.find("version");
    if (version == metadata.end() || version->second.asInt() != 1) return;
    setFilenameLookupDictionary(dict["filenames"].asValueMap());
}

std::string FileUtils::getNewFilename(const std::string& filename) const
{
    const auto found = _filenameLookupDict.find(filename);
    return found == _filenameLookupDict.end() ? filename : found->second.asString();
}

// Absolute names skip the dictionary, the cache and the existence check, so a non-empty result
// does not prove that such a file exists. Relative names are cached under the name the caller
// used, not the mapped one. A miss is not cached, so a file that appears later is found, but
// repeated misses repeat the whole search.
std::string FileUtils::fullPathForFilename(const std::string& filename) const
{
    if (filename.empty()) return "";
    if (isAbsolutePath(filename)) return filename;

    const auto cached = _fullPathCache.find(filename);
    if (cached != _fullPathCache.end()) return cached->second;

    // Mapping comes before the check for "..", so names taken from the dictionary are checked too.
    const std::string newName = getNewFilename(filename);
    // Names come from data files; none may reach outside the resources.
    if (climbsOut(newName)) {
        log("fullPathForFilename: refusing \"%s\", which leads out of the resource folder", newName.c_str());
        return "";
    }

    // The search path is the outer loop, so its rank outweighs the resolution. With paths A/ and
    // B/ and resolutions "hd/" and "", x.png is tried as A/hd/x.png, A/x.png, B/hd/x.png, B/x.png.
    for (const std::string& searchPath : _searchPathArray) {
        for (const std::string& resolution : _searchResolutionsOrderArray) {
            std::string fullPath = getPathForFilename(newName, resolution, searchPath);
            if (!fullPath.empty()) {
                _fullPathCache.emplace(filename, fullPath);
                return fullPath;
            }
        }
    }
    (void)isPopupNotify();
    return "";
}

// Names a sibling of relativeFile: "b.png" beside "ui/menu.plist" gives "ui/b.png". The result is
// only put together, not searched for, and a relativeFile without "/" gives just the mapped name.
std::string FileUtils::fullPathFromRelativeFile(const std::string& filename,
                                                const std::string& relativeFile) const
{
    const std::size_t slash = relativeFile.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : relativeFile.substr(0, slash + 1);
    return directory + getNewFilename(filename);
}

// The resolution directory goes between the name's own folders and the file: "ui/a.png" with "hd/"
// under "/res/" is looked up as "/res/ui/hd/a.png", not "/res/hd/ui/a.png".
std::string FileUtils::getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                          const std::string& searchPath) const
{
    const std::size_t slash = filename.rfind('/');
    const std::string directoryPart = slash == std::string::npos ? "" : filename.substr(0, slash + 1);
    const std::string filePart = slash == std::string::npos ? filename : filename.substr(slash + 1);
    return getFullPathForDirectoryAndFilename(searchPath + directoryPart + resolutionDirectory, filePart);
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                          const std::string& filename) const
{
    std::string result = directory;
    appendSlash(&result);
    result += filename;
    return isFileExistInternal(result) ? result : "";
}

// ---------------------------------------------------------------------------
// Reading

std::string FileUtils::pathToRead(const std::string& filename) const
{
    if (filename.empty()) return "";
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) return "";
    // Told before the file is opened, so the observer also hears of files whose opening then
    // fails.
    if (s_readObserver) s_readObserver(fullPath);
    return getSuitableFOpen(fullPath);
}

// Reads the whole file into the buffer. Until the file is open the buffer is left as it was; after
// that its size matches the bytes received, also on READ_FAILED. An empty file gives OK with an
// empty buffer.
FileUtils::Status FileUtils::getContents(const std::string& filename, ResizableBuffer* buffer) const
{
    if (buffer == nullptr) return Status::NOT_EXISTS;
    const std::string path = pathToRead(filename);
    if (path.empty()) return Status::NOT_EXISTS;

    RegularFile file = RegularFile::open(path);
    if (!file.isOpen()) return Status::OPEN_FAILED;

    const std::size_t size = file.size();
    buffer->resize(size);
    // resize reports nothing itself; a null buffer for a non-zero size shows that the memory could
    // not be had.
    if (size > 0 && buffer->buffer() == nullptr) {
        buffer->resize(0);
        return Status::READ_FAILED;
    }
    const std::size_t readBytes = size > 0 ? file.read(buffer->buffer(), size) : 0;
    // A short read, for instance because the file shrank after its size was taken, trims the
    // buffer: 60 bytes out of 100 leave it 60 long, with no zero-filled tail passing as content.
    if (readBytes < size) {
        buffer->resize(readBytes);
        return Status::READ_FAILED;
    }
    return Status::OK;
}

MappedFile FileUtils::mapFile(const std::string& filename) const
{
    const std::string path = pathToRead(filename);
    return path.empty() ? MappedFile() : MappedFile::map(path);
}

// The status is dropped, so a missing file and an empty one both give "", and a read that broke
// off gives the part that arrived. Callers that must tell these apart use getContents.
std::string FileUtils::getStringFromFile(const std::string& filename) const
{
    std::string text;
    ResizableBufferAdapter<std::string> buffer(&text);
    getContents(filename, &buffer);
    return text;
}

Data FileUtils::getDataFromFile(const std::string& filename) const
{
    Data data;
    ResizableBufferAdapter<Data> buffer(&data);
    getContents(filename, &buffer);
    return data;
}

// Unlike getDataFromFile, this hands out nothing from a partial read: the buffer is taken only on
// OK, and otherwise freed with the local Data. takeBuffer passes ownership to the caller.
unsigned char* FileUtils::getFileData(const std::string& filename, const char* /*mode*/,
                                      std::int64_t* size) const
{
    Data data;
    ResizableBufferAdapter<Data> buffer(&data);
    std::int64_t taken = 0;
    unsigned char* bytes = nullptr;
    if (getContents(filename, &buffer) == Status::OK) bytes = data.takeBuffer(&taken);
    if (size != nullptr) *size = taken;
    return bytes;
}

unsigned char* FileUtils::getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                             std::int64_t* size) const
{
    if (size != nullptr) *size = 0;
    if (zipFilePath.empty()) return nullptr;

    unzFile archive = unzOpen64(getSuitableFOpen(zipFilePath).c_str());
    if (archive == nullptr) return nullptr;

    unsigned char* bytes = nullptr;
    unz_file_info64 info {};
    char name[260];
    // The 1 asks for a case-sensitive match of the member's name. The size limit comes before the
    // member is opened, so that the recorded size fits the signed 64-bit output and a single
    // allocation.
    if (unzLocateFile(archive, filename.c_str(), 1) == UNZ_OK
        && unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK
        && info.uncompressed_size < std::uint64_t(PTRDIFF_MAX) && unzOpenCurrentFile(archive) == UNZ_OK) {
        const auto expected = std::size_t(info.uncompressed_size);
        // At least one byte is requested because malloc(0) may return null, which would make an
        // empty member look like a failure.
        bytes = static_cast<unsigned char*>(std::malloc(expected > 0 ? expected : 1));

        // The member must deliver exactly its recorded size and checksum;
        // anything less would hand back an uninitialised or corrupt tail.
        std::size_t total = 0;
        bool ok = bytes != nullptr;
        while (ok && total < expected) {
            // unzReadCurrentFile reports its count as an int, so a request is held to 1 GiB, which
            // fits. A member of 2.5 GiB therefore takes at least three calls.
            const unsigned chunk = unsigned(std::min<std::size_t>(expected - total, 1u << 30));
            const int got = unzReadCurrentFile(archive, bytes + total, chunk);
            // Zero means the member ended before its recorded size, and a negative value is an
            // error; both end the loop.
            if (got <= 0)
                ok = false;
            else
                total += std::size_t(got);
        }
        // Reading one byte more proves the member ends where its header says.
        unsigned char extra;
        if (ok && unzReadCurrentFile(archive, &extra, 1) != 0) ok = false;
        // minizip compares the checksum when a fully read member is closed, so this result must
        // count before the bytes are handed out.
        if (unzCloseCurrentFile(archive) != UNZ_OK) ok = false;

        if (ok) {
            if (size != nullptr) *size = std::int64_t(expected);
        } else {
            std::free(bytes);
            bytes = nullptr;
        }
    }
    unzClose(archive);
    return bytes;
}

// The property-list readers of this class return empty results; a subclass that can parse
// overrides them.
ValueMap FileUtils::getValueMapFromFile(const std::string& /*filename*/)
{
    return ValueMap();
}

ValueMap FileUtils::getValueMapFromData(const char* /*filedata*/, int /*filesize*/)
{
    return ValueMap();
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& /*filename*/) const
{
    return ValueVector();
}

// ---------------------------------------------------------------------------
// Writing

bool FileUtils::writeToFile(ValueMap& /*dict*/, const std::string& /*fullPath*/)
{
    return false;
}

bool FileUtils::writeStringToFile(const std::string& dataStr, const std::string& fullPath)
{
    return platform::writeFileAtomically(getSuitableFOpen(fullPath), dataStr.data(), dataStr.size());
}

// A Data without bytes, or with a size of zero or less, is written as an empty file.
bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath)
{
    const std::size_t size
        = data.getBytes() != nullptr && data.getSize() > 0 ? std::size_t(data.getSize()) : 0;
    return platform::writeFileAtomically(getSuitableFOpen(fullPath), data.getBytes(), size);
}

bool FileUtils::writeValueMapToFile(ValueMap& dict, const std::string& fullPath)
{
    // Runs on the caller's own map, so what it removes stays removed even if the write then fails.
    valueMapCompact(dict);
    std::string text;
    std::string error;
    // The whole text is made before the target is touched, so a value that cannot be serialised
    // leaves the existing file as it was.
    if (!PropertyList::serialize(Value(dict), PropertyList::Format::XML, &text, &error)) {
        log("writeValueMapToFile: cannot write %s: %s", fullPath.c_str(), error.c_str());
        return false;
    }
    return writeStringToFile(text, fullPath);
}

bool FileUtils::writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath)
{
    std::string text;
    std::string error;
    if (!PropertyList::serialize(Value(vecData), PropertyList::Format::XML, &text, &error)) {
        log("writeValueVectorToFile: cannot write %s: %s", fullPath.c_str(), error.c_str());
        return false;
    }
    return writeStringToFile(text, fullPath);
}

// Does nothing here; dropping null values is left to an override in a subclass.
void FileUtils::valueMapCompact(ValueMap& /*valueMap*/)
{}

void FileUtils::valueVectorCompact(ValueVector& /*valueVector*/)
{}

std::string FileUtils::getSuitableFOpen(const std::string& filenameUtf8) const
{
    return filenameUtf8;
}

// ---------------------------------------------------------------------------
// Questions and changes

bool FileUtils::isAbsolutePath(const std::string& path) const
{
    return !path.empty() && path[0] == '/';
}

// Absolute names are checked directly because fullPathForFilename returns them unchanged without
// looking at the disk.
bool FileUtils::isFileExist(const std::string& filename) const
{
    if (isAbsolutePath(filename)) return isFileExistInternal(filename);
    return !fullPathForFilename(filename).empty();
}

bool FileUtils::isDirectoryExistInternal(const std::string& dirPath) const
{
    struct stat info
    {};
    return ::stat(dirPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Shares _fullPathCache with the file lookups. Unlike there, a remembered path is checked again,
// so a directory deleted in the meantime gives false.
bool FileUtils::isDirectoryExist(const std::string& dirPath) const
{
    if (isAbsolutePath(dirPath)) return isDirectoryExistInternal(dirPath);

    const auto cached = _fullPathCache.find(dirPath);
    if (cached != _fullPathCache.end()) return isDirectoryExistInternal(cached->second);
    if (climbsOut(dirPath)) return false;

    for (const std::string& searchPath : _searchPathArray) {
        for (const std::string& resolution : _searchResolutionsOrderArray) {
            const std::string candidate = fullPathForFilename(searchPath + dirPath + resolution);
            if (isDirectoryExistInternal(candidate)) {
                _fullPathCache.emplace(dirPath, candidate);
                return true;
            }
        }
    }
    return false;
}

bool FileUtils::createDirectory(const std::string& dirPath)
{
    if (isDirectoryExist(dirPath)) return true;
    return platform::makeDirectories(dirPath);
}

bool FileUtils::removeDirectory(const std::string& dirPath)
{
    // A trailing "/" would make a symbolic link resolve to its target.
    std::string path = dirPath;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) return false;
    // A symbolic link or a plain file is not a directory to empty.
    struct stat info
    {};
    // lstat looks at the link itself, where stat would report the directory it points to and let
    // the walk begin there.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    TreeRemoval removal;
    removal.remove = [this](const char* entry) { return removeTreeEntry(entry); };
    // The previous pointer is put back after the walk, so a removeTreeEntry override that itself
    // calls removeDirectory does not disturb the outer walk.
    TreeRemoval* const outer = t_treeRemoval;
    t_treeRemoval = &removal;
    // FTW_DEPTH visits a directory after its contents, so it is empty when its turn comes.
    // FTW_PHYS keeps the walk from following symbolic links. 64 is the most directories nftw may
    // hold open at once; deeper trees still work, only more slowly.
    const int walked = ::nftw(path.c_str(), removeWalkedEntry, 64, FTW_DEPTH | FTW_PHYS);
    t_treeRemoval = outer;
    // A walk that could not go everywhere left something behind too.
    return walked == 0 && !removal.somethingStayed;
}

// remove unlinks files and symbolic links and deletes empty directories, so one call serves every
// kind of entry in the walk.
bool FileUtils::removeTreeEntry(const std::string& path)
{
    return ::remove(path.c_str()) == 0;
}

bool FileUtils::removeFile(const std::string& filepath)
{
    return std::remove(filepath.c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& path, const std::string& oldname, const std::string& name)
{
    std::string directory = path;
    appendSlash(&directory);
    return renameFile(directory + oldname, directory + name);
}

// On POSIX systems an existing file at the new path is replaced without notice, and a rename
// across file systems fails.
bool FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath)
{
    return std::rename(oldfullpath.c_str(), newfullpath.c_str()) == 0;
}

// A relative name whose cached path has since vanished passes the lookup but fails stat, giving -1
// rather than 0. Symbolic links are followed, so the size is the target's.
std::int64_t FileUtils::getFileSize(const std::string& filepath) const
{
    std::string fullPath = filepath;
    if (!isAbsolutePath(filepath)) {
        fullPath = fullPathForFilename(filepath);
        if (fullPath.empty()) return 0;
    }
    struct stat info
    {};
    if (::stat(fullPath.c_str(), &info) != 0) return -1;
    return std::int64_t(info.st_size);
}

std::string FileUtils::getFileExtension(const std::string& filePath) const
{
    const std::size_t dot = filePath.rfind('.');
    if (dot == std::string::npos) return "";
    const std::size_t slash = filePath.rfind('/');
    // The last dot belongs to a folder, as in "v1.2/readme", so the file has no extension.
    if (slash != std::string::npos && slash > dot) return "";

    // The dot is kept: "a/Pic.PNG" gives ".png" and "x.tar.gz" gives ".gz". Only A to Z are
    // lowered, by hand, so the result does not depend on the locale and UTF-8 bytes pass through
    // unchanged.
    std::string extension = filePath.substr(dot);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return extension;
}

} // namespace ember
