// Registration and a returning player's first requests.
#include <fstream>
#include <iterator>

#include "ServerTestSupport.h"
#include "server/protocol/Replies.h"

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
        {urlEncode("   "), true},
        {urlEncode(repeat("b", 17)), false},
        {urlEncode(repeat(hangul, 13)), false},
        {"", false},
        {"%ff%fe", false},
        {"a%0ab", false},
        {"a%00b", false},
        {"%zz", false},
    };
    for (const auto& c : cases) {
        const HttpReply reply = postRaw(
            "/account_create", R"({"create_type":"2", "account":"", "nickname":")" + c.encoded + "\"}");
        EXPECT_EQ(reply.error, c.accepted ? "0" : "100") << c.encoded;
    }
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
