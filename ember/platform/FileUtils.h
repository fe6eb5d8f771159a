// The engine's one door to the file system: resource-name resolution through
// search paths and resolution directories, whole-file reads, atomic writes,
// property lists and directory housekeeping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ember/base/Data.h"
#include "ember/base/Value.h"
#include "ember/platform/MappedFile.h"

namespace ember {

// A byte target that the file reader can size before reading into it.
class ResizableBuffer
{
public:
    virtual ~ResizableBuffer() = default;
    virtual void resize(std::size_t size) = 0;
    virtual void* buffer() const = 0;
};

template <typename T>
class ResizableBufferAdapter;

// Over a std::string: new characters are zero bytes; a smaller size shortens.
template <>
class ResizableBufferAdapter<std::string> : public ResizableBuffer
{
public:
    explicit ResizableBufferAdapter(std::string* target) : _target(target) {}
    void resize(std::size_t size) override;
    void* buffer() const override;

private:
    std::string* _target;
};

// Over a Data: the Data ends up exactly `size` bytes long, new bytes zeroed,
// so a short read never leaves stale or uninitialised bytes behind.
template <>
class ResizableBufferAdapter<Data> : public ResizableBuffer
{
public:
    explicit ResizableBufferAdapter(Data* target) : _target(target) {}
    void resize(std::size_t size) override;
    void* buffer() const override;

private:
    Data* _target;
};

class FileUtils
{
public:
    enum class Status : std::int32_t
    {
        OK = 0,
        NOT_EXISTS = 1,
        OPEN_FAILED = 2,
        READ_FAILED = 3
    };

    // The platform's file utilities, created and initialised on first use;
    // null when initialisation fails.
    static FileUtils* getInstance();
    static void destroyInstance();

    virtual ~FileUtils();

    // Called with the full path of every file read (getContents and what
    // reads through it), on the reading thread; empty to stop. Set it while
    // no other thread reads. Lets a benchmark or a test see what a stretch
    // of frames reads.
    static void setReadObserver(std::function<void(const std::string& fullPath)> observer);

    virtual void purgeCachedEntries();
    // The pairs of file name and full path found so far.
    const std::unordered_map<std::string, std::string>& getFullPathCache() const { return _fullPathCache; }

    virtual std::string getStringFromFile(const std::string& filename) const;
    virtual Data getDataFromFile(const std::string& filename) const;
    virtual Status getContents(const std::string& filename, ResizableBuffer* buffer) const;
    // The file mapped read-only instead of read (see MappedFile): its pages
    // are read as they are touched. Empty when it is missing, empty or
    // cannot be mapped.
    MappedFile mapFile(const std::string& filename) const;
    // A malloc'd copy of the file (free it with free), or null with *size 0.
    // The mode is accepted for compatibility and not used.
    virtual unsigned char* getFileData(const std::string& filename, const char* mode,
                                       std::int64_t* size) const;
    // One member of a zip archive, malloc'd (free it with free), or null with
    // *size 0 when the archive or member is missing, unreadable or corrupt.
    virtual unsigned char* getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                              std::int64_t* size) const;

    // The full path of a resource, or "" when none is found. Absolute names
    // come back unchanged; relative names that climb out of the search paths
    // with ".." are refused.
    virtual std::string fullPathForFilename(const std::string& filename) const;
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    virtual void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);
    virtual std::string fullPathFromRelativeFile(const std::string& filename,
                                                 const std::string& relativeFile) const;

    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
    virtual const std::vector<std::string>& getSearchResolutionsOrder() const;
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    virtual void addSearchPath(const std::string& path, bool front = false);
    virtual const std::vector<std::string>& getSearchPaths() const;

    // Relative search paths and names resolve under this folder.
    void setDefaultResourceRootPath(const std::string& path);
    const std::string& getDefaultResourceRootPath() const { return _defaultResRootPath; }

    virtual std::string getWritablePath() const = 0;
    virtual void setWritablePath(const std::string& writablePath);

    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify() const;

    virtual ValueMap getValueMapFromFile(const std::string& filename);
    virtual ValueMap getValueMapFromData(const char* filedata, int filesize);
    virtual bool writeToFile(ValueMap& dict, const std::string& fullPath);

    // Writes go through a temporary file beside the target and a rename, so
    // the target is either the old file or the complete new one.
    virtual bool writeStringToFile(const std::string& dataStr, const std::string& fullPath);
    virtual bool writeDataToFile(const Data& data, const std::string& fullPath);
    // Property-list writers (XML). The map writer first drops null values from
    // the caller's map at every depth; values with no property-list form fail
    // the write.
    virtual bool writeValueMapToFile(ValueMap& dict, const std::string& fullPath);
    virtual bool writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath);

    virtual std::string getSuitableFOpen(const std::string& filenameUtf8) const;
    virtual ValueVector getValueVectorFromFile(const std::string& filename) const;

    virtual bool isFileExist(const std::string& filename) const;
    // From the last "." of the last path component, lower-cased; "" without one.
    virtual std::string getFileExtension(const std::string& filePath) const;
    virtual bool isAbsolutePath(const std::string& path) const;
    virtual bool isDirectoryExist(const std::string& dirPath) const;
    virtual bool createDirectory(const std::string& dirPath);
    // Removes the directory and everything below it without following
    // symbolic links. An entry that cannot be removed is logged and the rest
    // still goes; true only when every entry went.
    virtual bool removeDirectory(const std::string& dirPath);
    virtual bool removeFile(const std::string& filepath);
    // The directory and each name are joined with a "/" where one is missing.
    virtual bool renameFile(const std::string& path, const std::string& oldname, const std::string& name);
    virtual bool renameFile(const std::string& oldfullpath, const std::string& newfullpath);
    // 0 for a relative name that is not found, -1 when stat fails.
    virtual std::int64_t getFileSize(const std::string& filepath) const;

    virtual std::string getNewFilename(const std::string& filename) const;

protected:
    FileUtils() = default;

    virtual bool init();
    virtual bool isFileExistInternal(const std::string& filename) const = 0;
    virtual bool isDirectoryExistInternal(const std::string& dirPath) const;
    virtual std::string getPathForFilename(const std::string& filename,
                                           const std::string& resolutionDirectory,
                                           const std::string& searchPath) const;
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                           const std::string& filename) const;
    virtual void valueMapCompact(ValueMap& valueMap);
    virtual void valueVectorCompact(ValueVector& valueVector);
    // Removes one entry (a file, a link or an emptied directory) of a tree
    // that removeDirectory walks; false when it stays.
    virtual bool removeTreeEntry(const std::string& path);

    // The platform subclass, made by getInstance.
    static FileUtils* createPlatformInstance();

    ValueMap _filenameLookupDict;
    std::vector<std::string> _searchResolutionsOrderArray;
    std::vector<std::string> _searchPathArray;
    std::string _defaultResRootPath;
    mutable std::unordered_map<std::string, std::string> _fullPathCache;
    std::string _writablePath;

private:
    // The path to open for a file about to be read (the read observer told),
    // or "" when the name resolves to nothing.
    std::string pathToRead(const std::string& filename) const;

    // The entries as last given to setSearchPaths, re-applied when the
    // resource root changes.
    std::vector<std::string> _requestedSearchPaths;
};

} // namespace ember
