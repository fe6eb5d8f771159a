// The game's page in the store, which the title's store button and the world
// map's review prompt open. Its address is one setting; the desktop's
// browser opens it, without a shell.
#pragma once

#include <functional>
#include <string>

inline constexpr const char* kSettingStorePage = "storePageAddress";
// Set once the review prompt has been shown, whatever the player answered.
inline constexpr const char* kSettingReviewAsked = "trv_2_reveiwCheck";

// Opens the page; false (logged) when no address is set or it cannot be
// opened.
bool openStorePage();

// How an address is opened; tests record instead. Empty restores the
// desktop's browser.
using UrlOpener = std::function<bool(const std::string& url)>;
void setUrlOpener(UrlOpener opener);
