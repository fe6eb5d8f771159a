/*
 * Builds menu buttons and labels out of the pictures and fonts a BoardArt hands over, and adjusts
 * nodes that already exist: tint, scale, height and enabled state. The builders pass names on to
 * the art, which answers a missing one with a substitute node, so little is checked here. The
 * fitting helpers read a node's unscaled content size and then set its scale or position. Their
 * order matters: centreLettersOn reads the current scale, so a label is shrunk with shrinkToWidth
 * first and centred afterwards.
 */
#include "game/ui/ArtNodes.h"

#include <algorithm>
#include <cstdio>

#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/2d/text/FontAtlas.h"
#include "ember/2d/text/Label.h"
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
    // An empty name means the button has no disabled picture, so null is passed on. Asking
    // frameSprite for it would yield an empty sprite instead and log a missing frame.
    ember::Sprite* disabled = disabledFrame.empty() ? nullptr : art.frameSprite(disabledFrame);
    ember::MenuItemSprite* button =
        ember::MenuItemSprite::create(art.frameSprite(normalFrame), art.frameSprite(selectedFrame), disabled, callback);
    if (button) button->setName(name);
    return button;
}

void setButtonEnabledLook(ember::MenuItemSprite* button, ember::Node* caption, bool enabled)
{
    if (button) {
        button->setEnabled(enabled);
        button->setColor(enabled ? ember::Color3B::WHITE : kDisabledButtonTint);
    }
    if (caption) caption->setColor(enabled ? ember::Color3B::WHITE : kDisabledCaptionTint);
}

ember::Node* languageLabel(BoardArt& art, const std::string& text, const TextStyle& style)
{
    return art.label(text, GameData::getInstance()->fontPath, style);
}

namespace {

// The middle of the letters' ink in the label's own coordinates, if it has
// letters from a font atlas.
bool inkMiddle(ember::Label* label, float& middle)
{
    ember::FontAtlas* atlas = label->getFontAtlas();
    if (!atlas) return false;
    label->getContentSize(); // lays the letters out
    const auto& letters = label->getLettersInfo();
    // The letter list may be longer than the text, so the shorter of the two counts. The length is
    // raised to at least 0 before the cast, because a negative int would turn into a huge unsigned
    // number.
    const std::size_t shown = std::min(letters.size(), static_cast<std::size_t>(std::max(label->getStringLength(), 0)));
    float top = 0;
    float bottom = 0;
    bool any = false;
    for (std::size_t i = 0; i < shown; ++i) {
        const ember::Label::LetterInfo& info = letters[i];
        if (!info.valid) continue;
        const ember::FontLetterDefinition* letter = atlas->findLetterDefinition(info.utf16Char);
        // Letters without ink are skipped, since a zero-sized glyph would pull the bounds towards
        // its own position.
        if (!letter || letter->width <= 0 || letter->height <= 0) continue;
        const float letterTop = info.positionY + label->getLetterOffsetY();
        top = any ? std::max(top, letterTop) : letterTop;
        // Y grows upwards, so a letter's bottom is its top minus its height. Letters with tops 30
        // and 26 and heights 20 and 22 give top 30, bottom 4 and a middle of 17.
        bottom = any ? std::min(bottom, letterTop - letter->height) : letterTop - letter->height;
        any = true;
    }
    if (any) middle = (top + bottom) / 2;
    return any;
}

} // namespace

void growToCover(ember::Node* backdrop, const ember::Size& visible)
{
    const ember::Size size = backdrop->getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    // One factor serves both axes, which keeps the picture's proportions. A 960 x 640 picture in a
    // 1200 x 640 area takes max(1, 1.25, 1) = 1.25 and overlaps above and below.
    backdrop->setScale(std::max({1.0f, visible.width / size.width, visible.height / size.height}));
}

void shrinkToWidth(ember::Node* label, float room)
{
    const float width = label->getContentSize().width;
    if (width > room && width > 0) label->setScale(room / width);
}

void centreLettersOn(ember::Node* label, float y)
{
    const ember::Size size = label->getContentSize();
    float middle = size.height / 2;
    // When inkMiddle finds no ink it leaves `middle` untouched, so the box's middle set above
    // stays in force.
    if (auto* text = dynamic_cast<ember::Label*>(label)) inkMiddle(text, middle);
    // The anchor point sits at the node's position, so the ink's distance from the anchor, scaled,
    // is taken off `y`. With height 40, anchor 0.5, ink middle 24, scale 0.5 and y 100, the label
    // goes to 100 - 4 * 0.5 = 98.
    label->setPositionY(y - (middle - label->getAnchorPoint().y * size.height) * label->getScaleY());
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

