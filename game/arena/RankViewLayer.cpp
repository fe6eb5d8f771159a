#include "game/arena/RankViewLayer.h"

#include <cmath>
#include <new>

#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/arena/ArenaNodes.h"
#include "game/arena/ArenaScene.h"
#include "game/model/GameData.h"
#include "game/ui/ScrollMenu.h"

namespace {

// The length of the scroll range, whatever the number of bars.
constexpr std::int32_t kBestListLength = 2600;
constexpr float kBarStart = -700.0f;
// The first bar's top below the window's, and the step between two bars.
constexpr float kFirstBarBelowTop = 46.0f;
constexpr float kBarStep = 182.0f;
// On the bar: the flag and the nickname right of it, in its top band.
const ember::Vec2 kFlagCentre(174.0f, 148.0f);
const ember::Vec2 kNicknamePlace(196.0f, 146.0f);
const ember::Vec2 kMiniatureOrigin(190.0f, 42.0f);

} // namespace

RankViewLayer* RankViewLayer::create(BoardArt::Mode artMode)
{
    auto* layer = new (std::nothrow) RankViewLayer(artMode);
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool RankViewLayer::init()
{
    // Nothing glides before the first drawing.
    return initList(kBestListLength);
}

int RankViewLayer::barTop(int index, float visibleHeight)
{
    return static_cast<int>(std::trunc(visibleHeight - kFirstBarBelowTop - kBarStep * static_cast<float>(index)));
}

void RankViewLayer::showBestList()
{
    art.loadSheet(kArenaSheet);
    scrollState = kListAtRest;
    lastPosition = ember::Vec2::ZERO;
    travel = 0.0f;
    // The reply replaced the list: the old bars go with it.
    for (ember::Node* bar : bars) {
        if (bar) bar->removeFromParent();
    }
    bars.clear();
    clearNotice();
    const std::vector<ArenaRankEntry> entries = gameData->arenaBestList;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // A hidden entry keeps its place: the next bar keeps its own.
        bars.push_back(entries[i].hidden ? nullptr : makeBar(static_cast<int>(i), entries[i]));
    }
    listLength = kBestListLength;
    scheduleGlide();
}

ember::Node* RankViewLayer::makeBar(int index, const ArenaRankEntry& entry)
{
    const auto y = static_cast<float>(barTop(index, visibleSize.height));
    // The bars fly in from the left one after the other, overshoot by 30
    // points and settle.
    ember::Sprite* bar = art.frameSprite("arena_rankListBar.png");
    bar->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
    bar->setPosition(kBarStart, y);
    addChild(bar, 2);
    bar->runAction(ember::Sequence::create(ember::DelayTime::create(0.05f * static_cast<float>(index)),
                                           ember::MoveTo::create(0.2f, ember::Vec2(30.0f, y)),
                                           ember::MoveTo::create(0.05f, ember::Vec2(0.0f, y))));
    const float offset = arenaFontOffset();

    ember::Node* place = arenaNumberLabel(art, std::to_string(index + 1), arenaRankStyle(32.0f));
    place->setColor(kArenaRankColor);
    place->setAnchorPoint(ember::Vec2::ZERO);
    place->setPosition(80.0f, 116.0f);
    bar->addChild(place, 1000);

    ember::Sprite* flag = makeFlagSprite(art, entry.nation);
    flag->setPosition(kFlagCentre);
    bar->addChild(flag, 2);

    ember::Node* nickname = languageLabel(art, entry.nickname, arenaShadowStyle(22.0f));
    nickname->setAnchorPoint(ember::Vec2(0.0f, 0.5f));
    nickname->setPosition(kNicknamePlace.x, kNicknamePlace.y + offset);
    bar->addChild(nickname, 2);

    // The comment box's picture leaves its lowest rows clear: the points
    // under its left end read whole.
    ember::Node* points = arenaNumberLabel(art, std::to_string(entry.point), arenaShadowStyle(20.0f));
    points->setColor(kArenaFigureColor);
    points->setAnchorPoint(ember::Vec2::ZERO);
    points->setPosition(304.0f, 7.0f);
    bar->addChild(points, 3);
    addFigureCaption(art, bar, "local_arenaPoints.png", 300.0f, 18.0f);

    ember::Sprite* commentBox = art.frameSprite("arena_introBox.png");
    commentBox->setAnchorPoint(ember::Vec2::ZERO);
    commentBox->setPosition(274.0f, 20.0f);
    bar->addChild(commentBox, 3);
    ember::Node* comment = languageLabel(art, entry.comment, arenaCommentStyle());
    const ember::Size box = commentBox->getContentSize();
    comment->setPosition(box.width / 2.0f + 12.0f, box.height / 2.0f + 2.0f + offset);
    commentBox->addChild(comment, 2);

    addDetailButton(bar, "arena.best." + std::to_string(index), index, entry.nickname, ember::Vec2::ZERO);

    addFormationMiniature(art, bar, entry.formation, kMiniatureOrigin);
    return bar;
}
