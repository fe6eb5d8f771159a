// The result screen's reveal, one piece of work per frame: the wave gauge
// and the clock, the gold, the rank points, the packs one every 12 frames,
// then the unit rows and the buttons. A tap (skipAnimation) finishes each
// remaining step in a single frame.
#include <algorithm>
#include <cstdio>

#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteBatchNode.h"
#include "ember/ui/UiInspector.h"
#include "game/model/GameData.h"
#include "game/result/ResultLayout.h"
#include "game/result/ResultScene.h"
#include "game/result/RevealCount.h"
#include "game/save/UserData.h"

namespace {

// The wave gauge grows this much of its picture a frame.
constexpr std::int32_t kGaugeStep = 4;
constexpr float kGaugeWidth = 64.0f;
// Frames waited before each pack (and before the unit rows): 11 counted,
// the 12th acts.
constexpr int kPackWaitFrames = 10;
constexpr float kSmokeCell = 128.0f;

std::string clockText(std::int32_t seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

} // namespace

void ResultScene::update(float)
{
    switch (step) {
    case kResultWaves: revealWaves(); break;
    case kResultGold: revealCount(goldLabel, rewards->rewardGold(), true); break;
    case kResultPoints: revealCount(pointLabel, rewards->rewardPoints(), false); break;
    case kResultPacks: revealPacks(); break;
    case kResultUnits: revealUnitsAndButtons(); break;
    case kResultReady: placeClickHint(); break;
    default: break;
    }
}

void ResultScene::revealWaves()
{
    const std::int32_t stageWaves = rewards->stageWaves();
    const std::int32_t wavesCleared = rewards->wavesCleared();
    std::int32_t shown = 0;
    if (stageWaves > 0) {
        // Points of the gauge per wave.
        const float perWave = kWaveGaugeLength / static_cast<float>(stageWaves);
        if (skipAnimation) {
            shown = wavesCleared;
            counter = static_cast<std::int32_t>(perWave * static_cast<float>(shown));
        } else {
            shown = static_cast<std::int32_t>(static_cast<float>(counter) / perWave);
        }
        // An endless result hurried past its scale (more waves done than
        // the scale holds) fills the gauge and no more: the picture ends
        // there.
        const float length = std::min(static_cast<float>(counter), kWaveGaugeLength);
        waveGauge->setTextureRect(ember::Rect(0, 0, kGaugeWidth, length));
        setLabelText(waveLabel, std::to_string(shown));
        waveCursor->setPosition(visibleSize.width / 2 - 369, visibleSize.height - 160 - length);
    }
    frameTick = 0;
    counter += kGaugeStep;
    setLabelText(timeLabel, clockText(shownSeconds));
    if (shownSeconds < battleSeconds) ++shownSeconds;

    if (shown >= wavesCleared || shown >= stageWaves) {
        setLabelText(waveLabel, std::to_string(wavesCleared));
        setLabelText(timeLabel, clockText(battleSeconds));
        counter = 0;
        frameTick = 0;
        step = kResultGold;
    }
}

void ResultScene::revealCount(ember::Node* label, std::int32_t target, bool gold)
{
    if (skipAnimation) counter = target;
    if (counter < target) {
        counter += revealCountStep(gold ? RevealCount::Gold : RevealCount::Points,
                                   std::int64_t{target} - counter);
        setLabelText(label, std::to_string(counter));
        return;
    }
    setLabelText(label, std::to_string(target));
    counter = 0;
    frameTick = 0;
    step = gold ? kResultPoints : kResultPacks;
    playEffect("sound/se_ring.wav");
}

void ResultScene::revealPacks()
{
    if (!skipAnimation && frameTick <= kPackWaitFrames) {
        ++frameTick;
        return;
    }
    frameTick = 0;
    const auto index = static_cast<std::size_t>(counter);
    if (packCount > 0 && index < packSprites.size()) {
        ember::Sprite* pack = packSprites.at(index);
        const ember::Vec2 position = pack->getPosition();
        removeChild(pack, true);
        openItemPack(position);
        ember::Sprite* icon = rewardIcons.at(index);
        ember::Sprite* shadow = rewardShadows.at(index);
        icon->setPosition(position);
        shadow->setPosition(position);
        addChild(icon, 3);
        addChild(shadow, 2);
    }
    ++counter;
    // A full inventory stops the opening; the items are granted all the
    // same.
    const bool inventoryFull = userData->inventory.size() >= static_cast<std::size_t>(kMaxInventoryItems);
    if (counter >= packCount || inventoryFull) {
        counter = 0;
        step = kResultUnits;
        packSprites.clear();
        rewardIcons.clear();
        rewardShadows.clear();
    }
}

void ResultScene::revealUnitsAndButtons()
{
    if (!skipAnimation && frameTick <= kPackWaitFrames) {
        ++frameTick;
        return;
    }
    frameTick = 0;
    const ember::Vector<Unit*>& ranked = rewards->buildRankedUnits();
    const std::size_t rows = std::min<std::size_t>(ranked.size(), kRankedUnitsLevelled);
    for (std::size_t row = 0; row < rows; ++row) addUnitRow(ranked.at(row), static_cast<int>(row));
    step = kResultButtonsIn;
    buildLeavingButtons();
    // The three best level up here (their rows show the new level as the
    // effect plays), and gold and points go into the slot.
    rewards->grant();
    for (std::size_t row = 0; row < rows; ++row) {
        const float delay = 0.5f * static_cast<float>(row);
        showLevelEffect(ranked.at(row)->getPosition(), ranked.at(row), delay);
    }
    // Through by itself or hurried: a tap has nothing left to hurry.
    skipAnimation = true;
    ember::ui::inspector::clearMark(this);
}

void ResultScene::placeClickHint()
{
    if (selectedItems.empty()) {
        clickHint->setPosition(0, -500);
    } else {
        // Over the trash button.
        clickHint->setPosition(visibleSize.width / 2 - 152, visibleSize.height - 543);
    }
}

void ResultScene::openItemPack(const ember::Vec2& position)
{
    playEffect("sound/se_cancel.wav");
    ember::Texture2D* texture = smokeBatch ? smokeBatch->getTexture() : nullptr;
    ember::Sprite* smoke = art.cellSprite(texture, kSmokeCell);
    smoke->setBlendFunc(ember::BlendFunc::ADDITIVE);
    smoke->runAction(ember::Sequence::create(art.cellAnimation(texture, kSmokeCell, 4, 0, 16, 0.04f),
                                             ember::CallFuncN::create([this](ember::Node* node) { removeNode(node); })));
    smoke->setPosition(position);
    addChild(smoke, static_cast<int>(1030 - position.y));
}
