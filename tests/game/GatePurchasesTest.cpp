// The gate's prices, its refusals and the consumable slots a purchase goes
// to.
#include <gtest/gtest.h>

#include <array>

#include "game/model/Item.h"
#include "game/model/MacroCodePrices.h"
#include "game/save/ConsumableSlots.h"
#include "game/save/GatePurchases.h"

namespace {

// The four quick slots as (id, count), slot 1 first.
using Slots = std::array<std::pair<std::int32_t, std::int32_t>, kQuickSlotCount>;

// Fills only the quick-slot arrays of a default SaveSlot. pairsOf() reads the same arrays back, so
// one comparison covers all the slots.
SaveSlot slotsOf(const Slots& pairs)
{
    SaveSlot slots;
    for (int i = 0; i < kQuickSlotCount; ++i) {
        slots.quickSlotItem[i] = pairs[i].first;
        slots.quickSlotCount[i] = pairs[i].second;
    }
    return slots;
}

Slots pairsOf(const SaveSlot& slots)
{
    Slots pairs;
    for (int i = 0; i < kQuickSlotCount; ++i) pairs[i] = {slots.quickSlotItem[i], slots.quickSlotCount[i]};
    return pairs;
}

TEST(GatePurchases, MacroCodePrices)
{
    // 100 is also what 0, -5 and both ends of the 32-bit range return, so an odd number still
    // yields a price. The lowest value is written as -2147483647 - 1 because 2147483648 does not
    // fit an int before the minus is applied.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {1101, 100},       {1107, 100},   {1108, 2000},  {1109, 4000},
        {1112, 4000},      {1113, 100},   {1201, 200},   {1203, 400},
        {1207, 300},       {1215, 600},   {1226, 900},   {1230, 800},
        {1231, 100},       {1301, 2000},  {1305, 1000},  {1311, 8000},
        {1312, 2000},      {1323, 25000}, {1324, 12000}, {1325, 15000},
        {1326, 100},       {1401, 9000},  {1409, 5000},  {1410, 9000},
        {1427, 5000},      {1428, 9000},  {1437, 500},   {1438, 9000},
        {1442, 5000},      {1443, 100},   {1501, 10000}, {1506, 40000},
        {1507, 40000},     {1601, 7800},  {1606, 4500},  {1608, 10000},
        {1701, 5000},      {1704, 30000}, {1705, 100},   {0, 100},
        {2001, 100},       {2150, 100},   {-5, 100},     {-2147483647 - 1, 100},
        {2147483647, 100},
    };
    for (const auto& [code, price] : cases) EXPECT_EQ(getCodePrice(code), price) << code;
}

TEST(GatePurchases, PacksSellBackAndHire)
{
    // Singles and packs of ten of each consumable.
    const std::array<std::int32_t, 4> singles = {200, 1000, 1500, 1500};
    // A pack costs nine tenths of ten singles: 200 x 10 is 2000, less a tenth is 1800. A count of
    // 1 gets no discount.
    const std::array<std::int32_t, 4> packs = {1800, 9000, 13500, 13500};
    // Four fifths of the single price: 200 gives 160, 1500 gives 1200.
    const std::array<std::int32_t, 4> sellBack = {160, 800, 1200, 1200};
    for (int i = 0; i < 4; ++i) {
        const std::int32_t price = getConsumablePrice(5001 + i);
        EXPECT_EQ(price, singles[i]);
        EXPECT_EQ(getPurchaseTotal(price, 1), singles[i]);
        EXPECT_EQ(getPurchaseTotal(price, kConsumablePackCount), packs[i]);
        EXPECT_EQ(getSellBackPrice(price), sellBack[i]);
    }
    // The fraction is cut off, not rounded: four fifths of 7 is 5.6, which gives 5.
    EXPECT_EQ(getSellBackPrice(7), 5);
    EXPECT_EQ(getSellBackPrice(0), 0);
    // Large prices stay within the gold cap instead of wrapping.
    EXPECT_EQ(getPurchaseTotal(2'000'000'000, kConsumablePackCount), 2'000'000'000);
    // The result fits 32 bits, but 2,000,000,000 x 4 on the way to it would not.
    EXPECT_EQ(getSellBackPrice(2'000'000'000), 1'600'000'000);

    EXPECT_EQ(getHireCost(10), 1240);
    EXPECT_EQ(getHireCost(0), 0);
    // At the rate above, 1240 for 10, this would come to 12,400,000,000, so it stops at the cap.
    EXPECT_EQ(getHireCost(100'000'000), 2'000'000'000);
}

TEST(GatePurchases, RefusalsInTheirOrder)
{
    using R = PurchaseRefusal;
    // The exact amount is enough. Gold is a double whose fraction must not be rounded up: 1799.5
    // does not pay for 1800.
    EXPECT_TRUE(canAfford(1800, 1800));
    EXPECT_FALSE(canAfford(1799, 1800));
    EXPECT_FALSE(canAfford(1799.5, 1800));

    struct ItemCase
    {
        double gold;
        std::int32_t total, type;
        std::size_t inventory;
        R refusal;
    };
    // Gold is checked before room, so a buyer short of both (3000 of 4000, 250 items) is told of
    // the gold. A weapon is accepted with 249 items held but not with 250, while a consumable
    // passes at 250.
    const ItemCase items[] = {
        {1800, 1800, kItemConsumable, 0, R::None},   {1799, 1800, kItemConsumable, 0, R::NotEnoughGold},
        {1800, 1800, kItemConsumable, 250, R::None}, {5000, 4000, kItemWeapon, 249, R::None},
        {5000, 4000, kItemWeapon, 250, R::NoRoom},   {3000, 4000, kItemWeapon, 250, R::NotEnoughGold},
    };
    for (const ItemCase& c : items) {
        EXPECT_EQ(checkItemPurchase(c.gold, c.total, c.type, c.inventory), c.refusal)
            << c.gold << " " << c.inventory;
    }

    struct HireCase
    {
        double gold;
        std::int32_t cost;
        std::size_t roster;
        R refusal;
    };
    // A roster of 49 takes one more and 50 does not. Lack of gold is again reported first, here
    // with its own refusal value.
    const HireCase hires[] = {{1240, 1240, 49, R::None},
                              {1240, 1240, 50, R::NoRoom},
                              {1239, 1240, 49, R::NotEnoughGoldToHire},
                              {1239, 1240, 50, R::NotEnoughGoldToHire}};
    for (const HireCase& c : hires) EXPECT_EQ(checkHire(c.gold, c.cost, c.roster), c.refusal) << c.roster;

    const std::vector<std::int32_t> owned = {1101, 1102, 1108};
    EXPECT_EQ(checkCodePurchase(2000, 2000, owned, 1109), R::None);
    EXPECT_EQ(checkCodePurchase(2000, 2000, owned, 1108), R::AlreadyOwned);
    // The code is owned and the gold is one short: gold is checked first here too.
    EXPECT_EQ(checkCodePurchase(1999, 2000, owned, 1108), R::NotEnoughGold);

    // AlreadyOwned returns 0 just as None does, so a text of 0 does not mean that the purchase
    // went through.
    const std::pair<R, std::int32_t> texts[]
        = {{R::None, 0},       {R::NotEnoughGold, 21288}, {R::NotEnoughGoldToHire, 21289},
           {R::NoRoom, 21287}, {R::SlotFull, 21296},      {R::AlreadyOwned, 0}};
    for (const auto& [refusal, text] : texts) EXPECT_EQ(getRefusalText(refusal), text);
}

TEST(GatePurchases, OwnedCodesStayAscendingAndUnique)
{
    std::vector<std::int32_t> owned = {1101, 1305};
    EXPECT_TRUE(addOwnedCode(owned, 1201));
    EXPECT_TRUE(addOwnedCode(owned, 1001));
    // A duplicate returns false and leaves the list as it was.
    EXPECT_FALSE(addOwnedCode(owned, 1305));
    EXPECT_EQ(owned, std::vector<std::int32_t>({1001, 1101, 1201, 1305}));
}

TEST(ConsumableSlots, ChoiceOfSlot)
{
    using R = PurchaseRefusal;
    struct Case
    {
        const char* what;
        Slots slots;
        std::int32_t itemId;
        ConsumableSlotChoice choice;
    };
    // A slot with the same id is preferred to an earlier empty one, so the second case gives 2 and
    // not 0. A full slot refuses with SlotFull even with empty slots left, so the id is not given
    // a second one. A refusal has slot -1.
    const Case cases[] = {
        {"all empty", {}, 5001, {0, R::None}},
        {"same id after an empty slot", {{{0, 0}, {5002, 3}, {5001, 4}, {0, 0}}}, 5001, {2, R::None}},
        {"first empty slot", {{{5002, 3}, {0, 0}, {0, 0}, {5003, 1}}}, 5001, {1, R::None}},
        {"each id in its slot", {{{5001, 1}, {5002, 1}, {5003, 1}, {5004, 1}}}, 5004, {3, R::None}},
        {"a fifth id", {{{5001, 1}, {5002, 1}, {5003, 1}, {5004, 1}}}, 5005, {-1, R::NoRoom}},
        {"999 still takes more", {{{5001, 999}, {0, 0}, {0, 0}, {0, 0}}}, 5001, {0, R::None}},
        {"full slot, no second slot", {{{5001, 1009}, {0, 0}, {0, 0}, {0, 0}}}, 5001, {-1, R::SlotFull}},
    };
    for (const Case& c : cases) {
        const ConsumableSlotChoice choice = chooseConsumableSlot(slotsOf(c.slots), c.itemId);
        EXPECT_EQ(choice.slot, c.choice.slot) << c.what;
        EXPECT_EQ(choice.refusal, c.choice.refusal) << c.what;
    }
}

TEST(ConsumableSlots, StoringPacksUpToTheLimit)
{
    SaveSlot slots = slotsOf({{{5001, 999}, {0, 0}, {0, 0}, {0, 0}}});
    // A count of 999 still takes a whole pack and ends at 1009, so the limit does not cut a pack
    // short. The next single is refused and adds nothing.
    EXPECT_EQ(storeConsumable(slots, 5001, kConsumablePackCount), PurchaseRefusal::None);
    EXPECT_EQ(pairsOf(slots)[0], std::make_pair(5001, 1009));
    EXPECT_EQ(storeConsumable(slots, 5001, 1), PurchaseRefusal::SlotFull);
    EXPECT_EQ(storeConsumable(slots, 5002, 1), PurchaseRefusal::None);
    EXPECT_EQ(pairsOf(slots), (Slots {{{5001, 1009}, {5002, 1}, {0, 0}, {0, 0}}}));

    SaveSlot full = slotsOf({{{5001, 1}, {5002, 1}, {5003, 1}, {5004, 1}}});
    EXPECT_EQ(storeConsumable(full, 5005, 1), PurchaseRefusal::NoRoom);
    EXPECT_EQ(pairsOf(full), (Slots {{{5001, 1}, {5002, 1}, {5003, 1}, {5004, 1}}}));
}

TEST(ConsumableSlots, SellingOneBack)
{
    using Pair = std::pair<std::int32_t, std::int32_t>;
    struct Case
    {
        Pair slot;
        std::int32_t gold;
        Pair after;
    };
    // Selling the last one also clears the id, as with 5003. A count or an id of 0 pays nothing
    // and changes nothing. 5009 pays 0 yet still loses one.
    const Case cases[] = {
        {{5001, 3}, 160, {5001, 2}}, {{5003, 1}, 1200, {0, 0}}, {{5002, 0}, 0, {5002, 0}},
        {{0, 4}, 0, {0, 4}},         {{5009, 2}, 0, {5009, 1}},
    };
    for (const Case& c : cases) {
        // The slot under test is the third; the others stay as they are.
        SaveSlot slots = slotsOf({{{5004, 7}, {0, 0}, c.slot, {5001, 1}}});
        EXPECT_EQ(sellOneConsumable(slots, 2), c.gold) << c.slot.first << " x" << c.slot.second;
        EXPECT_EQ(pairsOf(slots), (Slots {{{5004, 7}, {0, 0}, c.after, {5001, 1}}}))
            << c.slot.first << " x" << c.slot.second;
    }
    SaveSlot slots = slotsOf({{{5001, 2}, {0, 0}, {0, 0}, {0, 0}}});
    // One step beyond either end. The count of 1 checked below also shows that these calls took
    // nothing from slot 0.
    for (const int outside : {-1, kQuickSlotCount}) {
        EXPECT_EQ(sellOneConsumable(slots, outside), 0);
        EXPECT_FALSE(takeOneConsumable(slots, outside));
    }
    EXPECT_TRUE(takeOneConsumable(slots, 0));
    EXPECT_EQ(pairsOf(slots)[0], std::make_pair(5001, 1));

    SaveSlot spent = slotsOf({{{5002, 0}, {5002, 1}, {0, 0}, {0, 0}}});
    // Only a count of 0 clears the id: slot 1 still holds one and stays, and index 9 changes
    // nothing.
    clearIfEmpty(spent, 0);
    clearIfEmpty(spent, 1);
    clearIfEmpty(spent, 9);
    EXPECT_EQ(pairsOf(spent), (Slots {{{0, 0}, {5002, 1}, {0, 0}, {0, 0}}}));
}

} // namespace
