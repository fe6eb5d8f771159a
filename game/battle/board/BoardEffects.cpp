// The board's two players: numbered sheet effects and budgeted sounds; and
// the looping fires of the map pieces.
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteBatchNode.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/model/GameData.h"

namespace {

constexpr std::int32_t kFirstEffect = 20001;
constexpr std::int32_t kLastEffect = 20017;
constexpr float kEffectFrameDelay = 0.04f;

// How one numbered effect plays: its sheet (index into effectSheets), the
// cell size, the cells it shows and what is set on its sprite.
struct EffectKind
{
    int sheet;
    float cell;
    int first;
    int count;
    int opacity;    // -1: unchanged
    bool baseAnchor; // anchored at its bottom centre
    bool randomTurn; // a random rotation of 0 to 359 degrees
};

constexpr EffectKind kEffects[kLastEffect - kFirstEffect + 1] = {
    {1, 128, 0, 16, 100, false, false},   // 20001 detecting
    {2, 128, 0, 16, -1, false, false},    // 20002 smoke
    {3, 128, 0, 16, -1, true, false},     // 20003 lightning
    {4, 128, 0, 16, -1, false, false},    // 20004 electric shock
    {6, 128, 0, 16, -1, false, false},    // 20005 fire bomb
    {7, 128, 0, 16, -1, false, false},    // 20006 fire bomb 2
    {13, 128, 0, 16, -1, false, false},   // 20007 fire bomb 3
    {14, 128, 0, 16, -1, false, false},   // 20008 fire bomb 4
    {15, 128, 0, 16, -1, false, false},   // 20009 fire bomb 5
    {8, 128, 0, 16, -1, false, false},    // 20010 fire ball
    {12, 128, 0, 16, 50, false, false},   // 20011 protect
    {16, 128, 0, 16, -1, false, false},   // 20012 sunken
    {17, 128, 0, 16, 180, false, false},  // 20013 magic circle
    {18, 128, 0, 16, -1, false, false},   // 20014 shock
    {11, 64, 0, 10, -1, false, false},    // 20015 explosion
    {10, 64, 0, 16, -1, false, false},    // 20016 lunge flow
    {9, 128, 8, 8, 180, false, true},     // 20017 hit
};

constexpr int kFireSheet = 5;

} // namespace

ember::Sprite* BattleBoard::showBoardEffect(std::int32_t effectId, const ember::Vec2& position, std::int32_t zOrder,
                                            float scale, float xFactor, float yFactor, std::int32_t repeats)
{
    if (effectId < kFirstEffect || effectId > kLastEffect) return nullptr;
    const EffectKind& kind = kEffects[effectId - kFirstEffect];
    ember::SpriteBatchNode* sheet = effectSheets[kind.sheet];
    ember::Texture2D* texture = sheet ? sheet->getTexture() : nullptr;

    ember::Sprite* sprite = art.cellSprite(texture, kind.cell);
    sprite->setBlendFunc(ember::BlendFunc::ADDITIVE);
    ember::ActionInterval* animation = art.cellAnimation(texture, kind.cell, 4, kind.first, kind.count,
                                                         kEffectFrameDelay * gameData->battleSpeed);
    if (repeats == 0) {
        sprite->runAction(ember::RepeatForever::create(animation));
    } else {
        sprite->runAction(ember::Sequence::create(
            ember::Repeat::create(animation, static_cast<unsigned int>(repeats)),
            ember::CallFunc::create([this, sprite] { removeEffectNode(sprite); })));
    }
    if (kind.opacity >= 0) sprite->setOpacity(static_cast<std::uint8_t>(kind.opacity));
    if (kind.baseAnchor) sprite->setAnchorPoint(ember::Vec2(0.5f, 0.0f));
    // Drawn in every art mode, so the battle's draws do not depend on it.
    if (kind.randomTurn) sprite->setRotation(static_cast<float>(random.uniformInt(0, 359)));

    addChild(sprite, zOrder);
    sprite->setPosition(position);
    sprite->setScale(scale);
    sprite->setScaleX(sprite->getScaleX() * xFactor);
    sprite->setScaleY(sprite->getScaleY() * yFactor);
    effectSprites.pushBack(sprite);
    return sprite;
}

void BattleBoard::playSound(const std::string& path)
{
    // A silent request still spends budget, so the switch changes nothing
    // else in a fight.
    if (soundCount < soundLimit) gameData->playEffect(path);
    ++soundCount;
}

void BattleBoard::addMapFire(ember::Node* parent, const ember::Vec2& position)
{
    ember::SpriteBatchNode* sheet = effectSheets[kFireSheet];
    ember::Texture2D* texture = sheet ? sheet->getTexture() : nullptr;
    ember::Sprite* fire = art.cellSprite(texture, 64.0f);
    fire->setBlendFunc(ember::BlendFunc::ADDITIVE);
    fire->runAction(ember::RepeatForever::create(art.cellAnimation(texture, 64.0f, 8, 0, 64, 0.01f)));
    fire->setAnchorPoint(ember::Vec2(0.5f, 0.0f));
    fire->setPosition(position - ember::Vec2(16.0f, 30.0f));
    parent->addChild(fire, 2);
}

void BattleBoard::removeEffectNode(ember::Node* node)
{
    if (!node) return;
    node->removeFromParent();
    effectSprites.eraseObject(node);
}

ember::Texture2D* BattleBoard::effectTexture(std::int32_t effectId) const
{
    if (effectId < kFirstEffect || effectId > kLastEffect) return nullptr;
    const ember::SpriteBatchNode* sheet = effectSheets[kEffects[effectId - kFirstEffect].sheet];
    return sheet ? sheet->getTexture() : nullptr;
}
