/*
 * Builds a button from up to three image children and switches which of them is visible. The three
 * setters go through replaceImage, which swaps the child and then calls updateImagesVisibility;
 * unselected and setEnabled end in the same refresh. Only selected sets the pressed look itself,
 * and it lasts until the next refresh.
 */
#include "ember/2d/menu/MenuItemSprite.h"

#include <new>

#include "ember/base/Log.h"

namespace ember {

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const Callback& callback)
{
    auto* item = new (std::nothrow) MenuItemSprite();
    if (item && item->initWithNormalSprite(normal, selected, disabled, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

MenuItemSprite* MenuItemSprite::createWithCallback(Node* normal, Node* selected, const Callback& callback)
{
    return create(normal, selected, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::createWithoutCallback(Node* normal, Node* selected, Node* disabled)
{
    return create(normal, selected, disabled, nullptr);
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const Callback& callback)
{
    // The item takes its size from the normal image: without one it would
    // be an invisible button of no size.
    if (!normal) {
        log("MenuItemSprite: a sprite item needs a normal image");
        return false;
    }
    // Must come before the images: it sets _enabled, which each visibility refresh reads. While
    // that is still false, a disabled image would be shown.
    initWithCallback(callback);
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image)
{
    // An image already in place (as any of the three) stays where it is.
    if (image == _normalImage || (image && image == slot))
        return;
    if (image) {
        addChild(image, 0);
        image->setAnchorPoint(Vec2(0.0f, 0.0f));
    }
    if (slot)
        removeChild(slot, true);
    // `slot` refers to the member itself, so this updates the field. It has to precede the
    // refresh, which would otherwise act on the image just removed.
    slot = image;
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image)
{
    if (image == _normalImage)
        return;
    replaceImage(_normalImage, image);
    // Taking the normal image away leaves the item at its last size.
    if (_normalImage)
        setContentSize(_normalImage->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image)
{
    replaceImage(_selectedImage, image);
}

void MenuItemSprite::setDisabledImage(Node* image)
{
    replaceImage(_disabledImage, image);
}

void MenuItemSprite::selected()
{
    MenuItem::selected();
    if (!_normalImage)
        return;
    if (_disabledImage)
        _disabledImage->setVisible(false);
    // Without a selected image the normal one stays visible, so a pressed button does not vanish.
    if (_selectedImage) {
        _normalImage->setVisible(false);
        _selectedImage->setVisible(true);
    } else {
        _normalImage->setVisible(true);
    }
}

void MenuItemSprite::unselected()
{
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled)
{
    // An unchanged value must not reach the refresh, which would hide the selected image of a
    // button being pressed.
    if (_enabled == enabled)
        return;
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility()
{
    // A disabled item without a disabled image goes on showing its normal one.
    const bool showDisabled = !_enabled && _disabledImage;
    if (_normalImage)
        _normalImage->setVisible(!showDisabled);
    if (_selectedImage)
        _selectedImage->setVisible(false);
    if (_disabledImage)
        _disabledImage->setVisible(showDisabled);
}

} // namespace ember
