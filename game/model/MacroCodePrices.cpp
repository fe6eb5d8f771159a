/*
 * Looks up the price of a condition code in constant tables, one per hundred-block of codes.
 * getCodePrice finds the family whose run holds the code and uses the distance from the family's
 * first code as the index. Codes outside every run share one default price.
 */
#include "game/model/MacroCodePrices.h"

#include <iterator>
#include <span>

namespace {

// Also the listed price of 1101 to 1107, so those codes cost the same as an unknown one.
constexpr std::int32_t kDefaultPrice = 100;

// Prices of each family of condition codes, from its first code on.
constexpr std::int32_t kFamily1100[] = {100, 100, 100, 100, 100, 100, 100, 2000, 4000, 4000, 4000, 4000};
// The position is the code: the first row covers 1201 to 1215 and the second 1216 to 1230, so
// inserting a price in the middle shifts every later code.
constexpr std::int32_t kFamily1200[] = {
    200, 200, 400,  400,  200,  200,  300,  300,  500,  500,  600, 600, 400,  400,  600,
    800, 800, 1000, 1000, 1100, 1100, 1200, 1200, 1200, 1200, 900, 900, 1300, 1300, 800,
};
constexpr std::int32_t kFamily1300[] = {
    2000, 3000, 3000, 4000, 1000, 1500, 3500, 4500, 5500, 7000, 8000, // 1301-1311
    2000, 3000, 3500, 5000, 2000, 2500, 3000, 3000, 7000, 6500, 8000, 25000, 12000, 15000, // 1312-1325
};
constexpr std::int32_t kFamily1400[] = {
    9000, 8500, 8000, 7500, 7000, 6500, 6000, 5500, 5000, // 1401-1409
    9000, 8500, 8000, 7500, 7000, 6500, 6000, 5500, 5000, // 1410-1418
    9000, 8500, 8000, 7500, 7000, 6500, 6000, 5500, 5000, // 1419-1427
    9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000, 500, // 1428-1437
    9000, 8000, 7000, 6000, 5000, // 1438-1442
};
constexpr std::int32_t kFamily1500[] = {10000, 12000, 20000, 30000, 25000, 40000, 40000};
constexpr std::int32_t kFamily1600[] = {7800, 9800, 10000, 10000, 5000, 4500, 10000, 10000};
constexpr std::int32_t kFamily1700[] = {5000, 4000, 15000, 30000};

// One price per condition code of each family.
static_assert(std::size(kFamily1100) == 12 && std::size(kFamily1200) == 30 && std::size(kFamily1300) == 25
              && std::size(kFamily1400) == 42 && std::size(kFamily1500) == 7 && std::size(kFamily1600) == 8
              && std::size(kFamily1700) == 4);

struct PriceFamily
{
    std::int32_t firstCode;
    std::span<const std::int32_t> prices;
};

// The runs don't overlap, so the order of the rows doesn't affect the result.
constexpr PriceFamily kFamilies[] = {
    {1101, kFamily1100}, {1201, kFamily1200}, {1301, kFamily1300}, {1401, kFamily1400},
    {1501, kFamily1500}, {1601, kFamily1600}, {1701, kFamily1700},
};

} // namespace

std::int32_t getCodePrice(std::int32_t code)
{
    for (const PriceFamily& family : kFamilies) {
        // Widened: codes far below a family must not wrap into it.
        const std::int64_t offset = std::int64_t{code} - family.firstCode;
        // Code 1108 is offset 7 in the first family and costs 2000. Code 1231 is offset 30 in a
        // family of 30, fits no other run and falls through to the default.
        if (offset >= 0 && offset < static_cast<std::int64_t>(family.prices.size())) {
            return family.prices[offset];
        }
    }
    return kDefaultPrice;
}
