// The game's standard button: a menu item drawn by a normal image, a
// selected (pressed) image and an optional disabled image, each a child of
// the item anchored at its origin. The item is as large as its normal image.
#pragma once

#include "ember/2d/menu/MenuItem.h"

namespace ember {

class MenuItemSprite : public MenuItem
{
public:
    // `normal` must not be null; `selected` and `disabled` may be.
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, const Callback& callback);
    static MenuItemSprite* createWithCallback(Node* normal, Node* selected, const Callback& callback);
    static MenuItemSprite* createWithoutCallback(Node* normal, Node* selected, Node* disabled);

    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const Callback& callback);

    Node* getNormalImage() const { return _normalImage; }
    Node* getSelectedImage() const { return _selectedImage; }
    Node* getDisabledImage() const { return _disabledImage; }
    // Each replaces (and removes with cleanup) the image it had before.
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);

    void selected() override;
    void unselected() override;
    // A change shows the disabled image (when there is one) or the normal one.
    void setEnabled(bool enabled) override;

protected:
    MenuItemSprite() = default;
    ~MenuItemSprite() override = default;

    // Shows the image of the current enabled state.
    virtual void updateImagesVisibility();

private:
    // Puts `image` in the place of `slot` (a child anchored at the origin).
    void replaceImage(Node*& slot, Node* image);

    Node* _normalImage = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabledImage = nullptr;
};

} // namespace ember
