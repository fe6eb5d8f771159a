/*
 * Builds the surroundings for a headless run and takes them down again. The constructor settles
 * the work folder, sends the log there, opens a GL context, points the file and save paths at the
 * run's folders, and then loads the game data. An early return leaves `_ready` false with the
 * reason in `_error`. The destructor undoes this in an order that matters, since game objects, the
 * GL context, the log and the folder depend on one another.
 */
#include "SimEnvironment.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "ember/2d/Director.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/Log.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/linux/HeadlessGLContext.h"
#include "ember/renderer/Configuration.h"
#include "ember/platform/UserDefault.h"
#include "game/model/GameData.h"
#include "game/save/SaveFiles.h"
#include "game/save/UserData.h"

namespace {

// A folder of the run's own; in memory where the machine offers it, since
// every wave stores the battle in progress and every store is synced.
std::string makeTempFolder()
{
    for (const char* base : {"/dev/shm", "/tmp"}) {
        std::string pattern = std::string(base) + "/ostrevan-sim-XXXXXX";
        // mkdtemp makes the folder and writes its real name over the X's, so `pattern` is the
        // finished path. If neither base works, the empty result becomes the constructor's error.
        if (::mkdtemp(pattern.data())) return pattern;
    }
    return {};
}

} // namespace

SimEnvironment::SimEnvironment(const std::string& resourceDir, const std::string& workDir, bool logToFile)
{
    std::error_code failure;
    if (workDir.empty()) {
        _workDir = makeTempFolder();
        _ownsWorkDir = true;
    } else {
        _workDir = std::filesystem::absolute(workDir, failure).string();
        std::filesystem::create_directories(_workDir, failure);
    }
    if (_workDir.empty() || failure) {
        _error = "cannot make a working folder";
        return;
    }
    if (logToFile) {
        const int log = ::open((_workDir + "/game.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            // Text still buffered belongs to the old output and must leave before descriptor 1 is
            // turned to the log. If the log cannot be opened, both log and report stay on standard
            // output.
            std::fflush(stdout);
            _savedStdout = ::dup(STDOUT_FILENO);
            ::dup2(log, STDOUT_FILENO);
            ::close(log);
            // The report stream takes over the saved descriptor, so closing the stream closes that
            // too.
            _report = ::fdopen(_savedStdout, "w");
            if (!_report) _report = stderr;
        }
    }

    ::setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    std::string glError;
    _gl = ember::HeadlessGLContext::create(16, 16, &glError);
    if (_gl && _gl->makeCurrent()) {
        ember::Configuration::getInstance()->gatherGPUInfo();
    } else {
        // A missing context is no error: the run goes on without textures and ready() can still
        // become true.
        _gl.reset();
        ember::log("ostrevan-sim: no GL context (%s); units fight with stand-in sprites", glError.c_str());
    }

    ember::FileUtils* files = ember::FileUtils::getInstance();
    if (!resourceDir.empty()) {
        std::string root = std::filesystem::absolute(resourceDir, failure).string();
        if (root.back() != '/') root += '/';
        files->setDefaultResourceRootPath(root);
    }
    files->setSearchPaths({});
    // Paths looked up under an earlier root must not answer for this one.
    files->purgeCachedEntries();
    // Set before GameData is first asked for below, so that settings and saves are looked for in
    // the run's own folder from the start.
    ember::UserDefault::setConfigDirectory(_workDir + "/config");
    ember::UserDefault::setCacheDirectory(_workDir + "/cache");
    setSaveFolder(_workDir + "/save");

    GameData* game = GameData::getInstance();
    if (!game->dataTablesLoaded()) {
        _error = "no data tables: " + game->dataTablesError();
        return;
    }
    game->bgmOn = false;
    game->seOn = false;
    _ready = true;
}

SimEnvironment::~SimEnvironment()
{
    // The game's singletons go while the paths still point at the run's folder; the paths are
    // reset further down.
    UserData::destroyInstance();
    GameData::destroyInstance();
    ember::PoolManager::getInstance()->getCurrentPool()->clear();
    // Textures, programs and font atlases name objects of this run's GL
    // context: drop them with it, or the next run would use stale names.
    ember::Director::destroyInstance();
    ember::UserDefault::destroyInstance();
    // Comes after the Director's teardown, which may still need the context to free its GL
    // objects.
    _gl.reset();
    ember::UserDefault::setConfigDirectory("");
    ember::UserDefault::setCacheDirectory("");
    setSaveFolder("");
    if (_savedStdout >= 0) {
        std::fflush(stdout);
        // Both streams are emptied before the descriptors change: stdout's rest goes to the log,
        // the report's to the old output.
        std::fflush(_report);
        ::dup2(_savedStdout, STDOUT_FILENO);
        if (_report != stderr) std::fclose(_report);
    }
    // Last, since the log lies in this folder. A folder the caller named is kept.
    if (_ownsWorkDir && !_workDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(_workDir, ignored);
    }
}

void SimEnvironment::newGame()
{
    // The same UserData object is refilled, not replaced, so a pointer taken earlier stays good.
    UserData* user = UserData::getInstance();
    user->clearTempData();
    user->setNewGameData();
}
