// The credit texts: English, the same in every language.
#include "game/shell/EndingScene.h"

#include <array>

namespace {

// The place in the array is the credit's index and so its turn on the screen. The closing text at
// 23 must stay at the index EndingScene holds in lastTextIndex, since that label is the one that
// stops. The size must match the number of texts: missing ones would be null pointers, from which
// no std::string can be built.
constexpr std::array<const char*, 24> kCredits = {
    "",
    "OSTREVAN\n(The Tarvossa Chronicles, Part 2)",
    "Producer & Director\n\nHalvard Quist",
    "Game Design\n\nHalvard Quist\nMirela Sandoval",
    "Balance Design\n\nMirela Sandoval\nTobiah Renn",
    "Main Programming\n\nIlse Varnhagen",
    "Battle Programming\n\nTobiah Renn",
    "AI Programming\n\nKasimir Oduya",
    "UI Programming\n\nNoor Castellane",
    "Character Design\n\nYuna Aldecott",
    "Character Illustration\n\nYuna Aldecott\nPetra Lindqvist",
    "Character Modelling, Rendering & Animation\n\nSeo-yeon Park\nDaniel Mbeki",
    "Field Graphic Design\n\nPetra Lindqvist",
    "UI Graphic Design\n\nNoor Castellane\nAoife Brennan",
    "Effect Graphic Design\n\nDaniel Mbeki",
    "Game Scenario\n\nMirela Sandoval",
    "Sound Director\n\nRafael Esterhuys",
    "Translation\n\nHana Moriyama\nJi-ho Seong",
    "Technical Advisors\n\nLeopold Fairbanks\nSunniva Okafor",
    "Special Thanks\n\nOur families and friends\nThe Ostrevan players' guild\nNorthgate Studio",
    "\n\nAnd you, for playing!",
    "",
    "",
    "Thank you for playing Ostrevan.\n"
    "Farewell until the next update, and until our next games.\n"
    "The next chapter of the Tarvossa Chronicles is on its way.\n\n"
    "(c) Brisvane Games. All rights reserved.\n"
    "contact@brisvane.example",
};

} // namespace

std::string EndingScene::getCreditText(std::int32_t index)
{
    // The credits do ask for index 24, one past the end, and get an empty text. Negative values
    // are turned away before the cast, which would make them huge.
    if (index < 0 || index >= static_cast<std::int32_t>(kCredits.size())) return "";
    return kCredits[static_cast<std::size_t>(index)];
}
