// Places, ranking pages and opponents come from the ranking held in memory
// and walks along the ranking's index. On a database full of ties they must
// be exactly what counting over the whole table gives, before and after
// matches, uploads and an operator's bans.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Gate.h"
#include "ServerTestSupport.h"
#include "server/admin/Admin.h"
#include "server/log/ServerLog.h"
#include "server/protocol/JsonFields.h"
#include "server/protocol/Replies.h"
#include "server/service/AccountKeys.h"
#include "server/service/RankingService.h"
#include "server/storage/ConnectionPool.h"
#include "server/storage/NicknameKey.h"
#include "server/storage/Players.h"

namespace ranking::server::test {
namespace {

constexpr int kPlayers = 1200;

struct Standing
{
    std::int64_t id = 0;
    std::string nickname;
    std::int64_t win = 0;
    std::int64_t defeat = 0;
    std::int64_t point = 0;
};

// The ranking as the rules state it, by sorting the whole table.
std::vector<Standing> referenceRanking(Connection& db)
{
    std::vector<Standing> ranking;
    auto query = db.query("SELECT id, nickname, win, defeat, point FROM players "
                          "WHERE banned = 0 AND uploaded = 1 ORDER BY point DESC, id");
    while (query.next()) {
        ranking.push_back(
            {query.integer(0), query.text(1), query.integer(2), query.integer(3), query.integer(4)});
    }
    return ranking;
}

// The opponents' draw as first written: the nearest above (or level) and
// below by plain sorted queries, merged by distance.
std::vector<std::int64_t> referenceNearest(Connection& db, std::int64_t id, std::int64_t point,
                                           std::int64_t count)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> candidates; // id, point
    {
        auto above = db.query("SELECT id, point FROM players WHERE banned = 0 AND uploaded = 1 "
                              "AND point >= ?1 AND id != ?2 ORDER BY point, id LIMIT ?3");
        above.bind(1, point).bind(2, id).bind(3, count);
        while (above.next()) candidates.emplace_back(above.integer(0), above.integer(1));
    }
    {
        auto below = db.query("SELECT id, point FROM players WHERE banned = 0 AND uploaded = 1 "
                              "AND point < ?1 AND id != ?2 ORDER BY point DESC, id LIMIT ?3");
        below.bind(1, point).bind(2, id).bind(3, count);
        while (below.next()) candidates.emplace_back(below.integer(0), below.integer(1));
    }
    std::stable_sort(candidates.begin(), candidates.end(), [&](const auto& a, const auto& b) {
        return std::llabs(a.second - point) < std::llabs(b.second - point);
    });
    candidates.resize(std::min<std::size_t>(candidates.size(), static_cast<std::size_t>(count)));
    std::vector<std::int64_t> ids;
    for (const auto& candidate : candidates) ids.push_back(candidate.first);
    return ids;
}

// A player's history page as first written: both sides of every recorded
// match, each joined whole, sorted by when it ended (of two at once, the
// one recorded last first), then skipped to the page. Each row as the reply
// lists it: the other's nickname, won, attacked, points gained.
std::vector<std::vector<std::string>> referenceHistory(Connection& db, std::int64_t id, std::int64_t first,
                                                       std::int64_t count)
{
    auto query
        = db.query("SELECT o.nickname, m.ended_at, m.player_seq, m.result = 1, 1, m.player_gain FROM matches m "
                   "JOIN players o ON o.id = m.opponent_id WHERE m.player_id = ?1 AND m.state = 1 "
                   "UNION ALL "
                   "SELECT p.nickname, m.ended_at, m.opponent_seq, m.result != 1, 0, m.opponent_gain FROM matches m "
                   "JOIN players p ON p.id = m.player_id WHERE m.opponent_id = ?1 AND m.state = 1 "
                   "ORDER BY 2 DESC, 3 DESC LIMIT ?2 OFFSET ?3");
    query.bind(1, id).bind(2, count).bind(3, first - 1);
    std::vector<std::vector<std::string>> rows;
    while (query.next()) {
        rows.push_back({query.text(0), query.integer(3) != 0 ? "1" : "2", query.integer(4) != 0 ? "1" : "2",
                        std::to_string(query.integer(5))});
    }
    return rows;
}

Account accountFor(int player)
{
    char key[33];
    std::snprintf(key, sizeof key, "%032x", player);
    return *Account::parse(key);
}

std::string nicknameFor(int player)
{
    return "p" + std::to_string(player);
}

class RankingPlacesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ranking-places-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        path_ = (folder_ / "ranking.db").string();
        setServerLogEnabled(false);
        writePlayers();
        std::string error;
        reference_ = Connection::open(path_, error);
        ASSERT_TRUE(reference_) << error;
        pool_ = ConnectionPool::open(path_, 4, error);
        ASSERT_TRUE(pool_) << error;
        ServiceOptions options;
        options.clock = [this] {
            if (Gate* gate = holdNextCommand_.exchange(nullptr)) gate->hold();
            return now_.load();
        };
        options.seed = 7;
        options.registrationsPerHour = 1'000'000;
        service_ = std::make_unique<RankingService>(*pool_, options);
    }

    void TearDown() override
    {
        service_.reset();
        pool_.reset();
        reference_.reset();
        std::filesystem::remove_all(folder_);
    }

    // Players whose points take a dozen values, so most share them with
    // many others; some have no party and some are banned.
    void writePlayers()
    {
        std::string error;
        auto pool = ConnectionPool::open(path_, 1, error);
        ASSERT_TRUE(pool) << error;
        auto db = pool->acquire();
        std::mt19937_64 random(5);
        db->begin(Connection::Access::Write);
        for (int i = 0; i < kPlayers; ++i) {
            auto insert
                = db->query("INSERT INTO players (account_hash, nickname, nickname_key, created_at, point, "
                            "win, defeat, uploaded, banned) VALUES (?1, ?2, ?3, 0, ?4, ?5, ?6, ?7, ?8)");
            insert.bindBlob(1, hashAccount(accountFor(i)))
                .bind(2, nicknameFor(i))
                .bind(3, nicknameKey(nicknameFor(i)))
                .bind(4, static_cast<std::int64_t>(random() % 12))
                .bind(5, static_cast<std::int64_t>(random() % 30))
                .bind(6, static_cast<std::int64_t>(random() % 30))
                .bind(7, random() % 8 != 0 ? 1 : 0)
                .bind(8, random() % 25 == 0 ? 1 : 0)
                .run();
        }
        ASSERT_TRUE(db->finish());
    }

    std::string errorOf(const ArenaRequest& request) { return readError(ask(request)).value_or(""); }
    rapidjson::Document ask(const ArenaRequest& request) { return askRaw(request.command, request.body); }
    rapidjson::Document askRaw(std::string_view command, const std::string& body)
    {
        const ServiceReply reply = service_->handle(command, body, requesterAt("10.0.0.1"));
        rapidjson::Document json;
        EXPECT_TRUE(parseJsonObject(reply.body, json)) << reply.body;
        return json;
    }

    // Every answer that carries a place, against the reference.
    void expectPlacesAsCounted()
    {
        const auto ranking = referenceRanking(*reference_);
        std::map<std::string, std::int32_t> places;
        for (std::size_t i = 0; i < ranking.size(); ++i)
            places[ranking[i].nickname] = static_cast<std::int32_t>(i + 1);
        const auto placeOf = [&](const std::string& nickname) {
            const auto found = places.find(nickname);
            return found == places.end() ? 0 : found->second;
        };

        for (int i = 0; i < players_; ++i) {
            const auto info = parseMyInfo(ask(request::myInfoGet(accountFor(i))));
            ASSERT_TRUE(info) << nicknameFor(i);
            ASSERT_EQ(info->ranking, placeOf(nicknameFor(i))) << nicknameFor(i);
            ASSERT_EQ(info->rankTotal, static_cast<std::int32_t>(ranking.size()));
        }

        const std::int32_t total = static_cast<std::int32_t>(ranking.size());
        for (const std::int32_t first :
             {1, 2, 3, 24, 25, 26, total / 2, total - 1, total, total + 1, total + 90}) {
            for (const std::int32_t count : {1, 7, 25, 100, 1000}) {
                const auto rows
                    = parseRankList(askRaw("rank_list",
                                           R"({"first_rank":")" + std::to_string(first) + R"(","count":")"
                                               + std::to_string(count) + "\"}"));
                ASSERT_TRUE(rows);
                const auto from = static_cast<std::size_t>(first - 1);
                const auto to
                    = std::min(ranking.size(), from + static_cast<std::size_t>(std::min(count, 100)));
                ASSERT_EQ(rows->rows.size(), from < to ? to - from : 0)
                    << "from " << first << " count " << count;
                for (std::size_t k = 0; k < rows->rows.size(); ++k) {
                    const auto& row = rows->rows[k];
                    const auto& expected = ranking[from + k];
                    ASSERT_EQ(row.ranking, static_cast<std::int32_t>(from + k + 1));
                    ASSERT_EQ(row.nickname, expected.nickname) << "place " << row.ranking;
                    ASSERT_EQ(row.point, expected.point);
                    ASSERT_EQ(row.win, expected.win);
                    ASSERT_EQ(row.defeat, expected.defeat);
                }
            }
        }

        for (std::size_t i = 0; i < ranking.size(); i += 37) {
            const auto info = parsePlayerInfo(ask(request::playerInfoGet(ranking[i].nickname)));
            ASSERT_TRUE(info);
            ASSERT_EQ(info->ranking, static_cast<std::int32_t>(i + 1));
        }

        for (const int player : fighters_) {
            const auto rows
                = parseHistoryList(askRaw("battle_history_list",
                                          R"({"account":")" + accountFor(player).text()
                                              + R"(","history_first":"1","history_count":"100"})"));
            ASSERT_TRUE(rows);
            EXPECT_FALSE(rows->rows.empty());
            for (const auto& row : rows->rows) ASSERT_EQ(row.ranking, placeOf(row.nickname)) << row.nickname;
        }
    }

    // Every page of the players' histories, against the reference.
    void expectHistoriesAsSorted()
    {
        for (const int player : fighters_) {
            auto me = Players(*reference_).byNickname(nicknameFor(player));
            ASSERT_TRUE(me);
            for (const auto& [first, count] : {std::pair {1, 100}, {2, 3}, {3, 1}, {5, 7}, {9, 100}}) {
                const auto reply = askRaw("battle_history_list",
                                          R"({"account":")" + accountFor(player).text()
                                              + R"(","history_first":")" + std::to_string(first)
                                              + R"(","history_count":")" + std::to_string(count) + "\"}");
                std::vector<std::vector<std::string>> rows;
                if (reply["history_list"].IsArray()) {
                    for (const auto& row : reply["history_list"].GetArray())
                        rows.push_back(
                            {row[0].GetString(), row[2].GetString(), row[3].GetString(), row[4].GetString()});
                }
                ASSERT_EQ(rows, referenceHistory(*reference_, me->id, first, count))
                    << nicknameFor(player) << " from " << first;
            }
        }
    }

    // The nicknames a query of the file gives (a fresh connection's).
    std::vector<std::string> nicknames(const char* sql)
    {
        std::string error;
        auto db = Connection::open(path_, error);
        std::vector<std::string> found;
        auto query = db->query(sql);
        while (query.next()) found.push_back(query.text(0));
        return found;
    }

    // Ranking matches between players with a party: won, lost, and left
    // open (lost when the next starts).
    void playMatches(int count, std::mt19937_64& random)
    {
        for (int played = 0; played < count;) {
            const int player = static_cast<int>(random() % kPlayers);
            const auto opponent = parsePlayerInfo(ask(request::battleStart(accountFor(player))));
            if (!opponent) continue; // no party, banned, or out of entries
            ++played;
            now_ += 8;
            if (random() % 5 == 0) continue;
            const auto result = random() % 2 == 0 ? BattleResult::Won : BattleResult::Lost;
            ASSERT_EQ(
                errorOf(request::battleEndModify(accountFor(player), result, opponent->nickname, 0, 0, 0)),
                "0");
            fighters_.push_back(player);
        }
    }

    std::filesystem::path folder_;
    std::string path_;
    std::atomic<std::int64_t> now_ {1700000000};
    // The next command to read the clock waits there until the gate opens
    // (its transaction already begun).
    std::atomic<Gate*> holdNextCommand_ {nullptr};
    int players_ = kPlayers;
    std::vector<int> fighters_;
    std::unique_ptr<Connection> reference_;
    std::unique_ptr<ConnectionPool> pool_;
    std::unique_ptr<RankingService> service_;
};

TEST_F(RankingPlacesTest, PlacesAndPagesAreWhatCountingGivesBeforeAndAfterChanges)
{
    std::mt19937_64 random(9);
    playMatches(60, random);
    expectPlacesAsCounted();
    expectHistoriesAsSorted();

    // Players without a party upload one and join the ranking; a new
    // player registers and uploads.
    for (const auto& nickname : nicknames("SELECT nickname FROM players WHERE uploaded = 0 AND banned = 0")) {
        ASSERT_EQ(
            errorOf(request::myInfoModify(accountFor(std::stoi(nickname.substr(1))),
                                          encodeRankData(sampleRankData()), encodeSaveData(sampleUnits()))),
            "0");
    }
    const auto created = parseAccountCreated(ask(request::accountCreate("Newcomer")));
    ASSERT_TRUE(created);
    ASSERT_EQ(errorOf(request::myInfoModify(created->account, encodeRankData(sampleRankData()),
                                            encodeSaveData(sampleUnits()))),
              "0");
    playMatches(60, random);

    // The operator bans and lets back in, from another process's
    // connection: the next reads see it without any write in between.
    std::string error;
    const auto before = referenceRanking(*reference_);
    const std::int64_t wholeLoads = service_->ranking().wholeLoads();
    for (const std::size_t at : {std::size_t {0}, before.size() / 3, before.size() - 1})
        ASSERT_TRUE(setBanned(path_, before[at].nickname, true, error)) << error;
    ASSERT_TRUE(setBanned(path_,
                          nicknames("SELECT nickname FROM players WHERE banned = 1 AND uploaded = 1").at(0),
                          false, error))
        << error;
    const auto first = parseMyInfo(ask(request::myInfoGet(accountFor(0))));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->rankTotal, static_cast<std::int32_t>(before.size()) - 2)
        << "the first read after the operator";
    EXPECT_EQ(service_->ranking().wholeLoads(), wholeLoads) << "the operator's changes were applied in place";
    expectPlacesAsCounted();

    // Changes after the operator's still land in the right places.
    playMatches(40, random);
    expectPlacesAsCounted();
    expectHistoriesAsSorted();
}

// A reader whose snapshot was taken before a change that moves its page's
// edge never mixes the two: overtaken, it reads again from a new snapshot;
// overtaken twice, it holds the places still for its last try, and the
// third change commits after it. Each page it answers is one the rows and
// places of a single moment give, neither repeating nor skipping a player.
TEST_F(RankingPlacesTest, APageIsReadWholeFromOneSnapshotWhileChangesCommit)
{
    const auto page = [this](std::int32_t first) {
        return askRaw("rank_list", R"({"first_rank":")" + std::to_string(first) + R"(","count":"10"})");
    };
    const auto expectPage = [](const rapidjson::Document& reply, const std::vector<Standing>& ranking,
                               std::size_t from, const char* when) {
        const auto rows = parseRankList(reply);
        ASSERT_TRUE(rows) << when;
        ASSERT_EQ(rows->rows.size(), 10u) << when;
        for (std::size_t k = 0; k < 10; ++k)
            EXPECT_EQ(rows->rows[k].nickname, ranking[from + k].nickname) << when << ", row " << k;
    };
    const auto before = referenceRanking(*reference_);
    // The last ten places, and players without a party who upload one and
    // join above them, each moving every place of that page down by one.
    const auto first = static_cast<std::int32_t>(before.size()) - 9;
    const auto joiners = nicknames("SELECT nickname FROM players WHERE uploaded = 0 AND banned = 0 "
                                   "ORDER BY point DESC LIMIT 3");
    ASSERT_EQ(joiners.size(), 3u);
    for (const auto& joiner : joiners)
        ASSERT_GT(Players(*reference_).byNickname(joiner)->point, before.back().point);
    const auto join = [&](const std::string& joiner, std::promise<ServiceReply>& done) {
        const auto upload = request::myInfoModify(accountFor(std::stoi(joiner.substr(1))),
                                                  encodeRankData(sampleRankData()), encodeSaveData(sampleUnits()));
        service_->submit(upload.command, upload.body, requesterAt("10.0.0.1"),
                         [&done](ServiceReply reply) { done.set_value(std::move(reply)); });
    };
    const auto expectDone = [](std::promise<ServiceReply>& done) {
        rapidjson::Document reply;
        ASSERT_TRUE(parseJsonObject(done.get_future().get().body, reply));
        EXPECT_EQ(readError(reply).value_or(""), "0");
    };

    // Each try of the reader stops, its snapshot taken, at a gate of its own.
    std::array<Gate, 3> tries;
    std::array<std::promise<ServiceReply>, 3> joined;
    holdNextCommand_ = &tries[0];
    auto read = std::async(std::launch::async, [&] { return page(first); });
    for (std::size_t i = 0; i < 2; ++i) {
        tries[i].waitUntilHeld();
        join(joiners[i], joined[i]);
        expectDone(joined[i]);
        holdNextCommand_ = &tries[i + 1];
        tries[i].open();
    }
    tries[2].waitUntilHeld();
    const auto afterTwo = referenceRanking(*reference_);
    join(joiners[2], joined[2]);
    // The third change is made and its commit waits for the last try.
    service_->ranking().readersLock().waitForWaitingWriter();
    tries[2].open();
    expectPage(read.get(), afterTwo, static_cast<std::size_t>(first - 1), "the reader overtaken twice");
    expectDone(joined[2]);

    const auto after = referenceRanking(*reference_);
    ASSERT_EQ(after.size(), before.size() + 3);
    expectPage(page(first), after, static_cast<std::size_t>(first - 1), "the next reader");
}

TEST_F(RankingPlacesTest, OpponentsAndPagesFromTheIndexAreTheSortedOnes)
{
    // Straight on the storage, for every ranked player.
    std::string error;
    auto db = Connection::open(path_, error);
    ASSERT_TRUE(db) << error;
    Players players(*db);
    const auto ranking = referenceRanking(*db);
    for (std::size_t i = 0; i < ranking.size(); ++i) {
        Player around;
        around.id = ranking[i].id;
        around.point = ranking[i].point;
        std::vector<std::int64_t> nearest;
        for (const auto& player : players.nearest(around, 5)) nearest.push_back(player.id);
        ASSERT_EQ(nearest, referenceNearest(*db, around.id, around.point, 5)) << ranking[i].nickname;

        const auto page = players.rankedFrom({ranking[i].point, ranking[i].id}, 30);
        ASSERT_EQ(page.size(), std::min<std::size_t>(30, ranking.size() - i));
        for (std::size_t k = 0; k < page.size(); ++k) ASSERT_EQ(page[k].id, ranking[i + k].id);
    }
    // A player with no party draws from the ranked ones as well.
    Player outside;
    outside.id = 1'000'000;
    outside.point = 5;
    std::vector<std::int64_t> nearest;
    for (const auto& player : players.nearest(outside, 5)) nearest.push_back(player.id);
    EXPECT_EQ(nearest, referenceNearest(*db, outside.id, outside.point, 5));
}

} // namespace
} // namespace ranking::server::test
