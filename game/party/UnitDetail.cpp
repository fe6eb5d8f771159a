// The unit detail page: its construction, the macro bars and their buttons,
// and the overlays it parks on the formation screen for the pages it opens.
#include "game/party/UnitDetail.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <new>
#include <tuple>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "ember/ui/UiInspector.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/Unit.h"
#include "game/party/BattleMacroLayer.h"
#include "game/party/FormationScene.h"
#include "game/party/ItemListLayer.h"
#include "game/party/MacroFolderLayer.h"
#include "game/party/PartyNodes.h"
#include "game/party/SkillListLayer.h"
#include "game/party/UnitStatus.h"
#include "game/save/UserData.h"
#include "game/ui/MacroLabels.h"

namespace {

// Parking places left of or below the window. createMacroOverlays starts the close button, the
// dimmer and the marker there; parkOverlays sends the first two back, and update does so for the
// marker.
const ember::Vec2 kParkedCloseMenu(-150.0f, -100.0f);
const ember::Vec2 kParkedDimmer(0.0f, -1200.0f);
const ember::Vec2 kParkedTapMarker(0.0f, -500.0f);

// The buttons are not the bar's own children but sit in a menu on it, so the lookup takes two
// steps. Null when the bar has no menu or the tag names no menu item; callers must allow for that.
ember::MenuItem* barButton(ember::Sprite* bar, int tag)
{
    ember::Node* menu = bar->getChildByTag(kBarMenuTag);
    return menu ? dynamic_cast<ember::MenuItem*>(menu->getChildByTag(tag)) : nullptr;
}

} // namespace

// Null when init fails, and the half-built page is deleted. A page that is returned is
// autoreleased, so the caller must give it a parent or retain it.
UnitDetail* UnitDetail::create()
{
    auto* page = new (std::nothrow) UnitDetail();
    if (page && page->init()) {
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

UnitDetail::~UnitDetail()
{
    removeAllChildren();
    macroBars.clear();
    slotNumbers.clear();
}

// Builds what belongs to the page itself. The overlays are children of `owner`, which is not known
// yet, so createMacroOverlays has to be called separately once `owner` is set.
bool UnitDetail::init()
{
    if (!Layer::init()) return false;
    visibleSize = ember::Director::getInstance()->getVisibleSize();
    gameData = GameData::getInstance();
    userData = UserData::getInstance();
    unit = nullptr;
    mode = previousMode = kDetailIdle;
    draggedBar = nullptr;
    editingSlot = kNoEditingSlot;
    locked = false;
    macroBars.clear();
    slotNumbers.clear();
    // Must come before the first frameSprite call below, as the panels and buttons draw their
    // frames through `art`.
    art.loadSheet("ui/formation.plist");

    const float w = visibleSize.width;
    const float h = visibleSize.height;
    // Both panels start outside the window: this one is anchored at its right edge, which stands
    // 131 points left of the window, and the inventory panel has its left edge 135 points beyond
    // the right side.
    macroPanel = buildSidePanel("title_macro.png");
    macroPanel->setAnchorPoint(ember::Vec2(1.0f, 0.5f));
    macroPanel->setPosition(-131.0f, h / 2 + 15.0f);
    addChild(macroPanel, 20);
    inventoryPanel = buildSidePanel("title_inven.png");
    inventoryPanel->setAnchorPoint(ember::Vec2(0.0f, 0.5f));
    inventoryPanel->setPosition(w + 135.0f, h / 2 + 15.0f);
    addChild(inventoryPanel, 10);

    // These three must be set before buildMacroBars, which reads them; the slide and
    // layoutMacroBars use them again later. Fractions are cut off. In a window of 1136 by 640,
    // barX is 568 - 144 = 424 and barTopY is 320 + 162 = 482, so the bars stand at y 482, 400, 318
    // and so on.
    barX = static_cast<std::int32_t>(w / 2 - 144.0f);
    barTopY = static_cast<std::int32_t>(h / 2 + 162.0f);
    barSpacing = 82;
    buildMacroBars();
    buildMacroPanelButtons();
    buildInventoryPanelButtons();
    buildInventoryGrid();
    scheduleUpdate();
    return true;
}

ember::Sprite* UnitDetail::buildSidePanel(const char* title)
{
    ember::Sprite* panel = art.frameSprite("formDetailBG.png");
    // The title's picture is as large as the panel, its word along the top.
    addCaption(art, panel, title);
    return panel;
}

void UnitDetail::buildMacroBars()
{
    for (int i = 0; i < kMacroSlotCount; ++i) {
        ember::Sprite* bar = art.frameSprite("macroBar.png");
        bar->setPosition(static_cast<float>(barX), static_cast<float>(barTopY - barSpacing * i));
        // With this anchor barX is the bar's right edge and its y the bottom edge; macroBarsLeft
        // counts back from there.
        bar->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
        addChild(bar, 21, i);
        macroBars.pushBack(bar);

        char frame[32];
        std::snprintf(frame, sizeof frame, "macroNum%d.png", i + 1);
        ember::Sprite* number = art.frameSprite(frame);
        number->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
        // The number is a child of the page, not of the bar, so it stays at its row when the bar
        // is moved, and playOpenAnimation can fade it in while the bar slides. For a bar at (424,
        // 482) its top left corner is at (386, 566).
        number->setPosition(bar->getPosition() + ember::Vec2(-38.0f, 84.0f));
        addChild(number, 22);
        slotNumbers.pushBack(number);

        // The buttons are made without a name, since the name depends on the slot; nameMacroBar
        // gives it at the end of the round, once the menu is on the bar.
        ember::MenuItemSprite* condition = makeNamedButton(
            art, "", "btn_macro_n.png", "btn_macro_s.png", [this](ember::Ref* sender) { onConditionButton(sender); },
            "btn_macro_n.png");
        condition->setPosition(kBarConditionCentre);
        condition->setTag(kConditionButtonTag);
        ember::MenuItemSprite* action = makeNamedButton(
            art, "", "btn_macro_n.png", "btn_macro_s.png", [this](ember::Ref* sender) { onActionButton(sender); },
            "btn_macro_n.png");
        action->setPosition(kBarActionCentre);
        action->setTag(kActionButtonTag);
        ember::Menu* menu = ember::Menu::create(condition, action);
        menu->setPosition(ember::Vec2::ZERO);
        // The tag is what barButton searches for; without it the bar's buttons could not be found
        // again for names, codes or enabling.
        bar->addChild(menu, 3, kBarMenuTag);

        char text[32];
        // Both halves of a bar are built alike and differ only in text and tags. The text, such as
        // "condition: 1", stands only until redrawMacroBars shows a unit's macros, finding label
        // and plate by these tags.
        for (auto [button, format, tag, plateTag] :
             {std::tuple{condition, "condition: %d", kConditionLabelTag, kConditionPlateTag},
              std::tuple{action, "process: %d", kActionLabelTag, kActionPlateTag}}) {
            std::snprintf(text, sizeof text, format, i + 1);
            ember::Node* label = languageLabel(art, text, macroLabelStyle());
            placeMacroLabel(label, button->getPosition(), button->getContentSize());
            bar->addChild(label, 3, tag);
            const ember::Rect inside = macroHalfInside(button->getPosition(), button->getContentSize());
            ember::Sprite* plate = addEmptyMacroPlate(art, kEmptyMacroPlate, label, kEmptyMacroPlateInset, 3, &inside);
            // There may be no plate. The tag lookup in redrawMacroBars then finds nothing, and
            // null is passed on as the plate.
            if (plate) plate->setTag(plateTag);
        }
        nameMacroBar(bar, i);
    }
}

// Slot 0 gives "macro.slot.1", "macro.slot.1.condition" and "macro.slot.1.action". The bar's menu
// must already be in place, or the two buttons stay unnamed.
void UnitDetail::nameMacroBar(ember::Sprite* bar, int slot)
{
    const std::string name = "macro.slot." + std::to_string(slot + 1);
    bar->setName(name);
    if (ember::MenuItem* condition = barButton(bar, kConditionButtonTag)) condition->setName(name + ".condition");
    if (ember::MenuItem* action = barButton(bar, kActionButtonTag)) action->setName(name + ".action");
}

void UnitDetail::buildMacroPanelButtons()
{
    // The handler is captured by value because the button's callback runs long after this helper
    // has returned. The caption is a child of the button and moves with it.
    auto small = [this](const char* name, const char* caption, void (UnitDetail::*handler)(ember::Ref*),
                        float x) {
        ember::MenuItemSprite* button = makeNamedButton(art, name, "btn_small_n.png", "btn_small_s.png",
                                                        [this, handler](ember::Ref* sender) { (this->*handler)(sender); });
        addCaption(art, button, caption);
        button->setPosition(x, 52.0f);
        return button;
    };
    bestButton = small("formation.best", "local_best.png", &UnitDetail::onBestMacros, 58.0f);
    resetButton = small("formation.reset", "local_reset.png", &UnitDetail::onResetMacros, 156.0f);
    skillButton = small("formation.skill", "local_skill.png", &UnitDetail::onSkillButton, 254.0f);
    folderButton = makeNamedButton(art, "formation.folder", "btn_folder_n.png", "btn_folder_s.png",
                                   [this](ember::Ref* sender) { toggleMacroFolder(sender); });
    folderButton->setPosition(332.0f, 48.0f);
    ember::Menu* menu = ember::Menu::create(bestButton, resetButton, skillButton, folderButton);
    // With the menu at the origin, the button positions above count from the panel's lower left
    // corner, and the buttons travel with the panel.
    menu->setPosition(ember::Vec2::ZERO);
    macroPanel->addChild(menu, 12);
}

void UnitDetail::buildInventoryPanelButtons()
{
    sellButton = makeNamedButton(art, "formation.sell", "btn_trash_n.png", "btn_trash_n.png",
                                 [this](ember::Ref* sender) { onSellButton(sender); });
    sellButton->setPosition(38.0f, 46.0f);

    // Called once for each of the toggle's two states: a node can have only one parent, so the
    // states cannot share their frames or captions.
    auto toggleState = [this](const char* checkFrame) {
        ember::MenuItemSprite* state = ember::MenuItemSprite::createWithoutCallback(
            art.frameSprite("btn_small_n.png"), art.frameSprite("btn_small_s.png"), nullptr);
        addCaption(art, state, checkFrame);
        // The caption's word stands right of the middle, clear of the box.
        addCaption(art, state, "local_select.png");
        return state;
    };
    saleToggle = ember::MenuItemToggle::createWithCallback([this](ember::Ref* sender) { onSaleToggle(sender); },
                                                           toggleState("btn_checkToggle_n.png"),
                                                           toggleState("btn_checkToggle_s.png"));
    saleToggle->setName("formation.saletoggle");
    saleToggle->setPosition(118.0f, 52.0f);

    allButton = makeNamedButton(art, "formation.all", "btn_small_n.png", "btn_small_s.png",
                                [this](ember::Ref* sender) { onSelectAll(sender); });
    addCaption(art, allButton, "local_all.png");
    allButton->setPosition(216.0f, 52.0f);
    sortButton = makeNamedButton(art, "formation.sort", "btn_small_n.png", "btn_small_s.png",
                                 [this](ember::Ref* sender) { onSortButton(sender); });
    addCaption(art, sortButton, "local_sort.png");
    sortButton->setPosition(314.0f, 52.0f);

    ember::Menu* menu = ember::Menu::create(sellButton, saleToggle, allButton, sortButton);
    menu->setPosition(ember::Vec2::ZERO);
    inventoryPanel->addChild(menu, 12);
    ember::Sprite* scrollBar = art.frameSprite("invenScrollBar.png");
    scrollBar->setAnchorPoint(ember::Vec2(1.0f, 1.0f));
    scrollBar->setPosition(354.0f, 503.0f);
    inventoryPanel->addChild(scrollBar, 12);
}

bool UnitDetail::tutorialFinished() const
{
    // The gate of the best, reset, skill and folder buttons, which do nothing, not even click,
    // before this point. `userData` must be set, so this may be asked only after init.
    return userData->tutorialProgress >= kTutorialFinished;
}

// Macro bars -------------------------------------------------------------------

std::int32_t UnitDetail::codeOf(const ember::MenuItem* button)
{
    // A missing button reads as 0, the same as a stored 0, which is the empty action.
    if (!button) return 0;
    // The code is the pointer's value itself, as storeCode put it there. It points at nothing and
    // must never be dereferenced or freed.
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(button->getUserData()));
}

void UnitDetail::storeCode(ember::Node* button, std::int32_t code)
{
    // Widened to pointer size before the cast, so a negative code also comes back unchanged from
    // codeOf.
    if (button) button->setUserData(reinterpret_cast<void*>(static_cast<std::intptr_t>(code)));
}

void UnitDetail::refreshMacroBars(Unit* shown)
{
    // Only the pointer is kept, and the best and reset buttons later change the unit through it,
    // so the unit must stay alive until another one, or null, is set here. Null leaves the old
    // texts on the bars, because redrawMacroBars then returns at once.
    unit = shown;
    redrawMacroBars();
}

// Copies the unit's macros onto the bars: words and plates for the player, raw codes on the
// buttons for codeOf. Nothing watches the unit, so code that changes its macros has to call this
// afterwards, as onBestMacros and onResetMacros do.
void UnitDetail::redrawMacroBars()
{
    if (!unit) return;
    for (int i = 0; i < kMacroSlotCount && static_cast<std::size_t>(i) < macroBars.size(); ++i) {
        ember::Sprite* bar = macroBars.at(static_cast<std::size_t>(i));
        const std::int32_t condition = unit->macroConditions[i];
        const std::int32_t action = unit->macroActions[i];
        showMacroCondition(bar->getChildByTag(kConditionLabelTag), condition, bar->getChildByTag(kConditionPlateTag));
        showMacroAction(bar->getChildByTag(kActionLabelTag), action, bar->getChildByTag(kActionPlateTag));
        storeCode(barButton(bar, kConditionButtonTag), condition);
        storeCode(barButton(bar, kActionButtonTag), action);
    }
}

// Sets the starting places itself, so it does not matter where the bars or the list stood before.
// In a window 1136 wide the bars slide from x -144 to 424 and the item list from 1290 to 722,
// ending where layoutMacroBars would put them.
void UnitDetail::playOpenAnimation()
{
    const float w = visibleSize.width;
    for (std::size_t i = 0; i < macroBars.size(); ++i) {
        const float y = static_cast<float>(barTopY - barSpacing * static_cast<std::int32_t>(i));
        ember::Sprite* bar = macroBars.at(i);
        bar->setPosition(static_cast<float>(barX) - w / 2, y);
        bar->runAction(ember::Sequence::create(ember::DelayTime::create(0.05f),
                                               ember::MoveTo::create(0.3f, ember::Vec2(static_cast<float>(barX), y))));
    }
    for (ember::Sprite* number : slotNumbers) {
        number->setOpacity(0);
        number->runAction(ember::Sequence::create(ember::DelayTime::create(0.1f), ember::FadeIn::create(0.3f)));
    }
    if (itemListLayer) {
        itemListLayer->setPosition(w + 154.0f, 0.0f);
        itemListLayer->runAction(ember::Sequence::create(
            ember::DelayTime::create(0.05f), ember::MoveTo::create(0.3f, ember::Vec2(w / 2 + 154.0f, 0.0f))));
    }
}

// The resting layout at once, without the slide. A bar's row follows from its index in
// `macroBars`, not from its tag, so after a change of order in the vector this call moves the bars
// to match. The red marks of the items are renewed as well.
void UnitDetail::layoutMacroBars()
{
    for (std::size_t i = 0; i < macroBars.size(); ++i) {
        macroBars.at(i)->setPosition(static_cast<float>(barX),
                                     static_cast<float>(barTopY - barSpacing * static_cast<std::int32_t>(i)));
    }
    if (itemListLayer) {
        itemListLayer->setPosition(visibleSize.width / 2 + 154.0f, 0.0f);
        itemListLayer->markUnusableItems();
    }
}

ember::Vec2 UnitDetail::macroPanelPlace() const
{
    // Half a window right of where init puts the panel. Its right edge, w / 2 - 131, stands 13
    // points beyond that of the bars, w / 2 - 144.
    return ember::Vec2(visibleSize.width / 2 - 131.0f, visibleSize.height / 2 + 15.0f);
}

// The left edge of the bars at rest. It is worked out from barX, not from the bar's present
// position, so the answer also holds during the opening slide. With barX 424 and a bar 300 wide,
// anchored at its right edge, it is 124.
float UnitDetail::macroBarsLeft() const
{
    if (macroBars.empty()) return static_cast<float>(barX);
    const ember::Sprite* bar = macroBars.front();
    return static_cast<float>(barX) - bar->getContentSize().width * bar->getAnchorPoint().x;
}

// Buttons ----------------------------------------------------------------------

void UnitDetail::onConditionButton(ember::Ref* sender)
{
    openMacroPicker(sender, kPickCondition);
}

void UnitDetail::onActionButton(ember::Ref* sender)
{
    openMacroPicker(sender, kPickAction);
}

void UnitDetail::onBestMacros(ember::Ref*)
{
    // `locked` need not be checked here: while the skill list is open, setControlsEnabled(false)
    // has switched this button off. The same goes for onResetMacros.
    if (!tutorialFinished() || !unit) return;
    playClickSound();
    unit->setBestMacros(userData->ownedMacroCodes);
    redrawMacroBars();
}

void UnitDetail::onResetMacros(ember::Ref*)
{
    if (!tutorialFinished() || !unit) return;
    playClickSound();
    unit->resetMacros();
    redrawMacroBars();
}

void UnitDetail::onSkillButton(ember::Ref*)
{
    // The list, its backdrop and the close button all live on the formation screen, so without an
    // owner there is nothing to open them on.
    if (!tutorialFinished() || locked || !owner) return;
    playClickSound();
    // A list still held from before is taken off the screen first, so that two never lie over each
    // other.
    if (skillListLayer) {
        owner->removeChild(skillListLayer, true);
        skillListLayer = nullptr;
    }
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const ember::Vec2 backdrop(w / 2 - 310.0f, h / 2);
    placeWithLists(skillListBackdrop, backdrop);
    skillListLayer = SkillListLayer::create();
    if (!skillListLayer) return;
    // The owner must be set before setSkillList, which builds the entries for the owner's shown
    // unit.
    skillListLayer->owner = this;
    skillListLayer->setSkillList();
    // The y works out to 0, as the backdrop stands at half the height. In a window 1136 wide the
    // backdrop is at x 258 and the list at 68.
    const ember::Vec2 list(backdrop.x - 190.0f, backdrop.y - h / 2);
    skillListLayer->setPosition(list);
    owner->fitToLists(skillListLayer, list);
    owner->addChild(skillListLayer, 53);
    locked = true;
    dimScreen();
    // `previousMode` is left alone on purpose: closePage returns to it when the list goes.
    mode = kDetailSkillList;
    setControlsEnabled(false);
    // In a window of 1136 by 640 this is (498, 610), 30 points below the top edge.
    placeWithLists(closeMenu, ember::Vec2(backdrop.x + 240.0f, h / 2 - 30.0f + backdrop.y));
    // The macro picker's closing runs through the same button, so its name is set anew for the
    // page now open.
    if (ember::MenuItem* close = closeButton()) close->setName("skills.close");
}

void UnitDetail::onCloseButton(ember::Ref*)
{
    playClickSound();
    // One button closes either page, and `mode` tells which. It has to be read before the closing,
    // because closePage overwrites it.
    if (mode == kDetailSkillList) {
        closeSkillList();
    } else {
        closeMacroPicker();
    }
    // closePage unlocks only when there was a page to remove; this covers the case where there was
    // none.
    locked = false;
}

void UnitDetail::toggleMacroFolder(ember::Ref*)
{
    // The folder button is not among those setControlsEnabled switches off, so `locked` is what
    // stops it while a list is open.
    if (!tutorialFinished() || locked || (owner && owner->handHolds())) return;
    playClickSound();
    if (!inventoryInNormalMode()) return;
    ember::Layer* folders = owner ? owner->macroFolderLayer : nullptr;
    if (mode == kDetailFolders) {
        // Checked before the test for a missing folder layer, so the mode can be left even without
        // one. Both modes are set, or a page closed later would bring back the folder mode. The
        // layer is only moved aside, not removed, and keeps its state.
        mode = previousMode = kDetailIdle;
        if (folders) folders->setPosition(-2000.0f, 0.0f);
        return;
    }
    if (!folders) return;
    // `locked` stays false here, as otherwise the next tap on this same button would be refused
    // and could not put the folders away.
    mode = previousMode = kDetailFolders;
    folders->setPosition(0.0f, 0.0f);
}

// Switches the controls under an open list. The close button is left out, since it must keep
// working to end the page.
void UnitDetail::setControlsEnabled(bool enabled)
{
    for (ember::Sprite* bar : macroBars) {
        for (int tag : {kConditionButtonTag, kActionButtonTag}) {
            if (ember::MenuItem* button = barButton(bar, tag)) button->setEnabled(enabled);
        }
    }
    // Used without a null check, so init must have built both panels' buttons before the first
    // call. The same holds for the owner's and the status panel's buttons below.
    for (ember::MenuItem* button : std::initializer_list<ember::MenuItem*>{
             bestButton, resetButton, skillButton, allButton, saleToggle, sellButton, sortButton}) {
        button->setEnabled(enabled);
    }
    if (!owner) return;
    owner->classChangeButton->setEnabled(enabled);
    owner->dischargeButton->setEnabled(enabled);
    if (UnitStatus* status = owner->unitStatus) {
        status->previousButton->setEnabled(enabled);
        status->nextButton->setEnabled(enabled);
        // Enabled again only while a level can be bought.
        if (enabled) {
            status->refreshLevelUpButton();
        } else {
            status->levelUpButton->setEnabled(false);
        }
    }
}

// Pages over the screen ----------------------------------------------------------

void UnitDetail::createMacroOverlays()
{
    // The overlays become children of the owner and are stacked there by these orders: dimmer 50,
    // list backdrops 51, close button and cursor 52, the skill list 53 when it opens, and the
    // marker 60 on top.
    if (!owner) return;
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    ember::MenuItemSprite* close = makeNamedButton(art, "formation.close", "btn_close_n.png", "btn_close_s.png",
                                                   [this](ember::Ref* sender) { onCloseButton(sender); });
    closeMenu = ember::Menu::create(close);
    closeMenu->setPosition(kParkedCloseMenu);
    owner->addChild(closeMenu, 52);

    // The backdrops of the two lists stretch down the screen's height.
    auto listBackdrop = [&](const char* frame) {
        ember::Sprite* backdrop = art.frameSprite(frame);
        backdrop->setScaleY(50.0f);
        backdrop->setPosition(-500.0f, h / 2);
        owner->addChild(backdrop, 51);
        return backdrop;
    };
    macroListBackdrop = listBackdrop("macroLayerBG.png");

    ember::Sprite* cursor = art.frameSprite("macroCursor.png");
    cursor->setAnchorPoint(ember::Vec2(1.0f, 0.5f));
    cursor->setPosition(-500.0f, h / 2);
    owner->addChild(cursor, 52);
    macroCursor = cursor;

    ember::Sprite* shade = art.frameSprite("blackBG.png");
    // Stretches a frame of 128 by 128 points over the window: 1136 by 640 gives the factors 8.875
    // and 5.
    shade->setScale(w / 128.0f, h / 128.0f);
    shade->setOpacity(0);
    shade->setPosition(kParkedDimmer);
    owner->addChild(shade, 50);
    // While a list is open over it, the controls under it are disabled and
    // the back button waits: nothing under it answers a tap (the screen's
    // drags still scroll the list), so the inspector knows it as a shade.
    ember::ui::inspector::markModal(shade);
    overlayDimmer = shade;

    skillListBackdrop = listBackdrop("skillListLayerBG.png");

    ember::Sprite* marker = art.frameSprite("clickSpr.png");
    marker->setAnchorPoint(ember::Vec2(0.5f, 0.0f));
    marker->setPosition(kParkedTapMarker);
    // The fading and the swelling each take 1.2 seconds a round, so they stay in step. They also
    // run while the marker is parked; update only moves it.
    marker->runAction(ember::RepeatForever::create(ember::Spawn::create(
        ember::Sequence::create(ember::FadeTo::create(0.6f, 60), ember::FadeTo::create(0.6f, 255)),
        ember::Sequence::create(ember::ScaleTo::create(0.6f, 1.1f), ember::ScaleTo::create(0.6f, 0.9f)))));
    owner->addChild(marker, 60);
    tapMarker = marker;
}

// Each overlay is checked because none exists before createMacroOverlays has run with an owner.
// The tap marker is left out, as update places it every frame.
void UnitDetail::parkOverlays()
{
    const float h = visibleSize.height;
    if (macroListBackdrop) macroListBackdrop->setPosition(-500.0f, h / 2);
    if (macroCursor) macroCursor->setPosition(-500.0f, h / 2);
    if (skillListBackdrop) skillListBackdrop->setPosition(-500.0f, h / 2);
    if (closeMenu) closeMenu->setPosition(kParkedCloseMenu);
    if (overlayDimmer) overlayDimmer->setPosition(kParkedDimmer);
}

void UnitDetail::closeMacroPicker()
{
    // The member is cleared before the page is removed, so nothing reached during the removal can
    // find the page through it. closeSkillList does the same.
    ember::Layer* picker = macroPicker;
    macroPicker = nullptr;
    closePage(picker);
}

void UnitDetail::closeSkillList()
{
    ember::Layer* list = skillListLayer;
    skillListLayer = nullptr;
    closePage(list);
}

// The common end of both lists. With null it still parks the overlays, enables the controls and
// restores the mode, so closing twice does no more than repeat that.
void UnitDetail::closePage(ember::Layer* page)
{
    if (page) {
        if (owner) owner->removeChild(page, true);
        // However the page was closed (its close button, a choice, the back
        // key), the page takes its touches and buttons again.
        locked = false;
    }
    parkOverlays();
    setControlsEnabled(true);
    mode = previousMode;
}

// Scheduled by init. The selection is looked at each frame, so code that marks or unmarks items
// need not tell the marker.
void UnitDetail::update(float)
{
    // The marker points at the sell button while items are marked for a
    // sale.
    const bool marked = itemListLayer && !itemListLayer->saleSelection.empty();
    if (tapMarker) {
        const ember::Vec2 sellButton(visibleSize.width / 2 + 172.0f,
                                     visibleSize.height / 2 - 225.0f);
        // The marker is the owner's child while the point is given in this page's coordinates,
        // hence the conversion. In a window of 1136 by 640 the point is (740, 95).
        tapMarker->setPosition(!marked ? kParkedTapMarker : owner ? owner->detailToScreen(sellButton) : sellButton);
    }
}
