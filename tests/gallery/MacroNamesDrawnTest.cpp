// The macro codes' names laid out by the game's labels in each language, at
// the window sizes whose scales round the letters differently: one line in
// the macro shop's 600-point row (a name whose line breaks are written into
// it wraps there after two words), and at most two lines in a bar's half,
// which wraps it by width (nothing past its 48 points). A Korean name on two
// lines breaks at a word's end, not inside a word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawnScreenTest.h"
#include "ember/2d/text/Label.h"
#include "ember/base/StringUtils.h"
#include "game/model/GameData.h"
#include "game/model/Language.h"
#include "game/model/MacroNames.h"
#include "game/ui/MacroLabels.h"

namespace {

// The shop writes a name at 20 points from 65 in its row; the price ends at
// 570, "Sold Out" about 80 wide: a name stays clear of it within this.
constexpr float kShopNameFontSize = 20.0f;
constexpr float kShopNameRoom = 400.0f;
constexpr float kHalfHeight = 48.0f;

class MacroNamesDrawnTest : public DrawnScreenTest, public ::testing::WithParamInterface<std::pair<int, int>>
{
protected:
    std::pair<int, int> viewSize() const override { return GetParam(); }
};

ember::Label* laidOut(const std::string& text, const std::string& font, float size, const ember::Size& box)
{
    ember::Label* label = ember::Label::createWithTTF(text, font, size, box);
    if (label) label->getContentSize();
    return label;
}

// The letter that starts the label's second line follows a blank.
bool breaksAtAWordsEnd(ember::Label* label, const std::string& text)
{
    std::u16string letters;
    ember::StringUtils::UTF8ToUTF16(text, letters);
    const auto& laid = label->getLettersInfo();
    for (std::size_t i = 1; i < laid.size() && i < letters.size(); ++i)
        if (laid[i].valid && laid[i].lineIndex == 1) return letters[i - 1] == u' ';
    return true;
}

TEST_P(MacroNamesDrawnTest, EachNameIsOneLineInTheShopAndAtMostTwoInAHalf)
{
    GameData* game = GameData::getInstance();
    const LanguageSetup own{game->language, "", game->fontPath, game->labelOffsetY};
    std::vector<std::int32_t> codes = game->conditionCodes;
    codes.insert(codes.end(), {2001, 2002, 2003, 2004});
    for (const ember::LanguageType device :
         {ember::LanguageType::ENGLISH, ember::LanguageType::KOREAN, ember::LanguageType::JAPANESE}) {
        const LanguageSetup setup = languageSetupFor(device);
        game->language = setup.language;
        game->fontPath = setup.fontPath;
        const TextStyle half = macroLabelStyle();
        for (const std::int32_t code : codes) {
            const std::string name = getMacroName(code);
            SCOPED_TRACE(std::to_string(code) + " \"" + name + "\" in language " + std::to_string(setup.language));
            EXPECT_EQ(name.find('\n'), std::string::npos) << "a line break written into the name";

            ember::Label* shop = laidOut(name, setup.fontPath, kShopNameFontSize, ember::Size::ZERO);
            ASSERT_NE(shop, nullptr);
            EXPECT_EQ(shop->getStringNumLines(), 1);
            EXPECT_LE(shop->getContentSize().width, kShopNameRoom);

            ember::Label* bar = laidOut(name, setup.fontPath, half.fontSize, half.box);
            ASSERT_NE(bar, nullptr);
            EXPECT_LE(bar->getStringNumLines(), 2);
            EXPECT_LE(bar->getStringNumLines() * bar->getLineHeight(), kHalfHeight);
            if (setup.language == kLanguageKorean && bar->getStringNumLines() == 2) {
                EXPECT_TRUE(breaksAtAWordsEnd(bar, name)) << "broken inside a word";
            }
        }
    }
    game->language = own.language;
    game->fontPath = own.fontPath;
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, MacroNamesDrawnTest,
                         ::testing::Values(std::pair{960, 640}, std::pair{1280, 720}, std::pair{900, 1200},
                                           std::pair{2560, 1080}));

} // namespace
