/*
 * Gives macro words their style by language and writes a code's name into an existing label,
 * coloured apart when the code is 0.
 */
#include "game/party/MacroLabels.h"

#include "ember/2d/Node.h"
#include "game/model/GameData.h"
#include "game/model/Language.h"
#include "game/model/MacroNames.h"

TextStyle macroLabelStyle()
{
    // English trades a smaller font for a wider box; the height is the same.
    const bool english = GameData::getInstance()->language == kLanguageEnglish;
    TextStyle style;
    style.fontSize = english ? 13.0f : 14.0f;
    style.box = ember::Size(english ? 136.0f : 124.0f, 48.0f);
    return style;
}

void showMacroCondition(ember::Node* label, std::int32_t code)
{
    // A null label is skipped.
    if (!label) return;
    setLabelText(label, getMacroName(code));
    label->setColor(code == 0 ? kMacroEmptyColour : kMacroConditionColour);
}

void showMacroAction(ember::Node* label, std::int32_t code)
{
    if (!label) return;
    setLabelText(label, getMacroDisplayName(code));
    label->setColor(code == 0 ? kMacroEmptyColour : kMacroActionColour);
}
