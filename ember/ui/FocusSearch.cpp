/*
 * Counts the open steps in a shared depth; hitting the limit raises a flag that unwinds them all.
 */
#include "ember/ui/FocusSearch.h"

#include "ember/base/Log.h"

namespace ember::ui::focus_search {

namespace {

// One search at a time, on the main thread.
int depth = 0;
bool gaveUp = false;

} // namespace

Widget* step(Widget* current, const std::function<Widget*()>& search)
{
    if (gaveUp)
        return current;
    if (depth >= kMaxDepth) {
        gaveUp = true;
        return current;
    }
    ++depth;
    Widget* found = search();
    --depth;
    if (!gaveUp)
        return found;
    // The outermost step lowers the flag, so the next search starts afresh.
    if (depth == 0) {
        gaveUp = false;
        log("Widget: the focus search went round in circles; the focus stays");
    }
    return current;
}

} // namespace ember::ui::focus_search
