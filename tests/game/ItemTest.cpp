// Items from the table, from records and as copies: level growth, required
// levels, prices, names, icons and reward group sizes.
#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "ember/2d/Sprite.h"
#include "game/model/Item.h"

namespace {

using gametest::GameTest;

class ItemTest : public GameTest
{
protected:
    // Adds items to the standard table before the game loads it.
    void addItems(const std::vector<ItemInfo>& items)
    {
        // The standard rows are kept and the new ones appended, because the cases also use
        // standard items such as 10003 and 40005.
        gametest::FixtureTables tables = gametest::FixtureTables::standard();
        tables.items.insert(tables.items.end(), items.begin(), items.end());
        writeTables(tables);
    }
};

TEST_F(ItemTest, TableItemsGrowWithTheirLevel)
{
    // Fields left out are 0, and a bonus of 0 does not grow: 20005 still has no attack at level 3.
    addItems({
        {.ItemID = 20005, .ItemType = 2, .HP = 100, .Att = 0, .Def = 1},
        {.ItemID = 10009, .ItemType = 1, .HP = 100, .Matt = 10, .Mdef = 1, .Speed = 2, .SpecialSkill = 4},
        {.ItemID = 30009, .ItemType = 3, .Att = 100, .Matt = 20, .Def = 1, .Mdef = 2},
    });
    struct Case
    {
        std::int32_t baseId, level;
        std::int32_t itemId, itemLevel, hp, attack, magic, defence, magicDefence, speed, special;
    };
    // The item id is the base id plus 1000 for each level: 20005 at level 3 is 23005. Its health
    // grows from 100 to 820 and its defence from 1 to 4, while speed and special skill keep the
    // table's values, as 2 and 4 do for 10009. At level 10 weapon 30009 becomes 40009, among the
    // accessories' base ids, so the id alone does not tell the type.
    const Case cases[] = {
        // Level 1 keeps the table's values.
        {10003, 1, 11003, 1, 100, 0, 0, 2, 0, 0, 0},
        {20005, 3, 23005, 3, 820, 0, 0, 4, 0, 0, 0},
        {10009, 3, 13009, 3, 540, 0, 140, 0, 4, 2, 4},
        // From level 6 the grown bonuses are multiplied: (100 + 350) x 1.15.
        {30009, 6, 36009, 6, 0, 517, 396, 8, 9, 0, 0},
        {30009, 10, 40009, 10, 0, 1277, 1058, 19, 21, 0, 0},
        // Accessories are always level 1, whatever they were asked for.
        {40005, 7, 41005, 1, 0, 0, 0, 0, 0, 1, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baseId * 100 + c.level);
        Item* item = Item::createWithId(c.baseId, c.level);
        // A null result must end the test here, because the next lines read through the pointer.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->itemId, c.itemId);
        EXPECT_EQ(item->level, c.itemLevel);
        EXPECT_EQ(item->hp, c.hp);
        EXPECT_EQ(item->attack, c.attack);
        EXPECT_EQ(item->magic, c.magic);
        EXPECT_EQ(item->defence, c.defence);
        EXPECT_EQ(item->magicDefence, c.magicDefence);
        EXPECT_EQ(item->speed, c.speed);
        EXPECT_EQ(item->specialSkill, c.special);
        EXPECT_EQ(item->count, 1);
    }
}

TEST_F(ItemTest, RequiredLevelRisesWithTheLevel)
{
    // The steps grow by 180 each time: +180, +360, +540. As a sum this is 10 + 90 x level x (level
    // - 1), so level 4 gives 10 + 90 x 12 = 1090.
    const std::int32_t expected[] = {10, 190, 550, 1090};
    for (int level = 1; level <= 4; ++level) {
        EXPECT_EQ(Item::createWithId(10003, level)->requiredLevel, expected[level - 1]);
        // The record carries the base requirement of 10 and getRequiredLevel() adds the level's
        // share. The item made from the table, above, already holds the sum in requiredLevel.
        Item* item = Item::createWithRecord({.type = 1, .itemId = 10003, .level = level, .reqLevel = 10}, false);
        EXPECT_EQ(item->getRequiredLevel(), expected[level - 1]);
    }
    Item* unleveled = Item::createWithRecord({.type = 1, .itemId = 10003, .level = 0, .reqLevel = 10}, false);
    EXPECT_EQ(unleveled->getRequiredLevel(), 10);
    // Far beyond any real level the sum stops at the cap.
    Item* absurd = Item::createWithRecord({.type = 1, .itemId = 10003, .level = 2'000'000'000, .reqLevel = 10}, false);
    EXPECT_EQ(absurd->getRequiredLevel(), 2'000'000'000);
}

TEST_F(ItemTest, BuyAndSellPrices)
{
    struct Case
    {
        const char* what;
        ItemRecord record;
        std::int32_t buy, sell;
    };
    // Selling gives half the buying price with the fraction dropped: 507 gives 253. The price uses
    // the required level as stored, not the one getRequiredLevel() works out: the level 6 weapon
    // counts 5. A required level of 4 alone gives 10 x 4 x 2.25 = 90.
    const Case cases[] = {
        {"nothing at all costs the minimum", {.type = 1, .itemId = 10001, .level = 1}, 4, 2},
        {"required level only", {.type = 1, .itemId = 10001, .level = 1, .reqLevel = 4}, 90, 45},
        // 10 x (10 x 2.25 + 100 / 7.25 + 2 x 7.25) = 507.9
        {"head item", {.type = 1, .itemId = 10003, .level = 1, .reqLevel = 10, .hp = 100, .defence = 2}, 507, 253},
        // 10 x (5 x 2.25 + 517 x 2.25 + 1 x 725 + 2 x 17 + 1248)
        {"weapon with speed and skill",
         {.type = 3, .itemId = 36001, .level = 6, .reqLevel = 5, .attack = 517, .speed = 1, .specialSkill = 17},
         31815, 15907},
        {"huge bonuses stop at the cap", {.type = 3, .itemId = 30001, .level = 1, .speed = 2'000'000'000},
         2'000'000'000, 1'000'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Item* item = Item::createWithRecord(c.record, false);
        EXPECT_EQ(item->getBuyPrice(), c.buy);
        EXPECT_EQ(item->getSellPrice(), c.sell);
    }
    // The price follows the fields as they are when it is asked for, so they can be changed on the
    // finished item. Half of 9 is 4.5, cut to 4.
    Item* nine = Item::createWithRecord({.type = 1, .itemId = 10001, .level = 1}, false);
    nine->hp = 7; // 10 x (7 / 7.25) = 9.6
    nine->requiredLevel = 0;
    EXPECT_EQ(nine->getBuyPrice(), 9);
    EXPECT_EQ(nine->getSellPrice(), 4);
}

TEST_F(ItemTest, ConsumablesHaveFixedPricesAndSellForThem)
{
    // getConsumablePrice() has no price for 5009 and returns 0, but the item itself still costs
    // 22.
    const std::pair<std::int32_t, std::int32_t> prices[] = {{5001, 200}, {5002, 1000}, {5003, 1500},
                                                            {5004, 1500}, {5009, 22}};
    for (const auto& [id, price] : prices) {
        Item* item = Item::createConsumable(id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->type, kItemConsumable);
        EXPECT_EQ(item->getBuyPrice(), price) << id;
        // A consumable sells for its full price here, not for the half that equipment gets, nor
        // for the four fifths of getSellBackPrice().
        EXPECT_EQ(item->getSellPrice(), price) << id;
        EXPECT_EQ(getConsumablePrice(id), id == 5009 ? 0 : price) << id;
    }
}

TEST_F(ItemTest, RecordsAndCopiesKeepTheirData)
{
    // The bonuses from hp to specialSkill all differ, so two of them swapped on the way in or out
    // would show.
    const ItemRecord record{.type = 3, .itemId = 35001, .weaponType = 1, .level = 5, .reqLevel = 1805, .hp = 3,
                            .attack = 380, .magic = 4, .defence = 5, .magicDefence = 6, .speed = 7,
                            .specialSkill = 8};
    Item* item = Item::createWithRecord(record, false);
    EXPECT_EQ(item->toRecord(), record);
    EXPECT_EQ(Item::createWithItem(item, false)->toRecord(), record);

    // Accessories are brought back to level 1 and their 41000 number.
    ItemRecord accessory = record;
    accessory.type = kItemAccessory;
    // The id loses its level part as well: 45012 stands for level 5 and becomes 41012.
    accessory.itemId = 45012;
    accessory.level = 5;
    Item* ring = Item::createWithRecord(accessory, false);
    EXPECT_EQ(ring->itemId, 41012);
    EXPECT_EQ(ring->level, 1);

    // Empty records, sources and unknown ids give empty items.
    EXPECT_EQ(Item::createWithRecord({}, true)->type, kItemNone);
    EXPECT_EQ(Item::createWithRecord({}, true)->toRecord(), ItemRecord{});
    // A null source gives an item of type kItemNone, not a null pointer. An unknown id does the
    // same, so the type has to be tested, not the pointer.
    EXPECT_EQ(Item::createWithItem(nullptr, true)->type, kItemNone);
    Item* unknown = Item::createWithId(10077, 1);
    EXPECT_EQ(unknown->type, kItemNone);
    EXPECT_EQ(unknown->attack, 0);
    EXPECT_EQ(unknown->getBuyPrice(), 4);
    EXPECT_EQ(game()->tables().findItem(10077), nullptr);
}

TEST_F(ItemTest, NamesByTypeAndNumber)
{
    struct Case
    {
        std::int32_t type, itemId;
        const char* name;
    };
    // An "error" name shows which text id was asked for. The ids do not run on evenly: 13106 asks
    // for 21183, but 13107 for 21305. Numbers 13112 and 41048 and the consumable ask for none and
    // stay empty.
    const Case cases[] = {
        {1, 11005, "error: 21045"}, {2, 12020, "error: 21077"}, {3, 13106, "error: 21183"},
        {3, 13107, "error: 21305"}, {4, 41001, "error: 21184"}, {4, 41041, "error: 21300"},
        {4, 41047, "error: 21330"}, {3, 13112, ""},             {4, 41048, ""},
        {5, 5001, ""},
    };
    for (const Case& c : cases) {
        Item* item = Item::createWithRecord({.type = c.type, .itemId = c.itemId, .level = 1}, false);
        EXPECT_EQ(item->name, c.name) << c.itemId;
    }
    // Without a text the table's data name is what the icon brought.
    EXPECT_EQ(Item::createWithId(30112, 1)->name, "");
    // The last argument asks for the icon, and with it comes the name from the table row.
    EXPECT_EQ(Item::createWithRecord({.type = 3, .itemId = 31112, .level = 1}, true)->name, "odd blade");
    EXPECT_EQ(Item::createConsumable(5003)->name, "consume");
}

TEST_F(ItemTest, IconNodes)
{
    // Level 3 gets a grade mark; level 1, further down, has none.
    Item* item = Item::createWithId(30001, 3);
    EXPECT_EQ(item->imageFile, "weapon01.png");
    ASSERT_NE(item->icon, nullptr);
    EXPECT_EQ(item->lockMark->getParent(), item->icon);
    // The lock mark and the selection box are made with the icon but start fully transparent.
    EXPECT_EQ(item->lockMark->getOpacity(), 0);
    EXPECT_EQ(item->selectBox->getParent(), item->icon);
    EXPECT_EQ(item->selectBox->getOpacity(), 0);
    EXPECT_EQ(item->newMark->getParent(), item->icon);
    EXPECT_EQ(item->newMark->getPosition(), ember::Vec2(0, 120));
    EXPECT_EQ(item->typeIcon->getParent(), item->iconShadow);
    EXPECT_EQ(item->typeIcon->getPosition(), ember::Vec2(-6, 64));
    // The shadow, which carries the type icon, is not attached to the icon: it has no parent until
    // it is added somewhere.
    EXPECT_EQ(item->iconShadow->getParent(), nullptr);
    EXPECT_EQ(item->typeIcon->getAnchorPoint(), ember::Vec2(0, 1));
    ASSERT_NE(item->gradeMark, nullptr);
    EXPECT_EQ(item->gradeMark->getPosition(), ember::Vec2(60, 4));
    EXPECT_FLOAT_EQ(item->gradeMark->getScale(), 0.8f);

    EXPECT_EQ(Item::createWithId(30001, 1)->gradeMark, nullptr);
    Item* potion = Item::createConsumable(5003);
    EXPECT_EQ(potion->imageFile, "item_con003.png");

    // A set image file is used as it stands: the table is not asked.
    Item* named = Item::createWithRecord({.type = 3, .itemId = 31112, .level = 1}, false);
    // Set before createIcon(), this keeps the table from being read, so the name "odd blade" does
    // not arrive either.
    named->imageFile = "own.png";
    named->createIcon();
    EXPECT_EQ(named->imageFile, "own.png");
    EXPECT_EQ(named->name, "");

    // A type far beyond the table's keys finds no record.
    EXPECT_EQ(Item::createWithRecord({.type = 2'000'000'000, .itemId = 31112, .level = 1}, true)->imageFile, "");
}

TEST(ItemGroups, Sizes)
{
    // The index is the group number, with one entry for each of 0 to 14. Groups 0 and 14 have no
    // items and give 0.
    const std::int32_t sizes[] = {0, 17, 20, 31, 26, 6, 6, 6, 6, 6, 6, 14, 5, 47, 0};
    for (int group = 0; group <= 14; ++group) EXPECT_EQ(getItemGroupSize(group), sizes[group]) << group;
}

} // namespace
