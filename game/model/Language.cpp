/*
 * Turns the platform's language into the game's settings in two independent steps: deviceLanguage
 * asks the application, and languageSetupFor maps the answer to a fresh setup by value, keeping no
 * state.
 */
#include "game/model/Language.h"

LanguageSetup languageSetupFor(ember::LanguageType deviceLanguage)
{
    switch (deviceLanguage) {
    case ember::LanguageType::KOREAN:
        return {kLanguageKorean, "local/ko/", "fonts/NotoSansKR-Medium.otf", 0.0f};
    case ember::LanguageType::JAPANESE:
        return {kLanguageJapanese, "local/jp/", "fonts/NotoSansJP-Medium.otf", 4.0f};
    default:
        return {kLanguageEnglish, "local/en/", "fonts/NotoSansKR-Medium.otf", 0.0f};
    }
}

ember::LanguageType deviceLanguage()
{
    ember::Application* application = ember::Application::getInstance();
    return application ? application->getCurrentLanguage() : ember::LanguageType::ENGLISH;
}
