#include "game/arena/RankDetailLayer.h"

#include <algorithm>
#include <new>

#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/arena/ArenaClient.h"
#include "game/arena/ArenaNodes.h"
#include "game/arena/ArenaScene.h"
#include "game/model/GameData.h"
#include "game/ui/ScrollMenu.h"

namespace {

constexpr std::int32_t kFirstLength = 800;
// The scroll range counts this much per row (rows stand 70 apart).
constexpr std::int32_t kRowLength = 65;
constexpr std::int32_t kExtraRowsPerPage = 2;
// On a row: the flag, the place and nickname, the points.
const ember::Vec2 kRowFlag(25.0f, 40.0f);
const ember::Vec2 kRowName(52.0f, 34.0f);
const ember::Vec2 kRowPoints(330.0f, 38.0f);

} // namespace

RankDetailLayer* RankDetailLayer::create(BoardArt::Mode artMode)
{
    auto* layer = new (std::nothrow) RankDetailLayer(artMode);
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool RankDetailLayer::init()
{
    if (!initList(kFirstLength)) return false;
    rowsDrawn = 0;
    extraRows = 0;
    scheduleGlide();
    return true;
}

bool RankDetailLayer::pagePending() const
{
    return gameData->arenaRankPagePending;
}

ember::Vec2 RankDetailLayer::rowPosition(int index, const ember::Size& visibleSize)
{
    return {visibleSize.width / 2.0f, visibleSize.height - 80.0f - 70.0f * static_cast<float>(index)};
}

void RankDetailLayer::appendRankRows()
{
    scrollLock = true;
    clearNotice();
    art.loadSheet(kArenaSheet);
    const std::vector<ArenaRankEntry>& entries = gameData->arenaRankList;
    const auto count = static_cast<std::int32_t>(entries.size());
    for (std::int32_t i = rowsDrawn; i < count; ++i) addRow(i, entries[static_cast<std::size_t>(i)]);
    rowsDrawn = std::max(rowsDrawn, count);
    listLength = (extraRows + rowsDrawn) * kRowLength;
    extraRows += kExtraRowsPerPage;
    scrollLock = false;
    if (ownerScene) ownerScene->hideLoadingLabel();
}

float RankDetailLayer::farRest() const
{
    // The scroll range counts a whole layer past the list's length, room
    // to drag the last rows up and ask for the next page; at rest, though,
    // a ranking short of that would stay with its page empty. It comes
    // back until its last row stands on the window's bottom edge (to its
    // start while every row fits).
    const float range = ArenaListLayer::farRest();
    if (rowsDrawn == 0) return range;
    return std::min(range, std::max(0.0f, kListWindowBottom - _lastRowBottom));
}

void RankDetailLayer::addRow(int index, const ArenaRankEntry& entry)
{
    ember::MenuItemSprite* row =
        makeRowButton("arena.row." + std::to_string(index), index, entry.nickname, "btn_arena_rankNumBar", true);
    ScrollMenu* menu = ScrollMenu::create(row);
    menu->setAnchorPoint(ember::Vec2(0.5f, 1.0f));
    menu->setPosition(rowPosition(index, visibleSize));
    addChild(menu, 2);
    _lastRowBottom = convertToNodeSpace(row->convertToWorldSpace(ember::Vec2::ZERO)).y;

    // The row number is the row's place in the list, not the entry's
    // ranking.
    ember::Sprite* flag = makeFlagSprite(art, entry.nation);
    flag->setPosition(kRowFlag);
    row->addChild(flag, 2);

    ember::Node* name =
        languageLabel(art, std::to_string(index + 1) + ". " + entry.nickname, arenaShadowStyle(22.0f));
    name->setAnchorPoint(ember::Vec2(0.0f, 0.5f));
    name->setPosition(kRowName);
    row->addChild(name, 2);

    ember::Node* points = arenaNumberLabel(art, std::to_string(entry.point), arenaShadowStyle(22.0f));
    points->setColor(kArenaFigureColor);
    points->setAnchorPoint(ember::Vec2(0.0f, 0.5f));
    points->setPosition(kRowPoints);
    row->addChild(points, 3);
}

void RankDetailLayer::touchEnded()
{
    scrollState = kListGliding;
    lastPosition = getPosition();
    if (pagePending()) return;
    const bool atEnd = getPositionY() >= static_cast<float>(listLength) - visibleSize.height / 2.0f;
    if (atEnd && requestMoreArenaRanks()) {
        if (ownerScene) ownerScene->showLoadingLabel();
        return;
    }
    travel = 0.0f;
    scrollLock = false;
}
