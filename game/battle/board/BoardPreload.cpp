// What the battle can show beyond its board and units, loaded with the
// board: the loading screen, not a frame of the fight, pays for reading and
// uploading the pictures, the sheets and the damage numbers' glyphs.
#include <utility>

#include "ember/2d/SpriteBatchNode.h"
#include "game/battle/board/BattleBoard.h"
#include "game/model/GameData.h"

namespace {

// Sheets of frames the fight takes its marks, cards and faces from.
constexpr const char* kSheets[] = {
    "effect/battleMarks.plist", "ui/battleUI.plist",      "ui/buffList.plist",
    "ui/summonCard.plist",      "ui/smallInfoFace.plist", "unit/summon_dragon-hd.plist",
};

// Grids of effects the board does not keep for the whole fight.
constexpr const char* kGrids[] = {"effect/eff_hurricane.png"};

// Pictures of projectiles, ground marks and big spells, and the particles'
// textures (the descriptions are read at each burst; their pictures once).
constexpr const char* kPictures[] = {
    "ui/arrowSpr.png",      "ui/bulletSpr.png",     "ui/fireArrowSpr.png",   "ui/throwingKnifeSpr.png",
    "ui/bottle.png",        "ui/dust.png",          "ui/slug.png",           "ui/woodSpr.png",
    "effect/rockSpr.png",   "effect/meteor.png",    "effect/shiningEff.png", "particle/soft.png",
    "particle/spark.png",   "particle/star.png",    "particle/flake.png",    "particle/heart.png",
    "particle/ring.png",    "particle/shard.png",
};

} // namespace

void BattleBoard::preloadArt()
{
    for (const char* sheet : kSheets) art.loadSheet(sheet);
    for (const char* grid : kGrids) {
        if (ember::SpriteBatchNode* sheet = art.retainedSheet(grid)) sheet->release();
    }
    for (const char* picture : kPictures) art.preloadImage(picture);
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
