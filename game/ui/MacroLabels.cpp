/*
 * Styles, places and fills the labels of macro halves. A screen makes a label from one of the
 * styles, adds it to its parent and places it, and only then asks for a plate, whose position is
 * worked out from the label's. After that the two show functions set text, colour and plate
 * together from the code. Nothing here remembers which plate belongs to which label, so the caller
 * passes both each time.
 */
#include "game/ui/MacroLabels.h"

#include <algorithm>

#include "ember/2d/Node.h"
#include "ember/2d/Sprite.h"
#include "game/model/GameData.h"
#include "game/model/Language.h"
#include "game/model/MacroNames.h"
#include "game/ui/BoardArt.h"

TextStyle macroLabelStyle()
{
    const bool english = GameData::getInstance()->language == kLanguageEnglish;
    TextStyle style;
    style.fontSize = english ? 13.0f : 14.0f;
    style.box = ember::Size(english ? 136.0f : 124.0f, 48.0f);
    return style;
}

TextStyle macroButtonLabelStyle(float width)
{
    constexpr float kPadding = 10.0f;
    TextStyle style;
    style.fontSize = 14.0f;
    style.box = ember::Size(width - 2 * kPadding, 48.0f);
    style.verticalAlignment = 1;
    return style;
}

void centreMacroLabel(ember::Node* label, const ember::Vec2& centre)
{
    if (!label) return;
    label->setAnchorPoint(ember::Vec2(0.5f, 0.5f));
    label->setPosition(centre + ember::Vec2(0.0f, GameData::getInstance()->labelOffsetY));
}

void placeMacroLabel(ember::Node* label, const ember::Vec2& buttonCentre, const ember::Size& buttonSize)
{
    if (!label) return;
    label->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
    // For a button of 200 by 60 centred at (100, 30) this gives (6, 48) before the language's
    // offset: 6 from the left edge at 0 and 12 below the top at 60.
    label->setPosition(buttonCentre + ember::Vec2(6.0f - buttonSize.width / 2,
                                                  buttonSize.height / 2 - 12.0f +
                                                      GameData::getInstance()->labelOffsetY));
}

ember::Sprite* addEmptyMacroPlate(BoardArt& art, const char* frame, ember::Node* label, const ember::Vec2& inset,
                                  int zOrder, const ember::Rect* within)
{
    ember::Node* parent = label ? label->getParent() : nullptr;
    if (!parent) return nullptr;
    ember::Sprite* plate = art.frameSprite(frame);
    const ember::Size size = label->getContentSize();
    const ember::Vec2 anchor = label->getAnchorPoint();
    // Goes from the label's anchor point to its top left corner: with a centred anchor and a size
    // of 124 by 48 that is 62 left and 24 up.
    ember::Vec2 topLeft =
        label->getPosition() + ember::Vec2(-anchor.x * size.width, (1.0f - anchor.y) * size.height) + inset;
    if (within && within->size.width > 0 && within->size.height > 0) {
        const ember::Size plateSize = plate->getContentSize();
        // The 1 in the list means a plate is never enlarged. A plate 150 wide in a box 120 wide is
        // drawn at 0.8 in both directions; a plate side of 0 is left out of the division.
        const float scale = std::min({1.0f, plateSize.width > 0 ? within->size.width / plateSize.width : 1.0f,
                                      plateSize.height > 0 ? within->size.height / plateSize.height : 1.0f});
        plate->setScale(scale);
        // The position is the plate's top left corner, so room for the scaled plate is kept at the
        // right and at the bottom. The shrinking above is what makes that room exist.
        topLeft.x = std::clamp(topLeft.x, within->getMinX(), within->getMaxX() - plateSize.width * scale);
        topLeft.y = std::clamp(topLeft.y, within->getMinY() + plateSize.height * scale, within->getMaxY());
    }
    plate->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
    plate->setPosition(topLeft);
    plate->setVisible(false);
    parent->addChild(plate, zOrder);
    // At the label's own z-order the label comes after it.
    if (zOrder == label->getLocalZOrder()) parent->reorderChild(label, zOrder);
    return plate;
}

namespace {

void showMacroHalf(ember::Node* label, std::int32_t code, const std::string& text, const ember::Color3B& colour,
                   ember::Node* emptyPlate)
{
    if (!label) return;
    setLabelText(label, text);
    // Colour and plate are set on each call, so a label can go from empty to filled and back.
    label->setColor(code == 0 ? kMacroEmptyColour : colour);
    if (emptyPlate) emptyPlate->setVisible(code == 0);
}

} // namespace

void showMacroCondition(ember::Node* label, std::int32_t code, ember::Node* emptyPlate)
{
    showMacroHalf(label, code, getMacroName(code), kMacroConditionColour, emptyPlate);
}

void showMacroAction(ember::Node* label, std::int32_t code, ember::Node* emptyPlate)
{
    showMacroHalf(label, code, getMacroDisplayName(code), kMacroActionColour, emptyPlate);
}
