// Uploads, another player's details, and the ranking's pages.
#include <algorithm>
#include <cctype>
#include <set>

#include "ServerTestSupport.h"
#include "server/admin/Admin.h"
#include "server/admin/SeededPlayers.h"
#include "server/protocol/Replies.h"

namespace ranking::server::test {
namespace {

// Goes through the whole round trip, upload then lookup by nickname, so the expected values are
// the stored form and not the form that was sent. Alice is the only player in the file, hence
// ranking 1.
TEST_F(RankingServerTest, AnUploadedPartyComesBackWhole)
{
    const Account account = registerPlayer("Alice");
    std::vector<UnitBlock> units = sampleUnits();
    UnitBlock dropped = units[0];
    // The level makes this unit one to leave out. It goes in at the front, so the units after it
    // must still be read correctly for the reply to equal sampleUnits().
    dropped.level = 10000;
    dropped.unitId = 10009;
    units.insert(units.begin(), dropped);
    const RankData rankData {{{1, 2, 7}, {0, 0, 25}}, std::string(80, 'c'), "KR"};
    upload(account, rankData, units);

    const HttpReply reply = post(request::playerInfoGet("Alice"));
    ASSERT_EQ(reply.error, "0");
    const auto info = parsePlayerInfo(reply.json);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->nickname, "Alice");
    EXPECT_EQ(info->ranking, 1);
    // Kept as the arena keeps it: the comment cut, the code in lower case,
    // the unit the arena would skip left out.
    EXPECT_EQ(info->rankData, (RankData {rankData.formation, std::string(70, 'c'), "kr"}));
    EXPECT_EQ(info->units, sampleUnits());
}

TEST_F(RankingServerTest, AnUploadThatCannotBeStoredChangesNothing)
{
    const Account account = registerWithParty("Alice");
    // Each case spoils one half only: the other is "0 1 0 1 0" for rank_data or "0" for save_data,
    // which no case relies on to fail. 2147483648 is one more than an int32 holds, and the 70000
    // spaces add length but no further number, so size alone is at stake there.
    const struct
    {
        const char* what;
        std::string rankData;
        std::string saveData;
    } cases[] = {
        {"tile off the board", "1 1 0 4 1 0 1 0", "0"},
        {"unknown class", "1 26 0 0 1 0 1 0", "0"},
        {"count past the end", "2 1 0 0 1 0 1 0", "0"},
        {"number beyond int32", "0 1 0 1 0", "1 2147483648"},
        {"units cut short", "0 1 0 1 0", "1 7 10001 1"},
        {"comment not UTF-8", "0 2 -1 0 1 0", "0"},
        {"too long", "0 1 0 1 0", "0" + std::string(70000, ' ')},
    };
    for (const auto& c : cases) {
        // Written by hand because these values have to reach the server as they stand. They hold
        // only digits, spaces and minus signs, so they need no JSON escaping.
        const std::string body = R"({"account":")" + account.text() + R"(", "rank_data":")" + c.rankData
            + R"(", "save_data":")" + c.saveData + "\"}";
        const HttpReply reply = postRaw("/my_info_modify", body);
        EXPECT_EQ(reply.error, "1") << c.what << " " << reply.status << " " << reply.body.substr(0, 100);
    }
    // Asked once after all the cases. In those with a bad save_data the rank_data is well formed,
    // so storing the halves separately would show up here as a changed rankData.
    const HttpReply reply = post(request::playerInfoGet("Alice"));
    ASSERT_EQ(reply.error, "0");
    const auto info = parsePlayerInfo(reply.json);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->rankData, sampleRankData());
    EXPECT_EQ(info->units, sampleUnits());
}

// A registered player without a party gets the same error as an unknown name. A broken percent
// escape is refused earlier, with HTTP status 400 in place of an error code.
TEST_F(RankingServerTest, OnlyRankedPlayersCanBeLookedUp)
{
    registerPlayer("NoParty");
    EXPECT_EQ(post(request::playerInfoGet("NoParty")).error, "1");
    EXPECT_EQ(post(request::playerInfoGet("Nobody")).error, "1");
    EXPECT_EQ(postRaw("/player_info_get", R"({"nickname":"%zz"})").status, 400);
}

// Seeded players read as players: their own names and intros, and their
// units' names, never record ids. A name already registered (here in
// capitals, which the server counts as the same) goes to the next number.
TEST_F(RankingServerTest, SeededOpponentsCarryNamesAndIntrosNotRecordIds)
{
    // Built with the same seed, 5, that seedOpponents gets below, so the test can work out the
    // names and intros to expect.
    const SeededPlayers seeded(5);
    std::string taken = seeded.nickname(1);
    std::transform(taken.begin(), taken.end(), taken.begin(), [](char c) { return std::toupper(c); });
    // Must come before the seeding, so that the name is taken by then. The player has a party and
    // is therefore ranked, so the error expected for the seeded spelling shows that lookup, unlike
    // registration, tells capitals apart.
    registerWithParty(taken);
    std::string error;
    ASSERT_TRUE(seedOpponents(databasePath_, 3, 5, error)) << error;
    EXPECT_EQ(post(request::playerInfoGet(seeded.nickname(1))).error, "1");
    std::set<std::string> names;
    // Three opponents are asked for and number 1 is taken, so they are 0, 2 and 3.
    for (const std::uint64_t number : {0, 2, 3}) {
        const std::string nickname = seeded.nickname(number);
        const auto info = parsePlayerInfo(post(request::playerInfoGet(nickname)).json);
        ASSERT_TRUE(info) << nickname;
        ASSERT_FALSE(info->units.empty()) << nickname;
        EXPECT_EQ(info->rankData.comment, seeded.intro(number, info->rankData.nation)) << nickname;
        for (const UnitBlock& unit : info->units) {
            // Letters only, as a player would name a unit: no "Unit10001".
            EXPECT_TRUE(!unit.name.empty() && std::all_of(unit.name.begin(), unit.name.end(), [](char c) {
                // The cast is needed because isalpha is undefined for negative values, which a
                // plain char can hold.
                return std::isalpha(static_cast<unsigned char>(c));
            })) << nickname << ": " << unit.name;
            names.insert(unit.name);
        }
    }
    EXPECT_GT(names.size(), 1u) << "the players' units are not all one name";
}

// Sixty players in pages of 25 start at ranks 1, 26 and 51, the last with 10 rows. That short page
// does not yet count as the end; only the request from rank 61 does.
TEST_F(RankingServerTest, TheFullRankingComesInPagesUntilANullPage)
{
    std::string error;
    ASSERT_TRUE(seedOpponents(databasePath_, 60, 3, error)) << error;

    std::vector<ArenaRankEntry> all;
    const struct
    {
        std::int32_t first;
        std::size_t rows;
    } pages[] = {{1, 25}, {26, 25}, {51, 10}, {61, 0}};
    for (const auto& page : pages) {
        const HttpReply reply = post(request::rankListFull(page.first));
        ASSERT_EQ(reply.error, "0");
        const auto rows = parseRankList(reply.json);
        ASSERT_TRUE(rows) << reply.body;
        EXPECT_EQ(rows->ended, page.rows == 0);
        ASSERT_EQ(rows->rows.size(), page.rows);
        for (auto& row : rows->rows) all.push_back(std::move(row));
    }
    // The page checks above guarantee 60 rows here. Ranks must run from 1 to 60 without a gap or
    // repeat where pages meet, while equal points are allowed between neighbours.
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].ranking, static_cast<std::int32_t>(i + 1));
        if (i > 0) {
            EXPECT_GE(all[i - 1].point, all[i].point);
        }
    }

    // A count above the number of players is no error: asking for 1000 returns all 60 at once, not
    // just 25. Ranks start at 1, so 0 is refused, as is a negative count.
    const auto big = parseRankList(postRaw("/rank_list", R"({"first_rank":"1","count":"1000"})").json);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->rows.size(), 60u);
    EXPECT_EQ(postRaw("/rank_list", R"({"first_rank":"0","count":"25"})").error, "1");
    EXPECT_EQ(postRaw("/rank_list", R"({"first_rank":"1","count":"-5"})").error, "1");
}

} // namespace
} // namespace ranking::server::test
