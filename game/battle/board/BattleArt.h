// The pictures a battle shows, named where the board builds them and where
// the loading screen loads them ahead.
#pragma once

#include <string>
#include <vector>

#include "game/router/ScreenArt.h"

// The effect sheets, in the order of the board's effectSheets.
inline constexpr const char* kEffectSheetFiles[] = {
    "effect/targetLineEff.png", "effect/detectingEffect.png", "effect/smokeEff.png", "effect/lightningEffect.png",
    "effect/elecshork.png",     "effect/fireFrameEff.png",    "effect/fireBomb.png", "effect/fireBomb2.png",
    "effect/fireBall.png",      "effect/hitEffect.png",       "effect/loungexflow.png", "effect/explotion.png",
    "effect/protect.png",       "effect/fireBomb3.png",       "effect/fireBomb4.png", "effect/fireBomb5.png",
    "effect/sunkenEff.png",     "effect/magicCircle.png",     "effect/shockEffect.png",
};

// Sheets of frames the fight takes its marks, flashes and faces from.
inline constexpr const char* kBattleSheets[] = {
    "effect/battleMarks.plist", "ui/battleUI.plist",      "ui/buffList.plist",
    "ui/summonCard.plist",      "ui/smallInfoFace.plist", "unit/summon_dragon-hd.plist",
};
// Grids of effects the board does not keep for the whole fight.
inline constexpr const char* kBattleGrids[] = {"effect/eff_hurricane.png"};
// Pictures of projectiles, ground marks and big spells, and the particles'
// textures (the descriptions are read at each burst; their pictures once).
inline constexpr const char* kBattlePictures[] = {
    "ui/arrowSpr.png",      "ui/bulletSpr.png",     "ui/fireArrowSpr.png",   "ui/throwingKnifeSpr.png",
    "ui/bottle.png",        "ui/dust.png",          "ui/slug.png",           "ui/woodSpr.png",
    "effect/rockSpr.png",   "effect/meteor.png",    "effect/shiningEff.png", "particle/soft.png",
    "particle/spark.png",   "particle/star.png",    "particle/flake.png",    "particle/heart.png",
    "particle/ring.png",    "particle/shard.png",
};

// Everything the battle of GameData's stage opens with: the screen's and
// the board's pictures and sheets, the region's map pieces, and the sheets
// of the party's classes and of every class its waves bring.
std::vector<ArtFile> battleArt();

// The map pieces and the ground of a region's battles.
std::string battleMapOf(int region);
std::string battleGroundOf(int region);
