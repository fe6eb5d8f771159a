/*
 * Derives a lower-case territory code from a locale name. currentCountryCode picks one environment
 * variable and countryCodeOfLocale cuts, checks and lowers it; nothing is cached, so a later call
 * sees a changed environment.
 */
#include "game/platform/LocaleCountry.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

std::string countryCodeOfLocale(std::string_view locale)
{
    // language[_territory][.codeset][@modifier]
    locale = locale.substr(0, locale.find_first_of(".@"));
    const std::size_t underscore = locale.find('_');
    if (underscore == std::string_view::npos) return "";
    std::string territory(locale.substr(underscore + 1));
    // Only the first underscore splits the name: "zh_Hans_CN" leaves "Hans_CN", which is too long
    // and gives "".
    const bool wellFormed = territory.size() >= 2 && territory.size() <= 3
        && std::all_of(territory.begin(), territory.end(),
                       [](unsigned char c) { return c < 0x80 && std::isalnum(c); });
    if (!wellFormed) return "";
    std::transform(territory.begin(), territory.end(), territory.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return territory;
}

std::string currentCountryCode()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first non-empty variable decides even without a territory: LC_ALL=C gives ""
        // although LANG may name one.
        if (value && *value) return countryCodeOfLocale(value);
    }
    return "";
}
