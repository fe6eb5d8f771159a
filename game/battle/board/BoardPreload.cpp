// What the battle can show beyond its board and the units of its first
// wave, loaded with the board, and all of it drawn once in the board's first
// frame: the loading screen and the screen's entrance, not a frame of the
// fight, pay for reading and uploading the pictures, the sheets, the
// particle descriptions, the later waves' units and the damage numbers'
// glyphs, and for the GL driver's code for drawing each of them.
#include <set>
#include <utility>

#include "ember/2d/Director.h"
#include "ember/2d/SpriteBatchNode.h"
#include "ember/renderer/TextureCache.h"
#include "game/battle/board/BattleArt.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/DrawingWarmUp.h"
#include "game/model/DataTables.h"
#include "game/model/GameData.h"
#include "game/save/UserData.h"

namespace {

// Every particle description the fight starts: read and parsed once here,
// rather than at each burst.
constexpr const char* kParticles[] = {
    "particle/blizard.plist",       "particle/bloodBall.plist",       "particle/bloodEff.plist",
    "particle/bossKill.plist",      "particle/bressEff.plist",        "particle/buffImpact.plist",
    "particle/charmEffect.plist",   "particle/dragonBreath.plist",    "particle/energyBall.plist",
    "particle/energyBomb.plist",    "particle/fireBallBombEff.plist", "particle/fireBallEff.plist",
    "particle/frozenBallEff.plist", "particle/gatherEther.plist",     "particle/gravity.plist",
    "particle/healingEffect.plist", "particle/iceBreath.plist",       "particle/itemGetEffect.plist",
    "particle/meteorImpact.plist",  "particle/meteorTail.plist",      "particle/poisonImpact.plist",
    "particle/prominences.plist",   "particle/protectBreak.plist",    "particle/risingEff.plist",
    "particle/shining.plist",       "particle/shock.plist",           "particle/skillChargeEffect.plist",
    "particle/smokeEffect.plist",   "particle/snowBallBombEff.plist", "particle/stageEffect.plist",
    "particle/summonParticle.plist",
};

// Below the map pieces (-502 to -500).
constexpr int kWarmUpZ = -1000;

} // namespace

void BattleBoard::preloadArt()
{
    for (const char* sheet : kBattleSheets) art.loadSheet(sheet);
    // The words the fight shows as pictures (the summon cards, the words
    // over units, the end banners), in the player's language.
    art.loadSheet(gameData->captionSheet());
    for (const char* grid : kBattleGrids) {
        if (ember::SpriteBatchNode* sheet = art.retainedSheet(grid)) sheet->release();
    }
    for (const char* picture : kBattlePictures) art.preloadImage(picture);
    for (const char* particle : kParticles) art.preloadParticle(particle);
    // Hidden labels keep font pages for the fight: every digit of the damage
    // numbers in their style; and the plain pages of the outlined styles,
    // which every new label passes through (made plain, then outlined) and
    // which would otherwise be made again, font file and all, each time.
    keepFontPage(kDamageNumberFont, damageNumberStyle(), "0123456789");
    for (auto [font, size] : {std::pair{kDamageNumberFont, 24.0f}, std::pair{gameData->fontPath.c_str(), 14.0f},
                              std::pair{gameData->fontPath.c_str(), 24.0f}}) {
        TextStyle plain;
        plain.fontSize = size;
        keepFontPage(font, plain, "0");
    }
}

void BattleBoard::keepFontPage(const std::string& font, const TextStyle& style, const std::string& text)
{
    ember::Node* keeper = art.label(text, font, style);
    keeper->setVisible(false);
    addChild(keeper);
}

void BattleBoard::preloadLaterWaves()
{
    if (art.mode() != BoardArt::Mode::Full || gameData->isArenaBattle) return;
    // A unit of each class a later wave brings, made as the wave would make
    // it and let go: its sheets, and those of what its skills call, stay in
    // the caches. Making a unit draws nothing from the battle's random
    // source, so the battle runs as it would without this.
    std::set<std::int32_t> seen;
    for (std::int32_t wave = gameData->currentWave + 1; wave <= totalWaves; ++wave) {
        const StageInfo record =
            gameData->tables().wave(::waveKey(gameData->currentMapIndex, gameData->currentStage, wave));
        for (const SpawnPoint& point : record.posList) {
            if (!seen.insert(point.classID).second) continue;
            Unit* unit = Unit::create(point.classID, kSideEnemy, 0, ember::Vec2::ZERO, enemyLevel, false);
            if (!unit) continue;
            unit->setBestMacros(userData->ownedMacroCodes);
            preloadSummonSheets(unit);
        }
    }
}

void BattleBoard::warmDrawing()
{
    if (art.mode() != BoardArt::Mode::Full) return;
    drawingWarmUp = DrawingWarmUp::create();
    if (!drawingWarmUp) return;
    ember::TextureCache* textures = ember::Director::getInstance()->getTextureCache();
    for (const std::string& key : textures->getTextureKeys()) drawingWarmUp->addTexture(textures->getTextureForKey(key));
    // Texts outlined (the damage numbers, the bubbles) and not, in both
    // fonts.
    for (const std::string& font : {std::string(kDamageNumberFont), gameData->fontPath}) {
        for (bool outlined : {false, true}) {
            TextStyle style = damageNumberStyle();
            style.outline = outlined ? style.outline : 0;
            drawingWarmUp->addLabel(art.label("0", font, style));
        }
    }
    // Under the map pieces, which are drawn over it.
    addChild(drawingWarmUp, kWarmUpZ);
}

void BattleBoard::endWarmUp()
{
    // Drawn, or past the set-up undrawn (a battle stepped headless).
    if (!drawingWarmUp || (!drawingWarmUp->drawn() && state == kBoardSetUp)) return;
    drawingWarmUp->removeFromParent();
    drawingWarmUp = nullptr;
}
