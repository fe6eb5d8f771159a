// Paging of the gate's panels: the macro shop's lists of ten and the dialog
// panel's messages turn with wrap-around, and the messages unlock with the
// stage the gate leads to.
#pragma once

#include <cstdint>

// Pages needed for `count` entries, `perPage` to a page (a partial page
// counts as one); 0 for none.
int pageCountFor(int count, int perPage);

// The page after `page`: 1 once `page` reaches the last.
int wrapToNextPage(int page, int pageCount);

// The page before `page`: the last once `page` is 1 or less (page 1 when
// there are no pages).
int wrapToPreviousPage(int page, int pageCount);

// The messages a stage index unlocks: 2 at index 0 (and below), rising with
// the stages to 29 from index 24 and 30 from index 77 (the endless region's
// 85 included).
int getDialogPageCount(int stageIndex);

// The number of unlocked messages after a visit: the stage's count, never
// below the count already unlocked.
std::int32_t unlockedDialogPages(std::int32_t alreadyUnlocked, int stageIndex);
