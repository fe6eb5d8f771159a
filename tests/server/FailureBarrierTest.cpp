// A command that throws is answered as failed and changes nothing, and the
// thread it ran on (an event thread, the writing thread) serves on; a change
// that is not committed is not logged as done.
#include <atomic>
#include <fstream>
#include <future>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "Gate.h"
#include "RawConnection.h"
#include "ServerProcess.h"
#include "ServerTestSupport.h"
#include "server/protocol/Commands.h"
#include "server/protocol/JsonFields.h"
#include "server/protocol/Replies.h"
#include "server/storage/ConnectionPool.h"

namespace ranking::server::test {
namespace {

using namespace std::chrono_literals;

std::string rawPost(const std::string& path, const std::string& body)
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size())
        + "\r\n\r\n" + body;
}

class FailureBarrierTest : public RankingServerTest
{
protected:
    // The clock every command reads first: while `failing_` is set it
    // throws, as an allocation that finds no memory would.
    void restartWithFailingClock()
    {
        restart([this](ServerOptions& options) {
            options.service.clock = [this] {
                if (failing_) throw std::bad_alloc();
                return now_.load();
            };
        });
    }

    std::atomic<bool> failing_ {false};
};

TEST_F(FailureBarrierTest, AReadThatThrowsIsAnsweredAndTheConnectionGoesOn)
{
    restartWithFailingClock();
    const std::string body = request::rankListOfBest().body;
    RawConnection client(server_->port());
    ASSERT_TRUE(client.connected());

    failing_ = true;
    client.send(rawPost("/rank_list", body));
    client.readUntil(R"({"error":"1"})");
    EXPECT_EQ(client.status(), 500) << client.received();

    // The same connection, its next request.
    failing_ = false;
    const std::size_t first = client.received().size();
    client.send(rawPost("/rank_list", body));
    client.readUntil("\"rank_list\"");
    const std::string second = client.received().substr(first);
    EXPECT_EQ(second.rfind("HTTP/1.1 200", 0), 0u) << second;
    EXPECT_NE(second.find(R"("error":"0")"), std::string::npos) << second;
}

TEST_F(FailureBarrierTest, AWriteThatThrowsChangesNothingAndTheWritingThreadGoesOn)
{
    restartWithFailingClock();
    failing_ = true;
    const HttpReply failed = post(request::accountCreate("Alice"));
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.error, "1");

    failing_ = false;
    // Nothing of the failed registration is left: the nickname is free.
    registerWithParty("Alice");
    const Account bob = registerWithParty("Bob");
    EXPECT_EQ(parseMyInfo(post(request::myInfoGet(bob)).json)->rankTotal, 2);
}

TEST_F(FailureBarrierTest, AChangeThatThrowsIsUndoneAloneInTheTransactionItShares)
{
    // The service alone, on a database of its own: every clock reading is
    // the writing thread's, one per change, in the order asked.
    std::string error;
    auto pool = ConnectionPool::open((folder_ / "shared.db").string(), 2, error);
    ASSERT_TRUE(pool) << error;
    Gate gate;
    std::atomic<int> readings {0};
    ServiceOptions options;
    options.baseAddress = "http://127.0.0.1:81/";
    options.clock = [&] {
        const int reading = readings++;
        if (reading == 0) gate.hold();
        // The third change of the batch queued behind the first.
        if (reading == 2) throw std::bad_alloc();
        return now_.load();
    };
    RankingService service(*pool, options);

    const std::vector<std::string> names = {"First", "Second", "Third", "Fourth"};
    std::vector<std::promise<ServiceReply>> replies(names.size());
    const auto ask = [&](std::size_t i) {
        service.submit(command::kAccountCreate, request::accountCreate(names[i]).body,
                       requesterAt("10.0.0.1"),
                       [&replies, i](ServiceReply reply) { replies[i].set_value(std::move(reply)); });
    };
    ask(0);
    gate.waitUntilHeld();
    for (std::size_t i = 1; i < names.size(); ++i) ask(i);
    gate.open();

    std::vector<int> statuses;
    for (auto& reply : replies) statuses.push_back(reply.get_future().get().status);
    EXPECT_EQ(statuses, (std::vector<int> {200, 200, 500, 200}));
    // The others were kept; the third left nothing behind.
    for (const auto& name : names) {
        rapidjson::Document again;
        ASSERT_TRUE(parseJsonObject(
            service
                .handle(command::kAccountCreate, request::accountCreate(name).body, requesterAt("10.0.0.2"))
                .body,
            again));
        EXPECT_EQ(readError(again), name == "Third" ? "0" : "100") << name;
    }
}

TEST_F(FailureBarrierTest, ARegistrationWhoseCommitFailsIsNotLoggedAsDone)
{
    // The server's files may not grow past 300 KiB, as on a disk that
    // fills; the signal a file past the limit sends is ignored, so that the
    // write fails instead.
    const std::string log = (folder_ / "server.log").string();
    ServerProcess server(RANKING_SERVER_EXECUTABLE, (folder_ / "small.db").string(),
                         {{}, log, "trap '' XFSZ; ulimit -f 300"});
    const int port = server.port();
    ASSERT_GT(port, 0);

    // Registrations, each from an address of its own, until the disk is full.
    int registered = 0;
    int failed = 0;
    for (int i = 0; i < 2000 && failed == 0; ++i) {
        RawConnection client(port, "127.0.6." + std::to_string(1 + i % 250));
        ASSERT_TRUE(client.connected());
        const std::string nickname = "p" + std::to_string(i) + std::string(12, 'x');
        client.send(rawPost("/account_create", request::accountCreate(nickname).body));
        client.readUntil(R"("})");
        if (client.status() == 200 && client.received().find(R"("error":"0")") != std::string::npos) {
            ++registered;
        } else {
            EXPECT_EQ(client.status(), 500) << client.received();
            ++failed;
        }
    }
    ASSERT_EQ(failed, 1) << "the disk never filled";
    ASSERT_GT(registered, 0);

    server.stop();
    std::ifstream file(log);
    std::stringstream text;
    text << file.rdbuf();
    // A registration is a line of its own, or counted on a line that says
    // how many more came.
    int logged = 0;
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);) {
        if (line.find("a player registered") == std::string::npos) continue;
        const std::size_t count = line.find(" (");
        logged += count == std::string::npos ? 1 : std::stoi(line.substr(count + 2));
    }
    EXPECT_EQ(logged, registered) << text.str();
    EXPECT_NE(text.str().find("nothing was changed"), std::string::npos) << text.str();
}

} // namespace
} // namespace ranking::server::test
