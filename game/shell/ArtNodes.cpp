/*
 * Builds the menu buttons and text labels of the shell's screens from a BoardArt, which supplies
 * the sprites and the label.
 */
#include "game/shell/ArtNodes.h"

#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/model/GameData.h"

ember::MenuItemSprite* makeNamedButton(BoardArt& art, const std::string& name, const std::string& normalFrame,
                                       const std::string& selectedFrame,
                                       const std::function<void(ember::Ref*)>& callback,
                                       const std::string& disabledFrame)
{
    // An empty name means the button has no disabled picture: nullptr is handed on and no frame is
    // looked up.
    ember::Sprite* disabled = disabledFrame.empty() ? nullptr : art.frameSprite(disabledFrame);
    ember::MenuItemSprite* button =
        ember::MenuItemSprite::create(art.frameSprite(normalFrame), art.frameSprite(selectedFrame), disabled, callback);
    if (button) button->setName(name);
    return button;
}

ember::Node* languageLabel(BoardArt& art, const std::string& text, const TextStyle& style)
{
    // The font path is read at every call, so a label gets the font set when it is made.
    return art.label(text, GameData::getInstance()->fontPath, style);
}
