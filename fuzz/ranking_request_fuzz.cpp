// Feeds arbitrary request bodies to the ranking server's commands over an
// in-memory database: the first byte picks the command, the rest is the
// body. Nothing may crash, leak or leave a transaction open, and every reply
// must be one JSON object with a string "error".
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "server/log/ServerLog.h"
#include "server/protocol/Commands.h"
#include "server/protocol/JsonFields.h"
#include "server/protocol/Replies.h"
#include "server/service/AccountKeys.h"
#include "server/service/RankingService.h"
#include "server/storage/ConnectionPool.h"
#include "server/storage/Players.h"

namespace {

using namespace ranking;
using namespace ranking::server;

// One player with an uploaded party, whose account the seed corpus uses
// ("fuzz-account"), so that the account commands get past the lookup.
RankingService* makeService()
{
    setServerLogEnabled(false);
    std::string error;
    static auto pool = ConnectionPool::open(":memory:", 1, error);
    if (!pool) return nullptr;
    {
        auto connection = pool->acquire();
        connection->begin(Connection::Access::Write);
        Players players(*connection);
        const auto id = players.add(hashAccount(*Account::parse("fuzz-account")), "Fuzz", 0);
        players.saveParty(id, "1 1 0 0 1 0 1 0", "0");
        players.add(hashAccount(*Account::parse("fuzz-opponent")), "Other", 0);
        players.saveParty(id + 1, "0 1 0 1 0", "0");
        if (!connection->finish()) return nullptr;
    }
    ServiceOptions options;
    options.baseAddress = "http://127.0.0.1:81/";
    options.clock = [] { return std::int64_t(1700000000); };
    options.seed = 1;
    static RankingService service(*pool, options);
    return &service;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    static RankingService* service = makeService();
    if (service == nullptr || size == 0) return 0;

    const auto command = command::kAll[data[0] % command::kAll.size()];
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    const ServiceReply reply = service->handle(command, body);

    rapidjson::Document json;
    if (!parseJsonObject(reply.body, json) || !readError(json)) __builtin_trap();
    return 0;
}
