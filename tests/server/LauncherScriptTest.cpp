// The launcher script that starts a server for the game: it prints the
// address of a server that answers, the process id it leaves stops it, its
// log keeps what earlier servers wrote, and a file it makes new holds
// practice opponents for a player alone.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <httplib.h>

#include "ServerTestSupport.h"
#include "tests/support/ChildProcessWait.h"
#include "server/admin/Admin.h"
#include "server/protocol/Account.h"
#include "server/protocol/JsonFields.h"
#include "server/protocol/Replies.h"
#include "server/storage/ConnectionPool.h"
#include "server/storage/Matches.h"

namespace ranking::server::test {
namespace {

std::string contents(const std::filesystem::path& path)
{
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class LauncherScriptTest : public RankingServerTest
{
protected:
    struct Launched
    {
        std::string address;
        int port = 0;
        pid_t pid = 0;
    };

    // Runs the launcher on `database` with the log at `log`, as the game's
    // run script does but for the paths; what it printed and left.
    Launched launch(const std::filesystem::path& database, const std::filesystem::path& log)
    {
        const std::filesystem::path executable = RANKING_SERVER_EXECUTABLE;
        const std::string pidFile = (folder_ / "launched.pid").string();
        const std::string command = std::string(RANKING_SERVER_SCRIPT) + " --build "
            + executable.parent_path().parent_path().string() + " --database " + database.string() + " --log "
            + log.string() + " --pid-file " + pidFile;
        Launched launched;
        FILE* output = ::popen(command.c_str(), "r");
        if (output == nullptr) return launched;
        char line[256] = {};
        const bool printed = std::fgets(line, sizeof line, output) != nullptr;
        if (::pclose(output) != 0 || !printed) return launched;
        launched.address = line;
        if (!launched.address.empty() && launched.address.back() == '\n') launched.address.pop_back();
        const std::string prefix = "http://127.0.0.1:";
        if (launched.address.rfind(prefix, 0) == 0)
            launched.port = std::atoi(launched.address.c_str() + prefix.size());
        std::ifstream(pidFile) >> launched.pid;
        return launched;
    }

    // Stops a launched server as the run script does, and waits for its
    // end (it is not this process's child).
    static bool stop(const Launched& launched)
    {
        if (::kill(launched.pid, SIGTERM) != 0) return false;
        // A hang guard only: the server stops in well under a second.
        return ember::test::waitForProcessEnd(launched.pid, std::chrono::seconds(60));
    }

    static std::string ask(const Launched& launched, const ArenaRequest& request, rapidjson::Document& reply)
    {
        return postFrom(launched.port, "127.0.0.1", request, reply);
    }
};

TEST_F(LauncherScriptTest, PrintsTheAddressOfAServingServer)
{
    // The log on its own (another disk, as an operator would put it).
    const std::filesystem::path log = folder_ / "logs" / "ranking.log";
    const Launched launched = launch(folder_ / "launched" / "ranking.db", log);
    EXPECT_TRUE(isValidBaseAddress(launched.address)) << launched.address;
    ASSERT_GT(launched.port, 0) << launched.address;
    ASSERT_GT(launched.pid, 0);

    rapidjson::Document json;
    ASSERT_EQ(ask(launched, request::serverInfoGet(), json), "0");
    const auto info = parseServerInfo(json);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->baseAddress, launched.address);

    ASSERT_TRUE(stop(launched)) << "the launched server did not stop";
    const std::string lines = contents(log);
    EXPECT_NE(lines.find("ostrevan-server: serving " + launched.address), std::string::npos) << lines;
    EXPECT_NE(lines.find("stopping on signal"), std::string::npos) << lines;
    EXPECT_FALSE(std::filesystem::exists(folder_ / "launched" / "ranking-server.log"));
}

// What one server wrote last, the reason it stopped above all, is still
// in the log after the next start; a log grown past its size is moved
// aside whole.
TEST_F(LauncherScriptTest, TheLogKeepsWhatEarlierServersWrote)
{
    const std::filesystem::path database = folder_ / "data" / "ranking.db";
    const std::filesystem::path log = folder_ / "data" / "ranking-server.log";
    std::filesystem::create_directories(log.parent_path());
    const std::string old(1024 * 1024 + 1, 'x');
    std::ofstream(log) << old;

    const Launched first = launch(database, log);
    ASSERT_GT(first.port, 0);
    EXPECT_EQ(contents(log.string() + ".1"), old);
    ASSERT_TRUE(stop(first));

    const Launched second = launch(database, log);
    ASSERT_GT(second.port, 0);
    rapidjson::Document json;
    EXPECT_EQ(ask(second, request::serverInfoGet(), json), "0") << "the address printed is the new server's";
    ASSERT_TRUE(stop(second));

    const std::string lines = contents(log);
    const auto firstServing = lines.find("ostrevan-server: serving " + first.address);
    const auto firstStop = lines.find("stopping on signal", firstServing);
    const auto secondStart = lines.find("ranking-server.sh: starting", firstStop);
    const auto secondServing = lines.find("ostrevan-server: serving " + second.address, secondStart);
    EXPECT_NE(firstServing, std::string::npos) << lines;
    EXPECT_NE(firstStop, std::string::npos) << lines;
    EXPECT_NE(secondStart, std::string::npos) << lines;
    EXPECT_NE(secondServing, std::string::npos) << lines;
    EXPECT_NE(lines.find("stopping on signal", secondServing), std::string::npos) << lines;
    // Its run of x's, not a letter any message may hold.
    EXPECT_EQ(lines.find(std::string(64, 'x')), std::string::npos) << "the old log went to .1";
}

// A player alone on their machine: the launcher's new file holds practice
// opponents, a new player's first ranking match finds one of the lowest,
// and the file is never given more.
TEST_F(LauncherScriptTest, ANewFileHoldsPracticeOpponentsAndNeverMore)
{
    const std::filesystem::path database = folder_ / "data" / "ranking.db";
    const std::filesystem::path log = folder_ / "data" / "ranking-server.log";
    Launched launched = launch(database, log);
    ASSERT_GT(launched.port, 0);

    rapidjson::Document json;
    ASSERT_EQ(ask(launched, request::accountCreate("Newcomer"), json), "0");
    const Account account = parseAccountCreated(json)->account;
    ASSERT_EQ(ask(launched, request::myInfoGet(account), json), "0");
    const int practiceOpponents = parseMyInfo(json)->rankTotal;
    EXPECT_GE(practiceOpponents, 10);

    ASSERT_EQ(ask(launched, request::battleStart(account), json), "0");
    const auto opponent = parsePlayerInfo(json);
    ASSERT_TRUE(opponent);
    EXPECT_EQ(opponent->nickname.rfind("CPU ", 0), 0u) << opponent->nickname;
    EXPECT_LT(opponent->point, 300) << "one of the five lowest";
    ASSERT_FALSE(opponent->units.empty());
    for (const UnitBlock& unit : opponent->units) EXPECT_LT(unit.level, 15) << opponent->nickname;
    EXPECT_NE(contents(log).find("practice opponents"), std::string::npos);

    ASSERT_EQ(ask(launched, request::rankListOfBest(), json), "0");
    const auto best = parseRankList(json);
    ASSERT_TRUE(best);
    ASSERT_FALSE(best->rows.empty());
    for (const auto& row : best->rows) EXPECT_EQ(row.nickname.rfind("CPU ", 0), 0u) << row.nickname;
    ASSERT_TRUE(stop(launched));

    // Started again on the file it made, and on a file of players.
    launched = launch(database, log);
    ASSERT_GT(launched.port, 0);
    ASSERT_EQ(ask(launched, request::myInfoGet(account), json), "0");
    EXPECT_EQ(parseMyInfo(json)->rankTotal, practiceOpponents);
    ASSERT_TRUE(stop(launched));

    const std::filesystem::path players = folder_ / "players.db";
    {
        std::string error;
        ASSERT_TRUE(seedOpponents(players.string(), 3, 5, error)) << error;
    }
    launched = launch(players, folder_ / "players.log");
    ASSERT_GT(launched.port, 0);
    ASSERT_EQ(ask(launched, request::rankListOfBest(), json), "0");
    EXPECT_EQ(parseRankList(json)->rows.size(), 3u);
    ASSERT_TRUE(stop(launched));

    std::string error;
    auto pool = ConnectionPool::open(database.string(), 1, error);
    ASSERT_TRUE(pool) << error;
    auto db = pool->acquire();
    EXPECT_EQ(Settings(*db).value(kPracticeOpponentsSetting), practiceOpponents);
}

} // namespace
} // namespace ranking::server::test
