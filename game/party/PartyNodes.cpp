/*
 * Small helpers over the game data and the shared art functions: they play an effect, switch a
 * button's look, and make captions, titles and cost lines.
 */
#include "game/party/PartyNodes.h"

#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/model/GameData.h"
#include "game/model/TextFormat.h"

void playPartyEffect(const std::string& path)
{
    GameData::getInstance()->playEffect(path);
}

void setButtonActive(ember::MenuItemSprite* button, ember::Node* caption, bool active)
{
    setButtonEnabledLook(button, caption, active);
}

ember::Sprite* addCaption(BoardArt& art, ember::Node* parent, const std::string& frame, const ember::Vec2& anchor,
                          const ember::Vec2& position)
{
    ember::Sprite* caption = art.frameSprite(frame);
    caption->setAnchorPoint(anchor);
    caption->setPosition(position);
    // Without a parent the caption is returned unattached, and the caller has to add it.
    if (parent) parent->addChild(caption, 1);
    return caption;
}

ember::Node* titleLabel(BoardArt& art, const std::string& text, float fontSize)
{
    TextStyle style;
    style.fontSize = fontSize;
    return art.label(text, kTitleFont, style);
}

// The minus sign belongs to the pattern, so the cost is passed as a positive number.
std::string skillCostLine(std::int32_t etherCost, const std::string& users)
{
    // The same words in every language, as the items' stat lines.
    return formatText("Ether -%d   %s", {etherCost, users});
}
