#include "game/party/MacroFolderLayer.h"

#include <new>
#include <string>

#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/model/GameData.h"
#include "game/model/MacroNames.h"
#include "game/model/Unit.h"
#include "game/party/FormationScene.h"
#include "game/party/MacroChoices.h"
#include "game/party/MacroLabels.h"
#include "game/party/PartyNodes.h"
#include "game/party/UnitDetail.h"
#include "game/save/UserData.h"

namespace {

constexpr std::int32_t kDroppedActionsText = 21360;
constexpr float kNoticeSeconds = 3.0f;

// "01" to "10".
std::string twoDigits(int number)
{
    return (number < 10 ? "0" : "") + std::to_string(number);
}

} // namespace

MacroFolderLayer* MacroFolderLayer::create()
{
    auto* page = new (std::nothrow) MacroFolderLayer();
    if (page && page->init()) {
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

MacroFolderLayer::~MacroFolderLayer()
{
    removeAllChildren();
    slotButtons.clear();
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
    art.loadSheet("ui/formation.plist");
    art.loadSheet("ui/buttonList.plist");
    art.loadSheet(gameData->localFolder + "btnTitle.plist");

    topStrip = art.frameSprite("macroLayerBG.png");
    topStrip->setPosition(visibleSize.width / 2, visibleSize.height);
    topStrip->setAnchorPoint(ember::Vec2(0.5f, 1.0f));
    topStrip->setScaleY(50.0f);
    addChild(topStrip, 3);
    buildBackdropAndPanel();
    buildSlotButtons();
    buildPairRows();
    return true;
}

void MacroFolderLayer::buildBackdropAndPanel()
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    auto block = [this](ember::Ref* sender) { blockTouch(sender); };
    ember::MenuItemSprite* backdrop =
        makeNamedButton(art, "macro.backdrop", "blackBG.png", "blackBG.png", block);
    backdrop->setScale(2.15f, 20.0f);
    backdrop->setPosition(w / 2, h / 2);
    backdrop->setOpacity(180);
    panel = makeNamedButton(art, "macro.panel", "formDetailBG.png", "formDetailBG.png", block);
    panel->setPosition(w / 2 + 325.0f, h / 2 + 15.0f);
    ember::Menu* menu = ember::Menu::create(backdrop, panel);
    menu->setPosition(ember::Vec2::ZERO);
    addChild(menu, 3);

    auto button = [this](const char* name, const char* caption, void (MacroFolderLayer::*handler)(ember::Ref*),
                         float x) {
        ember::MenuItemSprite* made =
            makeNamedButton(art, name, "btn_small2_n.png", "btn_small2_s.png",
                            [this, handler](ember::Ref* sender) { (this->*handler)(sender); });
        ember::Sprite* image = art.frameSprite(caption);
        image->setAnchorPoint(ember::Vec2::ZERO);
        made->addChild(image, 2);
        made->setPosition(x, -214.0f);
        return made;
    };
    saveButton = button("macro.save", "local_save.png", &MacroFolderLayer::saveFolder, 54.0f);
    loadButton = button("macro.load", "local_load.png", &MacroFolderLayer::loadFolder, -62.0f);
    const ember::Size size = panel->getContentSize();
    const ember::Vec2 centre(size.width / 2, size.height / 2);
    ember::Menu* buttons = ember::Menu::create(saveButton, loadButton);
    buttons->setPosition(centre);
    panel->addChild(buttons, 2);
    for (const auto& [x, flipped] : {std::pair{-152.0f, true}, std::pair{144.0f, false}}) {
        ember::Sprite* arrow = art.frameSprite("btn_nextUnit_n.png");
        arrow->setPosition(centre + ember::Vec2(x, -216.0f));
        arrow->setFlippedX(flipped);
        panel->addChild(arrow, 2);
    }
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
        button->setTag(i);
        ember::Node* label = languageLabel(art, "Slot " + twoDigits(i + 1), style);
        const ember::Size size = button->getContentSize();
        label->setPosition(size.width / 2, size.height / 2 - 4.0f + gameData->labelOffsetY);
        button->addChild(label, 2);
        button->setPosition(0.0f, 280.0f - 62.0f * static_cast<float>(i));
        slotButtons.pushBack(button);
    }
    // The selected slot's button stands disabled.
    slotButtons.at(0)->setEnabled(false);
    ember::Menu* menu = ember::Menu::createWithArray(slotButtons);
    menu->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    addChild(menu, 3);
}

void MacroFolderLayer::buildPairRows()
{
    const TextStyle style = macroLabelStyle();
    const float x = static_cast<float>(static_cast<int>(visibleSize.width / 2 + 502.0f));
    for (int k = 0; k < 5; ++k) {
        const float y = static_cast<float>(static_cast<int>(visibleSize.height / 2 + 162.0f - 82.0f * k));
        ember::Sprite* bar = art.frameSprite("macroBar.png");
        bar->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
        bar->setPosition(x, y);
        addChild(bar, 21, k);
        ember::Sprite* number = art.frameSprite("macroNum" + std::to_string(k + 1) + ".png");
        number->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
        number->setPosition(x - 38.0f, y + 84.0f);
        addChild(number, 22);

        const std::string placeholders[] = {"condition: " + std::to_string(k + 1), "process: " + std::to_string(k + 1)};
        const float buttonX[] = {83.0f, 247.0f};
        for (int half = 0; half < 2; ++half) {
            ember::Sprite* plate = art.frameSprite("btn_macro_n.png");
            plate->setPosition(buttonX[half], 47.0f);
            bar->addChild(plate, 2);
            ember::Node* label = languageLabel(art, placeholders[half], style);
            label->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
            const ember::Size size = plate->getContentSize();
            label->setPosition(plate->getPosition() + ember::Vec2(6.0f - size.width / 2,
                                                                  size.height / 2 - 12.0f + gameData->labelOffsetY));
            label->setColor(half == 0 ? kMacroConditionColour : ember::Color3B(133, 225, 150));
            bar->addChild(label, 3);
            (half == 0 ? conditionLabels : actionLabels)[k] = label;
        }
    }
}

void MacroFolderLayer::showFolder()
{
    if (selectedSlot < 0 || selectedSlot >= kMacroFolderCount) return;
    const MacroFolder& folder = userData->macroFolders[selectedSlot];
    for (std::size_t k = 0; k < folder.slots.size(); ++k) {
        showMacroCondition(conditionLabels[k], folder.slots[k].first);
        showMacroAction(actionLabels[k], folder.slots[k].second);
    }
}

void MacroFolderLayer::selectSlot(ember::Ref* sender)
{
    playPartyEffect(kSelectSound);
    auto* pressed = dynamic_cast<ember::MenuItem*>(sender);
    if (!pressed) return;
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
            folder.slots[k] = {unit->macroConditions[k], unit->macroActions[k]};
        }
    }
    showFolder();
}

void MacroFolderLayer::loadFolder(ember::Ref*)
{
    playPartyEffect(kSelectSound);
    Unit* unit = owner ? owner->unit : nullptr;
    if (!unit || selectedSlot < 0 || selectedSlot >= kMacroFolderCount) return;
    const FolderLoad load = loadFolderPairs(userData->macroFolders[selectedSlot], unit->classId, unit->learnedSkills);
    for (std::size_t k = 0; k < load.pairs.size(); ++k) {
        unit->macroConditions[k] = load.pairs[k].first;
        unit->macroActions[k] = load.pairs[k].second;
    }
    owner->refreshMacroBars(unit);
    if (load.missingActions.empty() || !owner->owner) return;
    std::string notice = gameData->getLocalString(kDroppedActionsText);
    for (std::size_t i = 0; i < load.missingActions.size(); ++i) {
        if (i > 0) notice += ", ";
        notice += getMacroDisplayName(load.missingActions[i]);
    }
    owner->owner->showToast(notice, kNoticeSeconds);
}

void MacroFolderLayer::blockTouch(ember::Ref*) {}
