#include "server/service/RankingService.h"

#include <array>
#include <chrono>
#include <future>
#include <memory>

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

const CommandEntry* findCommand(std::string_view name)
{
    for (const auto& entry : kCommands) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

ServiceReply databaseFailed(std::string_view command)
{
    serverLog("%.*s: the database failed; nothing was changed", static_cast<int>(command.size()),
              command.data());
    return {500, errorReply(error::kFailed).body};
}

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
    : pool_(pool),
      options_(std::move(options)),
      random_(options_.seed),
      writes_(pool, [this](Connection& writer) { ranking_.catchUp(writer); })
{
    if (!options_.clock) options_.clock = systemClock;
    // A reader that finds the places behind sends the writing thread an
    // empty change: it catches up after that commit.
    ranking_.onBehind([this] { writes_.push({[](Connection&) {}, [](bool) {}}); });
    auto writer = pool_.acquireForWriting();
    ranking_.follow(*writer);
    ranking_.catchUp(*writer);
}

bool RankingService::changesData(std::string_view command)
{
    const CommandEntry* entry = findCommand(command);
    return entry != nullptr && entry->access == kWrite;
}

void RankingService::submit(std::string_view command, std::string_view body, std::string_view clientAddress,
                            ReplyHandler done)
{
    const CommandEntry* entry = findCommand(command);
    if (entry == nullptr) return done({404, errorReply(error::kFailed).body});

    // server_info_get is sent with an empty body; every other body is one
    // JSON object.
    rapidjson::Document document;
    if (command == command::kServerInfoGet) {
        document.SetObject();
    } else if (!parseJsonObject(body, document)) {
        return done(malformedReply());
    }

    if (entry->access == kRead) {
        ServiceReply reply;
        bool read = false;
        {
            auto connection = pool_.acquire();
            CommandContext context {*connection, options_, options_.clock(), random_, clientAddress, ranking_};
            connection->begin(kRead);
            reply = entry->handler(context, document);
            read = connection->finish();
        }
        return done(read ? std::move(reply) : databaseFailed(command));
    }

    // The reply is made in the transaction and sent once it is committed.
    auto reply = std::make_shared<ServiceReply>();
    auto request = std::make_shared<rapidjson::Document>(std::move(document));
    auto apply = [this, entry, reply, request, address = std::string(clientAddress)](Connection& connection) {
        CommandContext context {connection, options_, options_.clock(), random_, address, ranking_};
        *reply = entry->handler(context, *request);
    };
    writes_.push({std::move(apply), [reply, command = entry->name, done = std::move(done)](bool kept) {
                      done(kept ? std::move(*reply) : databaseFailed(command));
                  }});
}

ServiceReply RankingService::handle(std::string_view command, std::string_view body,
                                    std::string_view clientAddress)
{
    std::promise<ServiceReply> answered;
    submit(command, body, clientAddress,
           [&answered](ServiceReply reply) { answered.set_value(std::move(reply)); });
    return answered.get_future().get();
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

const RankingIndex& currentRanking(CommandContext& context)
{
    context.ranking.checkCurrent(context.db);
    return context.ranking;
}

void writePlayerInfo(ReplyWriter& writer, const RankingIndex& ranking, const Player& player)
{
    writer.text("nickname", player.nickname)
        .number("ranking", ranking.place(player))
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
