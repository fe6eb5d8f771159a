// Registration and a returning player's first requests.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "RawConnection.h"
#include "ServerTestSupport.h"
#include "server/protocol/Commands.h"
#include "server/protocol/JsonFields.h"
#include "server/protocol/Replies.h"
#include "server/service/RegistrationRate.h"
#include "server/storage/ConnectionPool.h"
#include "server/storage/Registrations.h"

namespace ranking::server::test {
namespace {

std::string repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

TEST_F(RankingServerTest, ATakenNicknameIsRefusedAndAnotherRegisters)
{
    const Account alice = registerPlayer("Alice");
    EXPECT_EQ(alice.text().size(), 32u);
    EXPECT_EQ(post(request::accountCreate("Alice")).error, "100");
    const Account bob = registerPlayer("Bob");
    EXPECT_NE(alice.text(), bob.text());
}

TEST_F(RankingServerTest, OnlyNicknamesTheArenaCouldSendAreAccepted)
{
    const std::string hangul = "\xed\x95\x9c";
    const struct
    {
        std::string encoded; // as it stands in the body
        bool accepted;
    } cases[] = {
        {urlEncode(repeat("a", 16)), true},
        {urlEncode(repeat(hangul, 12)), true},
        {urlEncode("a" + repeat(hangul, 15)), true},
        {urlEncode("   "), false},
        {urlEncode(repeat("b", 17)), false},
        {urlEncode(repeat(hangul, 13)), false},
        {"", false},
        {"%ff%fe", false},
        {"a%0ab", false},
        {"a%00b", false},
        {"%zz", false},
        // Invisible or misleading: a right-to-left override with a
        // zero-width space, a C1 control, a soft hyphen, a private-use and
        // an unassigned character, a line separator.
        {urlEncode("\xe2\x80\xae\xe2\x80\x8b" "abc"), false},
        {urlEncode("ab\xc2\x85"), false},
        {urlEncode("a\xc2\xad" "b"), false},
        {urlEncode("a\xee\x80\x80"), false},
        {urlEncode("a\xcd\xb8"), false},
        {urlEncode("a\xe2\x80\xa8" "b"), false},
        {urlEncode("Zo\xc3\xab"), true},
    };
    for (const auto& c : cases) {
        const HttpReply reply = postRaw(
            "/account_create", R"({"create_type":"2", "account":"", "nickname":")" + c.encoded + "\"}");
        EXPECT_EQ(reply.error, c.accepted ? "0" : "100") << c.encoded;
    }
}

TEST_F(RankingServerTest, NicknamesDifferingOnlyInCaseOrCompositionAreOne)
{
    registerPlayer("Alice");
    for (const char* same : {"alice", "ALICE", "aLiCe"}) {
        EXPECT_EQ(post(request::accountCreate(same)).error, "100") << same;
    }
    // "é" as one character, then as "e" and a combining accent; the second
    // spelling arrives as the first, which is what the server keeps.
    const HttpReply composed = post(request::accountCreate("Caf\xc3\xa9"));
    ASSERT_EQ(composed.error, "0");
    EXPECT_EQ(post(request::accountCreate("CAFE\xcc\x81")).error, "100");
    const HttpReply decomposed = post(request::accountCreate("Ren\x65\xcc\x81"));
    ASSERT_EQ(decomposed.error, "0");
    EXPECT_EQ(parseAccountCreated(decomposed.json)->nickname, "Ren\xc3\xa9");
}

TEST_F(RankingServerTest, NoNameThatPassesForATakenOneOrShowsAsNothingRegisters)
{
    restart([](ServerOptions& options) { options.service.registrationsPerHour = 100; });
    registerPlayer("Alice");
    const struct
    {
        const char* what;
        std::string nickname;
    } refused[] = {
        {"emoji variation selector", "Alice\ufe0f"},
        {"combining grapheme joiner", "Alice\u034f"},
        {"Mongolian variation selector", "Alice\u180b"},
        {"ideographic variation selector", "Alice\U000E0100"},
        {"Hangul filler", "Alice\u3164"},
        {"trailing space", "Alice "},
        {"leading space", " Alice"},
        {"trailing no-break space", "Alice\u00a0"},
        {"fullwidth", "\uff21\uff4c\uff49\uff43\uff45"},
        {"Cyrillic A", "\u0410lice"},
        {"space", " "},
        {"ideographic space", "\u3000"},
        {"Hangul filler alone", "\u3164"},
        {"Hangul choseong and jungseong fillers", "\u115f\u1160"},
        {"halfwidth Hangul filler", "\uffa0"},
        {"blank Braille pattern", "\u2800"},
        {"lone combining acute", "\u0301"},
    };
    for (const auto& name : refused) EXPECT_EQ(post(request::accountCreate(name.nickname)).error, "100") << name.what;
    EXPECT_EQ(post(request::accountCreate("Alicia")).error, "0");
}

// The error of an account_create sent from `address` to the server on `port`.
std::string createFrom(int port, const std::string& address, const std::string& nickname)
{
    RawConnection client(port, address);
    const std::string body = request::accountCreate(nickname).body;
    client.send("POST /account_create HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size())
                + "\r\n\r\n" + body);
    const std::string& reply = client.readUntil("}");
    const auto error = reply.find(R"("error":")");
    return error == std::string::npos ? std::string("none")
                                      : reply.substr(error + 9, reply.find('"', error + 9) - error - 9);
}

TEST_F(RankingServerTest, OneAddressRegistersOnlySoManyAccountsAnHour)
{
    restart([](ServerOptions& options) { options.service.registrationsPerHour = 3; });
    const auto createFrom = [this](const std::string& address, const std::string& nickname) {
        return test::createFrom(server_->port(), address, nickname);
    };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(createFrom("127.0.0.7", "Player" + std::to_string(i)), "0");
    // Refused as a failed registration, not as a taken nickname.
    EXPECT_EQ(createFrom("127.0.0.7", "Player3"), "1");
    EXPECT_EQ(createFrom("127.0.0.8", "Player3"), "0");
    now_ += 60 * 60;
    EXPECT_EQ(createFrom("127.0.0.7", "Player4"), "0");
}

TEST_F(RankingServerTest, TheWholeServerRegistersOnlySoManyAccountsASecond)
{
    restart([](ServerOptions& options) { options.service.registrationsPerSecond = 3; });
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(createFrom(server_->port(), "127.0." + std::to_string(i + 1) + ".1",
                             "Player" + std::to_string(i)),
                  "0");
    }
    // From a network of its own, still a failed registration.
    EXPECT_EQ(createFrom(server_->port(), "127.0.9.1", "Player3"), "1");
    steadyNow_ += 1000;
    EXPECT_EQ(createFrom(server_->port(), "127.0.9.1", "Player3"), "0");
}

TEST_F(RankingServerTest, ANetworkTakesOnlyItsShareOfASecondsRegistrations)
{
    // A tenth of 20: two a second for each /24.
    restart([](ServerOptions& options) { options.service.registrationsPerSecond = 20; });
    EXPECT_EQ(createFrom(server_->port(), "127.0.5.1", "Player0"), "0");
    EXPECT_EQ(createFrom(server_->port(), "127.0.5.2", "Player1"), "0");
    EXPECT_EQ(createFrom(server_->port(), "127.0.5.3", "Player2"), "1") << "a third address of the same /24";
    EXPECT_EQ(createFrom(server_->port(), "127.0.6.1", "Player2"), "0") << "another network meanwhile";
    steadyNow_ += 1000;
    EXPECT_EQ(createFrom(server_->port(), "127.0.5.3", "Player3"), "0");
}

TEST_F(RankingServerTest, AClockSetBackRefusesNoRegistration)
{
    restart([](ServerOptions& options) {
        options.service.registrationsPerSecond = 3;
        options.service.registrationsPerHour = 1;
    });
    // The second's bound reached, from three networks.
    EXPECT_EQ(createFrom(server_->port(), "127.0.1.1", "Early0"), "0");
    EXPECT_EQ(createFrom(server_->port(), "127.0.2.1", "Early1"), "0");
    EXPECT_EQ(createFrom(server_->port(), "127.0.3.1", "Early2"), "0");
    // The system clock is set back an hour; a second passes.
    now_ -= 60 * 60;
    steadyNow_ += 1000;
    EXPECT_EQ(createFrom(server_->port(), "127.0.4.1", "Later0"), "0") << "a newcomer";
    EXPECT_EQ(createFrom(server_->port(), "127.0.1.1", "Later1"), "0")
        << "a registration dated after the clock counts against no one";
    steadyNow_ += 1000;
    EXPECT_EQ(createFrom(server_->port(), "127.0.1.1", "Later2"), "1") << "one made since does";
}

// The service driven directly, as registrations from any address would
// reach it: loopback has one IPv6 address here.
class DirectRegistrationTest : public RankingServerTest
{
protected:
    void SetUp() override
    {
        RankingServerTest::SetUp();
        server_.reset();
    }

    void startService(std::int64_t perSecond, std::int64_t perSitePerHour)
    {
        std::string error;
        pool_ = ConnectionPool::open(databasePath_, 2, error);
        ASSERT_TRUE(pool_) << error;
        ServiceOptions options;
        options.clock = [this] { return now_.load(); };
        options.steadyMilliseconds = [this] { return steadyNow_.load(); };
        options.registrationsPerSecond = perSecond;
        options.registrationsPerSitePerHour = perSitePerHour;
        service_ = std::make_unique<RankingService>(*pool_, options);
    }

    // The error of an account_create from `address`, each under a nickname
    // of its own.
    std::string create(const std::string& address)
    {
        const ServiceReply reply = service_->handle(
            command::kAccountCreate, request::accountCreate("P" + std::to_string(nickname_++)).body,
            requesterAt(address));
        rapidjson::Document json;
        return parseJsonObject(reply.body, json) ? readError(json).value_or("none") : "none";
    }

    std::unique_ptr<ConnectionPool> pool_;
    std::unique_ptr<RankingService> service_;
    int nickname_ = 0;
};

// One customer's IPv6 site rotating through the /64s of its /48, beside
// another network's newcomer.
TEST_F(DirectRegistrationTest, OneIPv6SiteTakesOnlyItsShareWhileAnotherNetworkRegisters)
{
    startService(100, 25);
    // Each second the site tries from 40 fresh /64s and a newcomer of
    // another provider once: the site gets a tenth of the second's 100,
    // until its 25 an hour.
    std::vector<int> bySite;
    for (int second = 0; second < 4; ++second) {
        int made = 0;
        for (int i = 0; i < 40; ++i) {
            if (create("2001:db8:1:" + std::to_string(second * 40 + i) + "::1") == "0") ++made;
        }
        bySite.push_back(made);
        EXPECT_EQ(create("3fff:" + std::to_string(second + 1) + "::1"), "0") << "second " << second;
        steadyNow_ += 1000;
    }
    EXPECT_EQ(bySite, (std::vector<int> {10, 10, 5, 0}));
    now_ += 60 * 60;
    EXPECT_EQ(create("2001:db8:1:ffff::1"), "0") << "an hour later";
}

// 256 sites of one holder (a /40), each rotating through its /64s as fast
// as it can, every second: together they take one network's share, and a
// newcomer from IPv4 or from another provider registers beside them.
TEST_F(DirectRegistrationTest, ManySitesOfOneHolderCannotKeepAnotherNetworkOut)
{
    startService(100, 100);
    for (int second = 0; second < 3; ++second) {
        int made = 0;
        for (int site = 0; site < 256; ++site) {
            char address[64];
            std::snprintf(address, sizeof address, "2001:db8:ab%02x:%x::1", site, second);
            if (create(address) == "0") ++made;
        }
        EXPECT_EQ(made, 10) << "second " << second;
        EXPECT_EQ(create("192.0.2." + std::to_string(second + 1)), "0") << "second " << second;
        EXPECT_EQ(create("3fff:" + std::to_string(second + 1) + "::1"), "0") << "second " << second;
        steadyNow_ += 1000;
    }
}

// The second's bound as networks share it, on a driven clock.
class RegistrationRateTest : public ::testing::Test
{
protected:
    // Registrations `network` gets of `tries`, each counted as made.
    static int take(RegistrationRate& rate, const std::string& network, int tries)
    {
        int made = 0;
        for (int i = 0; i < tries; ++i) {
            if (!rate.allows(network)) continue;
            rate.count(network);
            ++made;
        }
        return made;
    }
    int take(const std::string& network, int tries) { return take(rate_, network, tries); }
    static std::string ipv4Network(int n)
    {
        return "10." + std::to_string(n / 256) + "." + std::to_string(n % 256) + ".0/24";
    }
    void atSecond(std::int64_t second) { milliseconds_ = second * 1000; }

    std::int64_t milliseconds_ = 0;
    RegistrationRate rate_ {100, [this] { return milliseconds_; }};
};

// A flood's first second goes to its networks' first asks as to anyone's;
// from then on all of its networks are active, and however many they are,
// they leave a fifth of every second to networks that have not asked.
TEST_F(RegistrationRateTest, NetworksActiveLatelyLeaveAFifthToOthers)
{
    constexpr int kFlood = 300;
    std::vector<int> byFlood;
    std::vector<int> byNewcomers;
    for (int second = 0; second < 4; ++second) {
        atSecond(second);
        int made = 0;
        for (int n = 0; n < kFlood; ++n) made += take(ipv4Network(n), 10);
        byFlood.push_back(made);
        int newcomers = 0;
        for (int n = 0; n < 30; ++n) newcomers += take(ipv4Network(1000 + second * 30 + n), 1);
        byNewcomers.push_back(newcomers);
    }
    EXPECT_EQ(byFlood, (std::vector<int> {100, 80, 80, 80}));
    EXPECT_EQ(byNewcomers, (std::vector<int> {0, 20, 20, 20}));
}

// Active means having registered, or having been turned away, within the
// last minute.
TEST_F(RegistrationRateTest, ANetworkCountsAsNewAgainAMinuteAfterItLastAsked)
{
    const std::string early = ipv4Network(900);
    const std::string twin = ipv4Network(901);
    const auto flood = [this] {
        for (int n = 0; n < 80; ++n) EXPECT_EQ(take(ipv4Network(n), 1), 1) << n;
    };
    atSecond(0);
    EXPECT_EQ(take(early, 1), 1);
    EXPECT_EQ(take(twin, 1), 1);
    flood();
    atSecond(1);
    EXPECT_EQ(take(twin, 1), 1);
    atSecond(59);
    flood();
    atSecond(60);
    flood();
    EXPECT_EQ(take(twin, 1), 0) << "registered 59 s ago";
    EXPECT_EQ(take(early, 1), 1) << "registered 60 s ago";
    atSecond(61);
    flood();
    EXPECT_EQ(take(twin, 1), 0) << "turned away a second ago";
}

TEST_F(RegistrationRateTest, TheSharesFollowTheBoundAndAreNeverBelowOne)
{
    const struct
    {
        std::int64_t perSecond;
        int oneNetwork; // what one network gets of a second
        int recentNetworks; // what networks active lately get together
    } cases[] = {{1, 1, 1}, {2, 1, 1}, {3, 1, 2}, {20, 2, 16}, {100, 10, 80}};
    for (const auto& c : cases) {
        std::int64_t milliseconds = 0;
        RegistrationRate rate(c.perSecond, [&] { return milliseconds; });
        EXPECT_EQ(take(rate, ipv4Network(0), 20), c.oneNetwork) << c.perSecond;
        // Every network asks in the first second, then all of them at once.
        for (int n = 1; n < 200; ++n) take(rate, ipv4Network(n), 1);
        milliseconds = 1000;
        int recent = 0;
        for (int n = 0; n < 200; ++n) recent += take(rate, ipv4Network(n), 20);
        EXPECT_EQ(recent, c.recentNetworks) << c.perSecond;
    }
    RegistrationRate unbounded(0, [] { return std::int64_t {0}; });
    for (int i = 0; i < 1000; ++i) unbounded.count("10.0.0.0/24");
    EXPECT_TRUE(unbounded.allows("10.0.0.0/24"));
}

// Registrations older than the hour go a few at a time, the oldest first,
// and neither forgetting nor counting walks the whole table however many
// came lately.
TEST_F(RankingServerTest, OldRegistrationsAreForgottenWithoutAScan)
{
    std::string error;
    auto pool = ConnectionPool::open((folder_ / "registrations.db").string(), 1, error);
    ASSERT_TRUE(pool) << error;
    auto db = pool->acquire();
    constexpr std::int64_t kNow = 1'700'000'000;
    constexpr std::int64_t kHour = 3600;
    db->begin(Connection::Access::Write);
    Registrations registrations(*db);
    for (int i = 0; i < 3000; ++i) {
        // Half of them more than an hour old, the oldest first in time but
        // not in the table.
        const std::int64_t at = i % 2 == 0 ? kNow - kHour - 1 - i : kNow - i % 600;
        const std::string address = "10.0." + std::to_string(i % 200) + ".1";
        registrations.add(address, address, at);
    }
    ASSERT_TRUE(db->finish());

    const auto count = [&](const char* sql) {
        auto query = db->query(sql);
        return query.next() ? query.integer(0) : -1;
    };
    const auto before = db->work();
    db->begin(Connection::Access::Write);
    registrations.forgetUpTo(kNow - kHour, 16);
    EXPECT_EQ(registrations.countOfSubscriber("10.0.1.1", kNow - kHour, kNow), 15);
    EXPECT_EQ(registrations.countOfSite("10.0.1.1", kNow - kHour, kNow), 15);
    ASSERT_TRUE(db->finish());
    EXPECT_EQ(db->work().scanned, before.scanned) << "no statement walked the whole table";

    EXPECT_EQ(count("SELECT COUNT(*) FROM registrations"), 3000 - 16);
    EXPECT_EQ(count("SELECT MIN(created_at) FROM registrations WHERE created_at <= 1699996400"),
              kNow - kHour - 1 - 2 * 1483)
        << "the 16 oldest went";
}

TEST_F(RankingServerTest, AccountKeysAreKeptOnlyAsTheirHash)
{
    const Account account = registerPlayer("Alice");
    // Neither the database nor its journal holds the key.
    server_.reset();
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(account.text()), std::string::npos) << entry.path();
    }
}

TEST_F(RankingServerTest, AReturningPlayerAsksInTheArenasOrder)
{
    const Account account = registerWithParty("Alice");

    const HttpReply info = postTo(server_->firstAddress(), request::serverInfoGet());
    ASSERT_EQ(info.error, "0");
    const auto serverInfo = parseServerInfo(info.json);
    ASSERT_TRUE(serverInfo);
    EXPECT_FALSE(serverInfo->closed);
    const std::string base = serverInfo->baseAddress;
    EXPECT_EQ(base, server_->baseAddress());

    const HttpReply mine = postTo(base, request::myInfoGet(account));
    ASSERT_EQ(mine.error, "0");
    const auto myInfo = parseMyInfo(mine.json);
    ASSERT_TRUE(myInfo);
    EXPECT_EQ(myInfo->nickname, "Alice");
    EXPECT_EQ(myInfo->ranking, 1);
    EXPECT_EQ(myInfo->rankTotal, 1);
    EXPECT_EQ(myInfo->point, 0);
    EXPECT_FALSE(myInfo->banned);
    EXPECT_EQ(myInfo->serverTime, now_ - 1473000000);

    EXPECT_EQ(postTo(base,
                     request::myInfoModify(account, encodeRankData(sampleRankData()),
                                           encodeSaveData(sampleUnits())))
                  .error,
              "0");
    const auto best = parseRankList(postTo(base, request::rankListOfBest()).json);
    ASSERT_TRUE(best);
    ASSERT_EQ(best->rows.size(), 1u);
    EXPECT_EQ(best->rows[0].nickname, "Alice");
    EXPECT_EQ(postTo(base, request::myAwayInfoModify(account)).error, "0");

    EXPECT_EQ(post(request::myInfoGet(*Account::parse("0123456789abcdef0123456789abcdef"))).error, "2");
}

TEST_F(RankingServerTest, AGivenBaseAddressIsHandedOutAndServedBelowItsPath)
{
    ServerOptions options;
    options.databasePath = (folder_ / "other.db").string();
    options.baseAddress = "http://arena.example.org/v1/";
    options.logRequests = false;
    std::string error;
    server_ = RankingServer::start(options, error);
    ASSERT_TRUE(server_) << error;

    const auto info = parseServerInfo(postRaw("/server_info_get", "").json);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->baseAddress, "http://arena.example.org/v1/");
    EXPECT_EQ(postRaw("/v1/rank_list", request::rankListOfBest().body).error, "0");
    EXPECT_EQ(postRaw("/rank_list", request::rankListOfBest().body).status, 404);

    options.baseAddress = "ftp://arena.example.org/";
    EXPECT_FALSE(RankingServer::start(options, error));
}

} // namespace
} // namespace ranking::server::test
