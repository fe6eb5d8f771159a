/*
 * Builds a column of buttons for macro codes and hands the chosen code to the unit detail page.
 * pickMode and owner are set first; buildList() then fills codes and tags each button with its
 * index there. A click arrives in onItemSelected(), which finds the code by that tag, stores it
 * through the owner and has the owner close the picker. The codes must therefore keep their order
 * while the buttons exist.
 */
#include "game/party/BattleMacroLayer.h"

#include <cmath>
#include <new>
#include <string>

#include "ember/2d/menu/MenuItemSprite.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/MacroNames.h"
#include "game/model/Unit.h"
#include "game/party/MacroChoices.h"
#include "game/party/PartyNodes.h"
#include "game/party/UnitDetail.h"
#include "game/save/UserData.h"
#include "game/ui/MacroLabels.h"
#include "game/ui/ScrollMenu.h"

namespace {

constexpr float kEntrySpacing = 64.0f;
// Each entry counts 60 points of the list's height, one more for the end.
constexpr std::int32_t kEntryHeight = 60;

} // namespace

BattleMacroLayer* BattleMacroLayer::create()
{
    auto* picker = new (std::nothrow) BattleMacroLayer();
    if (picker && picker->init()) {
        picker->autorelease();
        return picker;
    }
    delete picker;
    return nullptr;
}

BattleMacroLayer::~BattleMacroLayer()
{
    // Removes the buttons while codes and art still exist; the base class destructor runs after
    // those members are gone.
    removeAllChildren();
}

bool BattleMacroLayer::init()
{
    if (!ScrollingList::init()) return false;
    gameData = GameData::getInstance();
    return true;
}

void BattleMacroLayer::buildList()
{
    // Cleared first, so an action picker without an owner or unit ends up with an empty list.
    codes.clear();
    if (pickMode == kPickCondition) {
        codes = UserData::getInstance()->ownedMacroCodes;
    } else if (owner && owner->unit) {
        codes = actionChoices(owner->unit->classId, owner->unit->learnedSkills);
    }
    startScrolling();
    art.loadSheet("ui/formation.plist");

    entryCount = static_cast<std::int32_t>(codes.size());
    const float h = visibleSize.height;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        ember::MenuItemSprite* item = makeNamedButton(
            art, "macro.pick." + std::to_string(i + 1), "btn_macro_n.png", "btn_macro_s.png",
            [this](ember::Ref* sender) { onItemSelected(sender); }, "btn_macro_n.png");
        item->setTag(static_cast<int>(i));
        ScrollMenu* menu = ScrollMenu::create(item);
        // Row 0 stands 100 points below the top, row 2 at 100 + 128 = 228.
        menu->setPosition(2.0f, h - (100.0f + kEntrySpacing * static_cast<float>(i)));
        menu->setAnchorPoint(ember::Vec2::ZERO);
        addChild(menu, 1);

        const std::int32_t code = codes[i];
        const std::string text = pickMode == kPickAction ? getMacroDisplayName(code) : getMacroName(code);
        const ember::Size size = item->getContentSize();
        TextStyle style = macroLabelStyle();
        style.shadow = true;
        ember::Node* label = languageLabel(art, text, style);
        label->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
        label->setPosition(6.0f, std::trunc(size.height / 2) + 20.0f + gameData->labelOffsetY);
        label->setColor(pickMode == kPickAction ? kMacroActionColour : kMacroConditionColour);
        item->addChild(label, 1, kConditionLabelTag);
    }
    // Five entries give 5 x 60 + 60 = 360.
    listHeight = kEntryHeight * entryCount + kEntryHeight;
}

void BattleMacroLayer::onItemSelected(ember::Ref* sender)
{
    playClickSound();
    if (!owner) return;
    if (const auto* item = dynamic_cast<const ember::Node*>(sender)) {
        const int index = item->getTag();
        if (index >= 0 && static_cast<std::size_t>(index) < codes.size()) owner->setMacroCode(pickMode, codes[index]);
    }
    // A local copy, so the closing call does not go through a member of the picker it removes.
    UnitDetail* detail = owner;
    detail->locked = false;
    // Removes this picker: nothing of it may be touched after.
    detail->closeMacroPicker();
}
