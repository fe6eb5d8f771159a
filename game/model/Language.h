// The game's three languages and what each one selects: the text member of
// the text table, the folder of language-dependent images, the font of
// every game label and a vertical nudge for that font.
#pragma once

#include <cstdint>
#include <string>

#include "ember/platform/Application.h"

// Index of the text member: 0 "en", 1 "kr", 2 "jp".
enum GameLanguage : std::int32_t
{
    kLanguageEnglish = 0,
    kLanguageKorean = 1,
    kLanguageJapanese = 2,
};

struct LanguageSetup
{
    std::int32_t language = kLanguageEnglish;
    std::string localFolder;
    std::string fontPath;
    float labelOffsetY = 0;
};

// Korean and Japanese devices get their language; every other device
// language plays in English (with the Korean font, which covers Latin).
LanguageSetup languageSetupFor(ember::LanguageType deviceLanguage);

// The device's language: the application's answer, English without one.
ember::LanguageType deviceLanguage();
