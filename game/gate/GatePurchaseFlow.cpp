// Purchases at the gate: the notices of refusal, the confirmation question
// and what a confirmed purchase changes (gold, inventory, owned codes,
// roster, and the save), and the four consumable slots filled and sold
// back from. Every purchase and sale is saved at once, or undone with a
// notice when the save fails.
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItem.h"
#include "game/gate/DungeonGateScene.h"
#include "game/gate/GateModes.h"
#include "game/gate/HireUnitLayer.h"
#include "game/gate/ItemShopLayer.h"
#include "game/gate/MacroShopLayer.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/Item.h"
#include "game/model/TextFormat.h"
#include "game/model/Unit.h"
#include "game/save/ConsumableSlots.h"
#include "game/save/GatePurchases.h"
#include "game/save/UserData.h"
#include "game/ui/ConsumableSlotRow.h"
#include "game/ui/PopupLayer.h"

namespace {

const ember::Color3B kToastColour(107, 218, 255);
// How long a notice stays once it has dropped in.
constexpr float kToastSeconds = 1.0f;
constexpr std::int32_t kHiredText = 21295;

// Keeps an answered button from firing a second time. A sender that is null or no menu item is
// passed over, as the cast then gives null.
void disable(ember::Ref* sender)
{
    if (auto* item = dynamic_cast<ember::MenuItem*>(sender)) item->setEnabled(false);
}

} // namespace

void DungeonGateScene::showToast(const std::string& text)
{
    PopupLayer* toast = PopupLayer::createToast(text, kToastColour, kToastSeconds);
    if (!toast) return;
    toast->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    addChild(toast, kPopupZOrder);
}

// Opens the yes/no question. The kind travels as the popup's tag, which onPurchaseConfirm() reads
// back to know what was asked; what is being bought is not stored here but taken from the open
// panel's selection when the answer comes.
void DungeonGateScene::showPurchaseConfirm(const std::string& text, int kind)
{
    PopupLayer* question = popup.open(
        this, PopupLayer::createYesNo(text, gameData->getLocalString(kTextButtonNo),
                                      gameData->getLocalString(kTextButtonYes),
                                      [this](ember::Ref* sender) { onPurchaseCancel(sender); },
                                      [this](ember::Ref* sender) { onPurchaseConfirm(sender); }, true, true));
    if (question) question->setTag(kind);
}

void DungeonGateScene::onPurchaseCancel(ember::Ref* sender)
{
    // With no question open, a late tap on the button is ignored.
    if (popup.empty()) return;
    disable(sender);
    playClickSound();
    popup.close();
}

// Carries out the purchase behind the question. The gate's mode, the question's kind and a
// selection in the matching panel must agree; otherwise the question closes and nothing is bought.
// Each branch checks first, then copies the save data, changes it and saves, and plays its sound
// only once the save has succeeded.
void DungeonGateScene::onPurchaseConfirm(ember::Ref* sender)
{
    PopupLayer* question = popup.get();
    if (!question) return;
    // Read before the popup is closed, while the question is still there to ask.
    const int kind = question->getTag();
    disable(sender);
    playClickSound();
    popup.close();

    const auto refuse = [this](PurchaseRefusal refusal) {
        // A refusal whose text id is 0 shows no notice.
        if (const std::int32_t text = getRefusalText(refusal)) showToast(gameData->getLocalString(text));
    };
    if (mode == kGateItemShop && kind == kConfirmEquipment && itemShop && itemShop->selectedItem) {
        Item* item = itemShop->selectedItem;
        const std::int32_t price = item->getBuyPrice();
        if (!canAfford(userData->getGold(), price)) {
            refuse(PurchaseRefusal::NotEnoughGold);
            return;
        }
        // Copied before the first change, so that a failed save can put back both the gold and the
        // inventory.
        const SaveSlot before = *userData;
        userData->addGold(-price);
        userData->inventory.push_back(UserData::makeItemRecord(item));
        if (!savePurchase(before)) return;
        gameData->playEquipSound(item->type);
    } else if (mode == kGateMacroShop && kind == kConfirmMacroCode && macroShop && macroShop->selectedCode != 0) {
        const std::int32_t code = macroShop->selectedCode;
        const std::int32_t price = MacroShopLayer::getCodePrice(code);
        const PurchaseRefusal refusal = checkCodePurchase(userData->getGold(), price, userData->ownedMacroCodes, code);
        if (refusal != PurchaseRefusal::None) {
            refuse(refusal);
            return;
        }
        const SaveSlot before = *userData;
        userData->addGold(-price);
        addOwnedCode(userData->ownedMacroCodes, code);
        if (!savePurchase(before)) return;
        gameData->playEffect("sound/se_ring.wav");
        macroShop->refreshPage();
    } else if (mode == kGateHire && kind == kConfirmHire && hirePanel && hirePanel->selected) {
        Unit* candidate = hirePanel->selected;
        const std::int32_t cost = hirePanel->selectedHireCost();
        const PurchaseRefusal refusal = checkHire(userData->getGold(), cost, userData->roster.size());
        // The copy has to come before the next condition, because addUnit() there already changes
        // the roster.
        const SaveSlot before = *userData;
        // addUnit() runs only when checkHire() found no objection. If it fails itself, the notice
        // is that of a full roster, and no gold has been taken yet.
        if (refusal != PurchaseRefusal::None || !userData->addUnit(candidate->classId, candidate->name)) {
            refuse(refusal != PurchaseRefusal::None ? refusal : PurchaseRefusal::NoRoom);
            return;
        }
        userData->addGold(-cost);
        if (!savePurchase(before)) return;
        gameServices().unlockAchievement("firstHireUnit");
        showToast(formatText(gameData->getLocalString(kHiredText), {candidate->className, candidate->name}));
        gameData->playEffect("sound/se_ring.wav");
        // Comes last: the notice above still reads the candidate's name and class, and this call
        // takes the unit off the board.
        hirePanel->removeHiredCandidate();
    }
}

// Returns true once the changes are saved. On false the data is back at `before` and the player
// has been told, so callers leave out the sounds and panel updates of a success.
bool DungeonGateScene::savePurchase(const SaveSlot& before)
{
    if (userData->saveOrRestore(before)) return true;
    // Nothing was bought: the question can be asked again.
    showSaveFailure(this, visibleSize);
    return false;
}

// Buys the offer straight away, without a question, and puts it into the consumable slots. The
// price covers the whole offer, so a pack is paid for as a pack.
void DungeonGateScene::buyConsumable(Item* item)
{
    if (!item) return;
    const std::int32_t total = getPurchaseTotal(item->getBuyPrice(), item->count);
    if (!canAfford(userData->getGold(), total)) {
        showToast(gameData->getLocalString(getRefusalText(PurchaseRefusal::NotEnoughGold)));
        return;
    }
    const std::int32_t amount = item->count == kConsumablePackCount ? kConsumablePackCount : 1;
    const SaveSlot before = *userData;
    const PurchaseRefusal refusal = storeConsumable(*userData, item->itemId, amount);
    if (refusal != PurchaseRefusal::None) {
        showToast(gameData->getLocalString(getRefusalText(refusal)));
        return;
    }
    // Taken after the items have found a place, so a refusal by storeConsumable() costs no gold.
    userData->addGold(-total);
    // Saved at once like every purchase: undone, slots and gold, when the
    // save fails.
    const bool saved = savePurchase(before);
    // Needed after a failed save too, so that the buttons show the slots as they were put back.
    refreshConsumableSlots();
    if (saved) gameData->playEquipSound(kItemConsumable);
}

void DungeonGateScene::sellConsumable(ember::Ref* sender)
{
    auto* button = dynamic_cast<ember::Node*>(sender);
    // The slot buttons' tags count from 1: tag 1 is slot 0. A sender that is no node gives -1,
    // which the range check below turns away.
    const int slot = button ? button->getTag() - 1 : -1;
    // The range check stands first because it guards the two array reads after it. An empty slot
    // sells nothing.
    if (slot >= 0 && slot < kQuickSlotCount && userData->quickSlotItem[static_cast<std::size_t>(slot)] != 0 &&
        userData->quickSlotCount[static_cast<std::size_t>(slot)] >= 1) {
        const SaveSlot before = *userData;
        // The sale takes one item out of the slot and its result is the gold paid in, so both
        // belong after the copy above.
        userData->addGold(sellOneConsumable(*userData, slot));
        if (savePurchase(before)) gameData->playEffect("sound/equip_potion.wav");
    }
    refreshConsumableSlots();
}

void DungeonGateScene::refreshConsumableSlots()
{
    refreshConsumableSlotButtons(slotMenu, *userData);
}
