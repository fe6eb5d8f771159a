/*
 * Checks the file layer against real files: finding names through search paths and resolution
 * folders, reading and mapping, replacing writes, folder removal, zip members and the platform's
 * own folders. The fixture points a new FileUtils singleton at a new temporary folder, so lists,
 * caches and settings do not carry over from test to test. Files are mostly planted and inspected
 * with plain stream and system-call helpers, which keeps the code under test from vouching for
 * itself. Found names are cached, so a test that wants a changed answer purges first, and one that
 * destroys the singleton must fetch its pointer again.
 */
#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ember/platform/FileUtils.h"
#include "ember/platform/MappedFile.h"
#include "ember/platform/linux/FileUtilsLinux.h"

using namespace ember;

namespace {

// Uses TMPDIR when it is set and not empty, else /tmp. mkdtemp overwrites the X's in place, so the
// pattern string itself ends up holding the folder's real name.
std::string makeTempFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern
        = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/ember-files-XXXXXX";
    char* made = ::mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    return pattern;
}

// Replaces a file that is already there. The search for slashes starts at index 1 to pass over the
// leading one: "/tmp/x/a.txt" makes "/tmp" and then "/tmp/x". The mkdir results are ignored,
// because a folder that exists already is the usual case.
void writeFile(const std::string& path, const std::string& contents)
{
    // Parent folders first, like mkdir -p.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    std::ofstream out(path, std::ios::binary);
    out << contents;
    // A failed ASSERT returns from this helper only, which is why it returns void; the calling
    // test runs on with the failure recorded.
    ASSERT_TRUE(out.good()) << path;
}

// A missing file and an empty one both give "", so a check against "" does not prove that the file
// exists.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

// lstat looks at the entry itself, so a link counts as existing even when its target is gone.
bool exists(const std::string& path)
{
    struct stat info
    {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The names come in the order readdir gives them, which is not sorted. Callers therefore compare
// the count, or a list of a single name. A folder that cannot be opened gives an empty list.
std::vector<std::string> folderEntries(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(path.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
    }
    return names;
}

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnv
{
public:
    // A null value unsets the variable. The name is kept as a pointer and must outlive the object.
    ScopedEnv(const char* name, const char* value) : _name(name)
    {
        // The old value is copied into a string because setenv may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv(name)) _old = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (_old)
            ::setenv(_name, _old->c_str(), 1);
        else
            ::unsetenv(_name);
    }

private:
    const char* _name;
    std::optional<std::string> _old;
};

// Every test gets a fresh instance whose resources and data live in a
// temporary folder.
class FileUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _temp = makeTempFolder();
        _root = _temp + "/res/";
        ::mkdir(_root.c_str(), 0755);
        // Drops an instance left by an earlier test, with its cache and search lists, before a new
        // one is made.
        FileUtils::destroyInstance();
        _files = FileUtils::getInstance();
        ASSERT_NE(_files, nullptr);
        _files->setDefaultResourceRootPath(_root);
        _files->setWritablePath(_temp + "/data/");
    }

    void TearDown() override
    {
        // The test's instance may have been given odd roots and lists, so a new one with default
        // settings removes the temporary folder and is then destroyed in turn.
        FileUtils::destroyInstance();
        FileUtils* cleaner = FileUtils::getInstance();
        if (cleaner != nullptr) cleaner->removeDirectory(_temp);
        FileUtils::destroyInstance();
    }

    std::string _temp;
    std::string _root;
    // Owned by the singleton, not by the fixture: it dangles after destroyInstance() until it is
    // fetched again.
    FileUtils* _files = nullptr;
};

} // namespace

// --- Search lists and resolution ------------------------------------------------

TEST_F(FileUtilsTest, SearchPathsArePrefixedWithTheRootWhichIsAlwaysSearched)
{
    // Relative entries get the root in front and a closing slash, absolute ones the slash alone.
    // The root is not listed here, so it is added at the end.
    _files->setSearchPaths({"a", "b/", "/abs/olute"});
    EXPECT_EQ(_files->getSearchPaths(),
              (std::vector<std::string> {_root + "a/", _root + "b/", "/abs/olute/", _root}));

    // The root listed by the caller keeps its place.
    _files->setSearchPaths({"", "x"});
    EXPECT_EQ(_files->getSearchPaths(), (std::vector<std::string> {_root, _root + "x/"}));

    // The flag puts the new entry ahead of the others, which keep their order.
    _files->addSearchPath("front", true);
    EXPECT_EQ(_files->getSearchPaths().front(), _root + "front/");

    // A new root re-applies the requested entries under it.
    const std::string otherRoot = _temp + "/other";
    // The requested entries are now "front", "" and "x". They are kept as asked for, so each is
    // joined to the new root, and "" stands for the root itself in second place. The root is given
    // without a slash and gets one.
    _files->setDefaultResourceRootPath(otherRoot);
    EXPECT_EQ(_files->getSearchPaths(),
              (std::vector<std::string> {otherRoot + "/front/", otherRoot + "/", otherRoot + "/x/"}));
}

TEST_F(FileUtilsTest, ResolutionOrderAlwaysEndsWithTheEmptyDirectoryUnlessListed)
{
    _files->setSearchResolutionsOrder({"hd"});
    EXPECT_EQ(_files->getSearchResolutionsOrder(), (std::vector<std::string> {"hd/", ""}));
    _files->setSearchResolutionsOrder({"", "hd"});
    EXPECT_EQ(_files->getSearchResolutionsOrder(), (std::vector<std::string> {"", "hd/"}));
    // With the flag set the entry goes to the front, otherwise to the end. "ld/" has its slash
    // already and gets no second one.
    _files->addSearchResolutionsOrder("sd", true);
    _files->addSearchResolutionsOrder("ld/");
    EXPECT_EQ(_files->getSearchResolutionsOrder(), (std::vector<std::string> {"sd/", "", "hd/", "ld/"}));
}

TEST_F(FileUtilsTest, SearchPathsAreTheOuterLoopAndResolutionsTheInner)
{
    // The resolution folder goes between the file's own folder and its name: "res/hd/", "ui/",
    // "ipad/" and "a.png" make the first candidate. Each search path is tried with both
    // resolutions before the next path has its turn.
    _files->setSearchPaths({"res/hd", ""});
    _files->setSearchResolutionsOrder({"ipad", ""});
    // Expected winners, best first: removing each reveals the next.
    const std::vector<std::string> candidates = {
        _root + "res/hd/ui/ipad/a.png",
        _root + "res/hd/ui/a.png",
        _root + "ui/ipad/a.png",
        _root + "ui/a.png",
    };
    for (const auto& path : candidates) writeFile(path, "x");

    for (const auto& expected : candidates) {
        // Without the purge the lookup would return the winner deleted in the pass before.
        _files->purgeCachedEntries();
        EXPECT_EQ(_files->fullPathForFilename("ui/a.png"), expected);
        ASSERT_EQ(::unlink(expected.c_str()), 0);
    }
    _files->purgeCachedEntries();
    EXPECT_EQ(_files->fullPathForFilename("ui/a.png"), "");
    EXPECT_FALSE(_files->isFileExist("ui/a.png"));
}

TEST_F(FileUtilsTest, AnswersAreCachedUntilPurged)
{
    writeFile(_root + "a.png", "sd");
    EXPECT_EQ(_files->fullPathForFilename("a.png"), _root + "a.png");

    // A better resolution added later does not disturb the cached answer.
    writeFile(_root + "hd/a.png", "hd");
    _files->addSearchResolutionsOrder("hd", true);
    EXPECT_EQ(_files->fullPathForFilename("a.png"), _root + "a.png");
    ::unlink((_root + "a.png").c_str());
    EXPECT_EQ(_files->fullPathForFilename("a.png"), _root + "a.png") << "cache hits touch no disk";

    _files->purgeCachedEntries();
    EXPECT_EQ(_files->fullPathForFilename("a.png"), _root + "hd/a.png");

    // Failures are not cached.
    EXPECT_EQ(_files->fullPathForFilename("late.png"), "");
    // No purge comes between the two lookups, so a stored failure would show here as an empty
    // second answer.
    writeFile(_root + "late.png", "x");
    EXPECT_EQ(_files->fullPathForFilename("late.png"), _root + "late.png");
}

TEST_F(FileUtilsTest, AbsoluteNamesComeBackUnchanged)
{
    // An absolute name is passed through without asking the disk, so a path that comes back does
    // not prove that the file exists; isFileExist does look.
    const std::string missing = _temp + "/nowhere.png";
    EXPECT_EQ(_files->fullPathForFilename(missing), missing);
    EXPECT_FALSE(_files->isFileExist(missing));
    EXPECT_TRUE(_files->isFileExist(_temp)) << "a directory exists too";
    EXPECT_EQ(_files->fullPathForFilename(""), "");
    EXPECT_FALSE(_files->isAbsolutePath(""));
    EXPECT_FALSE(_files->isAbsolutePath("a/b"));
    EXPECT_TRUE(_files->isAbsolutePath("/a"));
}

TEST_F(FileUtilsTest, NamesThatClimbOutOfTheResourcesAreRefused)
{
    // The file lies one level above the resource root and really exists, so an empty answer comes
    // from the refusal and not from a file that is not there.
    writeFile(_temp + "/secret.txt", "secret");
    writeFile(_root + "sub/ok.txt", "ok");

    EXPECT_EQ(_files->fullPathForFilename("../secret.txt"), "");
    // One level down and two up ends above the root, although the name starts with a folder inside
    // it.
    EXPECT_EQ(_files->fullPathForFilename("sub/../../secret.txt"), "");
    EXPECT_EQ(_files->getStringFromFile("../secret.txt"), "");
    EXPECT_FALSE(_files->isDirectoryExist(".."));
    // Going down and back up again stays inside.
    EXPECT_EQ(_files->getStringFromFile("sub/../sub/ok.txt"), "ok");

    // A lookup dictionary is data too.
    _files->setFilenameLookupDictionary(ValueMap {{"innocent.txt", Value("../secret.txt")}});
    // The renamed target has to pass the same check as a name the caller gives directly.
    EXPECT_EQ(_files->fullPathForFilename("innocent.txt"), "");
}

TEST_F(FileUtilsTest, LookupDictionaryRenamesAndCachesUnderTheRequestedName)
{
    writeFile(_root + "new.png", "x");
    _files->setFilenameLookupDictionary(ValueMap {{"old.png", Value("new.png")}});
    EXPECT_EQ(_files->getNewFilename("old.png"), "new.png");
    EXPECT_EQ(_files->getNewFilename("other.png"), "other.png");
    EXPECT_EQ(_files->fullPathForFilename("old.png"), _root + "new.png");
    ::unlink((_root + "new.png").c_str());
    // The cache holds the found path under "old.png", the name that was asked for, so the answer
    // outlives the deleted file.
    EXPECT_EQ(_files->fullPathForFilename("old.png"), _root + "new.png");

    // The renamed name is joined to the folder part of the second argument as plain text; no such
    // file exists here. A second argument without a folder adds nothing.
    EXPECT_EQ(_files->fullPathFromRelativeFile("old.png", "dir/a.plist"), "dir/new.png");
    EXPECT_EQ(_files->fullPathFromRelativeFile("b.png", "a.plist"), "b.png");
}

TEST_F(FileUtilsTest, LookupDictionaryFileNeedsVersionOne)
{
    writeFile(_root + "target.png", "x");
    // Version 2 goes first: its file must be ignored, so the alias finds nothing. As failures are
    // not cached, the same lookup can succeed in the second pass, once version 1 has overwritten
    // the file. The other order would leave the alias known and prove nothing.
    for (const int version : {2, 1}) {
        ValueMap file {
            {"metadata", Value(ValueMap {{"version", Value(version)}})},
            {"filenames", Value(ValueMap {{"alias.png", Value("target.png")}})},
        };
        ASSERT_TRUE(_files->writeValueMapToFile(file, _root + "lookup.plist"));
        _files->loadFilenameLookupDictionaryFromFile("lookup.plist");
        EXPECT_EQ(_files->fullPathForFilename("alias.png"), version == 1 ? _root + "target.png" : "");
    }
}

// --- Reading --------------------------------------------------------------------

TEST_F(FileUtilsTest, StatusCodesTellFailuresApart)
{
    writeFile(_root + "ok.bin", "abc");
    ::mkdir((_root + "folder").c_str(), 0755);
    struct Case
    {
        std::string name;
        FileUtils::Status status;
    } cases[] = {
        {"ok.bin", FileUtils::Status::OK},
        {"", FileUtils::Status::NOT_EXISTS},
        {"missing.bin", FileUtils::Status::NOT_EXISTS},
        {_temp + "/missing.bin", FileUtils::Status::OPEN_FAILED},
        {"folder", FileUtils::Status::OPEN_FAILED},
    };
    // A missing relative name already fails in the lookup and gives NOT_EXISTS. A missing absolute
    // name passes the lookup unchanged and fails only when it is opened, hence OPEN_FAILED. The
    // folder is found by the lookup too, but is refused as a file.
    for (const auto& c : cases) {
        std::string text = "stale";
        ResizableBufferAdapter<std::string> buffer(&text);
        EXPECT_EQ(_files->getContents(c.name, &buffer), c.status) << c.name;
        if (c.status == FileUtils::Status::OK) {
            EXPECT_EQ(text, "abc");
        }
    }
}

TEST_F(FileUtilsTest, ReadsWholeFilesIntoEveryKindOfTarget)
{
    // The explicit length keeps the zero byte and what follows it; built from the bare literal,
    // the string would end after "a".
    const std::string bytes("a\0b\xff", 4);
    writeFile(_root + "blob.bin", bytes);
    writeFile(_root + "empty.bin", "");

    EXPECT_EQ(_files->getStringFromFile("blob.bin"), bytes);
    const Data data = _files->getDataFromFile("blob.bin");
    ASSERT_EQ(data.getSize(), 4);
    EXPECT_EQ(std::memcmp(data.getBytes(), bytes.data(), 4), 0);

    std::int64_t size = -1;
    unsigned char* raw = _files->getFileData("blob.bin", "rb", &size);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(std::memcmp(raw, bytes.data(), 4), 0);
    // The caller owns the returned block and must release it with free, not delete.
    std::free(raw);

    // A failed read also resets the size, which still held 4 from the read before.
    EXPECT_EQ(_files->getFileData("missing.bin", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(_files->getStringFromFile("empty.bin"), "");
    // An empty file and a missing one both come back as null Data, so this call alone cannot tell
    // them apart.
    EXPECT_TRUE(_files->getDataFromFile("empty.bin").isNull());
    EXPECT_TRUE(_files->getDataFromFile("missing.bin").isNull());

    MappedFile mapped = _files->mapFile("blob.bin");
    ASSERT_EQ(mapped.size(), 4u);
    EXPECT_EQ(std::memcmp(mapped.bytes(), bytes.data(), 4), 0);
    // A moved mapping keeps its bytes; the one moved from is empty.
    const MappedFile moved = std::move(mapped);
    EXPECT_TRUE(mapped.empty());
    EXPECT_EQ(std::memcmp(moved.bytes(), bytes.data(), 4), 0);
    EXPECT_TRUE(_files->mapFile("empty.bin").empty());
    EXPECT_TRUE(_files->mapFile("missing.bin").empty());
    EXPECT_TRUE(_files->mapFile("").empty());
}

// What is no regular file is never read or mapped, and a FIFO is refused
// without waiting for a writer (a picture or font named by a FIFO would
// block the loader or the main thread for ever).
TEST_F(FileUtilsTest, OnlyRegularFilesAreReadOrMappedAndNothingWaits)
{
    const std::string fifo = _root + "pipe.ttf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::mkdir((_root + "folder.ttf").c_str(), 0755);
    // Answers true only if every one of these is refused; the chain stops at the first that is
    // not. It covers a FIFO, a folder, devices and a /proc file, whose reported size is 0.
    auto refusedEach = [this, &fifo] {
        Data data;
        ResizableBufferAdapter<Data> buffer(&data);
        return MappedFile::map(fifo).empty() && _files->mapFile("pipe.ttf").empty() &&
               MappedFile::map(_root + "folder.ttf").empty() && MappedFile::map("/dev/null").empty() &&
               MappedFile::map("/proc/self/status").empty() &&
               _files->getContents("pipe.ttf", &buffer) == FileUtils::Status::OPEN_FAILED &&
               _files->getContents("/dev/zero", &buffer) == FileUtils::Status::OPEN_FAILED &&
               _files->getDataFromFile("pipe.ttf").isNull();
    };
    // The checks run on a second thread, so that the test can notice when one of them blocks.
    std::future<bool> mapped = std::async(std::launch::async, refusedEach);
    // A hang guard only: a blocked opening is released by a writer, and the
    // test fails.
    if (mapped.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        // A non-blocking open for writing fails at once when no reader is waiting, so this rescue
        // cannot hang itself. When a reader is stuck, it succeeds and lets that reader's open
        // return.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        ADD_FAILURE() << "reading or mapping a FIFO waited for a writer";
    }
    // get() waits for the thread to finish, so the local names it refers to are still alive while
    // it runs.
    EXPECT_TRUE(mapped.get());
}

TEST_F(FileUtilsTest, TheReadObserverHearsEveryFileRead)
{
    writeFile(_root + "a.txt", "a");
    writeFile(_root + "list.plist", "<plist><dict/></plist>");
    std::vector<std::string> read;
    // The observer is static and refers to a local vector, so it has to be taken out again before
    // the test returns.
    FileUtils::setReadObserver([&read](const std::string& path) { read.push_back(path); });
    _files->getStringFromFile("a.txt");
    _files->getDataFromFile("a.txt");
    _files->getValueMapFromFile("list.plist");
    _files->mapFile("a.txt");
    // Nothing is read of a file that is not there, nor by a lookup.
    _files->getStringFromFile("missing.txt");
    _files->isFileExist("a.txt");
    FileUtils::setReadObserver({});
    _files->getStringFromFile("a.txt");
    // Four entries for four successful reads: as string, as data, as property list and by mapping.
    // The repeated reads of "a.txt" show that found paths are cached but contents are not. The
    // read after the observer was removed is missing from the list.
    EXPECT_EQ(read, (std::vector<std::string> {_root + "a.txt", _root + "a.txt", _root + "list.plist", _root + "a.txt"}));
}

TEST(FileUtilsBuffers, DataTargetTakesExactlyTheAskedSizeWithZeroedGrowth)
{
    Data data;
    ResizableBufferAdapter<Data> buffer(&data);
    buffer.resize(8);
    ASSERT_EQ(data.getSize(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(data.getBytes()[i], 0);
    std::memset(buffer.buffer(), 7, 8);
    // Shrinking to 3 keeps the sevens at indexes 0 to 2. Growing to 5 must then clear indexes 3
    // and 4, although sevens stood there before.
    buffer.resize(3);
    EXPECT_EQ(data.getSize(), 3);
    buffer.resize(5);
    EXPECT_EQ(data.getBytes()[2], 7);
    EXPECT_EQ(data.getBytes()[3], 0);
    buffer.resize(0);
    EXPECT_TRUE(data.isNull());
    EXPECT_EQ(buffer.buffer(), nullptr);

    std::string text;
    ResizableBufferAdapter<std::string> textBuffer(&text);
    // An empty string gives a null buffer too, not a pointer to its terminator, so both kinds of
    // target behave alike.
    EXPECT_EQ(textBuffer.buffer(), nullptr);
    textBuffer.resize(2);
    EXPECT_EQ(text, std::string(2, '\0'));
}

// Kernel attribute files report a size of a page and deliver a few bytes:
// a real short read.
TEST_F(FileUtilsTest, ShortReadKeepsOnlyTheBytesRead)
{
    const char* candidates[] = {"/sys/devices/system/cpu/online", "/sys/devices/system/cpu/possible",
                                "/sys/kernel/mm/transparent_hugepage/enabled"};
    std::string path;
    // Takes the first file whose reported size is larger than what a plain read delivers. Which of
    // them exist depends on the kernel and the machine, so the test is skipped when none fits.
    for (const char* candidate : candidates) {
        struct stat info
        {};
        if (::stat(candidate, &info) == 0 && info.st_size > 0
            && readFile(candidate).size() < size_t(info.st_size)) {
            path = candidate;
            break;
        }
    }
    if (path.empty()) GTEST_SKIP() << "no short-reading file in /sys here";

    const std::string expected = readFile(path);
    Data data;
    ResizableBufferAdapter<Data> buffer(&data);
    // The status reports the short read, yet the buffer is cut to the bytes that did arrive
    // instead of keeping a zeroed tail.
    EXPECT_EQ(_files->getContents(path, &buffer), FileUtils::Status::READ_FAILED);
    ASSERT_EQ(data.getSize(), std::int64_t(expected.size()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.getBytes()), expected.size()), expected);
    // The string reader gives no status and hands back the bytes it got, so its caller cannot see
    // that the read was short.
    EXPECT_EQ(_files->getStringFromFile(path), expected);
}

// --- Writing --------------------------------------------------------------------

TEST_F(FileUtilsTest, WritesReplaceFilesWholeAndLeaveNoTemporaries)
{
    const std::string folder = _temp + "/w";
    ::mkdir(folder.c_str(), 0755);
    const std::string path = folder + "/save.txt";

    EXPECT_TRUE(_files->writeStringToFile("first", path));
    EXPECT_EQ(readFile(path), "first");
    ::chmod(path.c_str(), 0640);

    Data data;
    // Seven bytes, without the literal's terminator.
    data.copy(reinterpret_cast<const unsigned char*>("second!"), 7);
    EXPECT_TRUE(_files->writeDataToFile(data, path));
    EXPECT_EQ(readFile(path), "second!");
    struct stat info
    {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask leaves out the file type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the replaced file keeps its permissions";

    EXPECT_TRUE(_files->writeDataToFile(Data(), folder + "/empty.txt"));
    EXPECT_EQ(readFile(folder + "/empty.txt"), "");
    // Just save.txt and empty.txt; a temporary left by one of the three writes would raise the
    // count.
    EXPECT_EQ(folderEntries(folder).size(), 2u);

    // Writing does not create missing folders; that is left to createDirectory.
    EXPECT_FALSE(_files->writeStringToFile("x", _temp + "/no/such/folder/file.txt"));
    EXPECT_FALSE(_files->writeStringToFile("x", folder)) << "a directory is not replaced";
    EXPECT_FALSE(_files->writeStringToFile("x", ""));
}

TEST_F(FileUtilsTest, FailedWriteLeavesTheOldFile)
{
    const std::string folder = _temp + "/w";
    const std::string path = folder + "/save.txt";
    writeFile(path, "precious");

    // A file-size limit makes the write fail part-way, as a full disk would.
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    small.rlim_cur = 1024;
    // By default the signal sent for passing the limit ends the process; ignored, it lets the
    // write return an error. The 64 KiB written below are well past the limit of 1024 bytes.
    auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is only stored here and checked after the limit is restored, because the limit
    // holds for the whole process, the test's own output files included.
    const bool written = _files->writeStringToFile(std::string(64 * 1024, 'x'), path);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(path), "precious");
    EXPECT_EQ(folderEntries(folder), std::vector<std::string> {"save.txt"}) << "the temporary is gone";
}

TEST_F(FileUtilsTest, WriteIntoReadOnlyFolderFailsAndKeepsTheOldFile)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    const std::string folder = _temp + "/ro";
    writeFile(folder + "/save.txt", "old");
    ::chmod(folder.c_str(), 0555);
    // A replacing write needs a new entry in the folder, so the folder's permissions decide, not
    // those of save.txt. They are restored right after, since TearDown has to empty the folder.
    EXPECT_FALSE(_files->writeStringToFile("new", folder + "/save.txt"));
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(readFile(folder + "/save.txt"), "old");
}

TEST_F(FileUtilsTest, ValueMapWriterDropsNullsFromTheCallersMapAndReadsBack)
{
    // Nulls stand at the top level, in a nested map, in a list and in a list inside that list. The
    // list {1, null, {null, 2}} becomes {1, {2}}, which gives the sizes 2 and 1 checked below.
    ValueMap map {
        {"name", Value("hero")},
        {"gone", Value()},
        {"nested", Value(ValueMap {{"keep", Value(3)}, {"drop", Value()}})},
        {"list", Value(ValueVector {Value(1), Value(), Value(ValueVector {Value(), Value(2)})})},
    };
    const std::string path = _temp + "/map.plist";
    ASSERT_TRUE(_files->writeToFile(map, path));

    // The caller's own map is changed by the write, so one that still needs its null entries has
    // to pass a copy.
    EXPECT_EQ(map.count("gone"), 0u);
    EXPECT_EQ(map["nested"].asValueMap().count("drop"), 0u);
    ASSERT_EQ(map["list"].asValueVector().size(), 2u);
    EXPECT_EQ(map["list"].asValueVector()[1].asValueVector().size(), 1u);

    ValueMap read = _files->getValueMapFromFile(path);
    EXPECT_EQ(read.size(), 3u);
    EXPECT_EQ(read["name"].asString(), "hero");
    EXPECT_EQ(read["nested"].asValueMap().at("keep").asInt(), 3);
    EXPECT_EQ(read["list"].asValueVector()[1].asValueVector()[0].asInt(), 2);
}

TEST_F(FileUtilsTest, UnwritableValuesFailTheWriteAndKeepTheOldFile)
{
    const std::string path = _temp + "/values.plist";
    writeFile(path, "old");
    ValueMap withIntKeys {{"table", Value(ValueMapIntKey {{1, Value(2)}})}};
    EXPECT_FALSE(_files->writeValueMapToFile(withIntKeys, path));
    // Unlike writeToFile above, this writer does not drop nulls: one null element fails the whole
    // write.
    EXPECT_FALSE(_files->writeValueVectorToFile(ValueVector {Value(1), Value()}, path));
    EXPECT_EQ(readFile(path), "old");

    ASSERT_TRUE(_files->writeValueVectorToFile(ValueVector {Value(1), Value("two")}, path));
    const ValueVector read = _files->getValueVectorFromFile(path);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].asString(), "two");
    EXPECT_TRUE(_files->getValueVectorFromFile("missing.plist").empty());
    // Reading with the wrong kind of root gives an empty container, the same answer as for a
    // missing file.
    EXPECT_TRUE(_files->getValueMapFromFile(path).empty()) << "an array is not a dictionary";
    EXPECT_TRUE(_files->getValueMapFromFile("missing.plist").empty());
}

// --- Questions and changes ------------------------------------------------------

TEST(FileUtilsNames, ExtensionComesFromTheLastComponent)
{
    FileUtils* files = FileUtils::getInstance();
    ASSERT_NE(files, nullptr);
    const struct
    {
        const char* path;
        const char* extension;
    } cases[] = {
        {"Dir/Name.PNG", ".png"},   {"noext", ""},      {"a.b/c", ""},          {"archive.tar.GZ", ".gz"},
        {"/abs/x.Plist", ".plist"}, {"trailing.", "."}, {".hidden", ".hidden"}, {"", ""},
    };
    // The last dot of the last component counts, and the result is in lower case: "archive.tar.GZ"
    // gives ".gz", while the dot in "a.b/c" belongs to a folder. A closing dot gives "." and a
    // name that starts with its only dot is all extension.
    for (const auto& c : cases) EXPECT_EQ(files->getFileExtension(c.path), c.extension) << c.path;
}

TEST_F(FileUtilsTest, RenameJoinsTheFolderAndNames)
{
    const std::string folder = _temp + "/r";
    writeFile(folder + "/a", "1");
    EXPECT_TRUE(_files->renameFile(folder, "a", "b"));
    EXPECT_EQ(readFile(folder + "/b"), "1");
    // The folder may come with or without its closing slash; the form with two arguments takes
    // whole paths instead.
    EXPECT_TRUE(_files->renameFile(folder + "/", "b", "c"));
    EXPECT_EQ(readFile(folder + "/c"), "1");
    EXPECT_FALSE(_files->renameFile(folder, "missing", "d"));
    EXPECT_TRUE(_files->renameFile(folder + "/c", folder + "/e"));
    EXPECT_EQ(folderEntries(folder), std::vector<std::string> {"e"});
    EXPECT_TRUE(_files->removeFile(folder + "/e"));
    // Removing what is already gone counts as a failure.
    EXPECT_FALSE(_files->removeFile(folder + "/e"));
}

TEST_F(FileUtilsTest, FileSizeOfFoundMissingAndAbsolutePaths)
{
    writeFile(_root + "five.txt", "12345");
    EXPECT_EQ(_files->getFileSize("five.txt"), 5);
    EXPECT_EQ(_files->getFileSize(_root + "five.txt"), 5);
    // A relative name that is not found gives 0, the same as an empty file. An absolute name
    // passes the lookup unchanged, fails only when its size is asked for, and gives -1.
    EXPECT_EQ(_files->getFileSize("missing.txt"), 0);
    EXPECT_EQ(_files->getFileSize(_temp + "/missing.txt"), -1);
}

TEST_F(FileUtilsTest, DirectoriesAreCreatedFoundAndRemoved)
{
    const std::string deep = _temp + "/d/e/f";
    // All three missing levels are made by one call.
    EXPECT_TRUE(_files->createDirectory(deep));
    EXPECT_TRUE(_files->isDirectoryExist(deep));
    EXPECT_TRUE(_files->createDirectory(deep + "/")) << "existing folders are fine";
    writeFile(_temp + "/plain", "x");
    // A plain file stands where a parent folder would be needed, and it is not replaced.
    EXPECT_FALSE(_files->createDirectory(_temp + "/plain/sub"));
    EXPECT_FALSE(_files->isDirectoryExist(_temp + "/plain"));

    // Relative folders are looked for in the resources.
    ::mkdir((_root + "ui").c_str(), 0755);
    EXPECT_TRUE(_files->isDirectoryExist("ui"));
    EXPECT_FALSE(_files->isDirectoryExist("nope"));

    // Removal empties the tree but never follows a link out of it.
    writeFile(_temp + "/outside/keep.txt", "keep");
    writeFile(deep + "/file.txt", "x");
    ASSERT_EQ(::symlink((_temp + "/outside").c_str(), (_temp + "/d/link").c_str()), 0);
    // With the closing slash the system would follow the link to the folder outside, so the slash
    // must not hide that this is a link.
    EXPECT_FALSE(_files->removeDirectory(_temp + "/d/link/")) << "a link is not a directory";
    EXPECT_EQ(readFile(_temp + "/outside/keep.txt"), "keep");
    // The tree still holds the link. The link itself is removed, and the file behind it must
    // survive.
    EXPECT_TRUE(_files->removeDirectory(_temp + "/d/"));
    EXPECT_FALSE(exists(_temp + "/d"));
    EXPECT_EQ(readFile(_temp + "/outside/keep.txt"), "keep");

    EXPECT_FALSE(_files->removeDirectory(""));
    // The folder is gone by now, and removing a missing folder is a failure, unlike creating one
    // that exists.
    EXPECT_FALSE(_files->removeDirectory(_temp + "/d"));
    EXPECT_FALSE(_files->removeDirectory(_temp + "/plain")) << "a file is not a directory";
    EXPECT_TRUE(exists(_temp + "/plain"));
}

namespace {

// File utilities whose removal of one entry fails, as a file on a read-only
// mount or held by the system would; root removes whatever permissions say.
class OneEntryResists : public FileUtilsLinux
{
public:
    // The path is compared as plain text, so it must be spelt just as the removal builds it, with
    // single slashes between the parts.
    explicit OneEntryResists(std::string resisting) : _resisting(std::move(resisting)) {}

protected:
    bool removeTreeEntry(const std::string& path) override
    {
        // For the resisting path the real removal is not even called, so the entry stays on disk
        // untouched.
        return path != _resisting && FileUtilsLinux::removeTreeEntry(path);
    }

private:
    std::string _resisting;
};

} // namespace

TEST_F(FileUtilsTest, RemovingATreeGoesOnPastAnEntryThatStaysAndSaysSomethingStayed)
{
    const std::string tree = _temp + "/tree";
    for (const char* name : {"a.txt", "s0/b.txt", "s1/deeper/c.txt", "s2/d.txt", "s2/stays.txt", "s2/e.txt",
                             "s3/f.txt", "z.txt"})
        writeFile(tree + "/" + name, name);
    ::mkdir((tree + "/empty").c_str(), 0755);
    writeFile(_temp + "/outside/keep.txt", "keep");
    ASSERT_EQ(::symlink((_temp + "/outside").c_str(), (tree + "/s3/link").c_str()), 0);

    // A separate object beside the singleton; _files stays usable for the complete removal at the
    // end.
    OneEntryResists files(tree + "/s2/stays.txt");
    // The failure messages go to standard output and are collected there. The capture ends before
    // the checks, so that their own output is not swallowed.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(files.removeDirectory(tree + "/"));
    const std::string said = testing::internal::GetCapturedStdout();

    // What stays is the resisting file and the folders that hold it.
    EXPECT_EQ(folderEntries(tree), (std::vector<std::string>{"s2"}));
    EXPECT_EQ(folderEntries(tree + "/s2"), (std::vector<std::string>{"stays.txt"}));
    EXPECT_EQ(readFile(_temp + "/outside/keep.txt"), "keep") << "the link went, not what it points to";
    // The folders are reported too, because a folder that still holds something cannot be removed.
    // The space after the name makes each match exact: a message about "tree/s2" does not count as
    // one about "tree".
    for (const std::string& stayed : {tree + "/s2/stays.txt", tree + "/s2", tree})
        EXPECT_NE(said.find("Fail to remove: " + stayed + " "), std::string::npos) << said;

    // With nothing resisting, the rest goes and the answer is true.
    EXPECT_TRUE(_files->removeDirectory(tree));
    EXPECT_FALSE(exists(tree));
}

// --- Zip members ----------------------------------------------------------------

namespace {

// Method 0 stores the bytes as they are; any other method compresses at the default level. A
// failed ASSERT ends only this helper, not the calling test.
void addMember(zipFile zip, const char* name, const std::string& contents, int method)
{
    zip_fileinfo info {};
    ASSERT_EQ(zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, method,
                                  method == 0 ? 0 : Z_DEFAULT_COMPRESSION),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, contents.data(), unsigned(contents.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
}

} // namespace

TEST_F(FileUtilsTest, ZipMembersAreReadWholeOrNotAtAll)
{
    const std::string archive = _temp + "/pack.zip";
    const std::string text(5000, 'q');
    // This member is stored uncompressed, so its text can be found in the archive's bytes and
    // damaged there later.
    const std::string stored = "STORED-MEMBER-CONTENTS";
    zipFile zip = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    addMember(zip, "dir/Text.txt", text, Z_DEFLATED);
    addMember(zip, "stored.bin", stored, 0);
    addMember(zip, "empty", "", 0);
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);

    std::int64_t size = -1;
    unsigned char* bytes = _files->getFileDataFromZip(archive, "dir/Text.txt", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), std::size_t(size)), text);
    std::free(bytes);

    bytes = _files->getFileDataFromZip(archive, "empty", &size);
    // An empty member gives a block that is not null, which sets it apart from a failure, where
    // the pointer is null and the size is also 0. The block still has to be freed.
    EXPECT_NE(bytes, nullptr);
    EXPECT_EQ(size, 0);
    std::free(bytes);

    const struct
    {
        std::string archive;
        const char* member;
    } failures[] = {{archive, "dir/text.txt"},
                    {archive, "absent"},
                    {_temp + "/none.zip", "stored.bin"},
                    {"", "stored.bin"}};
    for (const auto& f : failures) {
        // Starting from -1 proves that the failing call itself writes the 0.
        size = -1;
        EXPECT_EQ(_files->getFileDataFromZip(f.archive, f.member, &size), nullptr) << f.member;
        EXPECT_EQ(size, 0);
    }

    // A damaged member fails its checksum and is refused.
    std::string packed = readFile(archive);
    const std::size_t at = packed.find(stored);
    ASSERT_NE(at, std::string::npos);
    // One changed byte keeps all lengths and offsets valid, so the member still opens and only its
    // recorded checksum can give the damage away.
    packed[at] = 'X';
    writeFile(archive, packed);
    size = -1;
    EXPECT_EQ(_files->getFileDataFromZip(archive, "stored.bin", &size), nullptr);
    EXPECT_EQ(size, 0);
}

// --- Platform folders -------------------------------------------------------------

TEST_F(FileUtilsTest, WritablePathFollowsTheOverrideThenTheEnvironment)
{
    EXPECT_EQ(_files->getWritablePath(), _temp + "/data/");
    _files->setWritablePath(_temp + "/exact");
    EXPECT_EQ(_files->getWritablePath(), _temp + "/exact") << "no slash is added to a chosen path";
    // An empty path takes the override back, and the environment decides from here on.
    _files->setWritablePath("");

    {
        ScopedEnv data("EMBER_DATA_DIR", (_temp + "/env-data").c_str());
        // The value is used as the folder itself, with a slash added, and asking for the path also
        // creates the folder.
        EXPECT_EQ(_files->getWritablePath(), _temp + "/env-data/");
        EXPECT_TRUE(_files->isDirectoryExist(_temp + "/env-data"));
    }
    // Must stay unset to the end of the test, since it would win over the two settings tried next.
    ScopedEnv noData("EMBER_DATA_DIR", nullptr);
    {
        // Shared by all of the user's programs, so a folder of the program's own is added below
        // it, unlike with EMBER_DATA_DIR.
        ScopedEnv xdg("XDG_DATA_HOME", (_temp + "/xdg").c_str());
        EXPECT_EQ(_files->getWritablePath(), _temp + "/xdg/ostrevan/");
        EXPECT_TRUE(_files->isDirectoryExist(_temp + "/xdg/ostrevan"));
    }
    // Only an absolute path is accepted here, so the search moves on to HOME.
    ScopedEnv relativeXdg("XDG_DATA_HOME", "relative/ignored");
    ScopedEnv home("HOME", (_temp + "/home").c_str());
    EXPECT_EQ(_files->getWritablePath(), _temp + "/home/.local/share/ostrevan/");
    EXPECT_TRUE(_files->isDirectoryExist(_temp + "/home/.local/share/ostrevan"));
}

TEST_F(FileUtilsTest, ResourceRootComesFromTheEnvironmentAtCreation)
{
    writeFile(_temp + "/envres/a.txt", "from env");
    FileUtils::destroyInstance();
    {
        // The variable needs to be set only while the instance is made; the checks below run after
        // it is restored and still see the root taken then.
        ScopedEnv resources("EMBER_RESOURCE_DIR", (_temp + "/envres").c_str());
        _files = FileUtils::getInstance();
    }
    ASSERT_NE(_files, nullptr);
    EXPECT_EQ(_files->getDefaultResourceRootPath(), _temp + "/envres/");
    EXPECT_EQ(_files->getSearchPaths(), std::vector<std::string> {_temp + "/envres/"});
    EXPECT_EQ(_files->getStringFromFile("a.txt"), "from env");

    // Without it the root is the Resources folder beside the executable.
    FileUtils::destroyInstance();
    ScopedEnv none("EMBER_RESOURCE_DIR", nullptr);
    // destroyInstance() has made the old pointer invalid, so it is fetched again.
    _files = FileUtils::getInstance();
    const std::string root = _files->getDefaultResourceRootPath();
    // Has to stop the test when the root is too short, because the unsigned subtraction below
    // would wrap round.
    ASSERT_GE(root.size(), std::strlen("/Resources/"));
    EXPECT_EQ(root.substr(root.size() - std::strlen("/Resources/")), "/Resources/");
    EXPECT_EQ(root[0], '/');
}
