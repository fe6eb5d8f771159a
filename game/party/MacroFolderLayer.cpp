/*
 * Builds the folder page once and moves macro pairs between the saved folders in userData and the
 * unit shown by the owner. init fetches the shared data and art, then builds the panel, the slot
 * column and the pair rows; the rows keep placeholder words until showFolder or a slot press fills
 * them. selectedSlot ties the rest together: selectSlot sets it from the pressed button's tag, and
 * showing, saving and loading all use it as the folder index. Saving and loading also need owner
 * to be set after init, and change nothing while it or its unit is null.
 */
#include "game/party/MacroFolderLayer.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/ui/UiInspector.h"
#include "game/model/GameData.h"
#include "game/model/MacroNames.h"
#include "game/model/Unit.h"
#include "game/party/FormationScene.h"
#include "game/party/MacroChoices.h"
#include "game/party/PartyNodes.h"
#include "game/party/UnitDetail.h"
#include "game/save/UserData.h"
#include "game/ui/MacroLabels.h"

namespace {

// The opening words of the notice about dropped actions; loadFolder appends the action names
// directly behind them, separated by commas.
constexpr std::int32_t kDroppedActionsText = 21360;
constexpr float kNoticeSeconds = 3.0f;
constexpr int kPageZOrder = 3;
constexpr int kBarZOrder = 21;
constexpr int kSlotNumberZOrder = 22;
// Measured from the middle of the window: slot 1 stands at 280, slot 2 at 218 and slot 10 at 280 -
// 9 * 62 = -278, so the column is almost centred.
constexpr float kSlotSpacing = 62.0f;
constexpr float kFirstSlotY = 280.0f;
// The pair rows: their right edges 502 right of the middle, the top one's
// foot 162 above it, 82 apart; a half's sprite on its bar.
constexpr float kBarsRight = 502.0f;
constexpr float kFirstBarFoot = 162.0f;
// The feet of the five rows stand at 162, 80, -2, -84 and -166 from the middle height.
constexpr float kBarSpacing = 82.0f;
const ember::Vec2 kConditionOnBar(83.0f, 47.0f);
const ember::Vec2 kActionOnBar(247.0f, 47.0f);
// How far right of the window's middle the pairs' words reach: the action's
// label box starts 6 into its sprite, which stands 247 into its bar (the
// bar 330 wide, its right edge 502 right of the middle), less half the
// sprite's width.
constexpr float kActionLabelReach = kBarsRight - 330.0f + 247.0f + 6.0f;

// "01" to "10".
std::string twoDigits(int number)
{
    // Pads one digit only: 7 gives "07" and 10 gives "10". The number must not be negative.
    return (number < 10 ? "0" : "") + std::to_string(number);
}

} // namespace

MacroFolderLayer* MacroFolderLayer::create()
{
    auto* page = new (std::nothrow) MacroFolderLayer();
    if (page && page->init()) {
        // From here the autorelease pool holds the page, so the caller has to add it to a parent
        // or retain it.
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

MacroFolderLayer::~MacroFolderLayer()
{
    // The members are destroyed only after this body, so the child nodes are let go while art and
    // the button vector still exist.
    removeAllChildren();
    slotButtons.clear();
}

float MacroFolderLayer::narrowWindowShift(float windowWidth, float labelWidth)
{
    // With the half's sprite of the content (162 wide) the words reach 480
    // right of the middle in English: in a 960-point window.
    constexpr float kSpriteHalfWidth = 81.0f;
    // The reach without the label is 425 - 81 = 344 right of the middle. With a label 136 wide, a
    // 960 window gives 480 + 480 - 960 = 0, and an 853 window gives 426.5 + 480 - 853 = 53.5.
    const float reach = windowWidth / 2 + kActionLabelReach - kSpriteHalfWidth + labelWidth;
    return std::max(0.0f, reach - windowWidth);
}

bool MacroFolderLayer::init()
{
    if (!Layer::init()) return false;
    visibleSize = ember::Director::getInstance()->getVisibleSize();
    gameData = GameData::getInstance();
    userData = UserData::getInstance();
    slotButtons.clear();
    selectedSlot = 0;
    owner = nullptr;
    // The sheets come before the first frameSprite call, since the builders below take their
    // pictures from them by frame name.
    art.loadSheet("ui/formation.plist");
    art.loadSheet("ui/buttonList.plist");
    art.loadSheet(gameData->captionSheet());

    const float w = visibleSize.width;
    const float h = visibleSize.height;
    topStrip = art.frameSprite("macroLayerBG.png");
    topStrip->setAnchorPoint(ember::Vec2(0.5f, 1.0f));
    topStrip->setPosition(w / 2, h);
    // The anchor is the middle of the top edge, so the stretch grows downwards from the top of the
    // window.
    topStrip->setScaleY(50.0f);
    addChild(topStrip, kPageZOrder);
    // On a window too narrow for the pairs' words (the 853-point design)
    // the panel and the pairs stand further left, so that no word leaves it.
    const float shift = narrowWindowShift(w, macroLabelStyle().box.width);
    // The panel and the pair rows get the same shift so that they stay aligned; the slot column in
    // the middle does not move.
    buildBackdropAndPanel(shift);
    buildSlotButtons();
    buildPairRows(shift);
    return true;
}

void MacroFolderLayer::buildBackdropAndPanel(float shift)
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    auto block = [this](ember::Ref* sender) { blockTouch(sender); };
    // A dark column behind the slot buttons; it takes the touches on it.
    backdrop = makeNamedButton(art, "macro.backdrop", "blackBG.png", "blackBG.png", block);
    backdrop->setScale(2.15f, 20.0f);
    backdrop->setPosition(w / 2, h / 2);
    backdrop->setOpacity(180);
    panel = makeNamedButton(art, "macro.panel", "formDetailBG.png", "formDetailBG.png", block);
    panel->setPosition(w / 2 + 325.0f - shift, h / 2 + 15.0f);
    // Both stop the taps on them: the page's shades over the detail view.
    ember::ui::inspector::markModal(backdrop);
    ember::ui::inspector::markModal(panel);
    // The menu stands at the origin, so the positions given to the two items above are plain layer
    // coordinates.
    ember::Menu* menu = ember::Menu::create(backdrop, panel);
    menu->setPosition(ember::Vec2::ZERO);
    addChild(menu, kPageZOrder);

    // Makes the save and the load button alike; only name, caption, handler and x differ. The
    // positions count from the centre of the panel, where their menu is placed.
    auto button = [this](const char* name, const char* caption, void (MacroFolderLayer::*handler)(ember::Ref*),
                         float x) {
        ember::MenuItemSprite* made =
            makeNamedButton(art, name, "btn_small2_n.png", "btn_small2_s.png",
                            [this, handler](ember::Ref* sender) { (this->*handler)(sender); });
        addCaption(art, made, caption)->setLocalZOrder(2);
        made->setPosition(x, -214.0f);
        return made;
    };
    saveButton = button("macro.save", "local_save.png", &MacroFolderLayer::saveFolder, 54.0f);
    loadButton = button("macro.load", "local_load.png", &MacroFolderLayer::loadFolder, -62.0f);
    const ember::Size size = panel->getContentSize();
    const ember::Vec2 centre(size.width / 2, size.height / 2);
    ember::Menu* buttons = ember::Menu::create(saveButton, loadButton);
    buttons->setPosition(centre);
    // As children of the panel the buttons and arrows follow its shift without any sum of their
    // own.
    panel->addChild(buttons, 2);
    // Both arrows are the same frame, this one mirrored. They are plain sprites with no handler,
    // so they are decoration beside the two buttons.
    ember::Sprite* left = art.frameSprite("btn_nextUnit_n.png");
    left->setPosition(centre + ember::Vec2(-152.0f, -216.0f));
    left->setFlippedX(true);
    panel->addChild(left, 2);
    ember::Sprite* right = art.frameSprite("btn_nextUnit_n.png");
    right->setPosition(centre + ember::Vec2(144.0f, -216.0f));
    panel->addChild(right, 2);
}

void MacroFolderLayer::buildSlotButtons()
{
    TextStyle style;
    style.fontSize = 20.0f;
    style.outline = 2;
    style.shadow = true;
    for (int i = 0; i < kMacroFolderCount; ++i) {
        ember::MenuItemSprite* button =
            makeNamedButton(art, "macro.folder." + std::to_string(i + 1), "smallBtn_n.png", "smallBtn_s.png",
                            [this](ember::Ref* sender) { selectSlot(sender); }, "smallBtn_d.png");
        // The tag counts from 0 and is the folder index that selectSlot reads back; the name and
        // the label count from 1.
        button->setTag(i);
        ember::Node* label = languageLabel(art, "Slot " + twoDigits(i + 1), style);
        const ember::Size size = button->getContentSize();
        label->setPosition(size.width / 2, size.height / 2 - 4.0f + gameData->labelOffsetY);
        button->addChild(label, 2);
        button->setPosition(0.0f, kFirstSlotY - kSlotSpacing * static_cast<float>(i));
        slotButtons.pushBack(button);
    }
    // The selected slot's button stands disabled.
    slotButtons.at(0)->setEnabled(false);
    ember::Menu* menu = ember::Menu::createWithArray(slotButtons);
    menu->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    addChild(menu, kPageZOrder);
}

void MacroFolderLayer::buildPairRows(float shift)
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    // Cut to whole points. A 960 window without shift gives 480 + 502 = 982; an 853 window with a
    // shift of 53.5 gives 426.5 + 502 - 53.5 = 875.
    const float x = std::trunc(w / 2 + kBarsRight - shift);
    for (int k = 0; k < 5; ++k) {
        const auto at = static_cast<std::size_t>(k);
        const float y = std::trunc(h / 2 + kFirstBarFoot - kBarSpacing * static_cast<float>(k));
        ember::Sprite* bar = art.frameSprite("macroBar.png");
        // The anchor is the lower right corner, so x is the bar's right edge and y its foot.
        bar->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
        bar->setPosition(x, y);
        addChild(bar, kBarZOrder, k);
        pairBars[at] = bar;
        ember::Sprite* number = art.frameSprite("macroNum" + std::to_string(k + 1) + ".png");
        number->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
        number->setPosition(x - 38.0f, y + 84.0f);
        addChild(number, kSlotNumberZOrder);
        // Half 0 is the condition and half 1 the action. The label and the plate of each half are
        // stored under the row's index, where showFolder finds them.
        for (int half = 0; half < 2; ++half) {
            ember::Sprite* slot = art.frameSprite("btn_macro_n.png");
            slot->setPosition(half == 0 ? kConditionOnBar : kActionOnBar);
            bar->addChild(slot, 2);
            const std::string placeholder = (half == 0 ? "condition: " : "process: ") + std::to_string(k + 1);
            ember::Node* label = languageLabel(art, placeholder, macroLabelStyle());
            placeMacroLabel(label, slot->getPosition(), slot->getContentSize());
            label->setColor(half == 0 ? kMacroConditionColour : ember::Color3B(133, 225, 150));
            bar->addChild(label, 3);
            const ember::Rect inside = macroHalfInside(slot->getPosition(), slot->getContentSize());
            ember::Sprite* plate = addEmptyMacroPlate(art, kEmptyMacroPlate, label, kEmptyMacroPlateInset, 2, &inside);
            (half == 0 ? conditionLabels : actionLabels)[at] = label;
            (half == 0 ? emptyConditionPlates : emptyActionPlates)[at] = plate;
        }
    }
}

void MacroFolderLayer::showFolder()
{
    if (selectedSlot < 0 || selectedSlot >= kMacroFolderCount) return;
    const MacroFolder& folder = userData->macroFolders[selectedSlot];
    // The folder's size drives the loop while the label and plate arrays hold five entries each,
    // so a folder must not have more than five pairs.
    for (std::size_t k = 0; k < folder.slots.size(); ++k) {
        showMacroCondition(conditionLabels[k], folder.slots[k].first, emptyConditionPlates[k]);
        showMacroAction(actionLabels[k], folder.slots[k].second, emptyActionPlates[k]);
    }
}

void MacroFolderLayer::selectSlot(ember::Ref* sender)
{
    playPartyEffect(kSelectSound);
    auto* pressed = dynamic_cast<ember::MenuItem*>(sender);
    // A sender that is no menu item leaves the selection and the rows as they were; only the sound
    // has played.
    if (!pressed) return;
    // All buttons are enabled before the pressed one is disabled, which keeps exactly one slot
    // disabled without remembering the previous one.
    for (ember::MenuItem* button : slotButtons) button->setEnabled(true);
    pressed->setEnabled(false);
    selectedSlot = pressed->getTag();
    showFolder();
}

void MacroFolderLayer::saveFolder(ember::Ref*)
{
    playPartyEffect(kSelectSound);
    const Unit* unit = owner ? owner->unit : nullptr;
    if (unit && selectedSlot >= 0 && selectedSlot < kMacroFolderCount) {
        MacroFolder& folder = userData->macroFolders[selectedSlot];
        for (std::size_t k = 0; k < folder.slots.size(); ++k) {
            // Every pair is overwritten, empty ones included, so nothing of the folder's old
            // content remains. No filter runs here; the check against a unit comes at loading.
            folder.slots[k] = {unit->macroConditions[k], unit->macroActions[k]};
        }
    }
    // Runs even when nothing was stored, so the rows always match the selected folder.
    showFolder();
}

void MacroFolderLayer::loadFolder(ember::Ref*)
{
    playPartyEffect(kSelectSound);
    Unit* unit = owner ? owner->unit : nullptr;
    if (!unit || selectedSlot < 0 || selectedSlot >= kMacroFolderCount) return;
    // The unit's learnedSkills serve as the list of usable actions. If only the second of five
    // filled pairs is refused, the others come back in places 0 to 3 and place 4 is (0, 0).
    const FolderLoad load = loadFolderPairs(userData->macroFolders[selectedSlot], unit->classId, unit->learnedSkills);
    // All places are written, the (0, 0) ones too, so a pair the unit held before cannot survive
    // behind the loaded ones.
    for (std::size_t k = 0; k < load.pairs.size(); ++k) {
        unit->macroConditions[k] = load.pairs[k].first;
        unit->macroActions[k] = load.pairs[k].second;
    }
    // The folder did not change, so this page needs no redraw; the detail page's bars show the
    // unit and do.
    owner->refreshMacroBars(unit);
    // The pairs are already in the unit here. Without a screen above the detail page only the
    // notice is left out.
    if (load.missingActions.empty() || !owner->owner) return;
    std::string notice = gameData->getLocalString(kDroppedActionsText);
    // Names follow pair order, and an action missing in two pairs is named twice.
    for (std::size_t i = 0; i < load.missingActions.size(); ++i) {
        if (i > 0) notice += ", ";
        notice += getMacroDisplayName(load.missingActions[i]);
    }
    owner->owner->showToast(notice, kNoticeSeconds);
}

void MacroFolderLayer::blockTouch(ember::Ref*) {}
