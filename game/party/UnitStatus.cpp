// The status panel's construction and its roster navigation (previous and
// next unit, rename).
#include "game/party/UnitStatus.h"

#include <new>

#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/ui/UiInspector.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/Item.h"
#include "game/model/Unit.h"
#include "game/party/FormationScene.h"
#include "game/party/ItemListLayer.h"
#include "game/party/PartyNodes.h"
#include "game/party/UnitDetail.h"
#include "game/party/UnitListLayer.h"
#include "game/party/UnitSet.h"
#include "game/save/UserData.h"

namespace {

// Lays out the status panel and steps through the roster. The arrows change rosterIndex, and
// showRosterUnit carries that to the rest of the screen: it stores the unit being left, makes the
// new one the board's selectedUnit and calls selectRosterUnit, which in turn hands the unit back
// to this panel through setUnit. The index is also kept in gameData->partySelection, from which
// init restores it. The panel reaches the board, roster and item grid only through owner, so
// without an owner stepping has no effect.
const ember::Color3B kClassColour(0, 191, 254);
constexpr float kClassBarY = 134.0f;
constexpr float kFaceY = 120.0f;
const ember::Color3B kSpecialSkillColour(152, 245, 104);

// The shadowed style serves the two texts on the class bar.
TextStyle shadowed(float fontSize)
{
    TextStyle style;
    style.fontSize = fontSize;
    style.shadow = true;
    return style;
}

TextStyle boxed(float fontSize, float width, float height)
{
    TextStyle style;
    style.fontSize = fontSize;
    style.box = ember::Size(width, height);
    return style;
}

} // namespace

UnitStatus* UnitStatus::create()
{
    auto* panel = new (std::nothrow) UnitStatus();
    if (panel && panel->init()) {
        panel->autorelease();
        return panel;
    }
    delete panel;
    return nullptr;
}

UnitStatus::~UnitStatus()
{
    removeAllChildren();
    // An item still held when the panel goes carries a reference that is given up here.
    if (heldItem) heldItem->release();
}

bool UnitStatus::init()
{
    if (!Layer::init()) return false;
    visibleSize = ember::Director::getInstance()->getVisibleSize();
    shownUnit = nullptr;
    draggedSlot = 0;
    rosterIndex = 0;
    levelUpHoldTicks = 0;
    heldItem = nullptr;
    draggedIcon = nullptr;
    gameData = GameData::getInstance();
    userData = UserData::getInstance();
    // The remembered index is taken unchecked; showRosterUnit tests it against the roster before
    // using it.
    if (gameData->hasPartySelection) rosterIndex = gameData->partySelection;
    art.loadSheet("ui/formation.plist");
    art.loadSheet("ui/buttonList.plist");
    art.loadSheet("ui/infoFace.plist");
    art.loadSheet(gameData->captionSheet());
    // Comes before buildButtons, which places its buttons around the portrait made here.
    buildLabels();
    buildButtons();
    buildItemInfoBox();
    addSlotTargets();
    // Runs ten times a second for as long as the panel is scheduled.
    schedule(ember::schedule_selector(&UnitStatus::checkLevelUpHold), 0.1f);
    return true;
}

// The first slot's x is cut to a whole point and the others follow 62 apart. At a width of 853,
// 330.5 becomes 330, so slots 0, 1 and 2 are at 330, 392 and 454. The y lies below the panel's own
// origin.
ember::Vec2 UnitStatus::slotCentre(int slot) const
{
    const int first = static_cast<int>(visibleSize.width / 2 - 96.0f);
    return ember::Vec2(static_cast<float>(first + 62 * slot), -80.0f);
}

void UnitStatus::buildLabels()
{
    const float half = visibleSize.width / 2;
    // Added to the y of labels made by languageLabel; labels in the title font keep fixed heights.
    // A new label has to follow the same split to line up with its neighbours.
    const float offset = gameData->labelOffsetY;

    ember::Sprite* background = art.frameSprite("formationInfoBG.png");
    background->setPosition(half, 0.0f);
    addChild(background, 1);
    classBar = art.frameSprite("classLvBar.png");
    classBar->setPosition(half - 2.0f, kClassBarY);
    addChild(classBar, 4);

    // Returns the label, so that each one can be made, placed, added and stored in a single
    // statement.
    auto place = [this](ember::Node* label, const ember::Vec2& anchor, float x, float y, int z) {
        label->setAnchorPoint(anchor);
        label->setPosition(x, y);
        addChild(label, z);
        return label;
    };
    const ember::Vec2 bottomLeft(0.0f, 0.0f);
    const ember::Vec2 bottomRight(1.0f, 0.0f);

    // The class's level and name stand on the class bar.
    classLevelLabel = place(art.label("99", kTitleFont, shadowed(16.0f)), bottomLeft, half - 56.0f, 124.0f, 5);
    classLevelLabel->setColor(kClassColour);
    classNameLabel =
        place(languageLabel(art, "Soldier", shadowed(16.0f)), bottomLeft, half - 4.0f, offset + 119.0f, 5);
    classNameLabel->setColor(kClassColour);
    unitLevelLabel = place(titleLabel(art, "9999", 20.0f), bottomLeft, half - 92.0f, 90.0f, 5);
    TextStyle nameStyle;
    nameStyle.fontSize = 20.0f;
    unitNameLabel = place(languageLabel(art, "Unit Name", nameStyle), bottomLeft, half - 28.0f, offset + 82.0f, 5);

    faceSprite = art.frameSprite("face_holyKnight.png");
    faceSprite->setName("formation.portrait");
    // Listed: an item dragged onto the unit is dropped here.
    ember::ui::inspector::markTapTarget(faceSprite);
    // Anchored at the foot, so portraits of different heights all stand on the same line. The foot
    // at 120 is hidden because the class bar, centred at 134, has the higher z-order.
    faceSprite->setAnchorPoint(ember::Vec2(0.5f, 0.0f));
    // Its foot behind the class bar.
    faceSprite->setPosition(half, kFaceY);
    addChild(faceSprite, 2);

    // The figures form two columns with right edges at half - 12 and half + 108, in rows 21 points
    // apart from 64 down to 1. The right anchor keeps their last digits aligned however long the
    // numbers get.
    hpLabel = place(titleLabel(art, "99", 16.0f), bottomRight, half + 108.0f, 64.0f, 2);
    attackLabel = place(titleLabel(art, "99", 16.0f), bottomRight, half - 12.0f, 64.0f, 2);
    magicLabel = place(titleLabel(art, "99", 16.0f), bottomRight, half - 12.0f, 43.0f, 2);
    defenceLabel = place(titleLabel(art, "99", 16.0f), bottomRight, half - 12.0f, 22.0f, 2);
    magicDefenceLabel = place(titleLabel(art, "99", 16.0f), bottomRight, half - 12.0f, 1.0f, 2);
    speedLabel = place(titleLabel(art, "99", 16.0f), bottomRight, half + 108.0f, 43.0f, 2);
    criticalLabel = place(titleLabel(art, "99", 16.0f), bottomRight, half + 108.0f, 22.0f, 2);
    rangeLabel = place(titleLabel(art, "99", 16.0f), bottomRight, half + 108.0f, 1.0f, 2);
    TextStyle skillStyle;
    skillStyle.fontSize = 14.0f;
    specialSkillLabel =
        place(languageLabel(art, "Passive Name", skillStyle), bottomLeft, half - 50.0f, offset - 24.0f, 2);
    specialSkillLabel->setColor(kSpecialSkillColour);
    // The character map starts at '.', which in ASCII stands two places before '0'.
    priceLabel = place(art.charMapLabel("ui/numSpr.png", 44, 82, '.', "9911"), bottomRight, half + 110.0f, -166.0f, 2);
    priceLabel->setScale(0.35f);
}

void UnitStatus::buildButtons()
{
    // This is the portrait's foot, not its middle, because of the anchor set in buildLabels. The
    // offsets put the rename button at (half + 14, 102) and the arrows at height 180.
    const ember::Vec2 face = faceSprite->getPosition();
    renameButton = makeNamedButton(art, "formation.rename", "btn_write_n.png", "btn_write_s.png",
                                   [this](ember::Ref* sender) { onRename(sender); });
    renameButton->setPosition(face + ember::Vec2(14.0f, -18.0f));
    previousButton = makeNamedButton(art, "formation.prevunit", "btn_nextUnit_n.png", "btn_nextUnit_s.png",
                                     [this](ember::Ref* sender) { onPreviousUnit(sender); });
    previousButton->setPosition(face + ember::Vec2(-110.0f, 60.0f));
    // Mirrored, since both arrows use the same picture.
    previousButton->setScaleX(-1.0f);
    nextButton = makeNamedButton(art, "formation.nextunit", "btn_nextUnit_n.png", "btn_nextUnit_s.png",
                                 [this](ember::Ref* sender) { onNextUnit(sender); });
    nextButton->setPosition(face + ember::Vec2(104.0f, 60.0f));
    ember::Menu* navigation = ember::Menu::create(previousButton, nextButton, renameButton);
    // With the menu at zero, the items' positions are plain panel coordinates.
    navigation->setPosition(ember::Vec2::ZERO);
    addChild(navigation, 3);

    levelUpButton = makeNamedButton(art, "formation.levelup", "btn_level_n.png", "btn_level_s.png",
                                    [this](ember::Ref* sender) { onLevelUp(sender); });
    levelUpButton->setPosition(visibleSize.width / 2 - 4.0f, -214.0f);
    // The caption is attached to the button, and its picture depends on the sheet that
    // captionSheet names, loaded in init.
    levelUpCaption = addCaption(art, levelUpButton, "local_level.png");
    ember::Menu* levelUpMenu = ember::Menu::create(levelUpButton);
    levelUpMenu->setPosition(ember::Vec2::ZERO);
    addChild(levelUpMenu, 2);
}

void UnitStatus::buildItemInfoBox()
{
    const float offset = gameData->labelOffsetY;
    itemInfoBox = art.frameSprite("itemInfoBG.png");
    itemInfoBox->setAnchorPoint(ember::Vec2::ZERO);
    // The box waits far below the view instead of being hidden. Its labels are its children, so
    // moving the box brings them all along.
    itemInfoBox->setPosition(0.0f, -900.0f);
    // Above the panel's labels and buttons, which use z-orders 1 to 5.
    addChild(itemInfoBox, 31);

    TextStyle nameStyle;
    nameStyle.fontSize = 18.0f;
    itemNameLabel = languageLabel(art, "Item Name", nameStyle);
    itemNameLabel->setAnchorPoint(ember::Vec2::ZERO);
    itemNameLabel->setPosition(14.0f, offset + 190.0f);
    itemInfoBox->addChild(itemNameLabel, 2);

    itemRequirementLabel =
        languageLabel(art, "Requied Lv: 99\nNormal Grade\nPart Name\nAll Units", boxed(14.0f, 165.0f, 300.0f));
    itemRequirementLabel->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
    // Same height as the name label but anchored at the top: the name stands on this line and the
    // requirements hang below it.
    itemRequirementLabel->setPosition(14.0f, offset + 190.0f);
    itemRequirementLabel->setColor(ember::Color3B(160, 241, 131));
    itemInfoBox->addChild(itemRequirementLabel, 2);

    itemBonusLabel = languageLabel(art, "HP +100\nAtt +10\nDef +10\nSpeed +1", boxed(16.0f, 165.0f, 200.0f));
    itemBonusLabel->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
    // Also hung from its top edge, so more bonus lines grow downwards, towards the price.
    itemBonusLabel->setPosition(14.0f, offset + 104.0f);
    itemBonusLabel->setColor(ember::Color3B(133, 225, 255));
    itemInfoBox->addChild(itemBonusLabel, 2);

    TextStyle priceStyle;
    priceStyle.fontSize = 16.0f;
    itemSellPriceLabel = languageLabel(art, "Sell Price: 100", priceStyle);
    itemSellPriceLabel->setAnchorPoint(ember::Vec2::ZERO);
    itemSellPriceLabel->setPosition(14.0f, offset + 8.0f);
    itemSellPriceLabel->setColor(ember::Color3B(255, 180, 0));
    itemInfoBox->addChild(itemSellPriceLabel, 2);
}

// Stepping is blocked during the tutorial, while the hand holds something, and while the detail
// view shows the macro picker. A missing owner or detail view does not block it.
bool UnitStatus::navigationAllowed() const
{
    if (userData->tutorialProgress < kTutorialFinished) return false;
    if (owner && owner->handHolds()) return false;
    return !(owner && owner->unitDetail && owner->unitDetail->mode == kDetailMacroPicker);
}

void UnitStatus::onRename(ember::Ref*)
{
    // Renaming waits only for the end of the tutorial; a full hand or an open macro picker does
    // not stop it.
    if (userData->tutorialProgress < kTutorialFinished) return;
    playClickSound();
    if (owner) owner->openRenamePopup();
}

void UnitStatus::onPreviousUnit(ember::Ref*)
{
    if (!navigationAllowed()) return;
    playClickSound();
    if (!owner) return;
    const int count = static_cast<int>(owner->unitSet->unitListLayer->units.size());
    // With no unit there is nothing to step to.
    if (count == 0) return;
    // Wraps at the front: with 3 units, index 0 goes to 2. An index equal to the count, as left by
    // a unit missing from the strip, steps to the last unit.
    rosterIndex = rosterIndex <= 0 ? count - 1 : rosterIndex - 1;
    showRosterUnit();
}

void UnitStatus::onNextUnit(ember::Ref*)
{
    if (!navigationAllowed()) return;
    playClickSound();
    if (!owner) return;
    const int count = static_cast<int>(owner->unitSet->unitListLayer->units.size());
    if (count == 0) return;
    // Wraps at the end: with 3 units, index 2 goes to 0, and so does any index past the end.
    rosterIndex = rosterIndex + 1 >= count ? 0 : rosterIndex + 1;
    showRosterUnit();
}

void UnitStatus::showRosterUnit()
{
    if (!owner) return;
    UnitSet* board = owner->unitSet;
    UnitListLayer* roster = board->unitListLayer;
    // Remembered before the range check, so an index past the roster is stored as well.
    gameData->partySelection = rosterIndex;
    Unit* previous = board->selectedUnit;
    // The unit being left is written to the save data before the selection changes, since
    // afterwards nothing here refers to it. This happens even when the same unit is shown again.
    if (previous) userData->updateUnitRecord(*previous);
    // An index past the roster shows nothing new.
    if (rosterIndex < 0 || static_cast<std::size_t>(rosterIndex) >= roster->units.size()) return;
    Unit* unit = roster->units.at(static_cast<std::size_t>(rosterIndex));
    // selectRosterUnit reads selectedUnit, so it has to be set first. Passing false keeps the hand
    // empty, as no finger is on the strip.
    board->selectedUnit = unit;
    board->selectRosterUnit(false);
    roster->moveGlowOver(unit);
    // In a roster of one, stepping leads back to the same unit, whose animation then runs on
    // undisturbed.
    if (unit != previous) {
        if (previous) previous->playStandAnimation();
        unit->playIdleAnimation();
        if (ItemListLayer* grid = owner->unitDetail ? owner->unitDetail->itemListLayer : nullptr) {
            // Which items can be used depends on the unit, so the grid is marked afresh once the
            // new one is selected.
            grid->markUnusableItems();
        }
    }
}
