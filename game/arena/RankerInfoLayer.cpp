// Another player's details: the layout with its placeholders, the board and
// the party on it, and the taps on units and equipment icons.
#include "game/arena/RankerInfoLayer.h"

#include <algorithm>
#include <new>
#include <utility>

#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/base/Log.h"
#include "ember/ui/UiInspector.h"
#include "game/arena/ArenaBoard.h"
#include "game/arena/ArenaNodes.h"
#include "game/model/ArenaRecords.h"
#include "game/model/GameData.h"
#include "game/model/Item.h"
#include "game/model/Unit.h"
#include "game/save/UserData.h"
#include "game/ui/MacroLabels.h"

namespace {

const ember::Vec2 kOutOfSightCursor(2000.0f, 1000.0f);
const ember::Vec2 kOutOfSightPanel(0.0f, -900.0f);
// The other player's units stand with this id: they are nobody's roster.
constexpr std::int32_t kShownUnitId = 10000;
constexpr float kSlotSize = 62.0f;
// The first equipment slot's centre from the unit panel's.
constexpr float kFirstSlotFromPanel = -95.0f;
// Half the unit panel's body, from its middle to the end of the figures'
// right column.
constexpr float kUnitPanelBodyHalf = 110.0f;
// The line saying the details could not be loaded: in the gap between the
// nickname bar and the board, no wider than the gap between the panels.
constexpr float kUnansweredWidth = 480.0f;
constexpr float kUnansweredAboveMiddle = 120.0f;
constexpr int kUnansweredZOrder = 3;
// The wins, defeats and points, grey on the rank box's dark picture.
const ember::Color3B kStandingFigureColor(150, 150, 150);
// A pale plate under an empty macro half: from 6 left of its word and 4
// above the word's top.
const ember::Vec2 kEmptyPlateInset(-6.0f, 4.0f);

// A panel's centre x, moved in as little as needed for the whole panel to
// lie in the visible width. Only the 853-point design needs it: there the
// unit panel's place puts its head slot wholly outside the window (the
// head item could be neither seen nor tapped), and the macro panel's and
// the comment box's words would run past its right edge. On every wider
// design the pictures fit their places and nothing moves.
float keptInside(float centreX, float half, float visibleWidth)
{
    if (visibleWidth < 2.0f * half) return visibleWidth / 2.0f;
    return std::clamp(centreX, half, visibleWidth - half);
}

float keptInside(float centreX, const ember::Node* panel, float visibleWidth)
{
    return keptInside(centreX, panel->getContentSize().width / 2.0f, visibleWidth);
}

ember::Node* colored(ember::Node* node, const ember::Color3B& color)
{
    node->setColor(color);
    return node;
}

TextStyle plain(float fontSize)
{
    TextStyle style;
    style.fontSize = fontSize;
    return style;
}

TextStyle boxed(float fontSize, const ember::Size& box)
{
    TextStyle style = plain(fontSize);
    style.box = box;
    return style;
}

} // namespace

RankerInfoLayer* RankerInfoLayer::create(BoardArt::Mode artMode)
{
    auto* layer = new (std::nothrow) RankerInfoLayer(artMode);
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool RankerInfoLayer::init()
{
    if (!initBoard()) return false;
    selectedUnit = nullptr;
    touchPoint = ember::Vec2::ZERO;
    boardOrigin = ember::Vec2(visibleSize.width / 2.0f + 28.0f, visibleSize.height / 2.0f - 110.0f);

    _art.loadSheet(kArenaSheet);
    _art.loadSheet("ui/infoFace.plist");
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    placeNode(this, _art.frameSprite("formationBoard.png"), ember::Vec2(0.5f, 0.5f),
              ember::Vec2(w / 2.0f, h / 2.0f - 100.0f), 2);
    buildUnitPanel();
    buildMacroPanel();
    buildStanding();
    buildItemPanel();
    cursor = _art.frameSprite("selectCursor.png");
    placeNode(this, cursor, ember::Vec2(0.5f, 0.5f), kOutOfSightCursor, 1000);
    addTapTargets();
    return true;
}

void RankerInfoLayer::addTapTargets()
{
    // Taps reach the layer through the arena screen's listener; these only
    // show scripted players where the tiles and the equipment slots are.
    const auto target = [this](const std::string& name, const ember::Vec2& centre, const ember::Size& size) {
        ember::Node* area = ember::Node::create();
        area->setName(name);
        area->setContentSize(size);
        placeNode(this, area, ember::Vec2(0.5f, 0.5f), centre, 1);
        ember::ui::inspector::markTapTarget(area);
    };
    // A finger-sized box inside each diamond (a 40 by 40 square touches its
    // edges), so that neighbours do not overlap.
    for (const MapTile* tile : tiles) {
        target("arena.tile." + std::to_string(tile->column) + "." + std::to_string(tile->row),
               tile->centre + boardOrigin, ember::Size(40.0f, 40.0f));
    }
    for (std::int32_t part = 1; part <= kEquipSlotCount; ++part) {
        target("arena.equipment." + std::to_string(part), equipmentSlot(part), ember::Size(kSlotSize, kSlotSize));
    }
}

void RankerInfoLayer::buildUnitPanel()
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const float offset = arenaFontOffset();
    const ember::Color3B classColor(0, 191, 254);
    ember::Sprite* panel = _art.frameSprite("arena_detailInfo_1.png");
    // Its body (the figures' columns) is kept inside the window; the
    // picture's sides, under the class bar's ends and the outer equipment
    // slots, may lie past the edge as the head slot does at its place on a
    // 960-point window.
    const float body = std::min(kUnitPanelBodyHalf, panel->getContentSize().width / 2.0f);
    placeNode(this, panel, ember::Vec2(0.5f, 0.5f),
              ember::Vec2(keptInside(w / 2.0f - 370.0f, body, w), h / 2.0f - 30.0f), 2);
    _unitPanelX = panel->getPositionX();
    const float cx = panel->getContentSize().width / 2.0f;

    // The class bar across the portrait's foot; level and class read on it.
    ember::Sprite* classBar = _art.frameSprite("classLvBar.png");
    classBar->setName("arena.classbar");
    placeNode(panel, classBar, ember::Vec2(0.5f, 0.5f), ember::Vec2(cx, 270.0f), 4);
    classLevelLabel = placeNode(panel, colored(arenaNumberLabel(_art, "99", arenaShadowStyle(16.0f)), classColor),
                            ember::Vec2::ZERO, ember::Vec2(cx - 56.0f, 260.0f), 5);
    classNameLabel = placeNode(panel, colored(languageLabel(_art, "Soldier", arenaShadowStyle(16.0f)), classColor),
                           ember::Vec2::ZERO, ember::Vec2(cx - 4.0f, 256.0f + offset), 5);
    levelLabel = placeNode(panel, arenaNumberLabel(_art, "9999", plain(20.0f)), ember::Vec2::ZERO,
                       ember::Vec2(cx - 92.0f, 226.0f), 5);
    unitNameLabel = placeNode(panel, languageLabel(_art, "Unit Name", plain(20.0f)), ember::Vec2::ZERO,
                          ember::Vec2(cx - 28.0f, 218.0f + offset), 5);
    faceSprite = _art.frameSprite("face_holyKnight.png");
    placeNode(panel, faceSprite, ember::Vec2(0.5f, 0.0f), ember::Vec2(cx, 255.0f), 2);

    struct Figure
    {
        ember::Node** label;
        float x;
        float y;
        const char* caption;
    };
    const Figure figures[] = {
        {&hpLabel, cx + 108.0f, 200.0f, "local_arenaHp.png"},
        {&attackLabel, cx - 12.0f, 200.0f, "local_arenaAttack.png"},
        {&magicLabel, cx - 12.0f, 179.0f, "local_arenaMagic.png"},
        {&defenceLabel, cx - 12.0f, 158.0f, "local_arenaDefence.png"},
        {&magicDefenceLabel, cx - 12.0f, 137.0f, "local_arenaMagicDef.png"},
        {&speedLabel, cx + 108.0f, 179.0f, "local_arenaSpeed.png"},
        {&criticalLabel, cx + 108.0f, 158.0f, "local_arenaCritical.png"},
        {&rangeLabel, cx + 108.0f, 137.0f, "local_arenaRange.png"},
    };
    // Each column's captions end left of its widest figures (five digits in
    // the right column, four in the left).
    constexpr float kCaptionGap = 46.0f;
    for (const Figure& figure : figures) {
        *figure.label = placeNode(panel, arenaNumberLabel(_art, "99", plain(16.0f)), ember::Vec2(1.0f, 0.0f),
                              ember::Vec2(figure.x, figure.y), 2);
        addFigureCaption(_art, panel, figure.caption, figure.x - kCaptionGap, figure.y + 9.0f);
    }
    passiveLabel = placeNode(panel, colored(languageLabel(_art, "Passive Name", plain(14.0f)), {152, 245, 104}),
                         ember::Vec2::ZERO, ember::Vec2(cx - 50.0f, 112.0f + offset), 2);
}

void RankerInfoLayer::buildMacroPanel()
{
    const float offset = arenaFontOffset();
    ember::Sprite* panel = _art.frameSprite("arena_detailInfo_2.png");
    placeNode(this, panel, ember::Vec2(0.5f, 0.5f),
              ember::Vec2(keptInside(visibleSize.width / 2.0f + 370.0f, panel, visibleSize.width),
                          visibleSize.height / 2.0f - 30.0f),
              2);
    const auto emptyPlate = [&](ember::Node* word) {
        return addEmptyMacroPlate(_art, "arena_macroEmpty.png", word, kEmptyPlateInset, 1);
    };
    for (std::size_t i = 0; i < conditionLabels.size(); ++i) {
        const float top = 362.0f + offset - 70.0f * static_cast<float>(i);
        conditionLabels[i] =
            placeNode(panel, colored(languageLabel(_art, "condition: " + std::to_string(i + 1), plain(14.0f)),
                                 {133, 225, 255}),
                  ember::Vec2(0.0f, 1.0f), ember::Vec2(25.0f, top), 2);
        actionLabels[i] = placeNode(
            panel, colored(languageLabel(_art, "process: " + std::to_string(i + 1), plain(14.0f)), {133, 225, 150}),
            ember::Vec2(0.0f, 1.0f), ember::Vec2(40.0f, top - 33.0f), 2);
        emptyConditionPlates[i] = emptyPlate(conditionLabels[i]);
        emptyActionPlates[i] = emptyPlate(actionLabels[i]);
    }
}

void RankerInfoLayer::buildStanding()
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const float offset = arenaFontOffset();
    // The standing's figures lie inside the window at the box's place on
    // every design, its left end past the edge of the 853-point one: the
    // box's own picture carries their words, right of them.
    ember::Sprite* score = _art.frameSprite("arena_rankScore.png");
    placeNode(this, score, ember::Vec2(0.5f, 0.5f), ember::Vec2(w / 2.0f - 372.0f, h / 2.0f + 222.0f), 2);
    rankLabel = placeNode(score,
                          colored(arenaRankLabel(_art, 0, arenaRankStyle(32.0f)), kArenaRankColor),
                          ember::Vec2::ZERO, ember::Vec2(72.0f, 70.0f), 3);
    for (auto [label, y] : {std::pair{&winLabel, 44.0f}, std::pair{&defeatLabel, 24.0f}, std::pair{&pointLabel, 4.0f}}) {
        *label = placeNode(score, colored(arenaNumberLabel(_art, "0", arenaShadowStyle(20.0f)), kStandingFigureColor),
                       ember::Vec2::ZERO, ember::Vec2(72.0f, y), 3);
    }

    ember::Sprite* commentBox = _art.frameSprite("arena_introBox.png");
    placeNode(this, commentBox, ember::Vec2(0.5f, 0.5f),
              ember::Vec2(keptInside(w / 2.0f + 356.0f, commentBox, w), h / 2.0f + 222.0f), 2);
    const ember::Size box = commentBox->getContentSize();
    commentLabel = placeNode(commentBox, languageLabel(_art, "Hi!", arenaCommentStyle()), ember::Vec2(0.5f, 0.5f),
                         ember::Vec2(box.width / 2.0f + 12.0f, box.height / 2.0f + 2.0f + offset), 2);

    ember::Sprite* bar = _art.frameSprite("arena_nickNameBar.png");
    placeNode(this, bar, ember::Vec2(0.5f, 0.5f), ember::Vec2(w / 2.0f, h / 2.0f + 222.0f), 2);
    const float barHeight = bar->getContentSize().height;
    flagSprite = makeFlagSprite(_art, "kr");
    placeNode(bar, flagSprite, ember::Vec2(0.5f, 0.5f), ember::Vec2(kBarFlagX, barHeight / 2.0f + 4.0f), 2);
    nicknameLabel = placeNode(bar, languageLabel(_art, "", arenaShadowStyle(22.0f)), ember::Vec2(0.0f, 0.5f),
                          ember::Vec2(kBarNicknameX, barHeight / 2.0f + 2.0f + offset), 2);
}

void RankerInfoLayer::buildItemPanel()
{
    const float offset = arenaFontOffset();
    itemPanel = _art.frameSprite("itemInfoBG.png");
    placeNode(this, itemPanel, ember::Vec2::ZERO, ember::Vec2(0.0f, -2000.0f), 2000);
    itemNameLabel = placeNode(itemPanel, languageLabel(_art, "Item Name", plain(18.0f)), ember::Vec2::ZERO,
                          ember::Vec2(14.0f, 190.0f + offset), 2);
    itemInfoLabel = placeNode(itemPanel,
                          colored(languageLabel(_art, "Requied Lv: 99\nNormal Grade\nPart Name\nAll Units",
                                                 boxed(14.0f, ember::Size(165.0f, 300.0f))),
                                  {160, 241, 131}),
                          ember::Vec2(0.0f, 1.0f), ember::Vec2(14.0f, 190.0f + offset), 2);
    itemStatLabel = placeNode(itemPanel,
                          colored(languageLabel(_art, "HP +100\nAtt +10\nDef +10\nSpeed +1",
                                                 boxed(16.0f, ember::Size(165.0f, 200.0f))),
                                  {133, 225, 255}),
                          ember::Vec2(0.0f, 1.0f), ember::Vec2(14.0f, 104.0f + offset), 2);
    sellPriceLabel = placeNode(itemPanel, colored(languageLabel(_art, "Sell Price: 100", plain(16.0f)), {255, 180, 0}),
                           ember::Vec2::ZERO, ember::Vec2(14.0f, 8.0f + offset), 2);
}

MapTile* RankerInfoLayer::tileAt(const ember::Vec2& point) const
{
    return arenaTileAt(tiles, boardOrigin, point);
}

void RankerInfoLayer::showPlayerInfo()
{
    const ArenaPlayerInfo* player = gameData->arenaOpponent.get();
    if (!player || _shown) return;
    // Replies come in the order asked: one about a player looked at before
    // must not be shown as this one.
    if (player->nickname != nickname) return;
    _shown = true;
    if (unansweredLine) {
        unansweredLine->removeFromParent();
        unansweredLine = nullptr;
    }
    setLabelText(nicknameLabel, player->nickname);
    // The figure as the server gave it: 0 for a player not ranked yet.
    setLabelText(rankLabel, std::to_string(player->ranking));
    setLabelText(winLabel, std::to_string(player->win));
    setLabelText(defeatLabel, std::to_string(player->defeat));
    setLabelText(pointLabel, std::to_string(player->point));
    setLabelText(commentLabel, player->comment);
    setFlagSprite(flagSprite, player->nation);
    for (const UnitRecord& record : player->units) {
        placeUnit(record, record.classId, kShownUnitId, record.memoryOnly[0], record.memoryOnly[1], boardOrigin);
    }
    if (units.empty()) return;
    selectUnit(units.at(0));
    putCursorOver(selectedUnit);
}

void RankerInfoLayer::showUnanswered(const std::string& text)
{
    if (_shown || unansweredLine) return;
    TextStyle style = arenaShadowStyle(22.0f);
    style.outline = 2;
    style.box = ember::Size(kUnansweredWidth, 0.0f);
    style.horizontalAlignment = 1;
    unansweredLine = placeNode(this, languageLabel(_art, text, style), ember::Vec2(0.5f, 0.5f),
                               ember::Vec2(visibleSize.width / 2.0f,
                                           visibleSize.height / 2.0f + kUnansweredAboveMiddle + arenaFontOffset()),
                               kUnansweredZOrder);
    unansweredLine->setName("arena.details.notice");
}

void RankerInfoLayer::putCursorOver(const Unit* unit)
{
    if (!unit) return;
    cursor->setPosition(unit->getPositionX(), unit->getPositionY() + 100.0f);
    cursor->setLocalZOrder(unit->getLocalZOrder() + 1);
}

void RankerInfoLayer::hideItemPanel()
{
    itemPanel->setPosition(kOutOfSightPanel);
}

ember::Vec2 RankerInfoLayer::equipmentSlot(std::int32_t part) const
{
    // Under the unit panel, wherever a narrow window moved it.
    const auto x = static_cast<std::int32_t>(_unitPanelX + kFirstSlotFromPanel);
    const auto y = static_cast<std::int32_t>(visibleSize.height / 2.0f - 176.0f);
    return {static_cast<float>(x + 62 * part - 62), static_cast<float>(y)};
}

bool RankerInfoLayer::tapAt(const ember::Vec2& point)
{
    touchPoint = point;
    if (MapTile* tile = tileAt(point)) {
        Unit* found = nullptr;
        for (Unit* unit : units) {
            if (unit->battle.homeTile == tile) {
                found = unit;
                break;
            }
        }
        if (found) {
            GameData::getInstance()->playEffect("sound/se_select.wav");
            selectUnit(found);
            putCursorOver(selectedUnit);
        } else {
            cursor->setPosition(kOutOfSightCursor);
        }
        hideItemPanel();
        return true;
    }
    for (std::int32_t part = 1; part <= kEquipSlotCount; ++part) {
        const ember::Vec2 centre = equipmentSlot(part);
        const ember::Rect slot(centre.x - kSlotSize / 2.0f, centre.y - kSlotSize / 2.0f, kSlotSize, kSlotSize);
        if (!slot.containsPoint(point) || !selectedUnit) continue;
        Item* item = selectedUnit->getEquipment(static_cast<EquipSlot>(part - 1));
        if (!item || item->type == kItemNone) continue;
        showItemInfo(item);
        itemPanel->setPosition(visibleSize.width / 2.0f - 200.0f, visibleSize.height / 2.0f - 200.0f);
        return true;
    }
    hideItemPanel();
    return true;
}
