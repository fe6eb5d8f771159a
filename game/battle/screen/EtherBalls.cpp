// Ether the player gains flies as a glowing ball from where it was gained
// to the ether bar and bursts there; a macro code found on the board shows
// its name for a moment. Both are pictures only: the ether is in the pool
// already, and the display follows it by itself.
#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteBatchNode.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/screen/BattleScene.h"
#include "game/model/GameData.h"
#include "game/model/MacroNames.h"
#include "game/ui/BattleText.h"

namespace {

// Both sheets: cells of 128 points, four a row.
constexpr float kCell = 128.0f;
constexpr int kCellsPerRow = 4;
constexpr int kBallFrames = 24;
constexpr int kBurstFrames = 16;
constexpr float kFrameSeconds = 0.04f;

ember::Texture2D* textureOf(const ember::SpriteBatchNode* batch)
{
    return batch ? batch->getTexture() : nullptr;
}

} // namespace

void BattleScene::drawEtherBall(const ember::Vec2& boardPoint)
{
    if (!board) return;
    ember::Texture2D* texture = textureOf(etherBallBatch);
    ember::Sprite* ball = art.cellSprite(texture, kCell);
    ball->setBlendFunc(ember::BlendFunc::ADDITIVE);
    // The ball's own glow turns at a fixed pace, whatever the battle speed.
    ball->runAction(art.cellAnimation(texture, kCell, kCellsPerRow, 0, kBallFrames, kFrameSeconds));
    addChild(ball, 100);

    // From the board to the screen: the board sits at the camera point Q,
    // scaled by s about its fixed offset A and home point H.
    const float s = board->getScale();
    const ember::Vec2 q = board->cameraPosition;
    const ember::Vec2 a = board->boardOrigin;
    const ember::Vec2 home = board->cameraOffset;
    const float pull = s != 0.0f ? (s - 1.0f) / s : 0.0f;
    const ember::Vec2 start(boardPoint.x + s * q.x + pull * (boardPoint.x - q.x - a.x - home.x),
                            boardPoint.y + s * q.y + pull * (boardPoint.y - q.y - a.y - home.y));
    ball->setPosition(start);

    // Next to the ether bar.
    const ember::Vec2 end(40.0f, visibleSize.height - 30.0f);
    // The ball bulges up and away from the bar first (leftward when it
    // starts left of the bar).
    int dx = board->random.uniformInt(220, 440);
    const int dy = board->random.uniformInt(190, 380);
    if (start.x < 40.0f) dx = -dx;
    ember::BezierConfig path;
    path.controlPoint1 = start;
    path.controlPoint2 = start + ember::Vec2(static_cast<float>(dx), static_cast<float>(dy));
    path.endPosition = end;
    const auto flight = static_cast<float>(0.3 + 0.3 * board->random.fraction());
    const auto size = static_cast<float>(0.4 + 0.4 * board->random.fraction());

    ball->setScale(0.1f);
    ball->runAction(ember::Sequence::create(
        ember::Spawn::create(ember::ScaleTo::create(0.2f, size), ember::BezierTo::create(flight, path)),
        ember::CallFuncN::create([this](ember::Node* node) { removeNodeCallback(node); }),
        ember::CallFunc::create([this, end] { drawEtherBomb(end); })));
}

void BattleScene::drawEtherBomb(const ember::Vec2& screenPoint)
{
    // Its own sound, outside the board's budget.
    playEffect("sound/se_ether.wav");
    ember::Texture2D* texture = textureOf(etherBombBatch);
    ember::Sprite* burst = art.cellSprite(texture, kCell);
    burst->setBlendFunc(ember::BlendFunc::ADDITIVE);
    burst->runAction(ember::Sequence::create(
        art.cellAnimation(texture, kCell, kCellsPerRow, 0, kBurstFrames, kFrameSeconds * gameData->battleSpeed),
        ember::CallFuncN::create([this](ember::Node* node) { removeNodeCallback(node); })));
    addChild(burst, 100);
    burst->setPosition(screenPoint);
}

void BattleScene::showNewMacroBanner(std::int32_t code)
{
    art.loadSheet("ui/battleUI.plist");
    ember::Sprite* banner = art.frameSprite("getNewMacroSpr.png");
    banner->setPosition(visibleSize.width * 0.5f, visibleSize.height - 168.0f);
    addChild(banner, 999);
    banner->setOpacity(0);

    TextStyle style;
    style.fontSize = 20.0f;
    ember::Node* name = makeLabel(getMacroName(code), style);
    name->setColor(ember::Color3B(133, 225, 255));
    const ember::Size size = banner->getContentSize();
    name->setPosition(size.width * 0.5f, size.height * 0.5f - 8.0f + gameData->labelOffsetY);
    banner->addChild(name, 1);
    name->setOpacity(0);

    // A later banner lies over this one; each goes by itself.
    auto showAWhile = [] {
        return ember::Sequence::create(ember::FadeIn::create(0.1f), ember::DelayTime::create(1.0f),
                                       ember::FadeOut::create(0.25f));
    };
    banner->runAction(ember::Sequence::create(
        showAWhile(), ember::CallFuncN::create([this](ember::Node* node) { removeNodeCallback(node); })));
    name->runAction(showAWhile());
}
