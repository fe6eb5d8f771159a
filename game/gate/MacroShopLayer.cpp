/*
 * Builds ten rows once and reuses them for whichever page is showing. At init the codes to sell
 * are collected into `codes`; refreshPage then lays one page of that list over the rows and notes
 * in rowCodes which code each row carries. A press is traced back through rowCodes, remembered in
 * selectedCode and handed to the gate for confirmation, so nothing is bought here. Ownership is
 * read from the user data at each refresh, so a purchase shows only after refreshPage runs again.
 */
#include "game/gate/MacroShopLayer.h"

#include <algorithm>
#include <new>

#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/gate/DungeonGateScene.h"
#include "game/gate/GateModes.h"
#include "game/gate/GatePageControls.h"
#include "game/gate/GatePages.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/MacroCodePrices.h"
#include "game/model/MacroNames.h"
#include "game/model/TextFormat.h"
#include "game/save/UserData.h"
#include "game/ui/BattleText.h"

namespace {

constexpr const char* kNumberFont = "fonts/Trebuchet MS Bold Italic.ttf";
const ember::Color3B kNameColour(0, 162, 255);
const ember::Color3B kPriceColour(255, 180, 0);
const ember::Color3B kSoldColour(100, 100, 100);

// Ten rows 56 apart, the first 240 above the middle of the screen; in each
// the name stands at its left and the price ends at 570.
constexpr float kFirstRowAboveMiddle = 240.0f;
constexpr float kRowStep = 56.0f;
const ember::Vec2 kRowNameAt(65.0f, 16.0f);
const ember::Vec2 kRowPriceAt(570.0f, 22.0f);

bool contains(const std::vector<std::int32_t>& codes, std::int32_t code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

} // namespace

// With condition codes 3, 5, 8 and code 5 owned, the result is 3, 8. A code listed twice among the
// conditions is offered twice.
std::vector<std::int32_t> getOfferedMacroCodes(const std::vector<std::int32_t>& conditionCodes,
                                               const std::vector<std::int32_t>& ownedCodes)
{
    std::vector<std::int32_t> offered;
    for (const std::int32_t code : conditionCodes) {
        if (!contains(ownedCodes, code)) offered.push_back(code);
    }
    return offered;
}

// Gives null when allocation or init fails, with the half-built layer already deleted.
MacroShopLayer* MacroShopLayer::create()
{
    auto* layer = new (std::nothrow) MacroShopLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

MacroShopLayer::~MacroShopLayer()
{
    // Runs in the destructor body, so the children are removed while `rows` and `_art` still
    // exist; members are destroyed only afterwards.
    removeAllChildren();
}

bool MacroShopLayer::init()
{
    if (!Layer::init()) return false;
    gameData = GameData::getInstance();
    userData = UserData::getInstance();
    visibleSize = ember::Director::getInstance()->getVisibleSize();
    _art.loadSheet("ui/dungeonGate.plist");
    _art.loadSheet("ui/buttonList.plist");
    selectedCode = 0;
    buildRows();

    page = 1;
    // A provisional count for the label's first text; buildCodeList sets the real one and
    // refreshPage rewrites the label.
    pageCount = 10;
    pageLabel = addPageLabel(this, _art, formatPageLabel(page, pageCount));
    const PageButtons buttons = addPageButtons(
        this, 2, _art, "macroshop.", [this](ember::Ref* sender) { showPreviousPage(sender); },
        [this](ember::Ref* sender) { showNextPage(sender); });
    previousButton = buttons.left;
    nextButton = buttons.right;

    // Has to follow the creation of the rows, label and page buttons: buildCodeList may hide the
    // buttons, and refreshPage writes to the rows and the label. The list also comes before the
    // refresh, which reads it.
    buildCodeList();
    refreshPage();
    return true;
}

void MacroShopLayer::buildRows()
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    TextStyle style;
    style.fontSize = 20;
    style.shadow = true;
    for (int i = 0; i < kMacroShopRows; ++i) {
        ember::MenuItem* row = ember::MenuItemSprite::create(
            _art.frameSprite("macroShopBtn_n.png"), _art.frameSprite("macroShopBtn_s.png"),
            _art.frameSprite("macroShopBtn_d.png"), [this](ember::Ref* sender) { onCodeButton(sender); });
        // Row 0 stands 240 above the middle and row 9 ends up 264 below it (240 - 9 * 56).
        row->setPosition(w / 2, h / 2 + kFirstRowAboveMiddle - kRowStep * static_cast<float>(i));
        row->setName("macroshop.row." + std::to_string(i));

        ember::Node* name = _art.label("MacroName", gameData->fontPath, style);
        name->setAnchorPoint(ember::Vec2(0.0f, 0.0f));
        name->setPosition(kRowNameAt.x, kRowNameAt.y + gameData->labelOffsetY);
        name->setColor(kNameColour);
        row->addChild(name);

        ember::Node* price = _art.label("999", kNumberFont, style);
        // Anchored at its right end, so prices of different lengths all finish at the same x.
        price->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
        price->setPosition(kRowPriceAt);
        price->setColor(kPriceColour);
        row->addChild(price);

        // A row has the same index in `rows`, nameLabels, priceLabels and rowCodes; refreshPage
        // and onCodeButton rely on this, so the four must be filled in step.
        rows.pushBack(row);
        nameLabels[static_cast<std::size_t>(i)] = name;
        priceLabels[static_cast<std::size_t>(i)] = price;
    }
    ember::Menu* menu = ember::Menu::createWithArray(rows);
    menu->setPosition(ember::Vec2::ZERO);
    addChild(menu, 1);
}

void MacroShopLayer::buildCodeList()
{
    // Taken once and not rebuilt after a purchase, so a bought code keeps its place and the pages
    // do not shift under the player.
    codes = getOfferedMacroCodes(gameData->conditionCodes, userData->ownedMacroCodes);
    pageCount = pageCountFor(static_cast<int>(codes.size()), kMacroShopRows);
    if (pageCount < 2) {
        previousButton->setVisible(false);
        nextButton->setVisible(false);
    }
    if (codes.empty()) {
        TextStyle style;
        style.fontSize = 24;
        style.shadow = true;
        noCodesNotice = _art.label(gameData->getLocalString(21292), gameData->fontPath, style);
        noCodesNotice->setPosition(visibleSize.width / 2, visibleSize.height / 2 + gameData->labelOffsetY);
        addChild(noCodesNotice, 2);
    }
}

void MacroShopLayer::refreshPage()
{
    for (int i = 0; i < kMacroShopRows; ++i) {
        const std::size_t row = static_cast<std::size_t>(i);
        ember::MenuItem* button = rows.at(row);
        // On page 2, row 3 shows index (2 - 1) * 10 + 3 = 13. On the last page the index can run
        // past the list, and those rows are hidden.
        const long index = static_cast<long>(page - 1) * kMacroShopRows + i;
        if (index < 0 || index >= static_cast<long>(codes.size())) {
            button->setVisible(false);
            // Clears the code left from an earlier page; onCodeButton ignores a row whose code is
            // 0.
            rowCodes[row] = 0;
            continue;
        }
        const std::int32_t code = codes[static_cast<std::size_t>(index)];
        button->setVisible(true);
        rowCodes[row] = code;
        setLabelText(nameLabels[row], getMacroName(code));
        setLabelText(priceLabels[row], std::to_string(getCodePrice(code)));
        const bool owned = contains(userData->ownedMacroCodes, code);
        if (owned) setLabelText(priceLabels[row], "Sold Out");
        // Both colours and the enabled state are set in either case, because the same row may have
        // shown a code of the other kind on the page before.
        nameLabels[row]->setColor(owned ? kSoldColour : kNameColour);
        priceLabels[row]->setColor(owned ? kSoldColour : kPriceColour);
        button->setEnabled(!owned);
    }
    setLabelText(pageLabel, formatPageLabel(page, pageCount));
}

void MacroShopLayer::showPreviousPage(ember::Ref*)
{
    page = wrapToPreviousPage(page, pageCount);
    refreshPage();
}

void MacroShopLayer::showNextPage(ember::Ref*)
{
    page = wrapToNextPage(page, pageCount);
    refreshPage();
}

void MacroShopLayer::onCodeButton(ember::Ref* sender)
{
    // The position of the sender in `rows` is its row number; a sender that is not a row is
    // ignored.
    const auto found = std::find(rows.begin(), rows.end(), sender);
    if (found == rows.end()) return;
    const std::int32_t code = rowCodes[static_cast<std::size_t>(found - rows.begin())];
    if (code == 0) return;
    playClickSound();
    // Stored before the gate is asked, so the code is already in place when the confirmation is
    // answered. Without a gate the press ends here.
    selectedCode = code;
    if (!gate) return;
    gate->showPurchaseConfirm(
        formatText(gameData->getLocalString(21293), {getMacroName(code), std::int64_t{getCodePrice(code)}}),
        kConfirmMacroCode);
}

// The leading :: reaches the free function; the member of the same name hides it and takes no
// argument.
void MacroShopLayer::slideInPageLabel()
{
    ::slideInPageLabel(pageLabel);
}

std::int32_t MacroShopLayer::getCodePrice(std::int32_t code)
{
    // Without the :: this would call itself without end.
    return ::getCodePrice(code);
}
