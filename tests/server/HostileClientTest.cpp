// Clients that send too much, too slowly or too often on one address, or
// that ask past their budget: each is cut off by a limit of its own while
// everyone else is still served.
// The limits' times are set small here, so every wait below is for a state
// (a reply, a closed connection) and none depends on the machine's speed.
#include <atomic>
#include <functional>
#include <future>
#include <sstream>
#include <memory>
#include <thread>
#include <vector>

#include "RawConnection.h"
#include "ServerTestSupport.h"
#include "server/log/ServerLog.h"
#include "server/protocol/Replies.h"
#include "server/storage/Sqlite.h"

namespace ranking::server::test {
namespace {

using namespace std::chrono_literals;

std::string postHead(const std::string& path, const std::string& framing)
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + framing + "\r\n";
}

// A request as the arena posts it, raw.
std::string posted(const ArenaRequest& request)
{
    return postHead("/" + std::string(request.command),
                    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                        + std::to_string(request.body.size()) + "\r\n")
        + std::string(request.body);
}

// Replies in `received` with `status`.
int repliesWith(const std::string& received, int status)
{
    const std::string line = "HTTP/1.1 " + std::to_string(status) + " ";
    int count = 0;
    for (auto at = received.find(line); at != std::string::npos; at = received.find(line, at + 1)) ++count;
    return count;
}

// Waits for a state of the server that another thread brings about.
template <typename Condition>
bool eventually(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

std::string chunk(const std::string& data)
{
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + data + "\r\n";
}

class HostileClientTest : public RankingServerTest
{
protected:
    // Small times, so that a test sees each limit act at once.
    void restartWithShortLimits(std::size_t perAddress = 64)
    {
        restart([perAddress](ServerOptions& options) {
            options.limits.idle = 300ms;
            options.limits.header = 300ms;
            options.limits.body = 300ms;
            options.limits.perAddress = perAddress;
        });
    }

    // A normal request answers, whatever else is going on.
    void expectServed()
    {
        const HttpReply reply = post(request::rankListOfBest());
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.error, "0");
    }
};

TEST_F(HostileClientTest, AChunkedBodyPastTheLimitIsRefusedBeforeItIsWhole)
{
    // A valid rank_list body, padded past 160 KiB in chunks of 16 KiB; the
    // refusal comes while the client still has the rest to send.
    RawConnection client(server_->port());
    ASSERT_TRUE(client.connected());
    client.send(postHead("/rank_list", "Transfer-Encoding: chunked\r\n"));
    client.send(chunk(R"({"first_rank":"1","count":"20","x":")"));
    const std::string piece(16 * 1024, 'A');
    for (int i = 0; i < 11 && client.status() == 0; ++i) {
        client.send(chunk(piece));
        client.readUntil("\r\n\r\n", 20ms);
    }
    client.readUntil("\r\n\r\n");
    EXPECT_EQ(client.status(), 413) << client.received().substr(0, 80);
    EXPECT_TRUE(client.waitForClose());
    expectServed();
}

TEST_F(HostileClientTest, FramingFaultsAreRefusedWithTheirOwnStatus)
{
    const struct
    {
        std::string request;
        int status;
    } cases[] = {
        // A length past the limit is refused before any of the body is read.
        {postHead("/rank_list", "Content-Length: 200000\r\n"), 413},
        {postHead("/rank_list", "Content-Length: 99999999999999999999\r\n"), 400},
        {postHead("/rank_list", "X-Padding: " + std::string(20 * 1024, 'p') + "\r\n"), 431},
        {postHead("/rank_list", "Transfer-Encoding: chunked\r\n") + "zz\r\n", 400},
        {postHead("/rank_list", "Content-Length: 5\r\nContent-Length: 6\r\n"), 400},
        {"NOT HTTP AT ALL\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        RawConnection client(server_->port());
        ASSERT_TRUE(client.connected());
        client.send(c.request);
        client.readUntil("\r\n\r\n");
        EXPECT_EQ(client.status(), c.status) << c.request.substr(0, 80);
        EXPECT_TRUE(client.waitForClose()) << c.request.substr(0, 80);
    }
    expectServed();
}

// A rank_list request whose header is `bytes` long in all (request line to
// blank line), padded with `fields` short fields and then one to fit.
std::string rankListWithHeaderOf(std::size_t bytes, std::size_t fields = 0)
{
    const std::string body = R"({"first_rank":"1","count":"1"})";
    std::string head = "POST /rank_list HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
                     + std::to_string(body.size()) + "\r\n";
    for (std::size_t i = 0; i < fields; ++i) head += "a:0\r\n";
    const std::string padName = "X-Pad: ";
    const std::size_t fixed = head.size() + padName.size() + 4;
    if (bytes > fixed) head += padName + std::string(bytes - fixed, 'p') + "\r\n";
    return head + "\r\n" + body;
}

// The request cut after its last field: the header has not ended yet.
std::string withoutHeaderEnd(const std::string& request)
{
    return request.substr(0, request.find("\r\n\r\n") + 2);
}

TEST_F(HostileClientTest, HeaderLimitsHoldHoweverTheHeaderIsMadeAndCut)
{
    // The limits: 8 KiB and 100 fields. The fixed fields above are 2.
    const struct
    {
        const char* what;
        std::string request;
        std::size_t piece; // bytes per send; 0: all at once
        int status;
    } cases[] = {
        {"200 KB of short fields at once", rankListWithHeaderOf(0, 40000), 0, 431},
        {"200 KB of short fields in pieces", rankListWithHeaderOf(0, 40000), 4000, 431},
        {"9 KB of short fields at once", rankListWithHeaderOf(0, 1800), 0, 431},
        {"101 fields in a small header", rankListWithHeaderOf(0, 99), 0, 431},
        {"101 fields of a header not ended yet", withoutHeaderEnd(rankListWithHeaderOf(0, 99)), 0, 431},
        {"100 fields", rankListWithHeaderOf(0, 98), 0, 200},
        {"8,192 bytes at once", rankListWithHeaderOf(8192), 0, 200},
        {"8,192 bytes a few at a time", rankListWithHeaderOf(8192), 700, 200},
        {"8,193 bytes", rankListWithHeaderOf(8193), 0, 431},
        {"8,193 bytes a few at a time", rankListWithHeaderOf(8193), 700, 431},
        {"one 20 KB field", rankListWithHeaderOf(20000), 0, 431},
    };
    for (const auto& c : cases) {
        RawConnection client(server_->port());
        ASSERT_TRUE(client.connected());
        const std::size_t piece = c.piece > 0 ? c.piece : c.request.size();
        for (std::size_t at = 0; at < c.request.size() && client.status() == 0; at += piece) {
            if (!client.send(c.request.substr(at, piece))) break;
            if (c.piece > 0) client.readUntil("\r\n\r\n", 1ms);
        }
        client.readUntil("\r\n\r\n");
        EXPECT_EQ(client.status(), c.status) << c.what;
        if (c.status != 200) {
            EXPECT_TRUE(client.waitForClose()) << c.what;
        }
    }
    expectServed();
}

TEST_F(HostileClientTest, ABodyWhoseEndIsInDoubtIsRefusedAndNothingAfterItRuns)
{
    // Each request is followed on the same connection by the request a
    // smuggler would slip in; it must never be answered.
    const std::string body = R"({"first_rank":"1","count":"1"})";
    const std::string chunked = chunk(body) + "0\r\n\r\n";
    const std::string smuggled = "POST /server_info_get HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n";
    const std::string line = "POST /rank_list HTTP/1.1\r\n";
    const std::string host = "Host: 127.0.0.1\r\n";
    const struct
    {
        const char* what;
        std::string head;
        std::string body;
        int status;
    } cases[] = {
        {"identity", line + host + "Transfer-Encoding: identity\r\n", body, 400},
        {"gzip", line + host + "Transfer-Encoding: gzip\r\n", body, 400},
        {"xchunked", line + host + "Transfer-Encoding: xchunked\r\n", chunked, 400},
        {"chunked then gzip", line + host + "Transfer-Encoding: chunked, gzip\r\n", chunked, 400},
        {"chunked twice in one field", line + host + "Transfer-Encoding: chunked, chunked\r\n", chunked, 400},
        {"chunked in two fields",
         line + host + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", chunked, 400},
        {"gzip and chunked in two fields",
         line + host + "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", chunked, 400},
        {"chunked with a parameter", line + host + "Transfer-Encoding: chunked;q=1\r\n", chunked, 400},
        {"an empty list", line + host + "Transfer-Encoding: ,\r\n", body, 400},
        {"gzip then chunked", line + host + "Transfer-Encoding: gzip, chunked\r\n", chunked, 501},
        {"chunked on HTTP/1.0", "POST /rank_list HTTP/1.0\r\n" + host + "Transfer-Encoding: chunked\r\n",
         chunked, 400},
        {"no Host", line + "Content-Length: " + std::to_string(body.size()) + "\r\n", body, 400},
        {"two Hosts", line + host + host + "Content-Length: " + std::to_string(body.size()) + "\r\n", body, 400},
        {"a folded Transfer-Encoding", line + host + "Transfer-Encoding:\r\n chunked\r\n", chunked, 400},
        {"a folded field", line + host + "X-Note: a\r\n\tb\r\nContent-Length: " + std::to_string(body.size()) + "\r\n",
         body, 400},
    };
    for (const auto& c : cases) {
        RawConnection client(server_->port());
        ASSERT_TRUE(client.connected());
        client.send(c.head + "\r\n" + c.body + smuggled);
        EXPECT_TRUE(client.waitForClose()) << c.what;
        EXPECT_EQ(client.status(), c.status) << c.what;
        EXPECT_EQ(client.received().find("HTTP/1.1", 1), std::string::npos) << c.what << ": " << client.received();
    }

    // The forms that are sound are served, and so is what follows them.
    const struct
    {
        const char* what;
        std::string request;
    } sound[] = {
        {"chunked", line + host + "Transfer-Encoding: chunked\r\n\r\n" + chunked},
        {"Chunked, with spaces", line + host + "Transfer-Encoding:  Chunked \r\n\r\n" + chunked},
        {"HTTP/1.0 without Host",
         "POST /rank_list HTTP/1.0\r\nConnection: keep-alive\r\nContent-Length: " + std::to_string(body.size())
             + "\r\n\r\n" + body},
    };
    for (const auto& c : sound) {
        RawConnection client(server_->port());
        ASSERT_TRUE(client.connected());
        client.send(c.request + smuggled);
        client.readUntil("server_addr");
        EXPECT_EQ(client.status(), 200) << c.what;
        EXPECT_NE(client.received().find("server_addr"), std::string::npos) << c.what << ": " << client.received();
    }
}

TEST_F(HostileClientTest, AChunkedBodyWithinTheLimitIsServed)
{
    RawConnection client(server_->port());
    ASSERT_TRUE(client.connected());
    client.send(postHead("/rank_list", "Transfer-Encoding: chunked\r\n") + chunk(R"({"first_rank":"1",)")
                + chunk(R"("count":"20"})") + "0\r\n\r\n");
    client.readUntil("\"rank_list\"");
    EXPECT_EQ(client.status(), 200);
    EXPECT_NE(client.received().find(R"("error":"0")"), std::string::npos) << client.received();
}

TEST_F(HostileClientTest, ALargeBodyAskingToContinueIsTold)
{
    // What libcurl does with a larger upload: the head alone first, then the
    // body once the server has said to go on.
    const Account alice = registerPlayer("Alice");
    std::vector<UnitBlock> units(12, sampleUnits()[0]);
    const std::string body
        = request::myInfoModify(alice, encodeRankData(sampleRankData()), encodeSaveData(units)).body;
    RawConnection client(server_->port());
    ASSERT_TRUE(client.connected());
    client.send(postHead("/my_info_modify",
                         "Content-Length: " + std::to_string(body.size()) + "\r\nExpect: 100-continue\r\n"));
    client.readUntil("\r\n\r\n");
    EXPECT_EQ(client.status(), 100);
    client.send(body);
    client.readUntil(R"("error")");
    EXPECT_NE(client.received().find("HTTP/1.1 200"), std::string::npos) << client.received();
    EXPECT_NE(client.received().find(R"({"error":"0"})"), std::string::npos) << client.received();
}

TEST_F(HostileClientTest, SlowClientsDoNotHoldUpTheOthers)
{
    // More trickling connections than the server has request threads, each
    // sending a header byte at a time, on addresses of their own.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server_->port(), "127.0.0." + std::to_string(2 + i)));
        ASSERT_TRUE(slow.back()->connected());
    }
    std::atomic<bool> done {false};
    std::thread trickle([&] {
        const std::string head = postHead("/rank_list", "Content-Length: 2\r\n");
        for (std::size_t at = 0; !done && at + 1 < head.size(); ++at) {
            for (auto& connection : slow) connection->send(head.substr(at, 1));
            std::this_thread::sleep_for(50ms);
        }
    });
    for (int i = 0; i < 5; ++i) expectServed();
    done = true;
    trickle.join();
}

TEST_F(HostileClientTest, IdleAndTricklingConnectionsAreClosedWhenTheirTimeIsUp)
{
    restartWithShortLimits();
    RawConnection idle(server_->port());
    ASSERT_TRUE(idle.connected());
    EXPECT_TRUE(idle.waitForClose());
    EXPECT_TRUE(idle.received().empty());

    // Bytes keep coming, but the header is not whole within its time.
    RawConnection trickling(server_->port());
    ASSERT_TRUE(trickling.connected());
    const std::string head = postHead("/rank_list", "Content-Length: 2\r\n");
    std::size_t sent = 0;
    while (sent < head.size() && trickling.send(head.substr(sent, 1))) {
        ++sent;
        if (trickling.waitForClose(20ms)) break;
    }
    EXPECT_TRUE(trickling.waitForClose());
    EXPECT_LT(sent, head.size());

    // A body that stops halfway.
    RawConnection stalled(server_->port());
    ASSERT_TRUE(stalled.connected());
    stalled.send(postHead("/rank_list", "Content-Length: 100\r\n") + "{\"first_rank\"");
    EXPECT_TRUE(stalled.waitForClose());
    EXPECT_EQ(stalled.status(), 0);
    expectServed();
}

TEST_F(HostileClientTest, OneAddressGetsOnlyItsShareOfConnections)
{
    restart([](ServerOptions& options) {
        options.limits.perAddress = 3;
        options.limits.idle = 10min;
    });
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawConnection>(server_->port(), "127.0.0.9"));
        ASSERT_TRUE(held.back()->connected());
    }
    RawConnection extra(server_->port(), "127.0.0.9");
    ASSERT_TRUE(extra.connected());
    EXPECT_TRUE(extra.waitForClose()) << "the fourth connection of one address is closed at once";
    expectServed();

    // A slot comes back when its connection ends.
    held.front().reset();
    held.erase(held.begin());
    bool admitted = false;
    for (int attempt = 0; attempt < 200 && !admitted; ++attempt) {
        RawConnection again(server_->port(), "127.0.0.9");
        again.send(postHead("/rank_list", "Content-Length: 31\r\n") + R"({"first_rank":"1","count":"20"})");
        again.readUntil("\"rank_list\"", 2s);
        admitted = again.status() == 200;
    }
    EXPECT_TRUE(admitted);
}

TEST_F(HostileClientTest, AFullServerClosesTheLongestIdleToServeANewcomer)
{
    restart([](ServerOptions& options) {
        options.limits.total = 3;
        options.limits.idle = 10min;
    });
    // Every place taken by connections that never ask anything, each from
    // an address of its own.
    std::vector<std::unique_ptr<RawConnection>> held;
    const auto hold = [&] {
        held.push_back(std::make_unique<RawConnection>(
            server_->port(), "127.0.3." + std::to_string(held.size() + 1)));
        ASSERT_TRUE(held.back()->connected());
    };
    for (int i = 0; i < 3; ++i) {
        hold();
        while (server_->openConnections() < held.size()) std::this_thread::yield();
    }

    for (std::size_t round = 0; round < 3; ++round) {
        expectServed();
        EXPECT_TRUE(held[round]->waitForClose()) << "the longest idle made way, round " << round;
        // The newcomer has gone too; another idle one fills its place.
        while (server_->openConnections() > 2) std::this_thread::yield();
        hold();
        while (server_->openConnections() < 3) std::this_thread::yield();
    }
    for (std::size_t i = 3; i < held.size(); ++i) EXPECT_FALSE(held[i]->waitForClose(50ms));
}

TEST_F(HostileClientTest, AClientPastItsBudgetIsRefusedAtOnceAndNoCommandRuns)
{
    // Bursts of 3 a connection and 4 an address, one more each a second,
    // on a clock the test moves.
    restart([this](ServerOptions& options) {
        options.limits.budget = {{3, 1}, {4, 1}, {}, {}, {}};
        options.steadyMilliseconds = [this] { return steadyNow_.load(); };
    });
    const std::string info = posted(request::serverInfoGet());
    RawConnection client(server_->port(), "127.0.7.1");
    client.send(info + info + info + posted(request::accountCreate("Zed")));
    EXPECT_TRUE(client.waitForClose());
    EXPECT_EQ(repliesWith(client.received(), 200), 3);
    EXPECT_EQ(repliesWith(client.received(), 429), 1) << client.received();
    EXPECT_NE(client.received().find("Retry-After: "), std::string::npos);

    // The address has one request left, whichever connection sends it.
    RawConnection again(server_->port(), "127.0.7.1");
    again.send(info + info);
    EXPECT_TRUE(again.waitForClose());
    EXPECT_EQ(repliesWith(again.received(), 200), 1);
    EXPECT_EQ(repliesWith(again.received(), 429), 1);
    expectServed();

    // A second later it may ask again; the registration refused never ran,
    // so the name is free.
    steadyNow_ += 1000;
    rapidjson::Document reply;
    EXPECT_EQ(postFrom(server_->port(), "127.0.7.1", request::accountCreate("Zed"), reply), "0");
}

TEST_F(HostileClientTest, AWriteFindingTheQueueFullIsRefusedAtOnce)
{
    restart([](ServerOptions& options) {
        options.limits.queuedWrites = 4;
        options.limits.quietWrites = 1;
    });
    const Account alice = registerWithParty("Alice");

    // Another process holds the write lock: the writes wait behind it.
    std::string error;
    auto other = Connection::open(databasePath_, error);
    ASSERT_TRUE(other) << error;
    other->begin(Connection::Access::Write);
    // With no budget every client has asked little: the four places, then
    // the one more kept for quiet clients, which one that sends its next
    // request before this one is answered is not.
    std::vector<std::future<HttpReply>> writes;
    for (int i = 0; i < 4; ++i)
        writes.push_back(std::async(std::launch::async, [&] { return post(request::myAwayInfoModify(alice)); }));
    ASSERT_TRUE(eventually([&] { return server_->writesWaiting() == 4; }));
    RawConnection pipelining(server_->port());
    pipelining.send(posted(request::myAwayInfoModify(alice)) + posted(request::myAwayInfoModify(alice)));
    EXPECT_TRUE(pipelining.waitForClose());
    EXPECT_EQ(pipelining.status(), 503) << pipelining.received();
    writes.push_back(std::async(std::launch::async, [&] { return post(request::myAwayInfoModify(alice)); }));
    ASSERT_TRUE(eventually([&] { return server_->writesWaiting() == 5; }));

    RawConnection refused(server_->port());
    refused.send(posted(request::myAwayInfoModify(alice)));
    EXPECT_TRUE(refused.waitForClose());
    EXPECT_EQ(refused.status(), 503) << refused.received();
    EXPECT_NE(refused.received().find("Retry-After: 1"), std::string::npos);
    expectServed();

    EXPECT_TRUE(other->finish());
    for (auto& write : writes) EXPECT_EQ(write.get().error, "0");
    EXPECT_EQ(server_->writesWaiting(), 0u);
}

TEST_F(HostileClientTest, AConnectionWhoseWriteWaitsKeepsItsPlaceWhileIdleOnesMakeRoom)
{
    // 32 places (so two writes may wait), every connection stalled at once:
    // a write waiting for the writing thread waits for the server, not for
    // its client, so a newcomer takes the place of one that sits idle.
    restart([](ServerOptions& options) {
        options.limits.total = 32;
        options.limits.idle = 10min;
        options.limits.stallAfter = 0ms;
    });
    const Account alice = registerWithParty("Alice");
    ASSERT_TRUE(eventually([&] { return server_->openConnections() == 0; }));
    // Thirty places held by connections that each ran a command.
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 30; ++i) {
        held.push_back(std::make_unique<RawConnection>(server_->port(), "127.0.8." + std::to_string(i + 1)));
        held.back()->send(posted(request::serverInfoGet()));
        held.back()->readUntil("server_addr");
        ASSERT_EQ(held.back()->status(), 200);
    }

    std::string error;
    auto other = Connection::open(databasePath_, error);
    ASSERT_TRUE(other) << error;
    other->begin(Connection::Access::Write);
    // The last two places held by connections whose writes wait.
    RawConnection first(server_->port(), "127.0.9.1");
    first.send(posted(request::myAwayInfoModify(alice)));
    ASSERT_TRUE(eventually([&] { return server_->writesWaiting() == 1; }));
    RawConnection second(server_->port(), "127.0.9.2");
    second.send(posted(request::myAwayInfoModify(alice)));
    ASSERT_TRUE(eventually([&] { return server_->writesWaiting() == 2; }));

    // A newcomer is served: the idle connection longest without a command
    // made room.
    expectServed();
    EXPECT_TRUE(held.front()->waitForClose());

    // Both writes are answered once the writing thread comes to them.
    EXPECT_TRUE(other->finish());
    for (RawConnection* waiting : {&first, &second}) {
        waiting->readUntil(R"("error")");
        EXPECT_EQ(waiting->status(), 200) << waiting->received();
    }
    EXPECT_TRUE(eventually([&] { return server_->writesWaiting() == 0; }));
}

TEST_F(HostileClientTest, BodiesPastTheirMemoryAreRefusedBeforeTheyAreRead)
{
    restart([](ServerOptions& options) {
        options.limits.bodyMemory = 100 * 1024;
        options.limits.body = 10min;
    });
    // A body of 90,000 bytes on its way holds its length.
    RawConnection holding(server_->port(), "127.0.9.1");
    holding.send(postHead("/my_info_modify", "Content-Length: 90000\r\n") + "{");
    ASSERT_TRUE(eventually([&] { return server_->bodyBytesHeld() == 90000; }));

    RawConnection big(server_->port(), "127.0.9.2");
    big.send(postHead("/my_info_modify", "Content-Length: 20000\r\n"));
    EXPECT_TRUE(big.waitForClose());
    EXPECT_EQ(big.status(), 503) << big.received();
    EXPECT_NE(big.received().find("Retry-After: 1"), std::string::npos);
    // A small body still fits.
    expectServed();

    holding.send(std::string(89999, ' '));
    holding.readUntil("\r\n\r\n");
    EXPECT_EQ(holding.status(), 400);
    EXPECT_TRUE(eventually([&] { return server_->bodyBytesHeld() == 0; }));
}

TEST_F(HostileClientTest, TheLogCountsRefusalsAndLeavesQueryStringsOut)
{
    const std::string pageBody = R"({"first_rank":"1","count":"1"})";
    const auto logOf = [&](const std::function<void()>& run) {
        flushFailureLog(true);
        setServerLogEnabled(true);
        testing::internal::CaptureStderr();
        run();
        flushFailureLog(true);
        const std::string log = testing::internal::GetCapturedStderr();
        setServerLogEnabled(false);
        return log;
    };

    // By default no line per request.
    const std::string quiet = logOf([&] { EXPECT_EQ(postRaw("/rank_list", pageBody).status, 200); });
    EXPECT_EQ(quiet.find("POST /rank_list"), std::string::npos) << quiet;

    restart([](ServerOptions& options) { options.logRequests = true; });
    const std::string log = logOf([&] {
        EXPECT_EQ(postRaw("/rank_list?key=0123456789abcdef", pageBody).status, 200);
        for (int i = 0; i < 20; ++i) {
            RawConnection client(server_->port());
            client.send(postHead("/rank_list", "Content-Length: 200000\r\n"));
            EXPECT_TRUE(client.waitForClose());
            EXPECT_EQ(client.status(), 413);
        }
    });
    EXPECT_NE(log.find("POST /rank_list 200"), std::string::npos) << log;
    EXPECT_EQ(log.find("0123456789abcdef"), std::string::npos) << log;
    // Each refusal counted, in a line or two with their count.
    int lines = 0;
    long counted = 0;
    std::istringstream text(log);
    for (std::string line; std::getline(text, line);) {
        if (line.find("refused with 413") == std::string::npos) continue;
        ++lines;
        const auto more = line.find(" (");
        counted += more == std::string::npos ? 1 : std::atol(line.c_str() + more + 2);
    }
    EXPECT_LE(lines, 3) << log;
    EXPECT_EQ(counted, 20) << log;
}

} // namespace
} // namespace ranking::server::test
