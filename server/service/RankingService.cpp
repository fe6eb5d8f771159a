#include "server/service/RankingService.h"

#include <array>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "server/log/ServerLog.h"
#include "server/protocol/Commands.h"
#include "server/protocol/JsonFields.h"
#include "server/service/AccountKeys.h"
#include "server/service/CommandContext.h"
#include "server/service/Nicknames.h"
#include "server/storage/Matches.h"
#include "server/storage/NicknameKey.h"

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
    serverLogFailure("%.*s: the database failed; nothing was changed", static_cast<int>(command.size()),
                     command.data());
    return serverFailureReply();
}

// What one run of a command leaves: its reply, or what it threw, and a line
// to log once its change is kept.
struct CommandRun
{
    ServiceReply reply;
    std::optional<std::string> thrown;
    std::string_view logOnCommit;
};

// Runs the handler inside the connection's open transaction (or part of
// one). A handler that throws (memory running out, a fault of its own), or
// a clock that does, fails the transaction or part, so that nothing it did
// is kept; the exception goes no further, and the thread serves on.
struct Shared
{
    const ServiceOptions& options;
    RandomSource& random;
    RegistrationRate& registrationRate;
    RankingIndex& ranking;
};

void runCommand(const CommandEntry& entry, Connection& db, const Shared& shared, const Requester& requester,
                const rapidjson::Value& request, CommandRun& run)
{
    try {
        CommandContext context {db,        shared.options,          shared.options.clock(), shared.random,
                                requester, shared.registrationRate, shared.ranking};
        run.reply = entry.handler(context, request);
        run.logOnCommit = context.logOnCommit;
    } catch (const std::exception& error) {
        run.thrown = error.what();
    } catch (...) {
        run.thrown = "an exception of unknown type";
    }
    if (run.thrown) db.fail("a command failed; what it did is undone");
}

// The reply once the transaction has ended (kept: committed, or read).
ServiceReply outcome(std::string_view command, CommandRun& run, bool kept)
{
    const int length = static_cast<int>(command.size());
    if (run.thrown) {
        serverLogFailure("%.*s: failed (%s); nothing was changed", length, command.data(),
                         run.thrown->c_str());
        return serverFailureReply();
    }
    if (!kept) return databaseFailed(command);
    if (!run.logOnCommit.empty()) {
        serverLogFrequent("%.*s: %.*s", length, command.data(), static_cast<int>(run.logOnCommit.size()),
                          run.logOnCommit.data());
    }
    return std::move(run.reply);
}

std::int64_t systemClock()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t steadyClock()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

ServiceOptions withClocks(ServiceOptions options)
{
    if (!options.clock) options.clock = systemClock;
    if (!options.steadyMilliseconds) options.steadyMilliseconds = steadyClock;
    return options;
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
    : pool_(pool), options_(withClocks(std::move(options))), random_(options_.seed),
      registrationRate_(options_.registrationsPerSecond, options_.steadyMilliseconds),
      writes_(pool, startWriting())
{
    // ICU loads its normalisation and confusable tables at their first use:
    // here, rather than on the writing thread inside the first registration.
    if (const auto nickname = keptNickname("Ostrevan")) nicknameKey(*nickname);
    // A reader that finds the places behind an operator's change sends the
    // writing thread an empty change: its transaction catches up first.
    ranking_.onBehind([this] { writes_.push({[](Connection&) {}, [](bool) {}}); });
}

WriteQueue::Steps RankingService::startWriting()
{
    {
        // The places are loaded before the first request.
        auto writer = pool_.acquireForWriting();
        ranking_.follow(*writer);
        writer->begin(Connection::Access::Write);
        ranking_.catchUp(*writer);
        ranking_.commit(*writer);
    }
    return {[this](Connection& writer) { return fileKept(writer); },
            [this](Connection& writer) { ranking_.catchUp(writer); },
            [this](Connection& writer) { return ranking_.commit(writer); }, [this] { ranking_.forget(); }};
}

bool RankingService::fileKept(Connection& connection)
{
    if (fileLost_) return false;
    if (!connection.fileMoved()) return true;
    if (!fileLost_.exchange(true)) {
        serverLog(
            "database: %s is no longer the file this server opened (it was removed, or another file was "
            "moved to its path): every change is refused from now on, and the server stops. Put the "
            "file it is to serve at that path and start it again.",
            pool_.path().c_str());
    }
    return false;
}

bool RankingService::databaseFileKept()
{
    if (fileLost_) return false;
    auto connection = pool_.acquire();
    return fileKept(*connection);
}

bool RankingService::changesData(std::string_view command)
{
    const CommandEntry* entry = findCommand(command);
    return entry != nullptr && entry->access == kWrite;
}

void RankingService::submit(std::string_view command, std::string_view body, const Requester& requester,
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
        // The places a command reads must be those of its snapshot: one
        // whose places moved while it ran (a commit that moved a player)
        // runs again, and the last try holds them still.
        constexpr int kTries = 3;
        for (int attempt = 1;; ++attempt) {
            CommandRun run;
            bool read = false;
            bool overtaken = false;
            {
                auto connection = pool_.acquire();
                const auto reading = ranking_.beginRead(*connection, attempt == kTries);
                runCommand(*entry, *connection, {options_, random_, registrationRate_, ranking_}, requester,
                           document, run);
                read = connection->finish();
                overtaken = !ranking_.unchangedSince(reading);
            }
            if (!overtaken || attempt == kTries) return done(outcome(command, run, read));
        }
    }

    // The reply is made in the transaction and sent once it is committed.
    struct Change
    {
        rapidjson::Document request;
        CommandRun run;
    };
    auto change = std::make_shared<Change>();
    change->request = std::move(document);
    auto apply = [this, entry, change, requester](Connection& connection) {
        runCommand(*entry, connection, {options_, random_, registrationRate_, ranking_}, requester,
                   change->request, change->run);
    };
    writes_.push({std::move(apply), [change, command = entry->name, done = std::move(done)](bool kept) {
                      // The writing thread serves on, whatever befalls the
                      // reply on its way back.
                      try {
                          done(outcome(command, change->run, kept));
                      } catch (const std::exception& error) {
                          serverLogFailure("%.*s: the reply was lost (%s)", static_cast<int>(command.size()),
                                           command.data(), error.what());
                      } catch (...) {
                          serverLogFailure("%.*s: the reply was lost", static_cast<int>(command.size()),
                                           command.data());
                      }
                  }});
}

ServiceReply RankingService::handle(std::string_view command, std::string_view body,
                                    const Requester& requester)
{
    std::promise<ServiceReply> answered;
    submit(command, body, requester,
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

ServiceReply serverFailureReply()
{
    return {500, ReplyWriter(error::kFailed).finish()};
}

std::optional<Player> findPlayer(CommandContext& context, const Account& account, ServiceReply& failure)
{
    auto player = Players(context.db).byAccount(hashAccount(account));
    if (!player) failure = errorReply(error::kNoAccount);
    return player;
}

const RankingIndex& currentRanking(CommandContext& context)
{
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
