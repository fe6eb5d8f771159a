// Bodies as the arena sends them are read; anything else is answered
// without touching the database.
#include "ServerTestSupport.h"

namespace ranking::server::test {
namespace {

// Bodies go out through postRaw exactly as written in the table, so they can be broken in ways a
// well-formed request cannot. Status and error code are both checked for each row.
TEST_F(RankingServerTest, MalformedRequestsAreAnsweredAndChangeNothing)
{
    const Account alice = registerWithParty("Alice");
    const std::string account = alice.text();
    const struct
    {
        const char* path;
        std::string body;
        int status;
        // The 400 rows expect "1". The well-formed body with account "abc" expects 200 with "2",
        // and the 404 and 413 rows expect an empty code.
        const char* error;
    } cases[] = {
        {"/my_info_get", "", 400, "1"},
        {"/my_info_get", "{\"account\":", 400, "1"},
        {"/my_info_get", "[\"" + account + "\"]", 400, "1"},
        {"/my_info_get", R"({"account":")" + account + "\"} {}", 400, "1"},
        {"/my_info_get", R"({"acount":")" + account + "\"}", 400, "1"},
        {"/my_info_get", R"({"account":12})", 400, "1"},
        {"/my_info_get", R"({"account":"a\"b"})", 400, "1"},
        {"/my_info_get", R"({"account":"abc"})", 200, "2"},
        {"/rank_list", R"({"first_rank":"1"})", 400, "1"},
        {"/rank_list", R"({"first_rank":"1","count":"99999999999"})", 400, "1"},
        {"/battle_end_modify",
         R"({"account":")" + account
             + R"(","battle_result":"3","opponent_nickname":"Bob","old_win":"0","old_defeat":"0","old_point":"0"})",
         400, "1"},
        {"/battle_end_modify",
         R"({"account":")" + account + R"(","battle_result":"1","opponent_nickname":"Bob"})", 400, "1"},
        {"/account_create", R"({"nickname":"Carol"})", 400, "1"},
        {"/unknown_command", "{}", 404, ""},
        {"/my_info_get", std::string(200 * 1024, ' '), 413, ""},
    };
    for (const auto& c : cases) {
        const HttpReply reply = postRaw(c.path, c.body);
        // The cut to 60 characters keeps the 200 KiB body of spaces out of a failure message.
        EXPECT_EQ(reply.status, c.status) << c.path << " " << c.body.substr(0, 60);
        EXPECT_EQ(reply.error, c.error) << c.path << " " << c.body.substr(0, 60);
    }
    // A row above sent this nickname in an account_create that was answered 400. Had that request
    // stored a player, the name would be taken and this would not answer "0".
    EXPECT_EQ(post(request::accountCreate("Carol")).error, "0");
}

TEST_F(RankingServerTest, BodiesAreReadWhateverTheirContentType)
{
    const Account alice = registerPlayer("Alice");
    // Only the built request's body is kept, so the same bytes are sent under each content type.
    const std::string body = request::myInfoGet(alice).body;
    for (const char* type : {"application/x-www-form-urlencoded", "application/json", "text/plain"}) {
        EXPECT_EQ(postRaw("/my_info_get", body, type).error, "0") << type;
    }
    // A large upload with the form content type still arrives whole.
    std::vector<UnitBlock> units(12, sampleUnits()[0]);
    // Twelve units of 100 skills put 1,200 four-digit values in the body. The size check below
    // keeps this a test of a body over 8192 bytes, even if the encoding becomes shorter.
    for (auto& unit : units) unit.skills.assign(100, 2150);
    const auto upload = request::myInfoModify(alice, encodeRankData(sampleRankData()), encodeSaveData(units));
    ASSERT_GT(upload.body.size(), 8u * 1024);
    EXPECT_EQ(postRaw("/my_info_modify", upload.body).error, "0");
    // The same body that answers "0" above is refused here, so multipart is the one type in this
    // test that changes the outcome.
    EXPECT_EQ(postRaw("/my_info_get", body, "multipart/form-data; boundary=x").status, 400);
    // server_info_get's body is empty, and anything sent with it is ignored.
    EXPECT_EQ(postRaw("/server_info_get", "").error, "0");
    EXPECT_EQ(postRaw("/server_info_get", "junk").error, "0");
}

} // namespace
} // namespace ranking::server::test
