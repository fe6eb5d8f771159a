#include "game/arena/RankViewLayer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Camera.h"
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
// The bars' height, the first one's top below the window's, the least gap
// between two, and the top of the bottom buttons, above which they show.
constexpr float kBarHeight = 154.0f;
constexpr float kFirstBarBelowTop = 46.0f;
constexpr float kLeastBarGap = 8.0f;
constexpr float kListFloor = 76.0f;
// On the bar: the flag and the nickname right of it, in its top band.
const ember::Vec2 kFlagCentre(174.0f, 134.0f);
constexpr float kNicknameGap = 8.0f;
const ember::Vec2 kMiniatureOrigin(190.0f, 42.0f);
// The comment box stands under the nickname's line, which a long name (16
// letters) runs along above it; its words keep their shape.
constexpr float kCommentBoxBottom = 20.0f;
constexpr float kCommentBoxTop = 118.0f;

// The design x that the window's left edge shows at height y.
float windowLeftEdge(float y)
{
    const ember::Camera* camera = ember::Camera::getDefaultCamera();
    if (!camera) return 0.0f;
    return std::max(0.0f, -camera->projectGL(ember::Vec3(0.0f, y, 0.0f)).x);
}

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
    const float room = visibleHeight - kFirstBarBelowTop - kListFloor;
    const int whole = std::max(1, static_cast<int>((room + kLeastBarGap) / (kBarHeight + kLeastBarGap)));
    const float spacing = whole > 1 ? kBarHeight + (room - kBarHeight * static_cast<float>(whole)) / static_cast<float>(whole - 1)
                                    : kBarHeight + kLeastBarGap;
    return static_cast<int>(visibleHeight - kFirstBarBelowTop - std::trunc(spacing) * static_cast<float>(index));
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
    // The bars settle a little in from the window's left edge, their detail
    // buttons whole. The perspective camera shows a little less than the
    // design width, so on a wide window the edge lies a point or more right
    // of 0 (whole points: a fraction of one is not seen).
    const float left = std::floor(windowLeftEdge(y)) + kBarInset;
    ember::Sprite* bar = art.frameSprite("arena_rankListBar.png");
    bar->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
    bar->setPosition(left + kBarStart, y);
    addChild(bar, 2);
    bar->runAction(ember::Sequence::create(ember::DelayTime::create(0.05f * static_cast<float>(index)),
                                           ember::MoveTo::create(0.2f, ember::Vec2(left + 30.0f, y)),
                                           ember::MoveTo::create(0.05f, ember::Vec2(left, y))));
    const float offset = arenaFontOffset();

    ember::Node* place = arenaNumberLabel(art, std::to_string(index + 1), arenaRankStyle(32.0f));
    place->setColor(kArenaRankColor);
    place->setAnchorPoint(ember::Vec2::ZERO);
    place->setPosition(80.0f, 116.0f);
    bar->addChild(place, 1000);

    // The flag inside the bar's top edge, the nickname clear of it.
    ember::Sprite* flag = makeFlagSprite(art, entry.nation);
    flag->setPosition(kFlagCentre);
    bar->addChild(flag, 2);

    ember::Node* nickname = languageLabel(art, entry.nickname, arenaShadowStyle(22.0f));
    nickname->setAnchorPoint(ember::Vec2(0.0f, 0.5f));
    nickname->setPosition(kFlagCentre.x + kArenaFlagWidth / 2.0f + kNicknameGap, kFlagCentre.y + offset);
    bar->addChild(nickname, 5);

    ember::Node* points = arenaNumberLabel(art, std::to_string(entry.point), arenaShadowStyle(20.0f));
    points->setColor(kArenaFigureColor);
    points->setAnchorPoint(ember::Vec2::ZERO);
    points->setPosition(304.0f, 7.0f);
    // Above the comment box, whose lower edge would cover its figures' tops.
    bar->addChild(points, 4);
    addFigureCaption(art, bar, "local_arenaPoints.png", 300.0f, 18.0f);

    ember::Sprite* commentBox = art.frameSprite("arena_introBox.png");
    commentBox->setAnchorPoint(ember::Vec2::ZERO);
    commentBox->setPosition(274.0f, kCommentBoxBottom);
    bar->addChild(commentBox, 3);
    ember::Node* comment = languageLabel(art, entry.comment, arenaCommentStyle());
    const ember::Size box = commentBox->getContentSize();
    comment->setPosition(box.width / 2.0f + 12.0f, box.height / 2.0f + 2.0f + offset);
    if (box.height > kCommentBoxTop - kCommentBoxBottom) {
        const float squeeze = (kCommentBoxTop - kCommentBoxBottom) / box.height;
        commentBox->setScaleY(squeeze);
        comment->setScaleY(1.0f / squeeze);
    }
    commentBox->addChild(comment, 2);

    addDetailButton(bar, "arena.best." + std::to_string(index), index, entry.nickname, ember::Vec2::ZERO);

    addFormationMiniature(art, bar, entry.formation, kMiniatureOrigin);
    return bar;
}
