#include "server/admin/Admin.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <system_error>

#include "server/admin/SeededParties.h"
#include "server/admin/SeededPlayers.h"
#include "server/log/ServerLog.h"
#include "server/protocol/PartyCodec.h"
#include "server/service/AccountKeys.h"
#include "server/storage/ConnectionPool.h"
#include "server/storage/Matches.h"
#include "server/storage/Players.h"

namespace ranking::server {

namespace {

// Runs `work` in one write transaction; it returns false (with `error` set)
// to roll everything back.
bool changeDatabase(const std::string& path, std::string& error, const std::function<bool(Connection&)>& work)
{
    auto pool = ConnectionPool::open(path, 1, error);
    if (!pool) return false;
    auto connection = pool->acquire();
    // Up to 256 MiB of pages kept (taken only as used): seeding a million
    // players walks indexes far larger than the default 2 MiB holds.
    connection->execute("PRAGMA cache_size = -262144");
    connection->begin(Connection::Access::Write);
    const bool done = work(*connection);
    if (!connection->finish()) {
        if (done) error = "the database failed; nothing was changed";
        return false;
    }
    return done;
}

// Adds `count` seeded players, numbered from 0, with the nicknames
// `nickname` gives and the points and party `draw` makes, registered
// before anyone (time 0); false (with `error` set) when the transaction is
// to be rolled back.
bool addSeededPlayers(Connection& db, int count, std::string& error,
                      const std::function<std::string(std::uint64_t)>& nickname,
                      const std::function<std::int64_t(std::uint64_t, SeededParty&)>& draw)
{
    Players players(db);
    std::uint64_t number = 0;
    for (int added = 0; added < count; ++number) {
        // A name someone registered already goes to the next number.
        const std::string name = nickname(number);
        if (players.nicknameTaken(name)) continue;
        const auto key = newAccountKey();
        if (!key) {
            error = "no random bits for an account";
            return false;
        }
        SeededParty party;
        const std::int64_t point = draw(number, party);
        players.addRanked(hashAccount(*Account::parse(*key)), name, 0, point,
                          intsToString(encodeRankData(party.rankData)),
                          intsToString(encodeSaveData(party.units)));
        if (db.failed()) {
            error = "the database failed; nothing was changed";
            return false;
        }
        ++added;
    }
    Settings(db).raiseRankingGeneration();
    return true;
}

// Removes the files the database keeps beside `database` while it is open
// (its write-ahead log, its shared memory index, its rollback journal).
void removeSideFiles(const std::string& database)
{
    std::error_code ignored;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) std::filesystem::remove(database + suffix, ignored);
}

// Renames the whole file `from` to `to` unless `to` exists (a file someone
// made meanwhile is theirs: `from` then goes), and makes the new name last
// through a power cut.
bool giveFinalName(const std::string& from, const std::string& to, std::string& error)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        // A file system without the exclusive rename: a second name, then
        // the first one dropped, is as safe.
        const bool unsupported = errno == EINVAL || errno == ENOSYS || errno == ENOTSUP;
        if (!unsupported || ::link(from.c_str(), to.c_str()) != 0) {
            if (errno == EEXIST) {
                ::unlink(from.c_str());
                return true;
            }
            error = "cannot make " + to + ": " + std::strerror(errno);
            return false;
        }
        ::unlink(from.c_str());
    }
    const std::string folder = std::filesystem::path(to).parent_path().string();
    const int directory = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
    return true;
}

} // namespace

bool setBanned(const std::string& databasePath, std::string_view nickname, bool banned, std::string& error)
{
    return changeDatabase(databasePath, error, [&](Connection& db) {
        Players players(db);
        const auto player = players.byNickname(nickname);
        if (!player) {
            error = "no player has that nickname";
            return false;
        }
        players.setBanned(player->id, banned);
        // The running server moves this one player in its places.
        auto changed = *player;
        changed.banned = banned;
        const auto rankedPoint = [](const Player& p) {
            return p.ranked() ? std::optional<std::int64_t>(p.point) : std::nullopt;
        };
        Settings(db).noteRankingChange(player->id, rankedPoint(*player), rankedPoint(changed));
        return true;
    });
}

bool setClosed(const std::string& databasePath, bool closed, std::string& error)
{
    return changeDatabase(databasePath, error, [&](Connection& db) {
        Settings(db).setClosed(closed);
        return true;
    });
}

bool seedOpponents(const std::string& databasePath, int count, std::uint64_t seed, std::string& error)
{
    return changeDatabase(databasePath, error, [&](Connection& db) {
        std::mt19937_64 random(seed);
        const SeededPlayers names(seed);
        return addSeededPlayers(
            db, count, error, [&](std::uint64_t number) { return names.nickname(number); },
            [&](std::uint64_t number, SeededParty& party) {
                // One to four units of any level, at any points.
                const std::vector<int> tiles = shuffledTiles(random);
                const int placed = std::uniform_int_distribution<int>(1, 4)(random);
                party = drawParty(random, tiles, {placed, 1, 99}, names, number);
                return std::uniform_int_distribution<std::int64_t>(0, 2000)(random);
            });
    });
}

bool makePracticeArena(const std::string& databasePath, int count, std::string& error)
{
    if (count <= 0) return true;
    // A file that exists is someone's, left alone, even one without players.
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::symlink_status(databasePath, ignored))) return true;

    // Made whole under another name and only then given its own, so that a
    // kill, a crash or a power cut while it is made never leaves a file
    // that the next start would find and keep empty.
    const std::string making = databasePath + kMakingSuffix;
    const int claimed = ::open(making.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (claimed < 0) {
        error = "cannot make " + databasePath + ": " + std::strerror(errno);
        return false;
    }
    // One maker at a time; the system lets go when a maker ends, however it
    // ends. Another start making it now makes it theirs.
    if (::flock(claimed, LOCK_EX | LOCK_NB) != 0) {
        ::close(claimed);
        return true;
    }
    // What a maker killed before left: thrown away and made again.
    if (::ftruncate(claimed, 0) != 0) {
        error = "cannot make " + databasePath + ": " + std::strerror(errno);
        ::close(claimed);
        return false;
    }
    removeSideFiles(making);

    constexpr std::uint64_t kSeed = 1;
    bool made = changeDatabase(making, error, [&](Connection& db) {
        std::mt19937_64 random(kSeed);
        const SeededPlayers names(kSeed);
        Settings(db).setValue(kPracticeOpponentsSetting, count);
        return addSeededPlayers(
            db, count, error, [&](std::uint64_t number) { return names.practiceNickname(number); },
            [&](std::uint64_t number, SeededParty& party) {
                const PracticeRung rung = practiceRung(static_cast<int>(number));
                party = drawPracticeParty(random, rung.shape, names, number);
                return rung.point;
            });
    });
    // The last connection's close moved the write-ahead log into the file;
    // one left over would hold what the renamed file lacks.
    if (made && std::filesystem::exists(making + "-wal", ignored)) {
        error = "cannot make " + databasePath + ": its write-ahead log was not folded in";
        made = false;
    }
    if (made && ::fsync(claimed) != 0) {
        error = "cannot make " + databasePath + ": " + std::strerror(errno);
        made = false;
    }
    if (made && !giveFinalName(making, databasePath, error)) made = false;
    if (!made) {
        std::filesystem::remove(making, ignored);
        removeSideFiles(making);
    }
    ::close(claimed);
    if (!made) return false;
    serverLog(
        "database: %s is new; it holds %d practice opponents (\"%s\" and on) for a player on this machine",
        databasePath.c_str(), count, SeededPlayers(kSeed).practiceNickname(0).c_str());
    return true;
}

} // namespace ranking::server
