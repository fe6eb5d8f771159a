#include "game/arena/RankDetailLayer.h"

#include <algorithm>
#include <new>

#include "ember/2d/DrawNode.h"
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
// The points stand this far in from the row's right end, their caption
// this far (room for seven digits between).
constexpr float kPointsInset = 24.0f;
constexpr float kPointsCaptionInset = 130.0f;
// The frame of the player's own row, this far inside the row's edge.
constexpr float kOwnRowFrameInset = 3.0f;

// A gold frame just inside a row, over a faint gold wash.
ember::Node* ownRowFrame(const ember::Size& row)
{
    ember::DrawNode* frame = ember::DrawNode::create();
    frame->setName(RankDetailLayer::kOwnRowFrameName);
    const ember::Color4F gold(kArenaRankColor, 1.0f);
    const ember::Vec2 corners[] = {{kOwnRowFrameInset, kOwnRowFrameInset},
                                   {row.width - kOwnRowFrameInset, kOwnRowFrameInset},
                                   {row.width - kOwnRowFrameInset, row.height - kOwnRowFrameInset},
                                   {kOwnRowFrameInset, row.height - kOwnRowFrameInset}};
    frame->drawPolygon(corners, 4, ember::Color4F(kArenaRankColor, 0.12f), 1.5f, gold);
    return frame;
}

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

    // The flag inside the row's left end, the place and nickname right of
    // it, the points at the far end under their caption.
    const float middle = row->getContentSize().height / 2.0f;
    ember::Sprite* flag = makeFlagSprite(art, entry.nation);
    flag->setPosition(kBarFlagX, middle);
    row->addChild(flag, 2);

    ember::Node* name =
        languageLabel(art, std::to_string(index + 1) + ". " + entry.nickname, arenaShadowStyle(22.0f));
    name->setAnchorPoint(ember::Vec2(0.0f, 0.5f));
    name->setPosition(kBarNicknameX, middle + arenaFontOffset());
    row->addChild(name, 2);

    ember::Node* points = arenaNumberLabel(art, std::to_string(entry.point), arenaShadowStyle(22.0f));
    points->setColor(kArenaFigureColor);
    points->setAnchorPoint(ember::Vec2(1.0f, 0.5f));
    points->setPosition(row->getContentSize().width - kPointsInset, middle);
    row->addChild(points, 3);
    addFigureCaption(art, row, "local_arenaPoints.png", row->getContentSize().width - kPointsCaptionInset, middle);

    // The player's own row stands out: gold words in a gold frame.
    if (!entry.nickname.empty() && entry.nickname == userData->nickname) {
        name->setColor(kArenaRankColor);
        points->setColor(kArenaRankColor);
        row->addChild(ownRowFrame(row->getContentSize()), 1);
    }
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
