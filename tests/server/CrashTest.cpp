// The shipped server killed outright (SIGKILL) while it writes, then
// started again on the same file, round after round: every write it
// acknowledged is there exactly once, a write in flight at the kill is
// there whole or not at all, and the database is whole.
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "ServerProcess.h"
#include "ServerTestSupport.h"
#include "server/protocol/JsonFields.h"
#include "server/protocol/Replies.h"
#include "server/storage/Sqlite.h"

namespace ranking::server::test {
namespace {

// An upload whose comment carries its number.
ArenaRequest numberedUpload(const Account& account, long number)
{
    RankData party = sampleRankData();
    party.comment = "n=" + std::to_string(number);
    return request::myInfoModify(account, encodeRankData(party), encodeSaveData(sampleUnits()));
}

struct Uploader
{
    Account account;
    std::string nickname;
    long acknowledged = 0; // the last upload answered "0"
    long sent = 0; // the last upload sent
};

class CrashTest : public RankingServerTest
{
protected:
    std::string database() const { return (folder_ / "crash.db").string(); }

    long playersStored() const
    {
        std::string error;
        auto db = Connection::open(database(), error);
        EXPECT_TRUE(db) << error;
        if (!db) return -1;
        auto query = db->query("SELECT COUNT(*) FROM players");
        return query.next() ? static_cast<long>(query.integer(0)) : -1;
    }

    std::string integrity() const
    {
        std::string error;
        auto db = Connection::open(database(), error);
        if (!db) return error;
        auto query = db->query("PRAGMA integrity_check");
        return query.next() ? query.text(0) : "no answer";
    }
};

TEST_F(CrashTest, EveryAcknowledgedWriteSurvivesAKillExactlyOnce)
{
    constexpr int kRounds = 3;
    constexpr int kRegistrars = 2;
    constexpr int kUploaders = 4;
    ASSERT_EQ(runServerProgram({"seed", database(), "20", "--seed", "3"}), 0);
    long expectedPlayers = 20;

    std::vector<Uploader> uploaders;
    std::map<std::string, Account> registered; // nickname -> account
    int addresses = 0;
    const auto nextAddress = [&addresses] {
        const int n = addresses++;
        return "127.8." + std::to_string(n / 250) + "." + std::to_string(1 + n % 250);
    };
    long inDoubt = 0; // registrations in flight at a kill

    // The writers register as fast as they are answered, so the server-wide
    // bound on registrations a second is lifted: what is kept is the point.
    for (int round = 0; round < kRounds; ++round) {
        auto server = std::make_unique<ServerProcess>(RANKING_SERVER_EXECUTABLE, database(),
                                                      ServerProcess::Options {{"--quiet", "--registrations-per-second", "0"}, {}, {}});
        const int port = server->port();
        ASSERT_GT(port, 0);
        rapidjson::Document reply;
        if (round == 0) {
            for (int i = 0; i < kUploaders; ++i) {
                const std::string nickname = "uploader-" + std::to_string(i);
                ASSERT_EQ(postFrom(port, nextAddress(), request::accountCreate(nickname), reply), "0");
                uploaders.push_back({parseAccountCreated(reply)->account, nickname});
                ++expectedPlayers;
            }
        }

        // Writers until the kill: registrations, each from an address of its
        // own, and numbered uploads.
        std::atomic<bool> killed {false};
        std::atomic<long> registrations {0};
        std::atomic<long> uploads {0};
        std::atomic<long> unexpected {0};
        std::mutex mutex;
        std::vector<std::thread> writers;
        for (int w = 0; w < kRegistrars; ++w) {
            writers.emplace_back([&, w] {
                rapidjson::Document answer;
                for (int n = 0; !killed; ++n) {
                    std::string from;
                    {
                        std::lock_guard lock(mutex);
                        from = nextAddress();
                    }
                    const std::string nickname
                        = "r" + std::to_string(round) + "-" + std::to_string(w) + "-" + std::to_string(n);
                    const auto request = request::accountCreate(nickname);
                    const std::string error = postFrom(port, from, request, answer);
                    std::lock_guard lock(mutex);
                    if (error == "0") {
                        registered.emplace(nickname, parseAccountCreated(answer)->account);
                        ++registrations;
                    } else {
                        if (!killed) ++unexpected;
                        ++inDoubt;
                        return;
                    }
                }
            });
        }
        for (auto& uploader : uploaders) {
            writers.emplace_back([&, &uploader = uploader] {
                rapidjson::Document answer;
                while (!killed) {
                    const long number = ++uploader.sent;
                    if (postFrom(port, "127.0.0.1", numberedUpload(uploader.account, number), answer)
                        != "0") {
                        if (!killed) ++unexpected;
                        return;
                    }
                    uploader.acknowledged = number;
                    ++uploads;
                }
            });
        }
        // Enough acknowledged to lose, then the kill.
        while ((registrations < 20 || uploads < 40) && unexpected == 0) std::this_thread::yield();
        killed = true;
        server->stop(SIGKILL);
        for (auto& writer : writers) writer.join();
        ASSERT_EQ(unexpected, 0) << "round " << round;
        expectedPlayers += registrations;

        // Started again on the same file.
        server = std::make_unique<ServerProcess>(RANKING_SERVER_EXECUTABLE, database(),
                                                 ServerProcess::Options {{"--quiet", "--registrations-per-second", "0"}, {}, {}});
        ASSERT_GT(server->port(), 0);
        EXPECT_EQ(integrity(), "ok") << "round " << round;
        for (const auto& [nickname, account] : registered) {
            ASSERT_EQ(postFrom(server->port(), "127.0.0.1", request::myInfoGet(account), reply), "0")
                << nickname;
            EXPECT_EQ(parseMyInfo(reply)->nickname, nickname);
        }
        for (auto& uploader : uploaders) {
            ASSERT_EQ(postFrom(server->port(), "127.0.0.1", request::playerInfoGet(uploader.nickname), reply),
                      "0");
            const std::string comment = parsePlayerInfo(reply)->rankData.comment;
            const long stored = std::stol(comment.substr(2));
            EXPECT_GE(stored, uploader.acknowledged) << uploader.nickname;
            EXPECT_LE(stored, uploader.sent) << uploader.nickname;
            // The next round goes on from what is stored.
            uploader.sent = stored;
            uploader.acknowledged = stored;
        }
        // Each acknowledged registration once; those in flight at the kill
        // whole or not at all.
        const long stored = playersStored();
        EXPECT_GE(stored, expectedPlayers) << "round " << round;
        EXPECT_LE(stored, expectedPlayers + inDoubt) << "round " << round;
        expectedPlayers = stored;
        inDoubt = 0;
        server->stop();
    }
}

} // namespace
} // namespace ranking::server::test
