// The label node: creation, the dirty cycle, letters, fonts that fail, the
// font-atlas events and the effects' bookkeeping.
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "ember/2d/DrawNode.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/text/FontAtlas.h"
#include "ember/2d/text/Label.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/TextureAtlas.h"

namespace ember {
namespace {

// Checks the state a label keeps, without reading pixels. Setters such as setString mark the
// content dirty, and updateContent, or a getter that needs the layout, lays it out again; the
// tests call updateContent themselves instead of running frames. Shrinking can mark the label
// dirty again, so those tests repeat the call until it settles. Labels come from the fixture's
// Latin font or from a solid character map, which shows how the two kinds differ in effects and
// programs.
class LabelTest : public test::LatinFontTest
{
protected:
    Label* ttf(const std::string& text, float size = 20.0f) { return Label::createWithTTF(text, font, size); }
    // 160 x 120 in cells of 10 x 20 makes 16 columns and 6 rows: 96 characters, from the blank
    // (32) to 127.
    Label* charMap() { return Label::createWithCharMap(test::solidTexture(160, 120), 10, 20, ' '); }
    // Finds the name by comparing the label's program with the cached one under each name, so it
    // recognises only programs shared through the cache. The result is empty when the label has no
    // program or uses none of those listed.
    static std::string programName(Label* label)
    {
        GLProgram* program = label->getGLProgram();
        for (const char* name : {GLProgram::SHADER_NAME_LABEL_NORMAL, GLProgram::SHADER_NAME_LABEL_OUTLINE,
                                 GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL,
                                 GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW,
                                 GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR,
                                 GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP})
            if (program && GLProgramCache::getInstance()->getGLProgram(name) == program) return name;
        return {};
    }
};

TEST_F(LabelTest, SetStringRaisesDirtyOnlyForANewText)
{
    Label* label = ttf("Hello");
    label->updateContent();
    EXPECT_FALSE(label->isContentDirty());
    label->setString("Hello");
    EXPECT_FALSE(label->isContentDirty());
    label->setString("World");
    EXPECT_TRUE(label->isContentDirty());
    EXPECT_EQ(label->getStringLength(), 5);
    // Asking for the size lays out the pending text, which is why the flag is down on the next
    // line without a call to updateContent.
    EXPECT_GT(label->getContentSize().width, 0.0f);
    EXPECT_FALSE(label->isContentDirty());

    // Invalid UTF-8 keeps the previous UTF-16 text.
    label->setString("bad \xff");
    // The UTF-8 string is stored as given even so, and from here on the two forms of the text
    // disagree.
    EXPECT_EQ(label->getString(), "bad \xff");
    EXPECT_EQ(label->getUTF16String(), u"World");

    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size::ZERO);
}

TEST_F(LabelTest, FontsThatFailLeaveAnEmptySystemFontLabel)
{
    // A file that is not there gives null, while one that exists but cannot be read as a font, as
    // below, still gives a label.
    EXPECT_EQ(Label::createWithTTF("x", (scratch / "missing.ttf").string(), 12.0f), nullptr);

    const std::string broken = writeFile("broken.ttf", "not a font at all");
    Label* label = Label::createWithTTF("x", broken, 12.0f);
    ASSERT_NE(label, nullptr);
    // The label has fallen back to a system font: it keeps the requested size of 12 but loses its
    // text. A pointer that is not null therefore does not prove that the font was loaded.
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_EQ(label->getSystemFontName(), "Helvetica");
    EXPECT_EQ(label->getSystemFontSize(), 12.0f);
    EXPECT_EQ(label->getString(), "");

    // Cells without width cannot divide the texture into columns, so creation is refused.
    Label* zeroCells = Label::createWithCharMap(test::solidTexture(16, 16), 0, 8, '0');
    EXPECT_EQ(zeroCells, nullptr);
}

TEST_F(LabelTest, DescriptionAppendsTheText)
{
    Label* label = charMap();
    label->setTag(3);
    label->setString("ab");
    // The text follows the closing bracket and nothing comes after it.
    EXPECT_EQ(label->getDescription(), "<Label | Tag = 3, Label = >ab");
}

TEST_F(LabelTest, LettersAreMadeOnceAndOnlyForDrawableCharacters)
{
    Label* label = ttf("A\nB");
    Sprite* first = label->getLetter(0);
    ASSERT_NE(first, nullptr);
    // The second request returns the same sprite, so changes made to a letter stay with it.
    EXPECT_EQ(label->getLetter(0), first);
    EXPECT_EQ(label->getLetter(1), nullptr); // the newline
    EXPECT_EQ(label->getLetter(3), nullptr); // beyond the text
    EXPECT_EQ(first->getParent(), label);

    // The text of a system font label is a single texture, so there are no letters to hand out.
    Label* system = Label::createWithSystemFont("abc", "DejaVu Sans", 12.0f);
    EXPECT_EQ(system->getLetter(0), nullptr);

    // A shorter text drops the letters beyond it.
    label->getLetter(2);
    // Letters 0 and 2 have sprites at this point. Only the first is still within the new text,
    // which leaves one child after the layout.
    label->setString("A");
    label->updateContent();
    EXPECT_EQ(label->getChildrenCount(), 1u);
}

TEST_F(LabelTest, AtlasEventsOnlyTouchTheLabelsOwnAtlas)
{
    Label* label = ttf("Hi");
    Label* other = ttf("Ho", 30.0f);
    label->updateContent();
    other->updateContent();
    FontAtlas* own = label->getFontAtlas();
    // Held for the length of the test: the events may make the label let go of its atlas, and the
    // pointer is still needed as their argument.
    own->retain();
    EventDispatcher* dispatcher = director->getEventDispatcher();

    // The event carries the atlas it concerns and reaches both labels. The second label's size of
    // 30 gives it an atlas of its own; with a shared one this check could not tell the labels
    // apart.
    dispatcher->dispatchCustomEvent(FontAtlas::EVENT_PURGE_TEXTURES, other->getFontAtlas());
    EXPECT_EQ(label->getBatchNodes().size(), 1u);
    EXPECT_TRUE(other->getBatchNodes().empty());

    dispatcher->dispatchCustomEvent(FontAtlas::EVENT_PURGE_TEXTURES, own);
    EXPECT_TRUE(label->getBatchNodes().empty());
    dispatcher->dispatchCustomEvent(FontAtlas::EVENT_RESET_TEXTURES, own);
    ASSERT_NE(label->getFontAtlas(), nullptr);
    // The reset gives the label a font atlas again, but its batch nodes are checked only after the
    // next layout.
    label->updateContent();
    EXPECT_EQ(label->getBatchNodes().size(), 1u);
    own->release();
}

TEST_F(LabelTest, ProgramsFollowTheEffect)
{
    Label* label = ttf("Hi");
    EXPECT_EQ(programName(label), GLProgram::SHADER_NAME_LABEL_NORMAL);
    label->enableOutline(Color4B::RED, 2);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::OUTLINE);
    // The outline size is part of the font configuration, so a new size means another atlas; the
    // colour is not, as the second call shows.
    EXPECT_EQ(label->getTTFConfig().outlineSize, 2);
    EXPECT_EQ(programName(label), GLProgram::SHADER_NAME_LABEL_OUTLINE);
    // The same size only changes the colour.
    FontAtlas* outlined = label->getFontAtlas();
    label->enableOutline(Color4B::BLUE, 2);
    EXPECT_EQ(label->getFontAtlas(), outlined);
    EXPECT_EQ(label->getEffectColor(), Color4F(0, 0, 1, 1));

    label->enableGlow(Color4B::YELLOW);
    EXPECT_TRUE(label->getTTFConfig().distanceFieldEnabled);
    // Glow works on a distance field font and takes the outline's place, so the outline size goes
    // back to 0.
    EXPECT_EQ(label->getTTFConfig().outlineSize, 0);
    EXPECT_EQ(programName(label), GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW);
    label->disableEffect(LabelEffect::GLOW);
    // Turning the glow off does not bring the plain font back: the distance field stays, and with
    // it the matching program.
    EXPECT_EQ(programName(label), GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL);

    Label* digits = charMap();
    EXPECT_EQ(programName(digits), GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    digits->enableGlow(Color4B::YELLOW);
    // A character map ignores the glow, but it does take a shadow, which moves it to another
    // program.
    EXPECT_EQ(digits->getLabelEffectType(), LabelEffect::NORMAL);
    digits->enableShadow();
    EXPECT_EQ(programName(digits), GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
}

TEST_F(LabelTest, EffectBookkeeping)
{
    Label* label = ttf("Hi");
    label->enableOutline(Color4B::RED, 0);
    // An outline of size 0 counts as no effect at all.
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);
    EXPECT_EQ(label->getTTFConfig().outlineSize, 0);

    label->setAdditionalKerning(3.0f);
    // Bold is not on yet, so nothing may be taken off the kerning of 3.
    label->disableEffects();
    EXPECT_FLOAT_EQ(label->getAdditionalKerning(), 3.0f);
    // Bold is made of a shadow and one extra point of kerning: 3 becomes 4, and disabling it takes
    // back exactly that point.
    label->enableBold();
    EXPECT_TRUE(label->isShadowEnabled());
    EXPECT_FLOAT_EQ(label->getAdditionalKerning(), 4.0f);
    label->disableEffect(LabelEffect::BOLD);
    EXPECT_FALSE(label->isShadowEnabled());
    EXPECT_FLOAT_EQ(label->getAdditionalKerning(), 3.0f);

    label->enableItalics();
    EXPECT_FLOAT_EQ(label->getRotationSkewX(), 12.0f);
    label->enableStrikethrough();
    // The strikethrough is drawn by the same child node as an underline, so removing the effects
    // has to remove the child too.
    ASSERT_NE(label->getUnderlineNode(), nullptr);
    EXPECT_TRUE(label->isStrikethrough());
    label->disableEffects();
    EXPECT_FLOAT_EQ(label->getRotationSkewX(), 0.0f);
    EXPECT_EQ(label->getUnderlineNode(), nullptr);
    EXPECT_EQ(label->getChildrenCount(), 0u);
}

TEST_F(LabelTest, ShrinkStepsTheFontDownUntilTheTextFits)
{
    Label* label = ttf("Shrink me", 30.0f);
    label->setOverflow(Label::Overflow::SHRINK);
    label->setDimensions(200, 20);
    // A layout that changes the font size marks the label dirty again, so one call may not be
    // enough.
    label->updateContent();
    while (label->isContentDirty()) label->updateContent();
    const float size = label->getTTFConfig().fontSize;
    EXPECT_LT(size, 30.0f);
    EXPECT_EQ(size, static_cast<float>(static_cast<int>(size))); // whole steps
    EXPECT_LE(label->getTextDesiredHeight(), 20.0f);
    // One point more would not have fitted.
    Label* bigger = ttf("Shrink me", size + 1.0f);
    // This label has no box, so it reports the height the text would need at that size.
    bigger->updateContent();
    EXPECT_GT(bigger->getTextDesiredHeight(), 20.0f);
}

// A text far too long for a tiny box: no size makes it fit.
const char* const kTextThatNeverFits =
    "A fairly long text that goes on and on, far too long for the tiny box it is given here";

TEST_F(LabelTest, ShrinkGoesDownToSizeZeroAndKeepsTheTextAndFont)
{
    for (bool wrap : {false, true}) {
        SCOPED_TRACE(wrap ? "wrapped" : "one line");
        Label* label = ttf(kTextThatNeverFits, 30.0f);
        label->setOverflow(Label::Overflow::SHRINK);
        label->enableWrap(wrap);
        label->setDimensions(6, 6);
        // The limit of four rounds keeps a label that never settles from hanging the run.
        for (int frame = 0; frame < 4 && label->isContentDirty(); ++frame) label->updateContent();
        // Size 0 must not be taken for a font that failed: the label keeps its type, text and font
        // file, and its atlas still has a usable line height.
        EXPECT_EQ(label->getLabelType(), Label::LabelType::TTF);
        EXPECT_EQ(label->getString(), kTextThatNeverFits);
        EXPECT_EQ(label->getTTFConfig().fontFilePath, font);
        EXPECT_EQ(label->getTTFConfig().fontSize, 0.0f);
        ASSERT_NE(label->getFontAtlas(), nullptr);
        EXPECT_GT(label->getFontAtlas()->getLineHeight(), 0.0f);

        // A box with room brings the size back.
        label->setDimensions(400, 100);
        for (int frame = 0; frame < 4 && label->isContentDirty(); ++frame) label->updateContent();
        EXPECT_EQ(label->getLabelType(), Label::LabelType::TTF);
        // Shrinking is not final: with room again the size rises from 0, and the text grows wider
        // than the old box.
        EXPECT_GT(label->getTTFConfig().fontSize, 1.0f);
        EXPECT_GT(label->getContentSize().width, 6.0f);
    }
}

TEST_F(LabelTest, AShrinkThatCanGoNoSmallerHidesWhatSticksOutAndFinishes)
{
    // Even at size 0 the line sticks out of its box: on the right when left
    // aligned, on both sides, its first letter included, when centred. The
    // letters that lie in the box are drawn, in the label's colour and
    // opacity, and the layout is done.
    for (TextHAlignment alignment : {TextHAlignment::LEFT, TextHAlignment::CENTER}) {
        SCOPED_TRACE(alignment == TextHAlignment::LEFT ? "left" : "centre");
        Label* label = ttf(kTextThatNeverFits, 30.0f);
        label->setOverflow(Label::Overflow::SHRINK);
        label->enableWrap(false);
        label->setAlignment(alignment, TextVAlignment::TOP);
        label->setDimensions(6, 6);
        label->setColor(Color3B(255, 0, 0));
        label->setOpacity(128);
        for (int frame = 0; frame < 4 && label->isContentDirty(); ++frame) label->updateContent();
        EXPECT_FALSE(label->isContentDirty()) << "laid out once the font can get no smaller";
        EXPECT_EQ(label->getTTFConfig().fontSize, 0.0f);

        ASSERT_EQ(label->getBatchNodes().size(), 1u);
        TextureAtlas* quads = label->getBatchNodes().at(0)->getTextureAtlas();
        // With no quads at all the loop below would pass without checking anything.
        ASSERT_GT(quads->getTotalQuads(), 0);
        const float boxWidth = label->getContentSize().width;
        for (ssize_t i = 0; i < quads->getTotalQuads(); ++i) {
            const V3F_C4B_T2F_Quad& quad = quads->getQuads()[i];
            // A letter is kept or hidden by its middle, not its edges. In a box 6 wide, one from 5
            // to 6.8 has its middle at 5.9 and stays, while one from 5.5 to 7 has it at 6.25 and
            // goes.
            const float middle = (quad.tl.vertices.x + quad.tr.vertices.x) / 2.0f;
            EXPECT_GE(middle, 0.0f) << i;
            EXPECT_LE(middle, boxWidth) << i;
            for (const V3F_C4B_T2F* corner : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) {
                EXPECT_EQ(corner->colors.a, 128) << i;
                EXPECT_EQ(corner->colors.g, 0) << i;
                EXPECT_EQ(corner->colors.b, 0) << i;
            }
        }
    }
}

TEST_F(LabelTest, CJKBreaksBetweenAnyTwoCharacters)
{
    const std::string cjk = test::cjkFont();
    if (cjk.empty()) GTEST_SKIP() << "no Noto CJK font installed";
    Label* label = Label::createWithTTF("\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4\xe6\x97\xa5\xe6\x9c\xac", cjk, 20.0f,
                                        Size(50, 0));
    ASSERT_NE(label, nullptr);
    label->updateContent();
    const auto& letters = label->getLettersInfo();
    ASSERT_EQ(letters.size(), 5u);
    // Twenty-point ideographs: two to a 50-point line.
    for (size_t i = 0; i < letters.size(); ++i) {
        EXPECT_TRUE(letters[i].valid);
        EXPECT_EQ(letters[i].lineIndex, static_cast<int>(i / 2)) << i;
    }
}

} // namespace
} // namespace ember
