// Reading replies: each parser takes a whole reply or nothing.
#include <functional>

#include <gtest/gtest.h>

#include "server/protocol/JsonFields.h"
#include "server/protocol/Replies.h"

namespace ranking {
namespace {

using Parser = std::function<bool(const rapidjson::Value&)>;

// A failed check here does not stop the test: the message shows the text and the caller still gets
// the document back.
rapidjson::Document parsed(const std::string& text)
{
    rapidjson::Document document;
    EXPECT_TRUE(parseJsonObject(text, document)) << text;
    return document;
}

// Counted groups: 1 unit, of class 1 on tile 2, 3; then a text of 3 codes, 72 105 0 for "Hi"; then
// another of 3, 107 114 0 for "kr". The closing zero is part of the count, so an empty text is
// written 1 0.
constexpr const char* kRankData = "1 1 2 3 3 72 105 0 3 107 114 0";

struct ParserCase
{
    const char* name;
    Parser parse;
    std::string reply;
};

// One acceptable reply for each parser listed. The test below removes every member in turn and
// expects a refusal, so apart from error a reply here may hold only members its parser requires.
std::vector<ParserCase> parserCases()
{
    const std::string party = std::string(R"("rank_data":")") + kRankData + R"(","save_data":"0")";
    return {
        {"server info", [](auto& v) { return parseServerInfo(v).has_value(); },
         R"({"error":"0","server_status":"0","server_addr":"http://h:81/"})"},
        {"account", [](auto& v) { return parseAccountCreated(v).has_value(); },
         R"({"error":"0","account":"abc","nickname":"Kim"})"},
        {"my info", [](auto& v) { return parseMyInfo(v).has_value(); },
         R"({"current_server_time":"5","nickname":"K","win":"1","defeat":"2","point":"3","ranking":"4",)"
         R"("rank_total":"9","away_battle_count":"0","away_win":"0","away_defeat":"0","away_gain_point":"-4",)"
         R"("is_ban":"0"})"},
        {"player", [](auto& v) { return parsePlayerInfo(v).has_value(); },
         R"({"nickname":"K","ranking":"1","win":"1","defeat":"0","point":"20",)" + party + "}"},
        {"battle end", [](auto& v) { return parseBattleEnd(v).has_value(); },
         R"({"win":"1","defeat":"0","point":"20","gain_point":"20"})"},
    };
}

TEST(RepliesTest, EveryReadMemberMustBeAStringInRange)
{
    for (const auto& c : parserCases()) {
        // Stays unchanged while its members are walked. Each altered reply is parsed afresh, since
        // removing a member from the document being walked would disturb the loop.
        const rapidjson::Document valid = parsed(c.reply);
        // Has to hold first: if the full reply were refused for another reason, the refusals below
        // would prove nothing.
        EXPECT_TRUE(c.parse(valid)) << c.name;
        for (const auto& member : valid.GetObject()) {
            const std::string name = member.name.GetString();
            // The parsers accept a reply without error, as the cases further down show; readError
            // reads that member separately.
            if (name == "error") continue;
            rapidjson::Document missing = parsed(c.reply);
            missing.RemoveMember(name.c_str());
            EXPECT_FALSE(c.parse(missing)) << c.name << " without " << name;
            rapidjson::Document number = parsed(c.reply);
            // The name stays and only the type changes, so this fails a parser that merely looks
            // for the member.
            number[name.c_str()].SetInt(1);
            EXPECT_FALSE(c.parse(number)) << c.name << " with a number for " << name;
        }
        // An array has no members to look up, so a parser must check that it was given an object
        // before it asks for one.
        EXPECT_FALSE(c.parse(rapidjson::Value(rapidjson::kArrayType))) << c.name;
    }
}

// Each reply in the table is sound JSON with string members, and one value makes it unusable.
// 2147483648 is one more than an int32 holds. The rank data 1 1 3 0 puts a unit on tile 3, 0,
// while kRankData's 2, 3 is accepted, so the two coordinates have different bounds. The save data
// 1 2 announces one unit and ends after a single number.
TEST(RepliesTest, ContentsThatCannotBeStoredRefuseTheReply)
{
    const struct
    {
        const char* what;
        std::string reply;
        Parser parse;
    } cases[] = {
        {"integer beyond int32", R"({"win":"2147483648","defeat":"0","point":"0","gain_point":"0"})",
         [](auto& v) { return parseBattleEnd(v).has_value(); }},
        {"base without a slash", R"({"server_status":"0","server_addr":"http://h:81"})",
         [](auto& v) { return parseServerInfo(v).has_value(); }},
        {"base of another scheme", R"({"server_status":"0","server_addr":"ftp://h/"})",
         [](auto& v) { return parseServerInfo(v).has_value(); }},
        {"account with a quote", R"({"account":"a\"b","nickname":"K"})",
         [](auto& v) { return parseAccountCreated(v).has_value(); }},
        {"tile off the board",
         R"({"nickname":"K","ranking":"1","win":"1","defeat":"0","point":"2","rank_data":"1 1 3 0 1 0 1 0","save_data":"0"})",
         [](auto& v) { return parsePlayerInfo(v).has_value(); }},
        {"unknown class",
         R"({"nickname":"K","ranking":"1","win":"1","defeat":"0","point":"2","rank_data":"1 26 0 0 1 0 1 0","save_data":"0"})",
         [](auto& v) { return parsePlayerInfo(v).has_value(); }},
        {"units announced but missing",
         R"({"nickname":"K","ranking":"1","win":"1","defeat":"0","point":"2","rank_data":"0 1 0 1 0","save_data":"1 2"})",
         [](auto& v) { return parsePlayerInfo(v).has_value(); }},
    };
    for (const auto& c : cases) EXPECT_FALSE(c.parse(parsed(c.reply))) << c.what;

    // With status "1" the address may be absent, although the test above shows that status "0"
    // requires it.
    const auto closed = parseServerInfo(parsed(R"({"server_status":"1"})"));
    ASSERT_TRUE(closed);
    EXPECT_TRUE(closed->closed);
    EXPECT_TRUE(parseMyInfo(parsed(R"({"current_server_time":"5","nickname":"K","win":"1","defeat":"2",)"
                                   R"("point":"3","ranking":"4","rank_total":"9","away_battle_count":"0",)"
                                   R"("away_win":"0","away_defeat":"0","away_gain_point":"0","is_ban":"1"})"))
                    ->banned);
}

TEST(RepliesTest, RowsAreReadWholeAndANullListEndsIt)
{
    const std::string rank = std::string(R"(["3","Kim","4","5","60",")") + kRankData + R"("])";
    const std::string history
        = std::string(R"(["Lee","05-01 13:05","1","1","20","0",")") + kRankData + R"("])";
    // The parsed document is a temporary that is gone after this statement, so the rows must own
    // the texts compared below.
    const auto ranks = parseRankList(parsed(R"({"error":"0","rank_list":[)" + rank + "]}"));
    ASSERT_TRUE(ranks);
    ASSERT_EQ(ranks->rows.size(), 1u);
    const ArenaRankEntry& entry = ranks->rows[0];
    EXPECT_EQ(entry.ranking, 3);
    EXPECT_EQ(entry.nickname, "Kim");
    EXPECT_EQ(entry.point, 60);
    EXPECT_EQ(entry.comment, "Hi");
    EXPECT_EQ(entry.nation, "kr");
    EXPECT_EQ(entry.formation, (std::vector<ArenaFormationSlot> {{2, 3, 1}}));

    const auto histories = parseHistoryList(parsed(R"({"history_list":[)" + history + "]}"));
    ASSERT_TRUE(histories);
    EXPECT_EQ(histories->rows[0].result, 1);
    EXPECT_EQ(histories->rows[0].historyText, "05-01 13:05");
    // The "2" in third place and the -5 points read as result 0, where the row above with "1" and
    // 20 points gave 1. The stored result is therefore not simply the number sent.
    const auto lost
        = parseHistoryList(parsed(R"({"history_list":[["Lee","t","2","1","-5","0","0 1 0 1 0"]]})"));
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->rows[0].result, 0);

    // A null list is a valid answer that sets ended, unlike a missing list, which is refused
    // below.
    const auto ended = parseRankList(parsed(R"({"error":"0","rank_list":null})"));
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->ended);

    // In order: a row one value short, a number among the strings, a good row followed by
    // something that is no row, an object instead of a list, and no rank_list at all. The third
    // shows that one bad row refuses the whole reply instead of being skipped.
    for (const std::string& bad : std::vector<std::string> {
             R"({"rank_list":[["3","Kim","4","5","60"]]})",
             R"({"rank_list":[["3","Kim","4","5",60,"0 1 0 1 0"]]})",
             R"({"rank_list":[)" + rank + R"(,"row"]})",
             R"({"rank_list":{}})",
             R"({"history_list":[]})",
         }) {
        EXPECT_FALSE(parseRankList(parsed(bad))) << bad;
    }
    EXPECT_FALSE(parseHistoryList(parsed(R"({"history_list":[["Lee","t","1","1","0","0"]]})")));
}

TEST(RepliesTest, OnlyOneWholeObjectParses)
{
    rapidjson::Document document;
    // The last text opens 100000 arrays: it has to be refused without the parser running out of
    // stack on the nesting.
    for (const std::string& bad :
         std::vector<std::string> {"", "[]", "\"x\"", "{} {}", "{\"a\":", std::string(100000, '[')}) {
        // Only the first ten characters go into the message, because the nested case is far too
        // long to print.
        EXPECT_FALSE(parseJsonObject(bad, document)) << bad.substr(0, 10);
    }
    EXPECT_TRUE(parseJsonObject(" {\"error\":\"0\"} ", document));
    EXPECT_EQ(readError(document), "0");
    EXPECT_FALSE(readError(parsed(R"({"error":0})")));
}

} // namespace
} // namespace ranking
