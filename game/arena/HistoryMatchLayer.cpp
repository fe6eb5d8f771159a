/*
 * Draws the match history as a row of record boxes on a list layer that glides from its creation
 * on. The layer starts empty; showHistory loads the picture sheets, removes the old boxes and has
 * makeBox build one for each entry of GameData's history. The list's order sets both a box's place
 * and the index its detail button carries.
 */
#include "game/arena/HistoryMatchLayer.h"

#include <algorithm>
#include <new>

#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/arena/ArenaNodes.h"
#include "game/arena/ArenaScene.h"
#include "game/model/GameData.h"
#include "game/ui/ArtNodes.h"
#include "game/ui/ScrollMenu.h"

namespace {

// The scroll length is fixed, however many boxes there are: the 20th box has its centre at 180 +
// 280 * 19 = 5500, still within it.
constexpr std::int32_t kHistoryLength = 6000;
const ember::Vec2 kMiniatureOrigin(158.0f, 92.0f);

} // namespace

HistoryMatchLayer* HistoryMatchLayer::create(BoardArt::Mode artMode)
{
    auto* layer = new (std::nothrow) HistoryMatchLayer(artMode);
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    // Reached with null when the allocation failed, which delete ignores, or with a layer whose
    // init failed.
    delete layer;
    return nullptr;
}

bool HistoryMatchLayer::init()
{
    if (!initList(kHistoryLength)) return false;
    scheduleGlide();
    return true;
}

void HistoryMatchLayer::showHistory()
{
    // Both sheets are loaded before makeBox takes its frames by name.
    art.loadSheet(kArenaSheet);
    // The results' words are the player's language's.
    art.loadSheet(gameData->captionSheet());
    // Every visit asks again: the new boxes replace the old ones.
    for (ember::Node* box : boxes) box->removeFromParent();
    // These are plain pointers, and removal may have freed their nodes, so they must go before new
    // ones are added.
    boxes.clear();
    clearNotice();
    // A copy: the references handed to makeBox stay valid even if GameData's list changes during
    // the drawing.
    const std::vector<ArenaRankEntry> entries = gameData->arenaHistoryList;
    for (std::size_t i = 0; i < entries.size(); ++i) boxes.push_back(makeBox(static_cast<int>(i), entries[i]));
}

ember::Node* HistoryMatchLayer::makeBox(int index, const ArenaRankEntry& entry)
{
    ember::Sprite* box = art.frameSprite("arena_recordBox.png");
    box->setPosition(180.0f + 280.0f * static_cast<float>(index), visibleSize.height / 2.0f);
    addChild(box, 0);

    addDetailButton(box, "arena.record." + std::to_string(index), index, entry.nickname, ember::Vec2(10.0f, 16.0f));

    ember::Node* ranking = arenaRankLabel(art, entry.ranking, arenaRankStyle(32.0f));
    ranking->setColor(kArenaRankColor);
    ranking->setAnchorPoint(ember::Vec2::ZERO);
    ranking->setPosition(90.0f, 324.0f);
    box->addChild(ranking, 3);
    addFigureCaption(art, box, kArenaRankCaption, 84.0f, 324.0f + kArenaRankLineMiddle);

    ember::Sprite* flag = makeFlagSprite(art, entry.nation);
    flag->setPosition(28.0f, 374.0f);
    box->addChild(flag, 2);

    ember::Node* nickname = languageLabel(art, entry.nickname, arenaShadowStyle(22.0f));
    nickname->setAnchorPoint(ember::Vec2(0.0f, 0.5f));
    nickname->setPosition(45.0f, 372.0f);
    box->addChild(nickname, 2);

    ember::Node* text = languageLabel(art, entry.historyText, arenaShadowStyle(18.0f));
    text->setColor(ember::Color3B::GRAY);
    text->setAnchorPoint(ember::Vec2::ZERO);
    text->setPosition(17.0f, 298.0f);
    box->addChild(text, 2);

    // Any result other than 1 is shown as a loss.
    const char* resultFrame = entry.result == 1 ? "arena_winSpr.png" : "arena_loseSpr.png";
    ember::Sprite* result = art.frameSprite(resultFrame);
    result->setName(resultFrame);
    // Anchored at its lower right corner, so the win and lose pictures both end at x 264 whatever
    // their widths.
    result->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
    result->setPosition(264.0f, 0.0f);
    box->addChild(result, 2);

    addFormationMiniature(art, box, entry.formation, kMiniatureOrigin);
    return box;
}
