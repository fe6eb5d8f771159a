// Helpers of the arena client's tests: a screen that records what the client
// calls on it, a scripted HTTP server on 127.0.0.1, and a fixture that
// drives the director's scheduler (which carries the replies back) until
// what a test waits for has happened, within a time limit.
#pragma once

#include <httplib.h>
// The resolver's compatibility header, which httplib pulls in, defines DELETE.
#undef DELETE

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../SaveTestSupport.h"
#include "ember/2d/Layer.h"
#include "game/arena/ArenaListeners.h"
#include "server/http/RankingServer.h"

namespace arenatest {

using namespace std::chrono_literals;

// A port on 127.0.0.1 that nothing listens on: a request there fails at once.
int closedPort();

// A port on 127.0.0.1 that takes connections and never answers: a request
// there waits for its reply until the HTTP client gives up or ends (a test's
// end ends it), and every request after it waits behind it.
class SilentPort
{
public:
    SilentPort();
    ~SilentPort();
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = -1;
};

// An arena screen and a battle screen in one, writing down each call.
class RecordingScreen : public ember::Layer, public ArenaScreenListener, public ArenaBattleListener
{
public:
    std::vector<std::string> calls;
    ArenaStandingView standing;

    void showServerClosed() override { calls.push_back("showServerClosed"); }
    void startRegistration() override { calls.push_back("startRegistration"); }
    void showIdentity() override { calls.push_back("showIdentity"); }
    void drawArenaEnterCount() override { calls.push_back("drawArenaEnterCount"); }
    void onAccountCreated() override { calls.push_back("onAccountCreated"); }
    void onNicknameTaken() override { calls.push_back("onNicknameTaken"); }
    void onAccountCreateFailed() override { calls.push_back("onAccountCreateFailed"); }
    void showStanding(const ArenaStandingView& view) override
    {
        standing = view;
        calls.push_back("showStanding");
    }
    void showErrorAndLeave(std::int32_t textId) override
    {
        calls.push_back("showErrorAndLeave " + std::to_string(textId));
    }
    void showBestList() override { calls.push_back("showBestList"); }
    void appendRankRows() override { calls.push_back("appendRankRows"); }
    void hideLoadingLabel() override { calls.push_back("hideLoadingLabel"); }
    void showHistory() override { calls.push_back("showHistory"); }
    void showPlayerInfo() override { calls.push_back("showPlayerInfo"); }
    void onOpponentReady() override { calls.push_back("onOpponentReady"); }
    void onBattleStartFailed() override { calls.push_back("onBattleStartFailed"); }
    void showServerUnanswered() override { calls.push_back("showServerUnanswered"); }
    void showRankPageUnanswered() override { calls.push_back("showRankPageUnanswered"); }
    void showHistoryUnanswered() override { calls.push_back("showHistoryUnanswered"); }
    void showPlayerInfoUnanswered() override { calls.push_back("showPlayerInfoUnanswered"); }
    void showBattleArenaPoint() override { calls.push_back("showBattleArenaPoint"); }
    void onBattleEndUnanswered() override { calls.push_back("onBattleEndUnanswered"); }
};

// An HTTP server on 127.0.0.1 that answers each POST path with the reply
// scripted for it (404 for any other) and records the requests.
class ScriptedServer
{
public:
    struct Reply
    {
        int status = 200;
        std::string body;
        // A redirect's target, sent as Location.
        std::string location;
    };
    struct Request
    {
        std::string path;
        std::string body;
    };

    ScriptedServer();
    ~ScriptedServer();

    // "http://127.0.0.1:<port><path>".
    std::string url(const std::string& path) const;
    void script(const std::string& path, Reply reply);
    std::vector<Request> requests();

private:
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, Reply> replies_;
    std::vector<Request> requests_;
};

// The real ranking server, run in-process on 127.0.0.1 over a fresh
// database in `folder`, its first address in the settings where the arena
// asks for it.
class LocalRankingServer
{
public:
    // False (with a test failure) when it does not start.
    bool start(const std::string& folder);
    // Stops serving; the database stays.
    void stop();
    ~LocalRankingServer() { stop(); }
    // Moves the server's clock on, as a battle's time passing would (an end
    // sooner than a battle can last is refused).
    void passTime(std::int64_t seconds) { secondsAhead += seconds; }
    void passMatchTime() { passTime(ranking::server::ServiceOptions {}.shortestMatch); }

    std::atomic<std::int64_t> secondsAhead {0};
    std::string database;
    std::unique_ptr<ranking::server::RankingServer> server;
};

class ArenaTest : public gametest::SaveTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Ticks the scheduler (by tickSeconds a pass) until `done` holds or
    // `limit` passes; returns done().
    bool tickUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s);
    // Until the screen was called `count` times in all.
    bool waitForCalls(std::size_t count);
    // Until every reply to the requests sent so far was handled: the HTTP
    // client answers in the order of sending, so a request of the test's
    // own, sent now, comes back after them.
    bool settle();

    // The arena's state in UserData and GameData, and the screen's calls,
    // as text to compare.
    std::string arenaState();

    // The game time a pass of tickUntil lets pass; 0 hands over the replies
    // without moving anything of the game on.
    float tickSeconds = 1.0f / 60.0f;
    RecordingScreen screen;
    UserData* user = nullptr;
    GameData* gameData = nullptr;
};

} // namespace arenatest
