/*
 * Runs the gallery's command line parser over a table of language arguments and checks whether it
 * accepts them, which language it sets and that a refusal comes with an error text.
 */
#include "GalleryOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The language the gallery starts the game in, from its command line.
TEST(GalleryOptions, LanguageIsOneOfTheGamesOwn)
{
    struct Case
    {
        std::vector<const char*> arguments;
        bool accepted;
        const char* language;
    };
    // With no option the language is "en". Korean is "ko"; "kr" is refused like any unlisted code,
    // and so is the option without its value.
    const Case cases[] = {
        {{}, true, "en"},
        {{"--language", "ko"}, true, "ko"},
        {{"--language", "ja"}, true, "ja"},
        {{"--language", "en"}, true, "en"},
        {{"--language", "de"}, false, ""},
        {{"--language", "kr"}, false, ""},
        {{"--language"}, false, ""},
    };
    for (const Case& c : cases) {
        // The parser gets a whole argv, so the program's name comes first.
        std::vector<const char*> argv{"ostrevan-gallery"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        GalleryOptions options;
        std::string error;
        const bool parsed = parseGalleryOptions(static_cast<int>(argv.size()), argv.data(), options, error);
        const std::string what = c.arguments.empty() ? "no option" : c.arguments.back();
        EXPECT_EQ(parsed, c.accepted) << what;
        if (parsed) {
            EXPECT_EQ(options.language, c.language) << what;
        } else {
            EXPECT_FALSE(error.empty()) << what;
        }
    }
}

} // namespace
