// The summoner's cards: a card turns over above the summoner while a flash
// crosses it, and when the flash ends the card's outcome comes: the fairy
// heals, the shiba freezes, the kirin strikes with lightning, and the dragon
// flies in and breathes fire.
#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "ember/base/Log.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/Fighters.h"
#include "game/battle/board/Retained.h"
#include "game/battle/skills/SpellMechanics.h"
#include "game/model/GameData.h"

namespace {

constexpr std::int32_t kFairyCard = 2155;
constexpr std::int32_t kShibaCard = 2156;
constexpr std::int32_t kKirinCard = 2157;
constexpr std::int32_t kDragonCard = 2158;

const char* cardFrame(std::int32_t code)
{
    switch (code) {
    case kFairyCard:
        return "summon_fairy.png";
    case kShibaCard:
        return "summon_shiba.png";
    case kKirinCard:
        return "summon_kirin.png";
    case kDragonCard:
        return "summon_dragon.png";
    default:
        return nullptr;
    }
}

} // namespace

void BattleBoard::showSummonCardEffect(Unit* caster, std::int32_t code, const ember::Vec2& point)
{
    if (!isEligibleCaster(caster)) return;
    const char* frame = cardFrame(code);
    if (!frame) {
        ember::log("battle: skill %d has no summoning card", code);
        return;
    }
    // The cards name their creature in the player's language; the flash is
    // the battle's own.
    art.loadSheet(gameData->captionSheet());
    art.loadSheet("ui/summonCard.plist");
    const auto seconds = [this](float normal) { return timesSpeed(*this, normal); };

    // The card fades in, turns over twice and flies apart; it stays hidden
    // among the effect sprites until the wave changes.
    ember::Sprite* card = art.frameSprite(frame);
    card->setPosition(point);
    card->setOpacity(0);
    card->setScale(0.1f);
    addChild(card, static_cast<int>(5010.0f - point.y));
    const auto flip = [&] {
        return ember::Sequence::create(ember::ScaleTo::create(seconds(0.05f), 0.0f, 1.0f),
                                       ember::DelayTime::create(seconds(0.1f)),
                                       ember::ScaleTo::create(seconds(0.05f), 1.0f, 1.0f));
    };
    card->runAction(
        ember::Sequence::create(ember::Spawn::create(ember::FadeIn::create(seconds(0.1f)),
                                                     ember::ScaleTo::create(seconds(0.1f), 1.0f)),
                                flip(), flip(), ember::DelayTime::create(seconds(0.3f)),
                                ember::Spawn::create(ember::FadeOut::create(seconds(0.1f)),
                                                     ember::ScaleTo::create(seconds(0.1f), 2.0f))));
    effectSprites.pushBack(card);

    // The flash over it; its end brings the outcome.
    ember::Sprite* flash = art.frameSprite("summon_bg.png");
    flash->setPosition(point);
    flash->setScaleX(0.0f);
    addChild(flash, static_cast<int>(5011.0f - point.y));
    const auto sweep = [&] {
        return ember::Sequence::create(
            ember::DelayTime::create(seconds(0.05f)), ember::ScaleTo::create(seconds(0.05f), 1.0f, 1.0f),
            ember::ScaleTo::create(seconds(0.05f), 0.0f, 1.0f), ember::DelayTime::create(seconds(0.05f)));
    };
    flash->runAction(
        ember::Sequence::create(ember::DelayTime::create(seconds(0.1f)), sweep(), sweep(),
                                ember::CallFunc::create([this, held = Retained<Unit>(caster), code] {
                                    endShowCardEffUnit(held.get(), code);
                                }),
                                spriteRemoval(*this)));
    effectSprites.pushBack(flash);

    playSound("sound/se_flame.wav");
    particleFor(*this, "particle/summonParticle.plist", point, 200, ParticleBudget::Capped, 0.5f);
}

void BattleBoard::endShowCardEffUnit(Unit* caster, std::int32_t code)
{
    if (!isEligibleCaster(caster)) return;
    switch (code) {
    case kFairyCard:
        drawAllHeal(caster);
        return;
    case kShibaCard:
        drawAllFrozen(caster, code);
        return;
    case kKirinCard:
        drawAllSpark(caster, code);
        return;
    case kDragonCard:
        break;
    default:
        return;
    }
    // The dragon flies in from the top right corner and breathes fire.
    art.loadSheet("unit/summon_dragon-hd.plist");
    const auto seconds = [this](float normal) { return timesSpeed(*this, normal); };
    ember::Sprite* dragon = art.frameSprite("summon_dragon_01.png");
    dragon->setPosition(visibleSize.width + 200.0f, visibleSize.height + 300.0f);
    dragon->setOpacity(0);
    dragon->setScale(2.0f);
    addChild(dragon, 1100);
    dragon->runAction(ember::Spawn::create(
        ember::Sequence::create(ember::FadeIn::create(seconds(0.1f)),
                                art.frameAnimation("summon_dragon_%02d.png", 1, 20, seconds(0.032f)),
                                ember::DelayTime::create(seconds(0.1f)),
                                ember::FadeOut::create(seconds(0.1f)), spriteRemoval(*this)),
        ember::Sequence::create(
            ember::DelayTime::create(seconds(0.2f)),
            ember::CallFuncN::create([this, held = Retained<Unit>(caster)](ember::Node* node) {
                breathStart(held.get(), node->getPosition(), kDragonCard);
            }))));
}
