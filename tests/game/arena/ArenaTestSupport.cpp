/*
 * Supplies the servers the arena tests talk to and the fixture that waits for their replies.
 * Requests leave through the HTTP client, and their replies reach the game only while the test
 * ticks the director's scheduler, so waitForCalls() and settle() both rest on tickUntil(). The
 * scripted and the ranking server answer on threads of their own, which is why the state they
 * share with a test is locked or atomic. Teardown takes the screen out of GameData and ends the
 * client before the fixture's members go.
 */
#include "ArenaTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/base/Scheduler.h"
#include "ember/network/HttpClient.h"
#include "game/arena/ArenaSender.h"
#include "game/model/ArenaRecords.h"
#include "server/log/ServerLog.h"

namespace arenatest {

// Binds to port 0, which the zeroed address holds, so that the system picks a free port, then
// reads the number back and closes the socket without ever listening. Returns -1 when the bind or
// the look-up fails.
int closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

SilentPort::SilentPort()
{
    // Unlike in closedPort(), the socket stays open and listening for the object's whole life;
    // that is what lets clients connect. On failure port_ stays -1 and the test is marked failed.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // Connections wait in the backlog, taken by the system, never accepted.
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
        && ::listen(fd_, 16) == 0 && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port_ = ntohs(address.sin_port);
    }
    EXPECT_GT(port_, 0) << "no silent port";
}

SilentPort::~SilentPort()
{
    if (fd_ >= 0) ::close(fd_);
}

namespace {

// Texts stand in brackets so that an empty one, or a space at its edge, still shows in a
// comparison.
void describeRow(std::ostringstream& out, const ArenaRankEntry& row)
{
    out << "  row " << row.hidden << ' ' << row.ranking << ' ' << row.result << ' ' << row.win << ' '
        << row.defeat << ' ' << row.point << " [" << row.historyText << "] [" << row.nickname << "] ["
        << row.comment << "] [" << row.nation << "]";
    for (const ArenaFormationSlot& slot : row.formation) {
        out << ' ' << slot.classId << '@' << slot.column << ',' << slot.row;
    }
    out << '\n';
}

} // namespace

// --- ScriptedServer -----------------------------------------------------------

ScriptedServer::ScriptedServer()
{
    // The client sends one request at a time.
    server_.new_task_queue = [] { return new httplib::ThreadPool(2); };
    // One request per connection: an idle client then does not hold on to one of the two workers.
    server_.set_keep_alive_max_count(1);
    // 4 << 20 is 4,194,304 bytes, or 4 MiB; httplib itself refuses a larger body.
    server_.set_payload_max_length(4 << 20);
    server_.Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
        // Handlers run on the pool's threads while the test may call script() or requests(). The
        // lock is held to the end, as the reply is used by reference from the map.
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before the look-up, so requests to paths without a script are listed as well.
        requests_.push_back({request.path, request.body});
        const auto found = replies_.find(request.path);
        if (found == replies_.end()) {
            response.status = 404;
            return;
        }
        const Reply& reply = found->second;
        response.status = reply.status;
        if (!reply.location.empty()) response.set_header("Location", reply.location);
        response.set_content(reply.body, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    EXPECT_GT(port_, 0) << "the scripted server could not bind";
    // No thread is started without a port, and the destructor then finds nothing to join.
    if (port_ <= 0) return;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Waits until the server runs, so that the first request, or an early stop(), does not come
    // before it is listening.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
}

ScriptedServer::~ScriptedServer()
{
    if (!thread_.joinable()) return;
    // Makes the listening call return so that the join can end. The join has to come before the
    // members go, since the handlers use the mutex and the maps.
    server_.stop();
    thread_.join();
}

std::string ScriptedServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void ScriptedServer::script(const std::string& path, Reply reply)
{
    // A second script for the same path replaces the first. The key is compared with the request's
    // path as it arrives, leading slash included.
    std::lock_guard<std::mutex> lock(mutex_);
    replies_[path] = std::move(reply);
}

std::vector<ScriptedServer::Request> ScriptedServer::requests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

// --- LocalRankingServer --------------------------------------------------------

bool LocalRankingServer::start(const std::string& folder)
{
    // The refusals the tests provoke would fill the output.
    ranking::server::setServerLogEnabled(false);
    std::filesystem::create_directories(folder);
    database = folder + "/ranking.db";
    ranking::server::ServerOptions options;
    options.databasePath = database;
    options.threads = 2;
    options.logRequests = false;
    options.service.seed = 7;
    // Real time plus the seconds a test has skipped: after passTime(90) the server reads a time 90
    // s later. It is called through this object, which must therefore outlive the server.
    options.service.clock = [this] {
        using namespace std::chrono;
        return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() + secondsAhead.load();
    };
    std::string error;
    server = ranking::server::RankingServer::start(options, error);
    EXPECT_TRUE(server) << error;
    if (!server) return false;
    ember::UserDefault::getInstance()->setStringForKey(kSettingArenaServer, server->firstAddress());
    return true;
}

void LocalRankingServer::stop()
{
    // Makes a second call harmless: fixtures stop the server in their teardown, and the destructor
    // calls this again.
    if (!server) return;
    server.reset();
    ranking::server::setServerLogEnabled(true);
}

// --- ArenaTest ------------------------------------------------------------------

void ArenaTest::SetUp()
{
    SaveTest::SetUp();
    // The servers are local: a proxy from the environment must not step in.
    ::setenv("no_proxy", "*", 1);
    ::unsetenv(kArenaServerEnvironment);
    // As setting a GL view does: the director's reset, which ends the HTTP
    // client, goes out only through an enabled dispatcher.
    ember::Director::getInstance()->getEventDispatcher()->setEnabled(true);
    user = UserData::getInstance();
    gameData = GameData::getInstance();
    gameData->setArenaScene(&screen);
}

void ArenaTest::TearDown()
{
    // The recording screen is a member of the fixture, so GameData must not keep pointing at it
    // after the test.
    gameData->setArenaScene(nullptr);
    gameData->setBattleScene(nullptr);
    // Ends the HTTP client before the screen goes: replies not yet handed
    // over are dropped.
    ember::Director::destroyInstance();
    SaveTest::TearDown();
}

bool ArenaTest::tickUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    // The limit is real time, whatever tickSeconds is. A condition that already holds costs no
    // tick, and it is asked once more at the end, so one met by the very last tick still counts.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        ember::Director::getInstance()->getScheduler()->update(tickSeconds);
        std::this_thread::sleep_for(100us);
    }
    return done();
}

bool ArenaTest::waitForCalls(std::size_t count)
{
    // Counts all calls since the list was last cleared, and more than asked for will do. Without a
    // clear between two requests, the second wait must ask for 2, not 1.
    const bool reached = tickUntil([&] { return screen.calls.size() >= count; });
    EXPECT_TRUE(reached) << "the screen was called " << screen.calls.size() << " times, not " << count;
    return reached;
}

bool ArenaTest::settle()
{
    bool back = false;
    auto* request = new ember::network::HttpRequest();
    request->setRequestType(ember::network::HttpRequest::Type::GET);
    // Nothing listens there, so the request comes back as a failure at once when its turn comes;
    // only its callback matters. Behind a request to a SilentPort it can run into the time limit
    // instead.
    request->setUrl("http://127.0.0.1:" + std::to_string(closedPort()) + "/");
    request->setResponseCallback([&back](ember::network::HttpClient*, ember::network::HttpResponse*) { back = true; });
    ember::network::HttpClient::getInstance()->send(request);
    request->release();
    const bool settled = tickUntil([&] { return back; });
    EXPECT_TRUE(settled) << "the replies did not all come back";
    return settled;
}

std::string ArenaTest::arenaState()
{
    std::ostringstream out;
    const ArenaStanding& s = user->arenaStanding;
    out << "account [" << user->arenaAccountId << "] nickname [" << user->nickname << "] comment ["
        << user->arenaComment << "] nation [" << user->nation << "] entries " << user->arenaEnterCount
        << " gold " << user->getGold() << '\n';
    out << "standing " << s.serverTime << ' ' << s.wins << ' ' << s.defeats << ' ' << s.points << ' '
        << s.pointsBeforeLastBattle << ' ' << s.gainedPoints << ' ' << s.ranking << ' ' << s.rankTotal << ' '
        << s.awayBattleCount << ' ' << s.awayWins << ' ' << s.awayDefeats << ' ' << s.awayGainedPoints << '\n';
    out << "base [" << gameData->arenaServerAddress << "] match " << gameData->arenaMatchMode << " pending "
        << gameData->arenaRankPagePending << '\n';
    // The heading is written for an empty list too, so a row that moves from one list to another
    // changes the text.
    for (const auto* list : {&gameData->arenaBestList, &gameData->arenaRankList, &gameData->arenaHistoryList}) {
        out << "list\n";
        for (const ArenaRankEntry& row : *list) describeRow(out, row);
    }
    if (const auto& player = gameData->arenaOpponent) {
        out << "player " << player->ranking << ' ' << player->win << ' ' << player->defeat << ' ' << player->point
            << " [" << player->nickname << "] [" << player->comment << "] [" << player->nation << "] "
            << player->formation.size() << " placed";
        for (const UnitRecord& unit : player->units) out << " [" << unit.name << ' ' << unit.level << ']';
        out << '\n';
    }
    // The calls come last and no line break follows, so a test can append " onBattleEndUnanswered"
    // to an earlier state to say that only this call was added.
    out << "calls";
    for (const std::string& call : screen.calls) out << ' ' << call;
    return out.str();
}

} // namespace arenatest
