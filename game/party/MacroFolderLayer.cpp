#include "game/party/MacroFolderLayer.h"

#include <algorithm>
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

constexpr std::int32_t kDroppedActionsText = 21360;
constexpr float kNoticeSeconds = 3.0f;

// The formation screen's buttons keep the strip below this line; the page's
// pictures stand a little above it, and under the top of the room given.
constexpr float kButtonStripTop = 77.0f;
constexpr float kPageBottom = 85.0f;
constexpr float kEdgeMargin = 8.0f;
// The page covers the screen from here (from the centre) to the right
// edge: the unit detail page's macro panel and its folder button stay in
// sight and in reach on the left.
constexpr float kPageLeftOfCentre = 128.0f;
// The slot column and, right of it, the pair panel.
constexpr float kSlotColumnHalfWidth = 60.0f;
constexpr float kSlotSpacing = 48.0f;
constexpr float kPanelWidth = 392.0f;
// In the panel picture, from its bottom left: the wells of pair k's two
// halves (top edges 82 apart), and the centres of the load and save buttons.
constexpr float kWellLeft[2] = {16.0f, 180.0f};
constexpr float kWellWidth = 156.0f;
constexpr float kWellHeight = 56.0f;
constexpr float kFirstWellTop = 456.0f;
constexpr float kWellSpacing = 82.0f;
constexpr float kButtonsY = 40.0f;
constexpr float kLoadButtonX = 138.0f;
constexpr float kSaveButtonX = 254.0f;
// A picture stretched over the window reaches a little past it.
constexpr float kShadeBleed = 4.0f;

// "01" to "10".
std::string twoDigits(int number)
{
    return (number < 10 ? "0" : "") + std::to_string(number);
}

} // namespace

MacroFolderLayer* MacroFolderLayer::create(float detailScale, float roomTop)
{
    auto* page = new (std::nothrow) MacroFolderLayer();
    if (page) {
        page->detailScale = detailScale;
        page->roomTop = roomTop;
    }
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
    art.loadSheet(gameData->captionSheet());

    // The slot column stands at the page's left edge, over the status
    // panel, where the window has room for the pair panel beside it. On a
    // window too low for it the page is drawn smaller, under the room's top.
    const float w = visibleSize.width;
    topStrip = art.frameSprite("macroFolderSlots.png");
    panel = makeNamedButton(art, "macro.panel", "macroFolderBG.png", "macroFolderBG.png",
                            [this](ember::Ref* sender) { blockTouch(sender); });
    const float height = std::max(topStrip->getContentSize().height, panel->getContentSize().height);
    const float room = roomTop - kPageBottom;
    pageScale = height > room && room > 0.0f ? room / height : 1.0f;
    const float pageWidth = 2 * kSlotColumnHalfWidth + kPanelWidth;
    const float left = std::min(pageLeft(), w - kEdgeMargin - pageWidth * pageScale);
    slotColumnX = left + kSlotColumnHalfWidth * pageScale;
    page = ember::Node::create();
    page->setPosition(left, kPageBottom);
    page->setScale(pageScale);
    topStrip->setAnchorPoint(ember::Vec2(0.5f, 0.0f));
    topStrip->setPosition(kSlotColumnHalfWidth, 0.0f);
    page->addChild(topStrip, 0);
    buildBackdropAndPanel();
    buildSlotButtons();
    buildPairRows();
    addChild(page, 3);
    return true;
}

float MacroFolderLayer::pageLeft() const
{
    // Where the detail view, drawn smaller about the window's centre on
    // narrow windows, leaves the macro panel's right edge.
    return visibleSize.width / 2 - kPageLeftOfCentre * detailScale;
}

void MacroFolderLayer::buildBackdropAndPanel()
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    auto block = [this](ember::Ref* sender) { blockTouch(sender); };
    // A shade over the page's part of the screen: what lies under it is
    // neither to be read nor tapped while the page is up.
    ember::MenuItemSprite* backdrop =
        makeNamedButton(art, "macro.backdrop", "blackBG.png", "blackBG.png", block);
    const float left = page->getPositionX();
    const ember::Size shade = backdrop->getContentSize();
    backdrop->setAnchorPoint(ember::Vec2::ZERO);
    if (shade.width > 0.0f && shade.height > 0.0f) {
        backdrop->setScale((w + kShadeBleed - left) / shade.width, (h + kShadeBleed - kButtonStripTop) / shade.height);
    }
    backdrop->setPosition(left, kButtonStripTop);
    backdrop->setOpacity(220);
    ember::ui::inspector::markModal(backdrop);
    ember::Menu* shadeMenu = ember::Menu::create(backdrop);
    shadeMenu->setPosition(ember::Vec2::ZERO);
    addChild(shadeMenu, 3);
    panel->setAnchorPoint(ember::Vec2::ZERO);
    panel->setPosition(2 * kSlotColumnHalfWidth, 0.0f);
    ember::Menu* panelMenu = ember::Menu::create(panel);
    panelMenu->setPosition(ember::Vec2::ZERO);
    page->addChild(panelMenu, 1);

    auto button = [this](const char* name, const char* caption, void (MacroFolderLayer::*handler)(ember::Ref*),
                         float x) {
        ember::MenuItemSprite* made =
            makeNamedButton(art, name, "btn_small2_n.png", "btn_small2_s.png",
                            [this, handler](ember::Ref* sender) { (this->*handler)(sender); });
        ember::Sprite* image = art.frameSprite(caption);
        image->setAnchorPoint(ember::Vec2::ZERO);
        made->addChild(image, 2);
        made->setPosition(x, kButtonsY);
        return made;
    };
    // The arrows beside them are printed on the panel.
    saveButton = button("macro.save", "local_save.png", &MacroFolderLayer::saveFolder, kSaveButtonX);
    loadButton = button("macro.load", "local_load.png", &MacroFolderLayer::loadFolder, kLoadButtonX);
    ember::Menu* buttons = ember::Menu::create(saveButton, loadButton);
    buttons->setPosition(ember::Vec2::ZERO);
    panel->addChild(buttons, 2);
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
        button->setPosition(0.0f, kSlotSpacing * (static_cast<float>(kMacroFolderCount - 1) / 2 - static_cast<float>(i)));
        slotButtons.pushBack(button);
    }
    // The selected slot's button stands disabled.
    slotButtons.at(0)->setEnabled(false);
    ember::Menu* menu = ember::Menu::createWithArray(slotButtons);
    menu->setPosition(kSlotColumnHalfWidth, topStrip->getContentSize().height / 2);
    page->addChild(menu, 2);
}

void MacroFolderLayer::buildPairRows()
{
    // The labels lie in the middle of the panel picture's wells (drawn as
    // the macro bars' halves), as on the bars; the pair numbers are printed
    // beside them.
    const TextStyle style = macroButtonLabelStyle(kWellWidth);
    for (int k = 0; k < 5; ++k) {
        const float top = kFirstWellTop - kWellSpacing * static_cast<float>(k);
        for (int half = 0; half < 2; ++half) {
            const std::string placeholder = (half == 0 ? "condition: " : "process: ") + std::to_string(k + 1);
            ember::Node* label = languageLabel(art, placeholder, style);
            centreMacroLabel(label, ember::Vec2(kWellLeft[half] + kWellWidth / 2, top - kWellHeight / 2));
            panel->addChild(label, 3);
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
