// The arena's rules that need no server: the rank box's texts, the flags a
// country code may name, the checks before a ranking match, the entry a
// granted match spends, the entry refill, and units read back from the party text the game uploads.
#include <gtest/gtest.h>

#include <string>

#include "ArenaTestSupport.h"
#include "game/arena/ArenaClient.h"
#include "game/arena/ArenaStandingView.h"
#include "game/model/ArenaRecords.h"
#include "server/protocol/PartyCodec.h"

namespace {

using ArenaRulesTest = arenatest::ArenaTest;

TEST(ArenaStandingText, RankAndPercentile)
{
    const struct
    {
        std::int32_t ranking, total;
        const char* rank;
        std::int32_t percent;
    } cases[] = {
        {0, 1000, "Unranked", 0},
        {0, 0, "Unranked", 0},
        {-4, 10, "Unranked", 0},
        {3, 1000, "3", 1},
        {250, 1000, "250", 25},
        {1, 500, "1", 1},
        {500, 500, "500", 100},
        // In floating point 29 / 100 * 100 falls just short of 29.
        {29, 100, "29", 29},
        {57, 100, "57", 57},
        {1, 0, "1", 100},
        {2147483647, 2147483647, "2147483647", 100},
        // A place beyond the total (a stale count) is still within the list.
        {12, 10, "12", 100},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(arenaRankText(c.ranking), c.rank) << c.ranking;
        EXPECT_EQ(arenaRankPercent(c.ranking, c.total), c.percent) << c.ranking << " of " << c.total;
    }
}

TEST(ArenaFlags, OnlyTwoLettersNameAFlag)
{
    const struct
    {
        const char* code;
        const char* flag;
    } cases[] = {
        {"kr", "kr"}, {"JP", "jp"}, {"Us", "us"}, {"", kNoNation}, {"k", kNoNation}, {"kor", kNoNation},
        {"k1", kNoNation}, {"..", kNoNation}, {"/a", kNoNation}, {"\xc3\xa9", kNoNation}, {"nation_empty", kNoNation},
    };
    for (const auto& c : cases) EXPECT_EQ(flagNation(c.code), c.flag) << c.code;
}

TEST_F(ArenaRulesTest, RankingMatchNeedsAccountFormationCapacityAndEntry)
{
    user->completeTutorial();
    // Soldiers cost 2 each, the class-2 units nothing: 4 in all.
    ASSERT_EQ(user->currentFormationCost(), 4);
    gameData->arenaServerAddress = "http://127.0.0.1:9/arena/";
    const struct
    {
        const char* name;
        const char* account;
        bool emptyFormation;
        std::int32_t capacity, entries;
        RankingMatchEntry expected;
        std::int32_t toast;
    } cases[] = {
        {"no account", kNoArenaAccount, false, 8, 8, RankingMatchEntry::NoAccount, 0},
        {"empty formation", "acct-1", true, 8, 8, RankingMatchEntry::EmptyFormation, 21297},
        {"over capacity", "acct-1", false, 3, 8, RankingMatchEntry::OverCapacity, 21345},
        {"at capacity", "acct-1", false, 4, 1, RankingMatchEntry::Requested, 0},
        {"no entries", "acct-1", false, 8, 0, RankingMatchEntry::NoEntries, 0},
    };
    const auto formation = user->formations[0];
    for (const auto& c : cases) {
        user->arenaAccountId = c.account;
        user->formations[0] = c.emptyFormation ? std::vector<FormationEntry>{} : formation;
        user->formationCapacity = c.capacity;
        user->arenaEnterCount = c.entries;
        const RankingMatchEntry entry = requestRankingMatch();
        EXPECT_EQ(entry, c.expected) << c.name;
        EXPECT_EQ(rankingMatchRefusalText(entry), c.toast) << c.name;
        // Asking never spends an entry.
        EXPECT_EQ(user->arenaEnterCount, c.entries) << c.name;
    }
}

TEST_F(ArenaRulesTest, AGrantedMatchSpendsOneEntry)
{
    // From a full stock the wait for the next entry starts now; otherwise
    // the wait under way goes on; none is left below nothing.
    const struct
    {
        std::int32_t entries, wait;
        std::int32_t entriesAfter, waitAfter;
        bool stampedNow;
    } cases[] = {
        {8, 0, 7, kArenaEntrySeconds, true},
        {3, 420, 2, 420, false},
        {1, 17, 0, 17, false},
        {0, 420, 0, 420, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        user->arenaEnterCount = c.entries;
        user->arenaEnterWait = c.wait;
        user->arenaEnterTime = 5;
        spendArenaEntry();
        EXPECT_EQ(user->arenaEnterCount, c.entriesAfter);
        EXPECT_EQ(user->arenaEnterWait, c.waitAfter);
        EXPECT_EQ(user->arenaEnterTime, c.stampedNow ? arenaTimeStamp() : 5);
    }
}

TEST_F(ArenaRulesTest, RefillCostsHalfAMillionGold)
{
    const struct
    {
        double gold;
        bool refilled;
        double goldAfter;
    } cases[] = {{500000, true, 0}, {750000, true, 250000}, {499999, false, 499999}, {0, false, 0}};
    for (const auto& c : cases) {
        user = reload();
        user->gold = c.gold;
        user->arenaEnterCount = 2;
        user->arenaEnterWait = 300;
        user->arenaEnterTime = 5;
        EXPECT_EQ(refillArenaEntries(), c.refilled ? ArenaRefill::Refilled : ArenaRefill::NotEnoughGold) << c.gold;
        EXPECT_EQ(user->getGold(), c.goldAfter) << c.gold;
        EXPECT_EQ(user->arenaEnterCount, c.refilled ? kMaxArenaEntries : 2) << c.gold;
        EXPECT_EQ(user->arenaEnterWait, c.refilled ? 0 : 300) << c.gold;
        EXPECT_EQ(user->arenaEnterTime, c.refilled ? arenaTimeStamp() : 5) << c.gold;
        // A refill is saved at once.
        if (c.refilled) {
            EXPECT_EQ(reload()->arenaEnterCount, kMaxArenaEntries) << c.gold;
            EXPECT_EQ(UserData::getInstance()->getGold(), c.goldAfter) << c.gold;
        }
    }
}

TEST_F(ArenaRulesTest, UploadedUnitsReadBackAsRosterRecords)
{
    user->completeTutorial();
    UnitRecord& unit = user->roster[2];
    unit.growth = {1.25f, -0.35f, 0, 2.3f, 0, 0, 99.99f};
    unit.skills = {2101, 2105};
    unit.name = "\xea\xb0\x80 Dara";
    unit.level = 37;

    std::vector<ranking::UnitBlock> blocks;
    ASSERT_TRUE(ranking::decodeSaveData(user->buildSaveData(), blocks));
    const auto& formation = user->currentFormationEntries();
    ASSERT_EQ(blocks.size(), formation.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        UnitRecord expected = user->getUnitRecord(formation[i].unitId);
        expected.memoryOnly[0] = formation[i].tileX;
        expected.memoryOnly[1] = formation[i].tileY;
        for (float& growth : expected.growth) growth = static_cast<float>(static_cast<std::int32_t>(growth * 10)) / 10;
        EXPECT_EQ(unitRecordFromBlock(blocks[i]), expected) << "unit " << i;
    }
    // 1.25 goes up as 12 and comes back as 1.2; the name byte 0xEA as -22
    // and back.
    const UnitRecord back = unitRecordFromBlock(blocks[2]);
    EXPECT_FLOAT_EQ(back.growth[0], 1.2f);
    EXPECT_FLOAT_EQ(back.growth[1], -0.3f);
    EXPECT_EQ(back.name, unit.name);
}

} // namespace
