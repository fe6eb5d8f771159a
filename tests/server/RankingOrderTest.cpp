// The in-memory ranking order answers as a sorted set would, through the
// block splits and joins that many changes bring.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <set>
#include <vector>

#include "server/storage/RankingOrder.h"

namespace ranking::server::test {
namespace {

// Every position and every count agree with the sorted set.
void expectSameAs(const RankingOrder& order, const std::set<RankKey>& expected)
{
    ASSERT_EQ(order.size(), static_cast<std::int64_t>(expected.size()));
    std::int64_t position = 0;
    for (const RankKey& key : expected) {
        ASSERT_EQ(order.at(position), key) << "position " << position;
        ASSERT_EQ(order.countBefore(key), position) << "key " << key.point << "/" << key.id;
        // A key not held, just after this one (same points, next id).
        const RankKey next {key.point, key.id + 1};
        ASSERT_EQ(order.countBefore(next), std::distance(expected.begin(), expected.lower_bound(next)));
        ++position;
    }
}

TEST(RankingOrderTest, AgreesWithASortedSetThroughGrowthAndShrinking)
{
    std::mt19937_64 random(11);
    RankingOrder order;
    std::set<RankKey> expected;
    // Few points values, so ties fill whole blocks; ids from a small range,
    // so the same key comes back after it left.
    auto randomKey = [&] {
        return RankKey {std::uniform_int_distribution<std::int64_t>(0, 9)(random),
                        std::uniform_int_distribution<std::int64_t>(1, 6000)(random)};
    };
    // Grow to thousands of keys (blocks split), then shrink to a few
    // (blocks join), twice.
    for (const int round : {0, 1}) {
        for (int i = 0; i < 8000; ++i) {
            const RankKey key = randomKey();
            ASSERT_EQ(order.insert(key), expected.insert(key).second);
        }
        expectSameAs(order, expected);
        while (expected.size() > 40) {
            const RankKey key = randomKey();
            ASSERT_EQ(order.erase(key), expected.erase(key) == 1) << "round " << round;
        }
        expectSameAs(order, expected);
    }
    for (const RankKey& key : std::set<RankKey>(expected)) {
        ASSERT_TRUE(order.erase(key));
        expected.erase(key);
    }
    expectSameAs(order, expected);
    EXPECT_FALSE(order.erase({1, 1}));
    EXPECT_EQ(order.countBefore({1, 1}), 0);
}

TEST(RankingOrderTest, ALoadedOrderTakesChangesLikeABuiltOne)
{
    std::set<RankKey> expected;
    for (std::int64_t id = 1; id <= 5000; ++id) expected.insert({id % 7 * 100, id});
    RankingOrder order;
    order.assign(std::vector<RankKey>(expected.begin(), expected.end()));
    expectSameAs(order, expected);

    // Moves as matches make them: one player's points up, another's down.
    std::mt19937_64 random(3);
    for (int i = 0; i < 3000; ++i) {
        auto at = expected.begin();
        std::advance(at, static_cast<std::ptrdiff_t>(random() % expected.size()));
        const RankKey from = *at;
        const RankKey to {from.point + std::uniform_int_distribution<std::int64_t>(-20, 20)(random), from.id};
        ASSERT_TRUE(order.erase(from));
        ASSERT_TRUE(order.insert(to));
        expected.erase(from);
        expected.insert(to);
    }
    expectSameAs(order, expected);
}

} // namespace
} // namespace ranking::server::test
