// Every request body, byte for byte, with its command and tag.
#include <gtest/gtest.h>

#include "server/protocol/RequestBodies.h"

namespace ranking {
namespace {

// The comparison is exact, so the space after the commas in account_create and my_info_modify,
// absent from the other bodies, must stay. Nicknames are percent coded, which keeps a quote from
// ending the JSON string: Kim "J" becomes Kim%20%22J%22. The account goes in as it is.
TEST(RequestBodiesTest, EveryCommandIsWrittenExactly)
{
    const Account account = *Account::parse("a1B2_c-3");
    const struct
    {
        ArenaRequest request;
        std::string_view command;
        // The tag is the command with _tag added, except for rank_list, where two requests share
        // the command and only the tag and body tell them apart.
        std::string_view tag;
        std::string_view body;
    } cases[] = {
        {request::serverInfoGet(), "server_info_get", "server_info_get_tag", ""},
        {request::accountCreate("Kim \"J\""), "account_create", "account_create_tag",
         R"({"create_type":"2", "account":"", "nickname":"Kim%20%22J%22"})"},
        {request::myInfoGet(account), "my_info_get", "my_info_get_tag", R"({"account":"a1B2_c-3"})"},
        {request::myInfoModify(account, {1, 2, 2, 5, 1, 0, 1, 0}, {0}), "my_info_modify",
         "my_info_modify_tag", R"({"account":"a1B2_c-3", "rank_data":"1 2 2 5 1 0 1 0", "save_data":"0"})"},
        {request::myAwayInfoModify(account), "my_away_info_modify", "my_away_info_modify_tag",
         R"({"account":"a1B2_c-3"})"},
        {request::rankListOfBest(), "rank_list", "rank_list_of_best_tag",
         R"({"first_rank":"1","count":"20"})"},
        {request::rankListFull(26), "rank_list", "rank_list_full_tag", R"({"first_rank":"26","count":"25"})"},
        {request::battleHistoryList(account), "battle_history_list", "battle_history_list_tag",
         R"({"account":"a1B2_c-3","history_first":"1","history_count":"20"})"},
        {request::playerInfoGet("\xed\x95\x9c"), "player_info_get", "player_info_get_tag",
         R"({"nickname":"%ed%95%9c"})"},
        {request::battleStart(account), "battle_start", "battle_start_tag", R"({"account":"a1B2_c-3"})"},
        {request::battleEndModify(account, BattleResult::Won, "a.b~c", 3, 0, -20), "battle_end_modify",
         "battle_end_modify_tag",
         R"({"account":"a1B2_c-3","battle_result":"1","opponent_nickname":"a.b~c","old_win":"3","old_defeat":"0","old_point":"-20"})"},
        {request::battleEndModify(account, BattleResult::Lost, "x y", 0, 0, 0), "battle_end_modify",
         "battle_end_modify_tag",
         R"({"account":"a1B2_c-3","battle_result":"2","opponent_nickname":"x%20y","old_win":"0","old_defeat":"0","old_point":"0"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.request.command, c.command);
        EXPECT_EQ(c.request.tag, c.tag);
        EXPECT_EQ(c.request.body, c.body) << c.command;
    }
}

// The account is written into bodies without coding, so its alphabet is the protection: letters,
// digits, hyphen and underscore, from 1 to 64 bytes. A percent sign is refused too, so an already
// coded text such as a%20 does not pass.
TEST(RequestBodiesTest, OnlyCheckedAccountsCanBeSpliced)
{
    const struct
    {
        std::string text;
        bool accepted;
    } cases[] = {
        {"not_registID", true},
        {"0123456789abcdefABCDEF-_", true},
        {std::string(64, 'a'), true},
        {std::string(65, 'a'), false},
        {"", false},
        {"a\"b", false},
        {"a b", false},
        {"a\\b", false},
        {"a%20", false},
        {"\xed\x95\x9c", false},
    };
    // Compares both ways, so a rule made too strict fails here as well as one made too loose.
    for (const auto& c : cases) EXPECT_EQ(Account::parse(c.text).has_value(), c.accepted) << c.text;
}

TEST(RequestBodiesTest, BaseAddressesMustBeHttpAndEndInASlash)
{
    const struct
    {
        const char* address;
        bool valid;
    } cases[] = {
        {"http://127.0.0.1:81/", true},
        {"https://arena.example.org/v1/", true},
        {"http://host:81", false},
        {"ftp://host/", false},
        {"file:///etc/", false},
        {"http:///", false},
        {"http://user@host/", false},
        {"http://host/?q=/", false},
        {"http://ho st/", false},
        {"javascript:alert(1)//", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidBaseAddress(c.address), c.valid) << c.address;
}

} // namespace
} // namespace ranking
