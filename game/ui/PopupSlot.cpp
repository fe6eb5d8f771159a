/*
 * Holds one retained pop-up for a host and swaps, closes or drops it. Opening, closing and the
 * back key look at it through get(), which first lets go of one that has left its parent or is
 * closing. The retain in open() is paired with the release in forget().
 */
#include "game/ui/PopupSlot.h"

#include "ember/2d/Director.h"

// Only gives up the reference; it does not start the pop-up's closing.
PopupSlot::~PopupSlot()
{
    forget();
}

PopupLayer* PopupSlot::open(ember::Node* host, PopupLayer* popup, bool hostCentred, int zOrder)
{
    close();
    // The held pop-up is already closed here, even when nothing new can be shown.
    if (!popup || !host) return nullptr;
    if (hostCentred) {
        popup->setPosition(ember::Vec2::ZERO);
    } else {
        const ember::Size visible = ember::Director::getInstance()->getVisibleSize();
        popup->setPosition(visible.width / 2.0f, visible.height / 2.0f);
    }
    host->addChild(popup, zOrder);
    popup->retain();
    _popup = popup;
    return popup;
}

void PopupSlot::close()
{
    if (PopupLayer* popup = get()) popup->removePopLayer();
    forget();
}

bool PopupSlot::handleBackKey()
{
    PopupLayer* popup = get();
    if (!popup) return false;
    if (popup->isPopReady) close();
    return true;
}

PopupLayer* PopupSlot::get()
{
    // Gone by itself (a toast, or its screen was replaced) or already closing.
    if (_popup && (!_popup->getParent() || _popup->isClosing())) forget();
    return _popup;
}

void PopupSlot::forget()
{
    if (_popup) _popup->release();
    _popup = nullptr;
}
