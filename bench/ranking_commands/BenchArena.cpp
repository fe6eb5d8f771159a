/*
 * Builds a throwaway ranking database in a fresh temporary folder and returns it with the keys,
 * nicknames and party that requests need. The seed command runs first on the file itself; then one
 * pooled connection adds the own players, the match history and the ranked count in a single write
 * transaction. That order is needed, because the party is copied from a seeded row and the history
 * looks up both kinds of player.
 */
#include "BenchArena.h"

#include <stdlib.h>

#include <chrono>
#include <random>

#include "server/admin/Admin.h"
#include "server/protocol/PartyCodec.h"
#include "server/service/AccountKeys.h"
#include "server/storage/ConnectionPool.h"
#include "server/storage/Matches.h"
#include "server/storage/Players.h"

namespace ranking::bench {

using namespace ranking::server;

namespace {

// The party of a seeded player, or none when nothing was seeded.
std::pair<std::string, std::string> someParty(Connection& db)
{
    auto query = db.query("SELECT rank_data, save_data FROM players ORDER BY id LIMIT 1");
    if (query.next()) return {query.text(0), query.text(1)};
    // With no row to copy, this text takes the same path as a stored party, so it must decode too.
    return {"0 1 0 1 0", "0"};
}

bool addOwnPlayers(BenchArena& arena, Connection& db, int count, std::string& error)
{
    const auto [rankData, saveData] = someParty(db);
    const auto rankList = decodeRankDataText(rankData);
    const auto units = decodeSaveDataText(saveData);
    if (!rankList || !units) {
        error = "a seeded party does not decode";
        return false;
    }
    arena.rankData = encodeRankData(*rankList);
    arena.saveData = encodeSaveData(*units);
    // A fixed seed, so runs of the same build give the own players the same points.
    std::mt19937_64 random(17);
    Players players(db);
    for (int i = 0; i < count; ++i) {
        const auto key = newAccountKey();
        if (!key) {
            error = "no random bits for an account";
            return false;
        }
        auto account = Account::parse(*key);
        const std::string nickname = "bench-" + std::to_string(i);
        const auto point = std::uniform_int_distribution<std::int64_t>(0, 2000)(random);
        players.addRanked(hashAccount(*account), nickname, arena.now - 86400, point, rankData, saveData);
        // Both lists grow together: index i names the same player in each.
        arena.accounts.push_back(*account);
        arena.nicknames.push_back(nickname);
    }
    return !db.failed();
}

// The first own player fought half of its matches and defended the other
// half, each against one of the players lowest in the ranking.
void addHistory(BenchArena& arena, Connection& db)
{
    auto me = Players(db).byNickname(arena.nicknames.front());
    std::vector<std::int64_t> lowest;
    {
        // Ties in `point` fall back to the id, which keeps the choice repeatable. A small database
        // yields fewer rows, and so fewer matches.
        auto query = db.query("SELECT id FROM players WHERE banned = 0 AND uploaded = 1 AND id != ?1 "
                              "ORDER BY point, id LIMIT ?2");
        query.bind(1, me->id).bind(2, BenchArena::kHistoryMatches);
        while (query.next()) lowest.push_back(query.integer(0));
    }
    Matches matches(db);
    // Starts are a minute apart: with 100 matches the last begins at now - 7200 + 99 * 60 = now -
    // 1260 and ends 30 seconds later, still before `now`.
    std::int64_t time = arena.now - 2 * 3600;
    for (std::size_t i = 0; i < lowest.size(); ++i, time += 60) {
        const bool attacked = i % 2 == 0;
        const auto match
            = attacked ? matches.start(me->id, lowest[i], time) : matches.start(lowest[i], me->id, time);
        matches.record(match, i % 3 != 0, time + 30, 12, -6);
    }
}

} // namespace

BenchArena::~BenchArena()
{
    // The overload with an error code reports a failed removal without throwing, which a
    // destructor must not do.
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

std::unique_ptr<BenchArena> prepareArena(int players, int accounts, std::string& error)
{
    auto arena = std::make_unique<BenchArena>();
    // mkdtemp writes the final name over the X's, so it needs a buffer of its own to change.
    std::string pattern = (std::filesystem::temp_directory_path() / "ranking-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "cannot make a temporary folder";
        return nullptr;
    }
    arena->folder = pattern;
    arena->databasePath = (arena->folder / "ranking.db").string();
    arena->now = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();

    if (!seedOpponents(arena->databasePath, players, 1, error)) return nullptr;
    auto pool = ConnectionPool::open(arena->databasePath, 1, error);
    if (!pool) return nullptr;
    auto db = pool->acquire();
    db->begin(Connection::Access::Write);
    if (!addOwnPlayers(*arena, *db, accounts, error)) return nullptr;
    // The history belongs to the first own player, so there must be one.
    if (accounts > 0) addHistory(*arena, *db);
    {
        auto count = db->query("SELECT COUNT(*) FROM players WHERE banned = 0 AND uploaded = 1");
        arena->rankedCount = count.next() ? count.integer(0) : 0;
    }
    if (!db->finish()) {
        error = "the database failed";
        return nullptr;
    }
    return arena;
}

} // namespace ranking::bench
