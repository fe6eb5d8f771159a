#include "game/ui/MacroLabels.h"

#include "ember/2d/Node.h"
#include "game/model/GameData.h"
#include "game/model/Language.h"
#include "game/model/MacroNames.h"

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

void showMacroCondition(ember::Node* label, std::int32_t code, const ember::Color3B& emptyColour)
{
    if (!label) return;
    setLabelText(label, getMacroName(code));
    label->setColor(code == 0 ? emptyColour : kMacroConditionColour);
}

void showMacroAction(ember::Node* label, std::int32_t code, const ember::Color3B& emptyColour)
{
    if (!label) return;
    setLabelText(label, getMacroDisplayName(code));
    label->setColor(code == 0 ? emptyColour : kMacroActionColour);
}
