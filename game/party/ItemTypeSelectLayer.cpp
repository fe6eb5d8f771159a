/*
 * Builds and shows a panel of check toggles with which the detail page picks inventory items by
 * grade. The work is in two steps: init makes the backdrop and the tap catcher, and createToggles
 * adds the toggles once owner has been set, since init clears it. A tapped toggle is passed to the
 * owner's selectItemsByGrade. Opening and closing keep all nodes and only move the layer and set
 * the toggles, so the panel is built once and reused.
 */
#include "game/party/ItemTypeSelectLayer.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "game/model/GameData.h"
#include "game/party/PartyNodes.h"
#include "game/party/UnitDetail.h"

namespace {

// Far enough left that the whole layer, its tap catcher included, lies outside the window while
// closed.
const ember::Vec2 kParked(-2000.0f, 0.0f);
constexpr int kPanelZOrder = 3;
// The backdrop: the list strip, hung from the window's top right of the
// middle and stretched far down.
constexpr float kBackdropOffsetX = 40.0f;
constexpr float kBackdropScaleY = 50.0f;
// The screen catcher: the dark square widened and stretched over the
// middle of the window, a little of what lies under it showing through.
constexpr float kCatcherScaleX = 2.15f;
constexpr float kCatcherScaleY = 20.0f;
constexpr std::uint8_t kCatcherOpacity = 180;
// One column of toggles from the window's middle, 58 apart.
constexpr float kColumnX = 52.0f;
constexpr float kFirstRowY = 290.0f;
// Eleven rows fill the column evenly around the middle: the first is at 290, the last at 290 - 580
// = -290.
constexpr float kRowSpacing = 58.0f;
// Inside a toggle: the check box hangs past its bottom left corner, the
// grade's badge stands above it, the caption from its left edge.
const ember::Vec2 kCheckAt(-30.0f, -12.0f);
const ember::Vec2 kBadgeAt(-16.0f, 96.0f);
constexpr float kCaptionLeft = 6.0f;
constexpr float kCaptionDrop = 2.0f;
constexpr float kCaptionSize = 16.0f;
const ember::Size kCaptionBox(100.0f, 50.0f);

// Caption texts of the toggles: grades 1 to 10, then accessories.
constexpr std::int32_t kCaptionTexts[kGradeToggleCount] = {21006, 21298, 21002, 21003, 21037, 21004,
                                                           21038, 21005, 21039, 21040, 21299};

// Grade names count from 1, so index 0 becomes grade1; the last index is the accessories toggle.
std::string toggleName(int index)
{
    if (index == kGradeToggleCount - 1) return "formation.items.accessories";
    return "formation.items.grade" + std::to_string(index + 1);
}

} // namespace

// Returns null on failure; on success the panel is autoreleased and needs a parent or a retain to
// last.
ItemTypeSelectLayer* ItemTypeSelectLayer::create()
{
    auto* panel = new (std::nothrow) ItemTypeSelectLayer();
    if (panel && panel->init()) {
        panel->autorelease();
        return panel;
    }
    delete panel;
    return nullptr;
}

ItemTypeSelectLayer::~ItemTypeSelectLayer()
{
    removeAllChildren();
    toggles.clear();
}

bool ItemTypeSelectLayer::init()
{
    if (!Layer::init()) return false;
    visibleSize = ember::Director::getInstance()->getVisibleSize();
    toggles.clear();
    owner = nullptr;
    art.loadSheet("ui/formation.plist");
    art.loadSheet("ui/buttonList.plist");

    const float w = visibleSize.width;
    const float h = visibleSize.height;
    background = art.frameSprite("macroLayerBG.png");
    // Anchored at its top edge, so the vertical stretch extends it downwards only.
    background->setAnchorPoint(ember::Vec2(0.5f, 1.0f));
    background->setPosition(w / 2 + kBackdropOffsetX, h);
    background->setScaleY(kBackdropScaleY);
    addChild(background, kPanelZOrder);

    // Takes the taps that reach it, so that nothing under the panel reacts.
    ember::MenuItemSprite* catcher =
        makeNamedButton(art, "formation.items.gradeshade", "blackBG.png", "blackBG.png", [](ember::Ref*) {});
    catcher->setScale(kCatcherScaleX, kCatcherScaleY);
    catcher->setPosition(w / 2, h / 2);
    catcher->setOpacity(kCatcherOpacity);
    ember::Menu* shade = ember::Menu::create(catcher);
    shade->setPosition(ember::Vec2::ZERO);
    // Backdrop, shade and the later toggle menu share one z order, so the order of adding decides
    // what lies on top: the toggles, added last, are over the shade and can be tapped.
    addChild(shade, kPanelZOrder);
    return true;
}

// An offset from the menu's origin, which createToggles puts in the middle of the window. At 960
// by 640, index 0 is at 532, 610 on the screen.
ember::Vec2 ItemTypeSelectLayer::togglePosition(int index)
{
    return ember::Vec2(kColumnX, kFirstRowY - kRowSpacing * static_cast<float>(index));
}

// Needs owner set beforehand, and is meant for one call per panel, as each call adds another menu
// and another set of toggles.
void ItemTypeSelectLayer::createToggles()
{
    GameData* gameData = GameData::getInstance();
    TextStyle captionStyle;
    captionStyle.fontSize = kCaptionSize;
    captionStyle.box = kCaptionBox;
    captionStyle.verticalAlignment = 1;
    captionStyle.shadow = true;

    // Builds one complete look of a toggle. The off and the on state each need their own button,
    // badge and caption, because a node can have only one parent.
    auto state = [&](int index, const char* checkFrame) {
        ember::MenuItemSprite* item = ember::MenuItemSprite::createWithoutCallback(
            art.frameSprite("btn_small2_n.png"), art.frameSprite("btn_small2_s.png"), nullptr);
        addCaption(art, item, checkFrame, ember::Vec2::ZERO, kCheckAt);
        // The first two toggles carry no badge. The picture's number is the index itself, one less
        // than the grade in the toggle's name: index 2, named grade3, shows item/grade_2.png.
        if (index >= 2) {
            char badge[32];
            std::snprintf(badge, sizeof badge, "item/grade_%d.png", index);
            ember::Sprite* mark = art.sprite(badge);
            mark->setPosition(kBadgeAt);
            item->addChild(mark, 2);
        }
        ember::Node* caption = languageLabel(art, gameData->getLocalString(kCaptionTexts[index]), captionStyle);
        caption->setAnchorPoint(ember::Vec2(0.0f, 0.5f));
        caption->setPosition(kCaptionLeft, item->getContentSize().height / 2 - kCaptionDrop);
        item->addChild(caption, 2);
        return item;
    };

    ember::Vector<ember::MenuItem*> items;
    for (int i = 0; i < kGradeToggleCount; ++i) {
        ember::MenuItemSprite* off = state(i, "btn_checkToggle_n.png");
        off->setTag(100 + i);
        ember::MenuItemSprite* on = state(i, "btn_checkToggle_s.png");
        on->setTag(200 + i);
        // The callback keeps this copy of the pointer, so a later change of owner does not reach
        // toggles already made.
        UnitDetail* page = owner;
        ember::MenuItemToggle* toggle = ember::MenuItemToggle::createWithCallback(
            [page](ember::Ref* sender) {
                if (page) page->selectItemsByGrade(sender);
            },
            off, on);
        // The tag is the row's index, by which the receiver of the callback can tell the toggles
        // apart.
        toggle->setTag(i);
        toggle->setName(toggleName(i));
        toggle->setPosition(togglePosition(i));
        // One list stays with the panel for setToggles; the other only serves to create the menu.
        toggles.pushBack(toggle);
        items.pushBack(toggle);
    }
    ember::Menu* menu = ember::Menu::createWithArray(items);
    menu->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    addChild(menu, kPanelZOrder);
}

void ItemTypeSelectLayer::setToggles(unsigned int index)
{
    // Does nothing before createToggles has filled the list.
    for (ember::MenuItemToggle* toggle : toggles) toggle->setSelectedIndex(index);
}

void ItemTypeSelectLayer::open(bool everyToggleOn)
{
    setPosition(ember::Vec2::ZERO);
    // When false, the toggles stay as they are; after a close that means all off.
    if (everyToggleOn) setToggles(1);
}

void ItemTypeSelectLayer::close()
{
    setPosition(kParked);
    // Reset here, so that the next opening does not show the choices of the last one.
    setToggles(0);
}
