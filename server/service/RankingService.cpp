#include "server/service/RankingService.h"

#include <array>
#include <chrono>

#include "server/log/ServerLog.h"
#include "server/protocol/Commands.h"
#include "server/protocol/JsonFields.h"
#include "server/service/AccountKeys.h"
#include "server/service/CommandContext.h"
#include "server/storage/Matches.h"

namespace ranking::server {

namespace {

using Handler = ServiceReply (*)(CommandContext&, const rapidjson::Value&);

struct CommandEntry
{
    std::string_view name;
    Connection::Access access;
    Handler handler;
};

constexpr auto kRead = Connection::Access::Read;
constexpr auto kWrite = Connection::Access::Write;

constexpr std::array kCommands = {
    CommandEntry {command::kServerInfoGet, kRead, serverInfoGet},
    CommandEntry {command::kAccountCreate, kWrite, accountCreate},
    CommandEntry {command::kMyInfoGet, kRead, myInfoGet},
    CommandEntry {command::kMyInfoModify, kWrite, myInfoModify},
    CommandEntry {command::kMyAwayInfoModify, kWrite, myAwayInfoModify},
    CommandEntry {command::kRankList, kRead, rankList},
    CommandEntry {command::kBattleHistoryList, kRead, battleHistoryList},
    CommandEntry {command::kPlayerInfoGet, kRead, playerInfoGet},
    CommandEntry {command::kBattleStart, kWrite, battleStart},
    CommandEntry {command::kBattleEndModify, kWrite, battleEndModify},
};

std::int64_t systemClock()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

RandomSource::RandomSource(std::uint64_t seed) : engine_(seed != 0 ? seed : std::random_device {}())
{}

std::uint64_t RandomSource::below(std::uint64_t bound)
{
    std::lock_guard lock(mutex_);
    return std::uniform_int_distribution<std::uint64_t>(0, bound - 1)(engine_);
}

RankingService::RankingService(ConnectionPool& pool, ServiceOptions options)
    : pool_(pool), options_(std::move(options)), random_(options_.seed)
{
    if (!options_.clock) options_.clock = systemClock;
}

ServiceReply RankingService::handle(std::string_view command, std::string_view body,
                                    std::string_view clientAddress)
{
    const CommandEntry* entry = nullptr;
    for (const auto& candidate : kCommands) {
        if (candidate.name == command) entry = &candidate;
    }
    if (entry == nullptr) return {404, errorReply(error::kFailed).body};

    // server_info_get is sent with an empty body; every other body is one
    // JSON object.
    rapidjson::Document document;
    if (command == command::kServerInfoGet) {
        document.SetObject();
    } else if (!parseJsonObject(body, document)) {
        return malformedReply();
    }

    std::unique_lock<std::mutex> writing;
    if (entry->access == Connection::Access::Write) writing = std::unique_lock(writer_);
    auto connection = pool_.acquire();
    CommandContext context {*connection, options_, options_.clock(), random_, clientAddress};
    connection->begin(entry->access);
    ServiceReply reply = entry->handler(context, document);
    if (!connection->finish()) {
        serverLog("%.*s: the database failed; nothing was changed", static_cast<int>(command.size()),
                  command.data());
        return {500, errorReply(error::kFailed).body};
    }
    return reply;
}

ServiceReply okReply(ReplyWriter& writer)
{
    return {200, writer.finish()};
}

ServiceReply errorReply(std::string_view code)
{
    return {200, ReplyWriter(code).finish()};
}

ServiceReply malformedReply()
{
    return {400, ReplyWriter(error::kFailed).finish()};
}

std::optional<Player> findPlayer(CommandContext& context, const Account& account, ServiceReply& failure)
{
    auto player = Players(context.db).byAccount(hashAccount(account));
    if (!player) failure = errorReply(error::kNoAccount);
    return player;
}

void writePlayerInfo(ReplyWriter& writer, Players& players, const Player& player)
{
    writer.text("nickname", player.nickname)
        .number("ranking", players.place(player))
        .number("win", player.win)
        .number("defeat", player.defeat)
        .number("point", player.point)
        .text("rank_data", player.rankData)
        .text("save_data", player.saveData);
}

std::int64_t serverTime(std::int64_t unixSeconds)
{
    return unixSeconds - 1473000000;
}

ServiceReply serverInfoGet(CommandContext& context, const rapidjson::Value&)
{
    if (Settings(context.db).closed()) {
        ReplyWriter writer(error::kOk);
        writer.text("server_status", kServerClosed);
        return okReply(writer);
    }
    ReplyWriter writer(error::kOk);
    writer.text("server_status", "0").text("server_addr", context.options.baseAddress);
    return okReply(writer);
}

} // namespace ranking::server
