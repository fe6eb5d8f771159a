// The dark background that holds a pop-up or a panel over its screen: a
// picture ten times its width and eight times its height, centred on the
// visible area, as a menu item, so that every tap outside the box it holds
// stops there (the screen inspector knows it as a modal shade). Its parent
// stands at the visible area's centre, where hosts put their pop-ups and
// panels; the item sits at the parent's origin.
//
// Ten by eight of the pop-up's dim picture covers every design area the game
// lays a screen out in, up to 21:9; ten by eight of "blackBG.png", which the
// formation's column shades need 128 wide, covers all but 21:9. Only a
// window wider or higher than its shade picture at that scale covers gets
// the shade stretched further, so that no strip of it is left undimmed and
// open to taps.
#pragma once

#include <string>

#include "ember/2d/menu/MenuItem.h"

namespace ember {
class MenuItemSprite;
class Sprite;
}

inline constexpr float kScreenShadeScaleX = 10.0f;
inline constexpr float kScreenShadeScaleY = 8.0f;

// `picture` and `pressed` are the item's two pictures (the same dim picture
// twice); `callback` gets the taps it swallows.
ember::MenuItemSprite* createScreenShade(ember::Sprite* picture, ember::Sprite* pressed,
                                         const ember::MenuItem::Callback& callback, const std::string& name);
