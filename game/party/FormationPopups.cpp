// The formation screen's notices and its one question slot (selling items,
// discharging, changing class, the name input, leaving the tutorial) with
// the dispatch of its answers, renaming, discharging, and the back key.
#include <algorithm>

#include "ember/2d/Sprite.h"
#include "ember/base/Log.h"
#include "ember/base/StringUtils.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/Item.h"
#include "game/model/Unit.h"
#include "game/party/FormationQuestions.h"
#include "game/party/FormationScene.h"
#include "game/party/ItemListLayer.h"
#include "game/party/PartyNodes.h"
#include "game/party/UnitDetail.h"
#include "game/party/UnitListLayer.h"
#include "game/party/UnitSet.h"
#include "game/party/UnitStatus.h"
#include "game/router/ScreenRouter.h"
#include "game/save/UserData.h"
#include "game/ui/BattleText.h"

namespace {

const ember::Color3B kToastColour(107, 218, 255);
constexpr std::int32_t kLeaveTutorialText = 30130;
// UTF-16 units a name keeps: 7 when it starts with a CJK character.
constexpr std::size_t kNameLength = 8;
constexpr std::size_t kCjkNameLength = 7;

void disable(ember::Ref* sender)
{
    if (auto* item = dynamic_cast<ember::MenuItem*>(sender)) item->setEnabled(false);
}

// The name cut to its length limit; a cut never splits a surrogate pair (the
// lone half is dropped). Empty when the text is not UTF-8.
std::string limitName(const std::string& text)
{
    std::u16string units;
    if (!ember::StringUtils::UTF8ToUTF16(text, units) || units.empty()) return {};
    const std::size_t limit = ember::StringUtils::isCJKUnicode(units.front()) ? kCjkNameLength : kNameLength;
    if (units.size() > limit) {
        units.resize(limit);
        if (units.back() >= 0xD800 && units.back() <= 0xDBFF) units.pop_back();
    }
    std::string name;
    if (!ember::StringUtils::UTF16ToUTF8(units, name)) return {};
    return name;
}

} // namespace

void FormationScene::showToast(const std::string& text, float seconds)
{
    if (PopupLayer* toast = PopupLayer::createToast(text, kToastColour, seconds)) {
        toast->setPosition(visibleSize.width / 2, visibleSize.height / 2);
        addChild(toast, kPopupZOrder);
    }
}

void FormationScene::showYesNoPopup(const std::string& message, int tag)
{
    PopupLayer* question = PopupLayer::createYesNo(
        message, gameData->getLocalString(kTextButtonNo), gameData->getLocalString(kTextButtonYes),
        [this](ember::Ref* sender) { popupCancelCallback(sender); },
        [this](ember::Ref* sender) { popupConfirmCallback(sender); }, true, true);
    if (popup.open(this, question)) question->setTag(tag);
}

void FormationScene::popupCancelCallback(ember::Ref* sender)
{
    PopupLayer* question = popup.get();
    if (!question) return;
    const int tag = question->getTag();
    disable(sender);
    playClickSound();
    popup.close();
    declineQuestion(tag);
}

void FormationScene::declineQuestion(int tag)
{
    // The other questions (discharge, class change, the name, leaving the
    // tutorial) need nothing more.
    if (tag == kSellHeldItemTag) unitStatus->answerItemSale(false);
    if (tag == kSellMarkedTag) unitDetail->answerMarkedSale(false);
}

void FormationScene::popupConfirmCallback(ember::Ref* sender)
{
    PopupLayer* question = popup.get();
    if (!question) return;
    const int tag = question->getTag();
    disable(sender);
    playClickSound();
    popup.close();
    switch (tag) {
    case kSellHeldItemTag: unitStatus->answerItemSale(true); break;
    case kSellMarkedTag: unitDetail->answerMarkedSale(true); break;
    case kDischargeTag: dischargeShownUnit(); break;
    case kClassChangeTag: changeClass(); break;
    default: break;
    }
}

void FormationScene::dischargeShownUnit()
{
    Unit* unit = unitDetail->unit;
    ItemListLayer* grid = unitDetail->itemListLayer;
    if (!unit || !grid) return;
    std::vector<const Item*> worn;
    for (const Item* item : unit->equipment) {
        if (item && item->type != kItemNone) worn.push_back(item);
    }
    // The save keeps 250 inventory items; the unit stays rather than lose
    // any of its items.
    if (!grid->hasRoomFor(worn.size())) {
        ember::log("formation: no room in the inventory for the %zu items of unit %d; it is not discharged",
                   worn.size(), unit->unitId);
        showToast(gameData->getLocalString(kInventoryFullText), kNoticeSeconds);
        return;
    }
    const SaveSlot before = *userData;
    for (const Item* item : worn) grid->addItem(item, false);
    playPartyEffect("sound/se_ring.wav");
    userData->addGold(10.0 * static_cast<double>(unit->cost));
    userData->removeUnit(*unit);
    grid->writeInventory();
    if (saveGoldChange(before)) rebuildScreen();
}

void FormationScene::rebuildScreen()
{
    // Built anew; when it cannot be, this screen stays.
    leaveTo(ScreenId::Formation);
}

bool FormationScene::saveGoldChange(const SaveSlot& before)
{
    if (userData->saveOrRestore(before)) return true;
    // The units and items on screen still show the change: the screen is
    // built anew from the slot as it was, on the same view, and says so.
    gameData->hasPartySelection = viewMode == 1;
    gameData->partySaveFailed = true;
    if (!leaveTo(ScreenId::Formation)) {
        gameData->hasPartySelection = false;
        gameData->partySaveFailed = false;
        showSaveFailure(this, visibleSize);
    }
    return false;
}

bool FormationScene::saveShownUnitAndGold(const SaveSlot& before)
{
    if (const Unit* unit = unitStatus->shownUnit) userData->updateUnitRecord(*unit);
    if (unitDetail->itemListLayer) unitDetail->itemListLayer->writeInventory();
    return saveGoldChange(before);
}

void FormationScene::openRenamePopup()
{
    const Unit* unit = unitStatus->shownUnit;
    if (!unit) return;
    popup.open(this, PopupLayer::createNamePop(unit->name, [this](ember::Ref* sender) { popupCancelCallback(sender); },
                                               [this](ember::Ref* sender) { renameConfirmCallback(sender); }));
}

void FormationScene::renameConfirmCallback(ember::Ref* sender)
{
    PopupLayer* input = popup.get();
    if (!input) return;
    const std::string name = limitName(input->editText);
    Unit* unit = unitSet->selectedUnit;
    if (!name.empty() && unit) {
        unit->name = name;
        setLabelText(unitStatus->unitNameLabel, name);
        if (unit->sprite) setLabelText(unit->sprite->getChildByTag(kRosterNameTag), paddedName(name));
        // Written into the record now; the slot is saved when the detail
        // view is left.
        userData->updateUnitRecord(*unit);
    }
    disable(sender);
    playClickSound();
    popup.close();
}

void FormationScene::skipTutorialCallback(ember::Ref* sender)
{
    if (!popup.get()) return;
    disable(sender);
    playClickSound();
    popup.close();
    userData->completeTutorial();
    // The world map starts no music of its own.
    if (leaveTo(ScreenId::WorldMap)) playLoopingMusic("sound/bgm_world.mp3");
}

void FormationScene::onKeyReleased(ember::EventKeyboard::KeyCode keyCode, ember::Event*)
{
    if (keyCode != ember::EventKeyboard::KeyCode::KEY_BACK) return;
    playClickSound();
    if (userData->tutorialProgress < kTutorialFinished) {
        // During the tutorial the key asks whether to leave it, in place of
        // any open pop-up.
        popup.open(this, PopupLayer::createYesNo(gameData->getLocalString(kLeaveTutorialText),
                                                 gameData->getLocalString(kTextButtonNo),
                                                 gameData->getLocalString(kTextButtonYes),
                                                 [this](ember::Ref* sender) { popupCancelCallback(sender); },
                                                 [this](ember::Ref* sender) { skipTutorialCallback(sender); }, true,
                                                 true));
        return;
    }
    // An open pop-up takes the key: closed once ready, else left alone.
    // Closing the question about an item in the hand gives the item back (it
    // would be lost otherwise); any other question just closes, and a sale
    // selection keeps its marks.
    PopupLayer* open = popup.get();
    const int tag = open ? open->getTag() : 0;
    if (popup.handleBackKey()) {
        if (!popup.get() && tag == kSellHeldItemTag) unitStatus->answerItemSale(false);
        return;
    }
    if (viewMode == 0) {
        onConfirm(nullptr);
        return;
    }
    switch (unitDetail->mode) {
    case kDetailClassChange: closeClassChangeLayer(); break;
    case kDetailFolders: unitDetail->toggleMacroFolder(nullptr); break;
    case kDetailSkillList: unitDetail->closeSkillList(); break;
    case kDetailMacroPicker: unitDetail->closeMacroPicker(); break;
    default:
        // An item still in the hand goes back before the view is left.
        unitStatus->returnHeldItem();
        leaveDetailView();
        break;
    }
    unitStatus->parkItemInfo();
}
