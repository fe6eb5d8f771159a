#include "game/party/ItemTypeSelectLayer.h"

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

const ember::Vec2 kParked(-2000.0f, 0.0f);
constexpr int kPanelZOrder = 3;

// Caption texts of the toggles: grades 1 to 10, then accessories.
constexpr std::int32_t kCaptionTexts[kGradeToggleCount] = {21006, 21298, 21002, 21003, 21037, 21004,
                                                           21038, 21005, 21039, 21040, 21299};

std::string toggleName(int index)
{
    if (index == kGradeToggleCount - 1) return "formation.items.accessories";
    return "formation.items.grade" + std::to_string(index + 1);
}

} // namespace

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
    background->setAnchorPoint(ember::Vec2(0.5f, 1.0f));
    background->setPosition(w / 2 + 40.0f, h);
    background->setScaleY(50.0f);
    addChild(background, kPanelZOrder);

    // Takes the taps that reach it, so that nothing under the panel reacts.
    ember::MenuItemSprite* catcher = makeNamedButton(art, "formation.items.gradeshade", "blackBG.png",
                                                     "blackBG.png", [](ember::Ref*) {});
    catcher->setScale(2.15f, 20.0f);
    catcher->setPosition(w / 2, h / 2);
    catcher->setOpacity(180);
    ember::Menu* shade = ember::Menu::create(catcher);
    shade->setPosition(ember::Vec2::ZERO);
    addChild(shade, kPanelZOrder);
    return true;
}

void ItemTypeSelectLayer::createToggles()
{
    GameData* gameData = GameData::getInstance();
    TextStyle captionStyle;
    captionStyle.fontSize = 16.0f;
    captionStyle.box = ember::Size(100.0f, 50.0f);
    captionStyle.verticalAlignment = 1;
    captionStyle.shadow = true;

    auto state = [&](int index, const char* checkFrame) {
        ember::MenuItemSprite* item = ember::MenuItemSprite::createWithoutCallback(
            art.frameSprite("btn_small2_n.png"), art.frameSprite("btn_small2_s.png"), nullptr);
        addCaption(art, item, checkFrame, ember::Vec2::ZERO, ember::Vec2(-30.0f, -12.0f));
        // Toggle i carries the badge of grade i (none for the first two).
        if (index >= 2) {
            char badge[32];
            std::snprintf(badge, sizeof badge, "item/grade_%d.png", index);
            ember::Sprite* mark = art.sprite(badge);
            mark->setPosition(-16.0f, 96.0f);
            item->addChild(mark, 2);
        }
        ember::Node* caption = languageLabel(art, gameData->getLocalString(kCaptionTexts[index]), captionStyle);
        caption->setAnchorPoint(ember::Vec2(0.0f, 0.5f));
        caption->setPosition(6.0f, item->getContentSize().height / 2 - 2.0f);
        item->addChild(caption, 2);
        return item;
    };

    ember::Vector<ember::MenuItem*> items;
    for (int i = 0; i < kGradeToggleCount; ++i) {
        ember::MenuItemSprite* off = state(i, "btn_checkToggle_n.png");
        off->setTag(100 + i);
        ember::MenuItemSprite* on = state(i, "btn_checkToggle_s.png");
        on->setTag(200 + i);
        UnitDetail* page = owner;
        ember::MenuItemToggle* toggle = ember::MenuItemToggle::createWithCallback(
            [page](ember::Ref* sender) {
                if (page) page->selectItemsByGrade(sender);
            },
            off, on);
        toggle->setTag(i);
        toggle->setName(toggleName(i));
        toggle->setPosition(52.0f, 290.0f - 58.0f * static_cast<float>(i));
        toggles.pushBack(toggle);
        items.pushBack(toggle);
    }
    ember::Menu* menu = ember::Menu::createWithArray(items);
    menu->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    addChild(menu, kPanelZOrder);
}

void ItemTypeSelectLayer::setToggles(unsigned int index)
{
    for (ember::MenuItemToggle* toggle : toggles) toggle->setSelectedIndex(index);
}

void ItemTypeSelectLayer::open(bool everyToggleOn)
{
    setPosition(ember::Vec2::ZERO);
    if (everyToggleOn) setToggles(1);
}

void ItemTypeSelectLayer::close()
{
    setPosition(kParked);
    setToggles(0);
}
