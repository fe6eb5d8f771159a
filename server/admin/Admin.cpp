#include "server/admin/Admin.h"

#include <algorithm>
#include <functional>
#include <random>

#include "server/admin/SeededPlayers.h"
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

// Names of the seeded units: players see them on the details page, so
// they read as names, not as record ids (at most eight letters, as the
// game's own names).
constexpr const char* kUnitNames[] = {"Aldric", "Brenna", "Corwin", "Dagny",  "Edmund", "Freya",  "Garrick",
                                      "Hilde",  "Ivor",   "Jorun",  "Kestrel", "Linnea", "Magnus", "Nessa"};

UnitBlock seededUnit(std::mt19937_64& random, const ArenaFormationSlot& slot, std::int32_t unitId,
                     std::size_t nameIndex)
{
    UnitBlock unit;
    unit.classId = slot.classId;
    unit.unitId = unitId;
    unit.level = std::uniform_int_distribution<std::int32_t>(1, 99)(random);
    unit.column = slot.column;
    unit.row = slot.row;
    unit.classLevels[static_cast<std::size_t>(slot.classId - 1)] = 1;
    unit.conditions.fill(1101);
    unit.actions.fill(2001);
    unit.name = kUnitNames[nameIndex % std::size(kUnitNames)];
    return unit;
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
        Players players(db);
        std::mt19937_64 random(seed);
        const SeededPlayers names(seed);
        constexpr const char* kNations[] = {"kr", "jp", "us", "fr", "de"};
        std::uint64_t number = 0;
        for (int added = 0; added < count; ++number) {
            // A name someone registered already goes to the next number.
            const std::string nickname = names.nickname(number);
            if (players.nicknameTaken(nickname)) continue;
            const auto key = newAccountKey();
            if (!key) {
                error = "no random bits for an account";
                return false;
            }
            // One to four units on distinct tiles of the board.
            std::vector<int> tiles(PartyLimits::kMaxPlaced);
            for (int i = 0; i < PartyLimits::kMaxPlaced; ++i) tiles[static_cast<std::size_t>(i)] = i;
            std::shuffle(tiles.begin(), tiles.end(), random);
            RankData rankData;
            std::vector<UnitBlock> units;
            const int placed = std::uniform_int_distribution<int>(1, 4)(random);
            for (int i = 0; i < placed; ++i) {
                const int tile = tiles[static_cast<std::size_t>(i)];
                const ArenaFormationSlot slot {tile % PartyLimits::kColumns, tile / PartyLimits::kColumns,
                                               std::uniform_int_distribution<std::int32_t>(1, 25)(random)};
                rankData.formation.push_back(slot);
                units.push_back(seededUnit(random, slot, 10001 + i,
                                           static_cast<std::size_t>(number) * PartyLimits::kMaxPlaced +
                                               static_cast<std::size_t>(i)));
            }
            rankData.nation = kNations[random() % std::size(kNations)];
            rankData.comment = std::string(names.intro(number, rankData.nation));
            const auto point = std::uniform_int_distribution<std::int64_t>(0, 2000)(random);
            players.addRanked(hashAccount(*Account::parse(*key)), nickname, 0, point,
                              intsToString(encodeRankData(rankData)), intsToString(encodeSaveData(units)));
            if (db.failed()) {
                error = "the database failed; nothing was changed";
                return false;
            }
            ++added;
        }
        Settings(db).raiseRankingGeneration();
        return true;
    });
}

} // namespace ranking::server
