// A host screen's one pop-up. Opening a new pop-up closes the one held
// (which finishes its slide-out by itself), puts the new one at the centre
// of the visible area at z-order kPopupZOrder and holds it; the back key
// closes the held pop-up only once it is ready. The slot keeps a reference,
// so a pop-up that left by itself is never a dangling pointer: it simply
// counts as gone. Main thread only.
#pragma once

#include "game/ui/PopupLayer.h"

namespace ember {
class Node;
}

class PopupSlot
{
public:
    PopupSlot() = default;
    ~PopupSlot();
    PopupSlot(const PopupSlot&) = delete;
    PopupSlot& operator=(const PopupSlot&) = delete;

    // Null `popup` only closes the held one. `hostCentred`: the host's own
    // origin is already the screen centre, so the pop-up goes to (0, 0).
    PopupLayer* open(ember::Node* host, PopupLayer* popup, bool hostCentred = false, int zOrder = kPopupZOrder);
    // Starts the held pop-up's closing and forgets it.
    void close();
    // What the back key does with the slot: true when it belongs to a held
    // pop-up (closed when ready, left alone while it slides in); false when
    // none is held, so the host may act on the key itself.
    bool handleBackKey();

    // The held pop-up while it is on a screen; null otherwise.
    PopupLayer* get();
    bool empty() { return get() == nullptr; }

private:
    void forget();

    PopupLayer* _popup = nullptr;
};
