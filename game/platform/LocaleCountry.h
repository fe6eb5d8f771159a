// The country of the player's locale, which the arena keeps with the
// player's account: the territory of a POSIX locale name in lower case.
#pragma once

#include <string>
#include <string_view>

// "ko_KR.UTF-8" gives "kr", "es_419" gives "419"; a name without a
// territory ("C", "en", "") or with one that is not two or three letters or
// digits gives "".
std::string countryCodeOfLocale(std::string_view locale);

// The country of the first of LC_ALL, LC_MESSAGES and LANG that is set and
// not empty ("" when none is).
std::string currentCountryCode();
