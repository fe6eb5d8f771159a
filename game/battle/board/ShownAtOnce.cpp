/*
 * Grants a node one of a limited number of places, first freeing those of nodes that no longer
 * show.
 */
#include "game/battle/board/ShownAtOnce.h"

bool ShownAtOnce::admit(ember::Node* node)
{
    if (!node) return false;
    if (_shown.contains(node)) return true;
    // Runs from the back, so erasing an entry does not shift those still to be checked.
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(_shown.size()) - 1; i >= 0; --i) {
        const ember::Node* shown = _shown.at(static_cast<std::size_t>(i));
        if (!shown->getParent() || !shown->isVisible() || shown->getNumberOfRunningActions() == 0) {
            _shown.erase(static_cast<std::size_t>(i));
        }
    }
    if (_shown.size() >= _most) return false;
    _shown.pushBack(node);
    return true;
}
