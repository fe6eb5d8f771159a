/*
 * Works out page counts and page turns from plain numbers, pages counting from 1, and looks up how
 * many messages a stage unlocks.
 */
#include "game/gate/GatePages.h"

#include <algorithm>
#include <iterator>

namespace {

// Stage indices 0 to 23; 29 pages from 24 to 76, 30 from 77 on.
constexpr int kPagesByStage[] = {2,  4,  5,  7,  9,  11, 12, 13, 14, 15, 16, 17,
                                 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};
constexpr int kLastDeepStage = 77;

} // namespace

int pageCountFor(int count, int perPage)
{
    if (count <= 0 || perPage <= 0) return 0;
    // 23 entries at 10 to a page give 2 full pages and 1 more for the remaining 3.
    return count / perPage + (count % perPage != 0 ? 1 : 0);
}

int wrapToNextPage(int page, int pageCount)
{
    return page >= pageCount ? 1 : page + 1;
}

int wrapToPreviousPage(int page, int pageCount)
{
    if (page <= 1) return std::max(pageCount, 1);
    return page - 1;
}

int getDialogPageCount(int stageIndex)
{
    if (stageIndex <= 0) return kPagesByStage[0];
    if (stageIndex < static_cast<int>(std::size(kPagesByStage))) return kPagesByStage[stageIndex];
    return stageIndex < kLastDeepStage ? 29 : 30;
}

std::int32_t unlockedDialogPages(std::int32_t alreadyUnlocked, int stageIndex)
{
    // Going back to an earlier stage takes nothing away: with 9 unlocked, index 2, worth 5, leaves
    // 9.
    return std::max(alreadyUnlocked, getDialogPageCount(stageIndex));
}
