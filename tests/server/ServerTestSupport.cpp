/*
 * Runs a ranking server inside the test process and turns posts to it into parsed replies. SetUp
 * makes a temporary folder and calls restart, which starts the server with clocks that read the
 * fixture's atomics, so a test moves time by storing to them. Posts made through the fixture pass
 * from post through postTo to postRaw, which asks the current server for its port, and the account
 * helpers build on post. The free function postFrom needs no fixture server: it takes a port and a
 * source address, so it also reaches a server in another process.
 */
#include "ServerTestSupport.h"

#include <cstdlib>

#include <httplib.h>

#include "ServerProcess.h"
#include "server/http/ConnectionRegistry.h"
#include "server/log/ServerLog.h"
#include "server/protocol/JsonFields.h"
#include "server/protocol/Replies.h"

namespace ranking::server::test {

void RankingServerTest::SetUp()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "ranking-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` holds the folder's real name afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    databasePath_ = (folder_ / "ranking.db").string();
    // Failures the tests provoke would otherwise fill the output.
    setServerLogEnabled(false);
    restart();
}

void RankingServerTest::restart(const std::function<void(ServerOptions&)>& adjust)
{
    // The old server goes first, so that two never have the same database open.
    server_.reset();
    ServerOptions options;
    options.databasePath = databasePath_;
    // The system picks a free port, so port and base address can differ after each restart and
    // must not be kept across one.
    options.port = 0;
    options.threads = 4;
    options.logRequests = false;
    // Both callbacks reach the clocks through `this`, so the server must be gone before the
    // fixture is.
    options.service.clock = [this] { return now_.load(); };
    options.service.steadyMilliseconds = [this] { return steadyNow_.load(); };
    options.service.seed = 7;
    // Applied last, so a test can override any of the settings above.
    if (adjust) adjust(options);
    std::string error;
    server_ = RankingServer::start(options, error);
    ASSERT_TRUE(server_) << error;
}

void RankingServerTest::TearDown()
{
    // The server must let go of its database before the folder is deleted.
    server_.reset();
    std::filesystem::remove_all(folder_);
}

HttpReply RankingServerTest::post(const ArenaRequest& request)
{
    return postTo(server_->baseAddress(), request);
}

HttpReply RankingServerTest::postTo(const std::string& address, const ArenaRequest& request)
{
    // Addresses of this server: "http://127.0.0.1:port/path/".
    const auto path = address.substr(address.find('/', address.find("://") + 3));
    return postRaw(path + std::string(request.command), request.body);
}

HttpReply RankingServerTest::postRaw(const std::string& path, const std::string& body,
                                     const std::string& contentType)
{
    httplib::Client client("127.0.0.1", server_->port());
    HttpReply reply;
    const auto result = client.Post(path.c_str(), body, contentType.c_str());
    // Without an answer the status stays 0 and the error empty, so a comparison with "0" fails. A
    // body that is not JSON also leaves the error empty, but with the status set.
    if (!result) return reply;
    reply.status = result->status;
    reply.body = result->body;
    if (parseJsonObject(reply.body, reply.json)) reply.error = readError(reply.json).value_or("");
    return reply;
}

Account RankingServerTest::registerPlayer(const std::string& nickname)
{
    const HttpReply reply = post(request::accountCreate(nickname));
    EXPECT_EQ(reply.error, "0") << nickname;
    const auto created = parseAccountCreated(reply.json);
    if (!created) {
        ADD_FAILURE() << "no account for " << nickname;
        // ADD_FAILURE does not leave the function, which still owes its caller an account.
        return *Account::parse("missing");
    }
    EXPECT_EQ(created->nickname, nickname);
    return created->account;
}

void RankingServerTest::upload(const Account& account, const RankData& rankData,
                               const std::vector<UnitBlock>& units)
{
    EXPECT_EQ(post(request::myInfoModify(account, encodeRankData(rankData), encodeSaveData(units))).error,
              "0");
}

Account RankingServerTest::registerWithParty(const std::string& nickname)
{
    Account account = registerPlayer(nickname);
    upload(account, sampleRankData(), sampleUnits());
    return account;
}

int RankingServerTest::runServerProgram(const std::vector<std::string>& arguments)
{
    return ServerProcess::run(RANKING_SERVER_EXECUTABLE, arguments);
}

std::string postFrom(int port, const std::string& from, const ArenaRequest& request,
                     rapidjson::Document& reply)
{
    httplib::Client client("127.0.0.1", port);
    client.set_interface(from);
    const auto result = client.Post(("/" + std::string(request.command)).c_str(), request.body,
                                    "application/x-www-form-urlencoded");
    if (!result || !parseJsonObject(result->body, reply)) return {};
    // "?" tells a JSON reply without an error field from no usable reply at all, which is empty.
    return readError(reply).value_or("?");
}

Requester requesterAt(const std::string& address)
{
    return requesterOf(boost::asio::ip::make_address(address));
}

RankData sampleRankData()
{
    return RankData {{{1, 2, 7}}, "Hello", "kr"};
}

std::vector<UnitBlock> sampleUnits()
{
    UnitBlock unit;
    unit.classId = 7;
    unit.unitId = 10001;
    unit.level = 12;
    unit.column = 1;
    unit.row = 2;
    unit.growthTenths = {12, 0, 0, 0, 0, 0, 3};
    unit.classLevels[6] = 3;
    unit.skills = {2101};
    unit.equipment[0] = {1, 2, 101, 0, 1, 0, 0, 5, 5, 10, 0, 0};
    unit.conditions = {1101, 0, 0, 0, 0};
    unit.actions = {2001, 0, 0, 0, 0};
    unit.name = "Aria";
    return {unit};
}

} // namespace ranking::server::test
