// The players table: accounts (by the hash of their key), standings,
// uploaded parties and the ranking.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/storage/RankingOrder.h"
#include "server/storage/Sqlite.h"

namespace ranking::server {

using AccountHash = std::vector<std::uint8_t>;

struct Player
{
    std::int64_t id = 0;
    std::string nickname;
    std::int64_t win = 0;
    std::int64_t defeat = 0;
    std::int64_t point = 0;
    bool uploaded = false;
    bool banned = false;
    std::string rankData;
    std::string saveData;
    std::int64_t awayBattleCount = 0;
    std::int64_t awayWin = 0;
    std::int64_t awayDefeat = 0;
    std::int64_t awayGainPoint = 0;

    // Only these appear in the ranking and can be drawn as opponents.
    bool ranked() const { return uploaded && !banned; }
};

class Players
{
public:
    explicit Players(Connection& db) : db_(db) {}

    // Whether a player's nickname has the same key (NicknameKey.h).
    bool nicknameTaken(std::string_view nickname);
    // The new player's id.
    std::int64_t add(const AccountHash& accountHash, std::string_view nickname, std::int64_t now);

    // A player who has uploaded a party and holds `point` points, in one
    // statement (the operator's seeding).
    std::int64_t addRanked(const AccountHash& accountHash, std::string_view nickname, std::int64_t now,
                           std::int64_t point, std::string_view rankData, std::string_view saveData);

    std::optional<Player> byAccount(const AccountHash& accountHash);
    std::optional<Player> byNickname(std::string_view nickname);
    std::optional<Player> byId(std::int64_t id);

    void saveParty(std::int64_t id, std::string_view rankData, std::string_view saveData);
    // Writes win, defeat, point and the away figures.
    void saveStanding(const Player& player);
    void clearAway(std::int64_t id);
    void setBanned(std::int64_t id, bool banned);

    // Ranked players in the ranking's order from `first` on (`first`
    // itself when it is still ranked with those points), at most `count`:
    // a walk along the ranking's index from a key, whatever its place.
    std::vector<Player> rankedFrom(const RankKey& first, std::int64_t count);
    // Up to `count` ranked players nearest to `around` in points (not
    // `around` itself), nearest first; of two as near, the one above first,
    // then the one registered first.
    std::vector<Player> nearest(const Player& around, std::int64_t count);

private:
    std::optional<Player> one(Query& query);
    std::vector<Player> all(Query& query);
    // Ranked players with fewer points than `point`, in the ranking's order.
    std::vector<Player> rankedBelow(std::int64_t point, std::int64_t count);

    Connection& db_;
};

} // namespace ranking::server
