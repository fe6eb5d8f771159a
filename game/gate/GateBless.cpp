// The blessing of the next battle (its board, toggle and aura), the
// end-of-battle vibration option and the gate's torch fires.
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/ParticleSystem.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteBatchNode.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "game/gate/DungeonGateScene.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/save/UserData.h"

namespace {

constexpr int kBlessOn = 0;
constexpr float kFireCell = 64.0f;
constexpr int kFireCellsPerRow = 8;
constexpr int kFireCells = 64;
// One round of the fire takes 64 cells at 0.02 s each, about 1.28 s.
constexpr float kFireFrameSeconds = 0.02f;

} // namespace

// Stores the choice together with the present bless count, then asks GameData whether the blessing
// holds for that same count. The aura follows this answer and not the toggle's index, so it shows
// what was stored.
void DungeonGateScene::toggleBless(ember::Ref*)
{
    playClickSound();
    const std::int32_t count = userData->getBlessCount();
    gameData->setBlessResult(blessToggle->getSelectedIndex() == kBlessOn, count);
    showBlessAura(gameData->isBlessResult(count));
}

void DungeonGateScene::toggleEndVibration(ember::Ref*)
{
    playClickSound();
    gameData->setEndVibration(!gameData->isEndViberator);
}

// Takes any old aura away before a new one is made, so repeated calls with true leave just one,
// and false with no aura does nothing.
void DungeonGateScene::showBlessAura(bool show)
{
    if (blessAura) {
        if (auto* particles = dynamic_cast<ember::ParticleSystem*>(blessAura)) particles->stopSystem();
        removeChild(blessAura, true);
        blessAura = nullptr;
    }
    if (!show) return;
    blessAura = _art.particle("particle/titleParticle.plist");
    blessAura->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    addChild(blessAura, 2);
}

// With false the board stays where the mode switch hid it. In a window 640 high it starts at y
// 420, falls to 320 and settles at 340.
void DungeonGateScene::dropBlessToggle(bool drop)
{
    if (!drop) return;
    const GateHubLayout layout = hubLayout();
    blessToggleBoard->stopAllActions();
    blessToggleBoard->setPosition(layout.blessToggleFrom);
    blessToggleBoard->runAction(ember::Sequence::create(ember::MoveTo::create(0.2f, layout.blessToggleDip),
                                                        ember::MoveTo::create(0.05f, layout.blessToggle)));
}

// The position is in the parent's coordinates. Additive blending makes the flame brighten what
// lies behind it.
void DungeonGateScene::addTorchFire(const ember::Vec2& position, ember::Node* parent)
{
    ember::Texture2D* texture = fireBatch ? fireBatch->getTexture() : nullptr;
    ember::Sprite* fire = _art.cellSprite(texture, kFireCell);
    fire->setBlendFunc(ember::BlendFunc::ADDITIVE);
    fire->runAction(ember::RepeatForever::create(
        _art.cellAnimation(texture, kFireCell, kFireCellsPerRow, 0, kFireCells, kFireFrameSeconds)));
    fire->setPosition(position);
    parent->addChild(fire, 5);
}
