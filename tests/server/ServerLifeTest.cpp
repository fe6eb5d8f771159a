// What an operator does to a running server, through the executable: the
// signals that stop it, its database file removed or replaced under it, and
// the log of a failure that lasts.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ServerProcess.h"
#include "ServerTestSupport.h"
#include "server/protocol/Replies.h"
#include "server/storage/Sqlite.h"

namespace ranking::server::test {
namespace {

using namespace std::chrono_literals;

// Far more than any of these takes, even on a busy machine with a sanitized
// build: only a hang passes it.
constexpr auto kHang = 60s;

std::string contents(const std::filesystem::path& path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::size_t occurrences(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

bool exitedWith(int status, int code)
{
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

class ServerLifeTest : public RankingServerTest
{
protected:
    void SetUp() override
    {
        RankingServerTest::SetUp();
        // The executable's file, not the fixture's.
        server_.reset();
        database_ = folder_ / "served.db";
        log_ = folder_ / "server.log";
    }

    std::unique_ptr<ServerProcess> start(std::vector<std::string> arguments = {}, std::string prelude = {})
    {
        arguments.insert(arguments.begin(), "--quiet");
        auto server
            = std::make_unique<ServerProcess>(RANKING_SERVER_EXECUTABLE, database_.string(),
                                              ServerProcess::Options {arguments, log_.string(), prelude});
        EXPECT_GT(server->port(), 0) << contents(log_);
        return server;
    }

    // The players the file at `path` holds, by nickname; empty when it is
    // not there or not whole.
    static std::vector<std::string> playersIn(const std::filesystem::path& path)
    {
        std::vector<std::string> players;
        if (!std::filesystem::exists(path)) return players;
        std::string error;
        auto db = Connection::open(path.string(), error);
        auto check = db->query("PRAGMA integrity_check");
        if (!check.next() || check.text(0) != "ok") return {"(not whole)"};
        auto query = db->query("SELECT nickname FROM players ORDER BY nickname");
        while (query.next()) players.push_back(query.text(0));
        return players;
    }

    std::filesystem::path database_;
    std::filesystem::path log_;
};

TEST_F(ServerLifeTest, EachStopSignalEndsTheServerCleanly)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        auto server = start();
        rapidjson::Document reply;
        const std::string nickname = "Player" + std::to_string(signal);
        ASSERT_EQ(postFrom(server->port(), "127.0.5." + std::to_string(signal),
                           request::accountCreate(nickname), reply),
                  "0");
        EXPECT_TRUE(exitedWith(server->stop(signal), 0));
        EXPECT_NE(contents(log_).find("stopping on signal " + std::to_string(signal)), std::string::npos)
            << contents(log_);
        const auto players = playersIn(database_);
        EXPECT_NE(std::find(players.begin(), players.end(), nickname), players.end());
    }
}

// Removed, moved away, or another file moved to its path (a backup put back
// while the server runs): the server refuses every change from then on,
// says so once, and stops; what it wrote is in the file it opened, and the
// file now at the path is left whole, with nothing of the old one's log
// beside it.
TEST_F(ServerLifeTest, ADatabaseFileRemovedOrReplacedIsNeverWrittenAsIfItWereThere)
{
    const std::filesystem::path backup = folder_ / "backup.db";
    const std::filesystem::path movedTo = folder_ / "moved.db";
    const struct
    {
        const char* what;
        std::function<void()> operation;
        // Whom the file at the database's path holds afterwards, and the
        // moved file.
        std::vector<std::string> atThePath;
        std::vector<std::string> moved;
    } cases[] = {
        {"removed", [&] { std::filesystem::remove(database_); }, {}, {}},
        {"moved away", [&] { std::filesystem::rename(database_, movedTo); }, {}, {"Before0", "Before1"}},
        {"a backup moved to its path", [&] { std::filesystem::rename(backup, database_); }, {"Backup"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& file : {database_, movedTo, backup, log_}) std::filesystem::remove(file);
        {
            // The backup: a file of the same server with one player.
            const std::filesystem::path served = database_;
            database_ = backup;
            auto maker = start();
            rapidjson::Document reply;
            ASSERT_EQ(postFrom(maker->port(), "127.0.6.1", request::accountCreate("Backup"), reply), "0");
            ASSERT_TRUE(exitedWith(maker->stop(), 0));
            database_ = served;
            std::filesystem::remove(log_);
        }

        auto server = start();
        rapidjson::Document reply;
        ASSERT_EQ(postFrom(server->port(), "127.0.7.1", request::accountCreate("Before0"), reply), "0");
        ASSERT_EQ(postFrom(server->port(), "127.0.7.2", request::accountCreate("Before1"), reply), "0");
        c.operation();
        EXPECT_EQ(postFrom(server->port(), "127.0.7.3", request::accountCreate("After0"), reply), "1");
        EXPECT_EQ(postFrom(server->port(), "127.0.7.4", request::accountCreate("After1"), reply), "1");
        EXPECT_TRUE(exitedWith(server->waitForExit(kHang), 1)) << "it stops by itself, as failed";

        const std::string log = contents(log_);
        EXPECT_EQ(occurrences(log, "is no longer the file this server opened"), 1u) << log;
        EXPECT_EQ(playersIn(database_), c.atThePath);
        EXPECT_EQ(playersIn(movedTo), c.moved);
        const std::filesystem::path leftLog = database_.string() + "-wal";
        EXPECT_TRUE(!std::filesystem::exists(leftLog) || std::filesystem::file_size(leftLog) == 0);
    }
}

// Every change failing while the file may not grow (as on a full disk): a
// line for each kind of failure and a count when the server stops, not a
// line per request; and nothing acknowledged is lost.
TEST_F(ServerLifeTest, ALastingFailureIsLoggedWithACountAndLosesNothingAcknowledged)
{
    std::vector<std::string> acknowledged;
    long refused = 0;
    {
        // The file limit counts 1 KiB blocks; a file past it is not grown
        // (and the signal that would end the process is ignored).
        auto server = start({"--registrations-per-second", "0"}, "ulimit -f 512; trap '' XFSZ");
        rapidjson::Document reply;
        for (int i = 0; i < 400 && refused < 200; ++i) {
            const std::string nickname = "Player" + std::to_string(i);
            const std::string from
                = "127.0." + std::to_string(10 + i / 10) + "." + std::to_string(1 + i % 10);
            const std::string error = postFrom(server->port(), from, request::accountCreate(nickname), reply);
            if (error == "0") acknowledged.push_back(nickname);
            if (error == "1") ++refused;
        }
        EXPECT_TRUE(exitedWith(server->stop(), 0));
    }
    ASSERT_GT(acknowledged.size(), 0u);
    ASSERT_EQ(refused, 200);

    // Every line but the registrations, the start and the stop.
    const std::string log = contents(log_);
    std::istringstream lines(log);
    std::size_t failures = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("a player registered") == std::string::npos
            && line.find("stopping") == std::string::npos)
            ++failures;
    }
    EXPECT_LT(failures, 20u) << log;
    EXPECT_NE(log.find("more times since it was last logged"), std::string::npos) << log;

    auto again = start();
    const auto players = playersIn(database_);
    for (const auto& nickname : acknowledged)
        EXPECT_NE(std::find(players.begin(), players.end(), nickname), players.end()) << nickname;
}

} // namespace
} // namespace ranking::server::test
