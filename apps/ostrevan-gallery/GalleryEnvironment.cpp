/*
 * Gives the gallery a game that starts from the same place each time. The constructor settles the
 * folders and hands the game its services and screens; resetGame then drops the game's singletons,
 * clears the files of the last run, seeds the random source and, for the arena, starts a local
 * ranking server. A failure leaves its message in _error and returns early. The game is given a
 * raw pointer to _services, so this object must outlive the game's use of it.
 */
#include "GalleryEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "ember/platform/UserDefault.h"
#include "game/app/GameScreens.h"
#include "game/app/LaunchOptions.h"
#include "game/model/GameData.h"
#include "game/model/Language.h"
#include "game/model/GameRandom.h"
#include "game/save/SaveFiles.h"
#include "game/save/UserData.h"
#include "server/admin/Admin.h"
#include "server/http/RankingServer.h"
#include "server/log/ServerLog.h"

namespace {

// The arena's opponents, the same in every run.
constexpr int kOpponents = 4;
constexpr std::uint64_t kOpponentSeed = 7;
// The server's clock stands still (Unix seconds): dates on the screens stay
// the same from run to run.
constexpr std::int64_t kServerTime = 1700000000;

// Set once the arena's server runs and unset at the start of each reset, so a tour without the
// arena never sees an old address.
constexpr const char* kArenaServerVariable = "OSTREVAN_ARENA_SERVER";

} // namespace

GalleryEnvironment::GalleryEnvironment(const std::string& resourceDir, const std::string& workDir)
{
    std::error_code failure;
    // Made absolute so that the paths still hold if the working directory changes. On failure
    // absolute() gives an empty path, hence the test before back(). The slash is needed because
    // folder names are appended directly.
    _resourceRoot = std::filesystem::absolute(resourceDir, failure).string();
    if (!_resourceRoot.empty() && _resourceRoot.back() != '/') _resourceRoot += '/';
    if (failure || !std::filesystem::is_directory(_resourceRoot + "data", failure)) {
        _error = "no generated resources in " + resourceDir;
        return;
    }
    _workDir = std::filesystem::absolute(workDir, failure).string();
    std::filesystem::remove_all(_workDir, failure);
    std::filesystem::create_directories(_workDir, failure);
    if (failure) {
        _error = "cannot make the work folder " + workDir;
        return;
    }
    // The game's folders, as --data-dir points them; the ranking server is
    // local, so no proxy may step in.
    useDataFolder(_workDir);
    ::setenv("no_proxy", "*", 1);
    setGameServices(&_services);
    registerGameScreens();
}

GalleryEnvironment::~GalleryEnvironment()
{
    // The singletons go first, while the server and the services they may use still exist. The
    // services pointer is cleared before _services dies with this object.
    dropGameState();
    _server.reset();
    setGameServices(nullptr);
}

void GalleryEnvironment::dropGameState()
{
    UserData::destroyInstance();
    GameData::destroyInstance();
    ember::UserDefault::destroyInstance();
}

bool GalleryEnvironment::resetGame(std::uint32_t seed, bool arena)
{
    // The singletons and the server must be gone before the folders are deleted: the server's
    // database lies in one of them.
    dropGameState();
    _server.reset();
    ::unsetenv(kArenaServerVariable);
    std::error_code ignored;
    for (const char* folder : {"data", "config", "cache", "server"})
        std::filesystem::remove_all(_workDir + "/" + folder, ignored);

    GameRandom::shared().seed(seed);
    if (arena && !startServer()) return false;

    // Sound goes to the platform's services, which play none.
    GameData* game = GameData::getInstance();
    if (!game->dataTablesLoaded()) {
        _error = "no data tables: " + game->dataTablesError();
        return false;
    }
    // GameData has just been created anew, so the language has to be set again on each reset.
    const LanguageSetup setup = languageSetupFor(_language);
    game->language = setup.language;
    game->localFolder = setup.localFolder;
    game->fontPath = setup.fontPath;
    game->labelOffsetY = setup.labelOffsetY;
    return true;
}

bool GalleryEnvironment::startServer()
{
    const std::string folder = _workDir + "/server";
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    ranking::server::setServerLogEnabled(false);
    ranking::server::ServerOptions options;
    options.databasePath = folder + "/ranking.db";
    options.threads = 2;
    options.logRequests = false;
    options.service.seed = kOpponentSeed;
    options.service.clock = [] { return kServerTime; };
    std::string error;
    // The opponents are written to the database file before the server starts on it. The address
    // is asked of the running server, so the variable comes last.
    if (!ranking::server::seedOpponents(options.databasePath, kOpponents, kOpponentSeed, error)) {
        _error = "cannot seed the ranking server: " + error;
        return false;
    }
    _server = ranking::server::RankingServer::start(options, error);
    if (!_server) {
        _error = "cannot start the ranking server: " + error;
        return false;
    }
    ::setenv(kArenaServerVariable, _server->firstAddress().c_str(), 1);
    return true;
}
