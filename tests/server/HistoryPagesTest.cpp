// A player's match history comes in pages by the matches' numbers in it, so
// any page costs what the first does, and the pages together are the whole
// history, the last recorded first, whatever the ties in time.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ServerTestSupport.h"
#include "server/service/AccountKeys.h"
#include "server/storage/ConnectionPool.h"
#include "server/storage/Matches.h"
#include "server/storage/Players.h"

namespace ranking::server::test {
namespace {

class HistoryPagesTest : public RankingServerTest
{
protected:
    void SetUp() override
    {
        RankingServerTest::SetUp();
        std::string error;
        pool_ = ConnectionPool::open((folder_ / "history.db").string(), 1, error);
        ASSERT_TRUE(pool_) << error;
        {
            auto lease = pool_->acquire();
            connection_ = &*lease;
        }
        auto lease = pool_->acquire();
        Connection& db = *lease;
        db.begin(Connection::Access::Write);
        Players players(db);
        for (const char* nickname : {"Hero", "Foe", "Rival"}) {
            const std::string key(32, nickname[0] == 'H' ? '1' : nickname[0] == 'F' ? '2' : '3');
            ids_.push_back(players.add(hashAccount(*Account::parse(key)), nickname, 0));
        }
        ASSERT_TRUE(db.finish());
    }
    void TearDown() override
    {
        pool_.reset();
        RankingServerTest::TearDown();
    }

    // The one connection of the pool, so its work counts every statement.
    Connection& db() { return *connection_; }

    // `count` matches of the hero, attacking and defending in turn, ended
    // two to a second so that times tie; the newest first, as the other's
    // nickname and whether the hero attacked.
    std::vector<std::string> play(int count)
    {
        db().begin(Connection::Access::Write);
        Matches matches(db());
        std::vector<std::string> newestFirst;
        for (int i = 0; i < count; ++i) {
            const bool attacked = i % 2 == 0;
            const std::int64_t other = ids_[1 + static_cast<std::size_t>(i % 3 == 0)];
            const std::int64_t id = attacked ? matches.start(ids_[0], other, i) : matches.start(other, ids_[0], i);
            EXPECT_TRUE(matches.record(id, i % 5 == 0, 1000 + i / 2, 20, -10));
            newestFirst.insert(newestFirst.begin(), describe(other == ids_[1] ? "Foe" : "Rival", attacked));
        }
        EXPECT_TRUE(db().finish());
        return newestFirst;
    }

    static std::string describe(const std::string& nickname, bool attacked)
    {
        return nickname + (attacked ? " attacked" : " defended");
    }

    std::vector<std::string> page(std::int64_t first, std::int64_t count)
    {
        std::vector<std::string> rows;
        db().begin(Connection::Access::Read);
        for (const auto& entry : Matches(db()).history(ids_[0], first, count))
            rows.push_back(describe(entry.other.nickname, entry.attacked));
        EXPECT_TRUE(db().finish());
        return rows;
    }

    std::unique_ptr<ConnectionPool> pool_;
    Connection* connection_ = nullptr;
    std::vector<std::int64_t> ids_;
};

TEST_F(HistoryPagesTest, PagesAreTheWholeHistoryCutAnywhere)
{
    const auto whole = play(23);
    ASSERT_EQ(page(1, 100), whole);
    const struct
    {
        std::int64_t first;
        std::int64_t count;
    } cuts[] = {{1, 1}, {1, 7}, {2, 7}, {8, 7}, {22, 7}, {23, 1}, {23, 5}, {24, 1}, {2'000'000'000, 20}};
    for (const auto& cut : cuts) {
        const auto from = static_cast<std::size_t>(std::min<std::int64_t>(cut.first - 1, 23));
        const auto to = std::min<std::size_t>(whole.size(), from + static_cast<std::size_t>(cut.count));
        EXPECT_EQ(page(cut.first, cut.count), std::vector<std::string>(whole.begin() + from, whole.begin() + to))
            << "from " << cut.first << ", " << cut.count;
    }
    // The other side of the same matches, from the foe's own history.
    db().begin(Connection::Access::Read);
    EXPECT_EQ(Matches(db()).historyLength(ids_[1]), 15);
    EXPECT_EQ(Matches(db()).historyLength(ids_[2]), 8);
    EXPECT_TRUE(db().finish());
}

TEST_F(HistoryPagesTest, ALatePageCostsWhatTheFirstDoes)
{
    play(3000);
    const auto cost = [&](std::int64_t first) {
        const auto before = db().work();
        EXPECT_EQ(page(first, 100).size(), 100u);
        const auto after = db().work();
        return Connection::Work {after.steps - before.steps, after.scanned - before.scanned};
    };
    const auto firstPage = cost(1);
    const auto latePage = cost(2901);
    EXPECT_EQ(latePage.scanned, firstPage.scanned) << "only the page itself is walked whole";
    EXPECT_LE(latePage.steps, firstPage.steps + firstPage.steps / 10)
        << "first page " << firstPage.steps << " steps, page at 2,901 " << latePage.steps;
}

} // namespace
} // namespace ranking::server::test
