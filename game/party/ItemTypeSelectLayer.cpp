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
#include "game/party/FormationScene.h"
#include "game/party/PartyNodes.h"
#include "game/party/UnitDetail.h"
#include "game/party/UnitStatus.h"

namespace {

const ember::Vec2 kParked(-2000.0f, 0.0f);
constexpr int kPanelZOrder = 3;
// The status panel's centre in the detail view, right of the screen's.
constexpr float kStatusPanelOffset = 2.0f;
// Two columns of five toggles from the panel's centre, the accessories'
// toggle under them.
constexpr int kRowsPerColumn = 5;
constexpr float kColumnOffset = 64.0f;
constexpr float kFirstRowY = 150.0f;
constexpr float kRowSpacing = 60.0f;
// Inside a toggle: the check box at its left, the caption right of it and
// the grade's badge at the right end, inside the panel and clear of both;
// a caption too long for its room is shrunk, one line as it stays.
constexpr float kBadgeFromRight = 12.0f;
constexpr float kBadgeScale = 0.8f;
constexpr float kCaptionLeft = 36.0f;
constexpr float kCaptionWidth = 82.0f;
constexpr float kCaptionToBadge = 6.0f;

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
    art.loadSheet(GameData::getInstance()->captionSheet());

    // Laid over the status panel (which the detail view shows there), the
    // same size: the toggles take its place while a sale selection runs.
    background = art.frameSprite("gradeSelectBG.png");
    background->setPosition(panelCentre());
    addChild(background, kPanelZOrder);

    // Takes the taps that reach the panel, so that nothing under it reacts.
    ember::MenuItemSprite* catcher = makeNamedButton(art, "formation.items.gradeshade", "gradeSelectBG.png",
                                                     "gradeSelectBG.png", [](ember::Ref*) {});
    catcher->setPosition(panelCentre());
    catcher->setOpacity(0);
    ember::Menu* shade = ember::Menu::create(catcher);
    shade->setPosition(ember::Vec2::ZERO);
    addChild(shade, kPanelZOrder);
    return true;
}

ember::Vec2 ItemTypeSelectLayer::panelCentre() const
{
    return ember::Vec2(visibleSize.width / 2 + kStatusPanelOffset, visibleSize.height / 2 + 15.0f);
}

ember::Vec2 ItemTypeSelectLayer::togglePosition(int index)
{
    // Grades 1-5 down the left column, 6-10 down the right, accessories
    // alone under them, centred.
    if (index == kGradeToggleCount - 1) return ember::Vec2(0.0f, kFirstRowY - kRowSpacing * kRowsPerColumn);
    const int column = index / kRowsPerColumn;
    const int row = index % kRowsPerColumn;
    return ember::Vec2(column == 0 ? -kColumnOffset : kColumnOffset, kFirstRowY - kRowSpacing * static_cast<float>(row));
}

void ItemTypeSelectLayer::createToggles()
{
    GameData* gameData = GameData::getInstance();
    TextStyle captionStyle;
    captionStyle.fontSize = 13.0f;
    captionStyle.shadow = true;

    auto state = [&](int index, const char* checkFrame) {
        ember::MenuItemSprite* item = ember::MenuItemSprite::createWithoutCallback(
            art.frameSprite("btn_gradeToggle_n.png"), art.frameSprite("btn_gradeToggle_s.png"), nullptr);
        const float height = item->getContentSize().height;
        addCheckBox(art, item, checkFrame);
        // The grade the toggle marks carries the badge its items show (none
        // for grade 1 and the accessories).
        const int grade = index + 1;
        float captionRoom = kCaptionWidth;
        if (index < kGradeToggleCount - 1 && grade >= 2) {
            char badge[32];
            std::snprintf(badge, sizeof badge, "item/grade_%d.png", grade);
            ember::Sprite* mark = art.sprite(badge);
            mark->setScale(kBadgeScale);
            mark->setPosition(item->getContentSize().width - kBadgeFromRight, height / 2);
            item->addChild(mark, 2);
            captionRoom = mark->getBoundingBox().getMinX() - kCaptionToBadge - kCaptionLeft;
        }
        ember::Node* caption = languageLabel(art, gameData->getLocalString(kCaptionTexts[index]), captionStyle);
        shrinkToWidth(caption, captionRoom);
        caption->setAnchorPoint(ember::Vec2(0.0f, 0.5f));
        caption->setPosition(kCaptionLeft, height / 2 + gameData->labelOffsetY / 2);
        item->addChild(caption, 2);
        return item;
    };

    ember::Vector<ember::MenuItem*> items;
    for (int i = 0; i < kGradeToggleCount; ++i) {
        ember::MenuItemSprite* off = state(i, "btn_checkEmpty_n.png");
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
        toggle->setPosition(togglePosition(i));
        toggles.pushBack(toggle);
        items.pushBack(toggle);
    }
    ember::Menu* menu = ember::Menu::createWithArray(items);
    menu->setPosition(panelCentre());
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
    showStatusPanel(false);
}

void ItemTypeSelectLayer::close()
{
    setPosition(kParked);
    setToggles(0);
    showStatusPanel(true);
}

void ItemTypeSelectLayer::showStatusPanel(bool shown)
{
    // The panel takes the status panel's place; what lay under it would
    // only show through at its edges.
    FormationScene* screen = owner ? owner->owner : nullptr;
    if (screen && screen->unitStatus) screen->unitStatus->setVisible(shown);
}
