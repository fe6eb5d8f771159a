/*
 * Drives the client's cookie handling against a local server that sets, expires and echoes
 * cookies, so a test reads what the client sent from the body of the reply. The jar file is
 * checked only after the client is destroyed or its cookies are turned off, since these are the
 * points where the tests count on it being written. A second client given the same file must then
 * carry on where the first one stopped.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "HttpTestSupport.h"
#include "tests/ember/platform/TempDir.h"

namespace ember::test {
namespace {

using network::HttpClient;
using Type = network::HttpRequest::Type;

// A server that sets cookies and echoes back the ones it receives.
LocalServer cookieServer()
{
    return LocalServer([](httplib::Server& routes) {
        routes.Get("/login", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Set-Cookie", "session=abc; Path=/app");
            // httplib keeps headers in a multimap, so this adds a second Set-Cookie instead of
            // replacing the first.
            response.set_header("Set-Cookie", "theme=dark");
        });
        routes.Get("/logout", [](const httplib::Request&, httplib::Response& response) {
            // A cookie is expired by one of the same name and path; without Path=/app the session
            // cookie would stay.
            response.set_header("Set-Cookie", "session=; Path=/app; Max-Age=0");
        });
        // One route serves both paths: /app lies inside the session cookie's path, /other does
        // not.
        routes.Get(R"(/(app|other)/echo)", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.get_header_value("Cookie"), "text/plain");
        });
    });
}

class HttpClientCookiesTest : public HttpClientTest
{
protected:
    std::string cookiesFor(const std::string& url)
    {
        const Reply reply = exchange(Type::GET, url);
        EXPECT_TRUE(reply.succeeded) << url << ": " << reply.error;
        return reply.body;
    }

    TempDir dir;
};

TEST_F(HttpClientCookiesTest, CookiesGoByHostAndPathAndOutliveTheClient)
{
    const std::string file = dir.file("cookies.txt");
    LocalServer server = cookieServer();
    const std::string otherHost = "http://localhost:" + std::to_string(server.port());

    client()->enableCookies(file);
    EXPECT_EQ(client()->getCookieFilename(), file);
    cookiesFor(server.url("/login"));
    // The cookie with the longer path goes first. The theme cookie was set without a path and
    // takes the directory of /login, which is /.
    EXPECT_EQ(cookiesFor(server.url("/app/echo")), "session=abc; theme=dark");
    EXPECT_EQ(cookiesFor(server.url("/other/echo")), "theme=dark");
    EXPECT_EQ(cookiesFor(otherHost + "/app/echo"), "");

    // The jar is written when the client goes and read by the next one.
    HttpClient::destroyInstance();
    const std::string saved = readFile(file);
    // The 0 is the expiry of a session cookie, which is saved all the same. The leading newline
    // ties the match to the start of a line.
    EXPECT_NE(saved.find("\n127.0.0.1\tFALSE\t/app\tFALSE\t0\tsession\tabc\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\n127.0.0.1\tFALSE\t/\tFALSE\t0\ttheme\tdark\n"), std::string::npos) << saved;

    client()->enableCookies(file);
    EXPECT_EQ(cookiesFor(server.url("/app/echo")), "session=abc; theme=dark");

    // A cookie the server expires is gone, from the exchange and the file.
    cookiesFor(server.url("/logout"));
    EXPECT_EQ(cookiesFor(server.url("/app/echo")), "theme=dark");
    HttpClient::destroyInstance();
    EXPECT_EQ(readFile(file).find("session"), std::string::npos);
}

TEST_F(HttpClientCookiesTest, WithCookiesOffNothingIsKeptOrSent)
{
    LocalServer server = cookieServer();
    EXPECT_EQ(client()->getCookieFilename(), "");
    cookiesFor(server.url("/login"));
    EXPECT_EQ(cookiesFor(server.url("/app/echo")), "");

    // Turning them off again writes the jar one last time and stops it.
    const std::string file = dir.file("cookies.txt");
    client()->enableCookies(file);
    cookiesFor(server.url("/login"));
    client()->enableCookies("");
    EXPECT_NE(readFile(file).find("session"), std::string::npos);
    EXPECT_EQ(cookiesFor(server.url("/app/echo")), "");
    // With the file gone, a write by the client's shutdown would show as the file coming back.
    std::filesystem::remove(file);
    HttpClient::destroyInstance();
    EXPECT_FALSE(std::filesystem::exists(file));
}

} // namespace
} // namespace ember::test
