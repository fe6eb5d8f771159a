// The panes behind the result screen's groups, stretched to the window's
// height, and the line a pane shows when it has nothing else to show: no
// unit earned a level, no item came, or this result was granted before.
#include <string>

#include "ember/2d/ActionInterval.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/2d/menu/Menu.h"
#include "ember/ui/Scale9Sprite.h"
#include "game/model/GameData.h"
#include "game/result/ResultLayout.h"
#include "game/result/ResultScene.h"
#include "game/ui/ArtNodes.h"

namespace {

constexpr const char* kPaneFrame = "resultPane.png";
// The pane picture's corners, which keep their size as it stretches.
const ember::Rect kPaneCorners(16.0f, 16.0f, 32.0f, 32.0f);
constexpr float kNoteFontSize = 18.0f;
constexpr float kNoteMargin = 24.0f;
const ember::Color3B kNoteColour(200, 200, 215);

constexpr std::int32_t kTextNoUnitLevelled = 30650;
constexpr std::int32_t kTextLevelsGrantedBefore = 30651;
constexpr std::int32_t kTextNoItemFound = 30652;
constexpr std::int32_t kTextItemsInBag = 30653;
constexpr std::int32_t kTextBagFull = 30654;
constexpr std::int32_t kTextAllItemsSold = 30655;

ember::Node* makePane(BoardArt& art, const ember::Rect& rect)
{
    ember::Sprite* pane = nullptr;
    ember::SpriteFrame* frame = art.mode() == BoardArt::Mode::Full
                                    ? ember::SpriteFrameCache::getInstance()->getSpriteFrameByName(kPaneFrame)
                                    : nullptr;
    if (frame) pane = ember::ui::Scale9Sprite::createWithSpriteFrame(frame, kPaneCorners);
    if (!pane) pane = art.frameSprite(kPaneFrame);
    pane->setAnchorPoint(ember::Vec2::ZERO);
    pane->setPosition(rect.origin);
    pane->setContentSize(rect.size);
    return pane;
}

} // namespace

void ResultScene::buildPanes()
{
    const ResultPanes panes = resultPanes(visibleSize);
    // The wave gauge's trough, a pane of its own inside the first.
    const ember::Rect trough(visibleSize.width / 2 - 368, waveGaugeFoot(), 64, waveGaugeLength(visibleSize.height));
    for (const ember::Rect& rect : {panes.waves, panes.counts, panes.rewards, panes.units, trough}) {
        ember::Node* pane = makePane(art, rect);
        fadeInLater(pane);
        addChild(pane, 2);
    }
}

ember::Node* ResultScene::showPaneNote(ember::Node* note, std::int32_t textId, const ember::Rect& pane)
{
    if (note) removeChild(note, true);
    TextStyle style;
    style.fontSize = kNoteFontSize;
    style.shadow = true;
    style.box = ember::Size(pane.size.width - kNoteMargin, 0.0f);
    style.horizontalAlignment = 1;
    note = makeLabel(gameData->getLocalString(textId), style);
    note->setColor(kNoteColour);
    note->setPosition(pane.origin.x + pane.size.width / 2, pane.origin.y + pane.size.height / 2 + gameData->labelOffsetY);
    note->setOpacity(0);
    note->runAction(ember::FadeIn::create(0.5f));
    addChild(note, 3);
    return note;
}

void ResultScene::noteUnitPane(std::size_t rows)
{
    if (rows > 0) return;
    const std::int32_t text = rewards->isReentry() ? kTextLevelsGrantedBefore : kTextNoUnitLevelled;
    unitPaneNote = showPaneNote(unitPaneNote, text, resultPanes(visibleSize).units);
}

void ResultScene::refreshRewardPane()
{
    const bool holdsItems = !rewards->rewardItems().empty();
    if (inventoryMenu) {
        // Nothing to pick, sort or sell: the buttons go with the items.
        inventoryMenu->setVisible(holdsItems);
        inventoryMenu->setEnabled(holdsItems);
    }
    if (holdsItems) {
        if (rewardPaneNote) removeChild(rewardPaneNote, true);
        rewardPaneNote = nullptr;
        return;
    }
    std::int32_t text = kTextNoItemFound;
    if (rewards->isReentry()) {
        text = kTextItemsInBag;
    } else if (itemsSold) {
        text = kTextAllItemsSold;
    } else if (packCount > 0) {
        // The inventory was over its bound: no pack was opened.
        text = kTextBagFull;
    }
    rewardPaneNote = showPaneNote(rewardPaneNote, text, resultPanes(visibleSize).rewards);
}
