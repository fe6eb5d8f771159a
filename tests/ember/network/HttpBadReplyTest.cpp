// Replies no well-behaved server sends: each must end in a clean failure
// (code -1, a reason, no body), never a hang, a crash or half a reply
// reported as success.
#include <gtest/gtest.h>

#include "HttpTestSupport.h"

namespace ember::test {
namespace {

using network::HttpRequest;
using Step = RawServer::Step;

// One row of the table: what the server sends, as pieces of text with an optional delay, and how
// the client is set up for it. The fields after steps have defaults, so a row spells out only what
// it changes.
struct BadReply
{
    const char* name;
    std::vector<Step> steps;
    // Part of the reason when the client itself judged the reply.
    const char* reason = "";
    int connectTimeout = network::HttpClient::kDefaultConnectTimeout;
    int readTimeout = network::HttpClient::kDefaultReadTimeout;
};

std::string repeated(size_t count, char c)
{
    return std::string(count, c);
}

TEST_F(HttpClientTest, BadRepliesFailCleanly)
{
    const std::string okHead = "HTTP/1.1 200 OK\r\n";
    const std::string chunked = okHead + "Transfer-Encoding: chunked\r\n\r\n";
    // Sends a valid reply one character at a time. Its 43 characters at 100 ms each take about 4.3
    // seconds with no long silence between them, so a limit on idle time alone would not stop it.
    std::vector<Step> drip;
    for (char c : okHead + "Content-Length: 5\r\n\r\nslow!") drip.push_back({std::string(1, c), 100ms});

    // The chunk sizes are hexadecimal: "a" promises 10 bytes where only 5 follow, and 800 is 2048
    // bytes. A chunked reply declares no total, so its size can only be judged as the chunks come
    // in.
    const BadReply cases[] = {
        {"no reply at all", {}},
        {"closes mid-body", {{okHead + "Content-Length: 100\r\n\r\n" + repeated(10, 'x')}}},
        {"closes inside a chunk", {{chunked + "a\r\nhello"}}},
        {"malformed chunk size", {{chunked + "zz\r\nhello\r\n0\r\n\r\n"}}},
        {"not HTTP", {{"hello there\r\n\r\n"}}},
        {"bad status code", {{"HTTP/1.1 2x0 OK\r\nContent-Length: 0\r\n\r\n"}}},
        {"status out of range", {{"HTTP/1.1 999 Odd\r\nContent-Length: 0\r\n\r\n"}}, "status code"},
        {"header without colon", {{okHead + "Content-Length: 2\r\nno colon here\r\n\r\nok"}}},
        {"folded header", {{okHead + "X-A: one\r\n  two\r\nContent-Length: 2\r\n\r\nok"}}, "malformed reply"},
        {"control character in a value", {{okHead + "X-A: a\x01z\r\nContent-Length: 2\r\n\r\nok"}}, "malformed reply"},
        {"two lengths", {{okHead + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nok!"}}, ""},
        {"declared body over the limit", {{okHead + "Content-Length: 5000\r\n\r\n" + repeated(5000, 'x')}}},
        {"chunked body over the limit", {{chunked + "800\r\n" + repeated(0x800, 'x') + "\r\n0\r\n\r\n"}}, "larger than"},
        {"redirect to ftp", {{"HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/x\r\nContent-Length: 0\r\n\r\n"}}},
        {"redirect to a file", {{"HTTP/1.1 301 Moved\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n"}}},
        {"silent server", {{"", 30s}}, "", 1},
        {"drips past the time-out", drip, "", 5, 1},
    };

    // Both over-limit rows exceed this, with 5000 and 2048 bytes; the other rows stay well below
    // it, so they must fail for their own reasons.
    client()->setMaxResponseSize(1024);
    for (const BadReply& c : cases) {
        SCOPED_TRACE(c.name);
        RawServer server(c.steps);
        // The client is shared by all rows, so both time-outs are set again each time; otherwise a
        // short one would carry over into the next row.
        client()->setConnectTimeout(c.connectTimeout);
        client()->setReadTimeout(c.readTimeout);
        const Reply reply = exchange(HttpRequest::Type::GET, server.url("/bad"));
        EXPECT_FALSE(reply.succeeded);
        EXPECT_EQ(reply.code, -1);
        EXPECT_FALSE(reply.error.empty());
        EXPECT_NE(reply.error.find(c.reason), std::string::npos) << reply.error;
        // Some rows deliver a good status line, headers or part of a body before failing, such as
        // 10 of 100 bytes, and none of it may reach the caller.
        EXPECT_TRUE(reply.body.empty());
        EXPECT_TRUE(reply.header.empty());
    }
}

TEST_F(HttpClientTest, ABodyJustWithinTheLimitArrives)
{
    // Exactly as many bytes as the limit allows, so the limit itself is inclusive.
    RawServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 1024\r\n\r\n" + repeated(1024, 'x')}});
    client()->setMaxResponseSize(1024);
    const Reply reply = exchange(HttpRequest::Type::GET, server.url("/big"));
    EXPECT_TRUE(reply.succeeded) << reply.error;
    EXPECT_EQ(reply.body, repeated(1024, 'x'));
}

TEST_F(HttpClientTest, HeaderLinesGoOutAsGivenAndInjectionsAreLeftOut)
{
    RawServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}});
    // The explicit length of 3 keeps the zero byte in the body; a plain literal would end after
    // the "a". Of the header lines, the one with a line break inside, the one without a colon and
    // the one with a space in its name must be dropped whole, not repaired.
    const Reply reply = exchange(HttpRequest::Type::POST, server.url("/headers"), std::string("a\0b", 3),
                                 {"X-Blank: leading blank", "X-Colons:a:b: c", "X-Empty:", "X-Split: a\r\nInjected: 1",
                                  "No colon at all", "Bad name: x", "Content-Type: application/json"});
    ASSERT_TRUE(reply.succeeded) << reply.error;
    const std::vector<std::string> requests = server.requests();
    // Stops the test here if nothing was recorded, since the next line indexes the list.
    ASSERT_EQ(requests.size(), 1u);
    const std::string& sent = requests[0];
    // The line breaks on both sides make each search match a whole header line, so a changed or
    // extended value would not pass.
    for (const char* line : {"\r\nX-Blank: leading blank\r\n", "\r\nX-Colons:a:b: c\r\n", "\r\nX-Empty:\r\n",
                             "\r\nContent-Type: application/json\r\n"}) {
        EXPECT_NE(sent.find(line), std::string::npos) << line << " in\n" << sent;
    }
    // "Expect:" was not among the lines given, so this also shows that the client adds no such
    // header itself.
    for (const char* text : {"Injected", "X-Split", "No colon", "Bad name", "Expect:"})
        EXPECT_EQ(sent.find(text), std::string::npos) << text << " in\n" << sent;
    // The 7 bytes are the blank line that ends the headers (4) and the body with its zero byte
    // (3).
    EXPECT_TRUE(sent.ends_with(std::string("\r\n\r\na\0b", 7))) << sent;
}

} // namespace
} // namespace ember::test
