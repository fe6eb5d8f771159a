#include <gtest/gtest.h>

#include <cstdlib>

#include "HttpTestSupport.h"
#include "tests/ember/platform/TempDir.h"

namespace ember::test {
namespace {

using Type = network::HttpRequest::Type;

// Makes a self-signed certificate for 127.0.0.1: "<name>.pem" with its key
// "<name>.key", and the same certificate as "<name>.der".
bool makeCertificate(const TempDir& dir, const std::string& name)
{
    const std::string base = dir.file(name);
    const std::string commands =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=127.0.0.1"
        " -addext subjectAltName=IP:127.0.0.1 -keyout '" + base + ".key' -out '" + base + ".pem' 2>/dev/null"
        " && openssl x509 -in '" + base + ".pem' -outform DER -out '" + base + ".der'";
    return std::system(commands.c_str()) == 0;
}

TEST_F(HttpClientTest, HttpsTrustsTheSystemsCertificatesOrTheOneAnchorGiven)
{
    TempDir dir;
    ASSERT_TRUE(makeCertificate(dir, "served") && makeCertificate(dir, "other")) << "openssl failed";
    const auto routes = [](httplib::Server& server) {
        server.Get("/secret", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("over tls", "text/plain");
        });
    };
    LocalServer tls(routes, dir.file("served.pem"), dir.file("served.key"));
    LocalServer plain(routes);

    struct Case
    {
        std::string anchor;
        bool trusted;
    };
    const Case cases[] = {
        {"", false},                            // self-signed: not among the system's certificates
        {dir.file("served.cer"), true},         // the ".der" of that name is read
        {dir.file("served.der"), true},
        {dir.file("other.der"), false},         // a chain must lead to this very certificate
        {dir.file("missing.der"), false},       // nothing to trust
        {"", false},                            // back to the system's certificates
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        client()->setSSLVerification(c.anchor);
        EXPECT_EQ(client()->getSSLVerification(), c.anchor);
        const Reply reply = exchange(Type::GET, tls.url("/secret"));
        EXPECT_EQ(reply.succeeded, c.trusted) << reply.error;
        EXPECT_EQ(reply.body, c.trusted ? "over tls" : "");
        EXPECT_EQ(reply.code, c.trusted ? 200 : -1);
        EXPECT_EQ(reply.error.empty(), c.trusted);
        // Plain http does not depend on certificates.
        EXPECT_TRUE(exchange(Type::GET, plain.url("/secret")).succeeded);
    }
}

} // namespace
} // namespace ember::test
