/*
 * Runs the HTTP client end to end: the tests send requests from the main thread, a worker performs
 * them, and ticks of the scheduler deliver the replies in the order sent. Some tests use the
 * fixture's exchange for one request at a time; others send several and tick until enough replies
 * are in. The shutdown tests end the client while requests are pending and check by reference
 * counts that it let go of them. State that changes while a server's handler may use it is atomic
 * or guarded by a mutex.
 */
#include "ember/network/HttpClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "HttpTestSupport.h"
#include "NeverAnsweringResolver.h"
#include "ember/2d/Director.h"
#include "ember/base/Scheduler.h"
#include "tests/ember/base/TrackedRef.h"

namespace ember::test {
namespace {

using network::HttpClient;
using network::HttpRequest;
using network::HttpResponse;
using Type = HttpRequest::Type;

// Without a newline, find gives npos and substr returns the whole text, so a header of just a
// status line works too.
std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// Success means that the exchange was completed, not that the server was content: 404 and 500
// count as succeeded and leave the error text empty.
TEST_F(HttpClientTest, AnyStatusCompletesTheExchangeWithItsCodeHeaderAndBody)
{
    struct Case
    {
        int status;
        const char* statusLine;
        const char* body;
    };
    const Case cases[] = {
        {200, "HTTP/1.1 200 OK", "fine"},
        {201, "HTTP/1.1 201 Created", "made"},
        {204, "HTTP/1.1 204 No Content", ""},
        {300, "HTTP/1.1 300 Multiple Choices", "pick one"},
        {404, "HTTP/1.1 404 Not Found", "<html>no such page</html>"},
        {500, "HTTP/1.1 500 Internal Server Error", "broken"},
    };
    // The handlers refer to the cases, which are declared before the server and so outlive its
    // threads.
    LocalServer server([&](httplib::Server& routes) {
        routes.Get(R"(/status/(\d+))", [&](const httplib::Request& request, httplib::Response& response) {
            for (const Case& c : cases) {
                if (std::to_string(c.status) != request.matches[1]) continue;
                response.status = c.status;
                response.set_header("X-Served-By", "test server");
                // A 204 reply has no body, so none is set for it.
                if (c.status != 204) response.set_content(c.body, "text/plain");
            }
        });
    });

    for (const Case& c : cases) {
        const Reply reply = exchange(Type::GET, server.url("/status/" + std::to_string(c.status)));
        EXPECT_TRUE(reply.succeeded) << c.status << ": " << reply.error;
        EXPECT_EQ(reply.code, c.status);
        EXPECT_EQ(reply.body, c.body);
        EXPECT_EQ(firstLine(reply.header), c.statusLine);
        // The newline before the name shows that the field starts a line of its own.
        EXPECT_NE(reply.header.find("\nX-Served-By: test server"), std::string::npos) << reply.header;
        // Newlines stand between the header's lines, and none follows the last.
        EXPECT_NE(reply.header.back(), '\n');
        EXPECT_TRUE(reply.error.empty()) << reply.error;
    }
}

TEST_F(HttpClientTest, RepliesComeOnTheMainThreadInsideTicksInTheOrderSent)
{
    // The first requests are the slowest: only the queue keeps them in order.
    LocalServer server([](httplib::Server& routes) {
        routes.Get(R"(/wait/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(request.matches[1])));
            response.set_content(request.matches[1], "text/plain");
        });
    });
    // If the requests ran side by side, the third, with no delay, would overtake the first, which
    // takes 60 ms.
    const std::vector<std::string> delays = {"60", "30", "0", "10", "0"};
    for (size_t i = 0; i < delays.size(); ++i) {
        HttpRequest* request = makeRequest(Type::GET, server.url("/wait/" + delays[i]), "request " + std::to_string(i));
        client()->send(request);
        // The client holds its own reference from send until the reply is delivered, so the test
        // can give up its one here.
        request->release();
    }
    // The loop below indexes replies by position, so the test must stop here if any are lacking.
    ASSERT_TRUE(tickUntil([&] { return replies.size() == delays.size(); }));

    for (size_t i = 0; i < delays.size(); ++i) {
        EXPECT_EQ(replies[i].tag, "request " + std::to_string(i));
        EXPECT_EQ(replies[i].body, delays[i]);
        EXPECT_EQ(replies[i].thread, std::this_thread::get_id());
        // The fixture sets this flag only while its tick updates the scheduler, so a callback run
        // straight from send would fail here.
        EXPECT_TRUE(replies[i].insideTick);
    }
}

TEST_F(HttpClientTest, ExchangesUnderwayCountsUntilTheWorkerIsDoneAndTheNextTickDelivers)
{
    // The server holds its answers until the test lets them go.
    std::atomic<bool> answer{false};
    LocalServer server([&](httplib::Server& routes) {
        routes.Get("/held", [&](const httplib::Request&, httplib::Response& response) {
            while (!answer) std::this_thread::sleep_for(1ms);
            response.set_content("done", "text/plain");
        });
    });
    EXPECT_EQ(client()->exchangesUnderway(), 0u);
    for (const char* tag : {"first", "second"}) {
        HttpRequest* request = makeRequest(Type::GET, server.url("/held"), tag);
        client()->send(request);
        request->release();
    }
    // A request counts from the moment it is sent, whether the worker has started on it or not.
    EXPECT_EQ(client()->exchangesUnderway(), 2u);

    // Nothing before this line may leave the test early: the handlers would go on waiting, and the
    // server's destructor would wait for them.
    answer = true;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Sleeps instead of calling tickUntil, because a tick would deliver the replies and hide that
    // the count falls to zero before any callback runs.
    while (client()->exchangesUnderway() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(client()->exchangesUnderway(), 0u);
    EXPECT_TRUE(replies.empty());

    // One tick, of no time at all, hands both over.
    Director::getInstance()->getScheduler()->update(0.0f);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].tag, "first");
    EXPECT_EQ(replies[1].body, "done");
}

// No HTTP status ever arrives here, which the code -1 expresses. The reason must still fit the
// limit on error texts.
TEST_F(HttpClientTest, RefusedConnectionFailsWithCodeMinusOneAndAReason)
{
    const Reply reply = exchange(Type::POST, "http://127.0.0.1:" + std::to_string(closedPort()) + "/x", "body");
    EXPECT_FALSE(reply.succeeded);
    EXPECT_EQ(reply.code, -1);
    EXPECT_FALSE(reply.error.empty());
    EXPECT_LE(reply.error.size(), HttpClient::kMaxErrorLength);
    EXPECT_TRUE(reply.body.empty());
    EXPECT_TRUE(reply.header.empty());
}

// A request that cannot be performed still gets its callback. An exchange that ran out of time
// returns a Reply with code 0, so the -1 also proves that the callback came.
TEST_F(HttpClientTest, OtherSchemesAreNotFetched)
{
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "not a url"}) {
        const Reply reply = exchange(Type::GET, url);
        EXPECT_FALSE(reply.succeeded) << url;
        EXPECT_EQ(reply.code, -1) << url;
        EXPECT_FALSE(reply.error.empty()) << url;
    }
}

TEST_F(HttpClientTest, OnlyPostAndPutCarryTheBodyByteForByte)
{
    // The handler runs on the server's threads while the test reads the list, so both take this
    // lock.
    std::mutex mutex;
    std::vector<std::string> seen; // "<method> <Content-Length or -> <body>"
    auto record = [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard<std::mutex> lock(mutex);
        // The dash tells a missing header from a length of zero: a GET gives "GET - ", an empty
        // POST gives "POST 0 ".
        const std::string length = request.has_header("Content-Length") ? request.get_header_value("Content-Length") : "-";
        seen.push_back(request.method + " " + length + " " + request.body);
        response.set_content("ok", "text/plain");
    };
    LocalServer server([&](httplib::Server& routes) {
        routes.Get("/echo", record).Post("/echo", record).Put("/echo", record).Delete("/echo", record);
    });

    // The explicit length keeps what follows the NUL: a, NUL, b, 0xff, CR and LF are 6 bytes, the
    // Content-Length expected of the POST.
    const std::string binary("a\0b\xff\r\n", 6);
    struct Case
    {
        Type type;
        std::string body;
        std::string expected;
    };
    // The body given to GET and DELETE must not reach the server, and NONE goes out as a GET. An
    // empty POST still announces its length of 0.
    const Case cases[] = {
        {Type::GET, "ignored", "GET - "},
        {Type::DELETE, "ignored", "DELETE - "},
        {Type::NONE, "ignored", "GET - "},
        {Type::POST, "", "POST 0 "},
        {Type::POST, binary, "POST 6 " + binary},
        {Type::PUT, "{\"k\": 1}", "PUT 8 {\"k\": 1}"},
    };
    for (const Case& c : cases) {
        const Reply reply = exchange(c.type, server.url("/echo"), c.body);
        EXPECT_TRUE(reply.succeeded) << reply.error;
        std::lock_guard<std::mutex> lock(mutex);
        // Calling back on an empty list is undefined, so the test stops first if the handler was
        // not reached.
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), c.expected);
    }
}

TEST_F(HttpClientTest, ChunkedBodiesAndRedirectsArriveWhole)
{
    LocalServer server([](httplib::Server& routes) {
        routes.Get("/chunked", [](const httplib::Request&, httplib::Response& response) {
            // The provider writes the whole body in its first call, at offset 0, and done() ends
            // it. Returning false would make httplib give up the reply.
            response.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                const std::string chunks[] = {"first,", "second,", "third"};
                for (const std::string& chunk : chunks) sink.write(chunk.data(), chunk.size());
                sink.done();
                return offset == 0;
            });
        });
        routes.Post("/moved", [](const httplib::Request&, httplib::Response& response) {
            // A 303 asks for the target to be fetched with GET. The target has no POST route, so a
            // client that repeated the POST would not get "arrived".
            response.set_redirect("/target", 303);
            response.set_content("the redirect's own body", "text/plain");
        });
        routes.Get("/target", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("arrived", "text/plain");
        });
    });

    const Reply chunked = exchange(Type::GET, server.url("/chunked"));
    EXPECT_TRUE(chunked.succeeded) << chunked.error;
    EXPECT_EQ(chunked.body, "first,second,third");

    const Reply moved = exchange(Type::POST, server.url("/moved"), "payload");
    EXPECT_TRUE(moved.succeeded) << moved.error;
    EXPECT_EQ(moved.code, 200);
    // Only the last reply counts: neither the body nor the status line of the redirect may show up
    // in the result.
    EXPECT_EQ(moved.body, "arrived");
    EXPECT_EQ(firstLine(moved.header), "HTTP/1.1 200 OK");
}

// A receiver of the member form of the callback.
class Receiver : public TrackedRef
{
public:
    // Reads the tag through the response, so the request must still be alive while the callback
    // runs.
    void onReply(HttpClient* client, HttpResponse* response)
    {
        clients.push_back(client);
        tags.push_back(response->getHttpRequest()->getTag());
    }
    std::vector<HttpClient*> clients;
    std::vector<std::string> tags;
};

// Sends three requests, with a member callback, no callback and a lambda, and follows the
// reference counts of the requests and of the callback's target.
TEST_F(HttpClientTest, CallbackFormsAndTheRequestsLifetime)
{
    std::atomic<int> hits{0};
    LocalServer server([&](httplib::Server& routes) {
        routes.Get("/hit", [&](const httplib::Request&, httplib::Response& response) {
            ++hits;
            response.set_content("hit", "text/plain");
        });
    });

    // The member form retains its target until the request goes.
    auto* receiver = new Receiver();
    auto* member = new HttpRequest();
    member->setUrl(server.url("/hit"));
    member->setTag("member");
    member->setResponseCallback(receiver, network::httpresponse_selector(&Receiver::onReply));
    // One reference is the test's own from new, the other belongs to the request.
    EXPECT_EQ(receiver->getReferenceCount(), 2u);
    client()->send(member);
    member->release();

    // Without any callback the request is still performed.
    auto* silent = new HttpRequest();
    silent->setUrl(server.url("/hit"));
    client()->send(silent);
    // No tick has run since the send, so the client must still hold its reference beside the
    // test's, however far the worker has come.
    EXPECT_EQ(silent->getReferenceCount(), 2u);

    // A request released at once lives on until its callback has run.
    HttpRequest* released = makeRequest(Type::GET, server.url("/hit"), "still here");
    client()->send(released);
    released->release();

    // A null request is ignored: it adds neither a hit nor a reply to the counts below.
    client()->send(nullptr);
    // Only the last request records into replies. As delivery follows the order of sending, its
    // reply shows that the two before it are finished as well.
    ASSERT_TRUE(tickUntil([&] { return replies.size() == 1; }));
    EXPECT_EQ(replies[0].tag, "still here");
    EXPECT_EQ(hits, 3);
    ASSERT_EQ(receiver->tags, std::vector<std::string>{"member"});
    EXPECT_EQ(receiver->clients[0], client());
    // The member request is gone by now and has released its target, leaving the test's own
    // reference.
    EXPECT_EQ(receiver->getReferenceCount(), 1u);
    receiver->release();
    EXPECT_EQ(silent->getReferenceCount(), 1u);
    silent->release();
}

// Two requests to a silent server: the first hangs there, the second waits.
std::vector<HttpRequest*> sendToSilentServer(RawServer& silent)
{
    // Each request keeps its reference from new, so the caller can read the counts after the
    // shutdown and must then release them.
    std::vector<HttpRequest*> pending;
    for (int i = 0; i < 2; ++i) {
        auto* request = new HttpRequest();
        request->setUrl(silent.url("/never"));
        request->setResponseCallback([](HttpClient*, HttpResponse*) { ADD_FAILURE() << "callback after shutdown"; });
        HttpClient::getInstance()->send(request);
        pending.push_back(request);
    }
    // Waits until the server has recorded the first request, so that the shutdown meets a worker
    // in the middle of a transfer and not an idle one.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (silent.requests().empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    return pending;
}

TEST_F(HttpClientTest, ShutdownEndsTheWorkerAndDropsWhatIsPending)
{
    // The client can be ended directly or by the director's reset event; both ways must leave the
    // same state behind.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"destroyInstance", [] { HttpClient::destroyInstance(); }},
        {"director reset", [] { Director::destroyInstance(); }},
    };
    for (const auto& [name, shutDown] : ways) {
        SCOPED_TRACE(name);
        // The silent server would hold the worker for the full time-outs.
        RawServer silent({{"", 60s}});
        const std::vector<HttpRequest*> pending = sendToSilentServer(silent);
        // One recorded request proves that the wait above did not simply run out of time.
        EXPECT_EQ(silent.requests().size(), 1u);
        shutDown();
        for (HttpRequest* request : pending) {
            // The client has dropped both the request it was performing and the one still queued,
            // so only the test's reference is left.
            EXPECT_EQ(request->getReferenceCount(), 1u);
            request->release();
        }
        // A new client starts afresh.
        LocalServer server([](httplib::Server& routes) {
            routes.Get("/again", [](const httplib::Request&, httplib::Response& response) {
                response.set_content("again", "text/plain");
            });
        });
        EXPECT_EQ(exchange(Type::GET, server.url("/again")).body, "again");
        replies.clear();
    }
}

// The shutdown runs on another thread, so the test can put a limit on it and report a failure
// where it would otherwise hang.
TEST_F(HttpClientTest, ShutdownDoesNotWaitForANameLookupThatNeverAnswers)
{
    auto* request = new HttpRequest();
    request->setUrl(std::string("http://") + never_answering::kHost + "/ranking");
    request->setRequestType(Type::POST);
    request->setResponseCallback([](HttpClient*, HttpResponse*) { ADD_FAILURE() << "callback after shutdown"; });
    client()->send(request);
    // The lookup must be underway before the shutdown starts, or the test would pass without
    // having tried anything.
    ASSERT_TRUE(never_answering::waitUntilAsked(30s));

    // Left waiting for the lookup, the game's exit would freeze with it.
    std::future<void> shutDown = std::async(std::launch::async, [] { HttpClient::destroyInstance(); });
    // The result is taken before the lookup is released; afterwards a shutdown that had waited for
    // it would end too and look fine.
    const bool ended = shutDown.wait_for(30s) == std::future_status::ready;
    // This must come before the wait below, which would never return if the shutdown depended on
    // the lookup.
    never_answering::release();
    shutDown.wait();
    EXPECT_TRUE(ended) << "the shutdown waited for the lookup";
    EXPECT_EQ(request->getReferenceCount(), 1u);
    request->release();
}

} // namespace
} // namespace ember::test
