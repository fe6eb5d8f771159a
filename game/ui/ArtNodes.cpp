#include "game/ui/ArtNodes.h"

#include <cstdio>

#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/model/GameData.h"

namespace {

constexpr double kVersionNumber = 1.033;
constexpr const char* kVersionFont = "fonts/Trebuchet MS Bold Italic.ttf";

} // namespace

ember::MenuItemSprite* makeNamedButton(BoardArt& art, const std::string& name, const std::string& normalFrame,
                                       const std::string& selectedFrame,
                                       const std::function<void(ember::Ref*)>& callback,
                                       const std::string& disabledFrame)
{
    ember::Sprite* disabled = disabledFrame.empty() ? nullptr : art.frameSprite(disabledFrame);
    ember::MenuItemSprite* button =
        ember::MenuItemSprite::create(art.frameSprite(normalFrame), art.frameSprite(selectedFrame), disabled, callback);
    if (button) button->setName(name);
    return button;
}

void setButtonEnabledLook(ember::MenuItemSprite* button, ember::Node* caption, bool enabled)
{
    const ember::Color3B face = enabled ? ember::Color3B::WHITE
                                        : ember::Color3B(kDisabledFaceShade, kDisabledFaceShade, kDisabledFaceShade);
    if (button) {
        button->setEnabled(enabled);
        button->setColor(ember::Color3B::WHITE);
        for (ember::Node* image : {button->getNormalImage(), button->getSelectedImage(), button->getDisabledImage()})
            if (image) image->setColor(face);
    }
    if (caption) {
        caption->setColor(enabled ? ember::Color3B::WHITE
                                  : ember::Color3B(kDisabledCaptionShade, kDisabledCaptionShade,
                                                   kDisabledCaptionShade));
    }
}

ember::Node* languageLabel(BoardArt& art, const std::string& text, const TextStyle& style)
{
    return art.label(text, GameData::getInstance()->fontPath, style);
}

ember::Node* createVersionLabel(BoardArt& art)
{
    char text[32];
    std::snprintf(text, sizeof text, "ver %.3f", kVersionNumber);
    TextStyle style;
    style.fontSize = 20;
    style.shadow = true;
    return art.label(text, kVersionFont, style);
}

void disablePressedItem(ember::Ref* sender)
{
    if (auto* item = dynamic_cast<ember::MenuItem*>(sender)) item->setEnabled(false);
}

void addSideCaption(BoardArt& art, ember::Node* button, const std::string& captionFrame)
{
    ember::Sprite* word = art.frameSprite(captionFrame);
    word->setAnchorPoint({1.0f, 0.5f});
    word->setPosition(-4.0f, button->getContentSize().height / 2);
    button->addChild(word);
}
