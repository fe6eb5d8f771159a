// The dark background that holds a pop-up or a panel over its screen: a
// picture stretched over the whole visible area, whatever the window's
// shape, as a menu item, so that every tap outside the box it holds stops
// there (the screen inspector knows it as a modal shade). Its parent
// stands at the visible area's centre, where hosts put their pop-ups and
// panels; the item sits at the parent's origin.
#pragma once

#include <string>

#include "ember/2d/menu/MenuItem.h"

namespace ember {
class MenuItemSprite;
class Sprite;
}

// `picture` and `pressed` are the item's two pictures (the same dim picture
// twice); `callback` gets the taps it swallows.
ember::MenuItemSprite* createScreenShade(ember::Sprite* picture, ember::Sprite* pressed,
                                         const ember::MenuItem::Callback& callback, const std::string& name);

// Stretches the shade over the visible area as it is now.
void fitScreenShade(ember::MenuItemSprite* shade);
