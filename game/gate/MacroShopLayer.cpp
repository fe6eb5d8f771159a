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
// Light enough to read on the bar's dark half and on its gloss.
const ember::Color3B kNameColour(178, 228, 255);
const ember::Color3B kPriceColour(255, 180, 0);
const ember::Color3B kSoldColour(100, 100, 100);

// The rows stand between the header and the footer strips (84 high), each
// in a slot a little taller than its bar.
constexpr float kStripHeight = 84.0f;
constexpr float kRowStep = 46.0f;
constexpr float kNameX = 24.0f;

// A code's name on one line: the names carry line breaks for the narrow
// macro bars, but a shop row and its question have the room.
std::string oneLineMacroName(std::int32_t code)
{
    std::string name = getMacroName(code);
    std::replace(name.begin(), name.end(), '\n', ' ');
    return name;
}

bool contains(const std::vector<std::int32_t>& codes, std::int32_t code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

} // namespace

std::vector<std::int32_t> getOfferedMacroCodes(const std::vector<std::int32_t>& conditionCodes,
                                               const std::vector<std::int32_t>& ownedCodes)
{
    std::vector<std::int32_t> offered;
    for (const std::int32_t code : conditionCodes) {
        if (!contains(ownedCodes, code)) offered.push_back(code);
    }
    return offered;
}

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
    pageCount = 10;
    pageLabel = addPageLabel(this, _art, formatPageLabel(page, pageCount));
    const PageButtons buttons = addPageButtons(
        this, 2, _art, "macroshop.", [this](ember::Ref* sender) { showPreviousPage(sender); },
        [this](ember::Ref* sender) { showNextPage(sender); });
    previousButton = buttons.left;
    nextButton = buttons.right;

    buildCodeList();
    refreshPage();
    return true;
}

void MacroShopLayer::buildRows()
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    for (int i = 0; i < kMacroShopRows; ++i) {
        ember::MenuItem* row = ember::MenuItemSprite::create(
            _art.frameSprite("macroShopBtn_n.png"), _art.frameSprite("macroShopBtn_s.png"),
            _art.frameSprite("macroShopBtn_d.png"), [this](ember::Ref* sender) { onCodeButton(sender); });
        const float rowHeight = row->getContentSize().height;
        row->setPosition(w / 2, h - kStripHeight - kRowStep / 2 - kRowStep * static_cast<float>(i));
        row->setName("macroshop.row." + std::to_string(i));

        TextStyle nameStyle;
        nameStyle.fontSize = 20;
        nameStyle.shadow = true;
        nameStyle.outline = 2;
        ember::Node* name = _art.label("MacroName", gameData->fontPath, nameStyle);
        name->setAnchorPoint(ember::Vec2(0.0f, 0.5f));
        name->setPosition(kNameX, rowHeight / 2 + gameData->labelOffsetY);
        name->setColor(kNameColour);
        row->addChild(name);

        ember::Node* price = _art.label("999", kNumberFont, nameStyle);
        price->setAnchorPoint(ember::Vec2(1.0f, 0.5f));
        price->setPosition(570.0f, rowHeight / 2);
        price->setColor(kPriceColour);
        row->addChild(price);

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
    codes = getOfferedMacroCodes(gameData->conditionCodes, userData->ownedMacroCodes);
    pageCount = pageCountFor(static_cast<int>(codes.size()), kMacroShopRows);
    if (pageCount < 2) {
        previousButton->setVisible(false);
        nextButton->setVisible(false);
    }
    if (codes.empty()) {
        // No pages to count: one centred line says why.
        pageLabel->setVisible(false);
        TextStyle style;
        style.fontSize = 24;
        style.shadow = true;
        style.box = ember::Size(visibleSize.width - 200.0f, 0.0f);
        style.horizontalAlignment = 1;
        noCodesNotice = _art.label(gameData->getLocalString(21292), gameData->fontPath, style);
        noCodesNotice->setAnchorPoint(ember::Vec2(0.5f, 0.5f));
        noCodesNotice->setPosition(visibleSize.width / 2, visibleSize.height / 2 + gameData->labelOffsetY);
        addChild(noCodesNotice, 2);
    }
}

void MacroShopLayer::refreshPage()
{
    for (int i = 0; i < kMacroShopRows; ++i) {
        const std::size_t row = static_cast<std::size_t>(i);
        ember::MenuItem* button = rows.at(row);
        const long index = static_cast<long>(page - 1) * kMacroShopRows + i;
        if (index < 0 || index >= static_cast<long>(codes.size())) {
            button->setVisible(false);
            rowCodes[row] = 0;
            continue;
        }
        const std::int32_t code = codes[static_cast<std::size_t>(index)];
        button->setVisible(true);
        rowCodes[row] = code;
        setLabelText(nameLabels[row], oneLineMacroName(code));
        setLabelText(priceLabels[row], std::to_string(getCodePrice(code)));
        const bool owned = contains(userData->ownedMacroCodes, code);
        if (owned) setLabelText(priceLabels[row], "Sold Out");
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
    const auto found = std::find(rows.begin(), rows.end(), sender);
    if (found == rows.end()) return;
    const std::int32_t code = rowCodes[static_cast<std::size_t>(found - rows.begin())];
    if (code == 0) return;
    playClickSound();
    selectedCode = code;
    if (!gate) return;
    gate->showPurchaseConfirm(
        formatText(gameData->getLocalString(21293), {oneLineMacroName(code), std::int64_t{getCodePrice(code)}}),
        kConfirmMacroCode);
}

void MacroShopLayer::slideInPageLabel()
{
    ::slideInPageLabel(pageLabel);
}

std::int32_t MacroShopLayer::getCodePrice(std::int32_t code)
{
    return ::getCodePrice(code);
}
