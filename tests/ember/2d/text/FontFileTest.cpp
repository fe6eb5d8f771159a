// A font's file replaced while the font is in use, as a package upgrade or
// the game's content install replaces it (a new file renamed over the old
// one): the font keeps drawing from the bytes it was made from.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TextTestSupport.h"
#include "ember/2d/text/FontFreeType.h"

namespace ember {
namespace {

class FontFileTest : public test::LatinFontTest
{
protected:
    static FontFreeType* open(const std::string& file)
    {
        return FontFreeType::create(file, 24.0f, GlyphCollection::DYNAMIC, "", false, 0);
    }
};

TEST_F(FontFileTest, AFontReplacedByRenameWhileInUseDrawsFromTheBytesItWasMadeFrom)
{
    const std::filesystem::path installed = scratch / "fonts" / "game.ttf";
    std::filesystem::create_directories(installed.parent_path());
    std::filesystem::copy_file(font, installed);
    FontFreeType* inUse = open(installed.string());
    ASSERT_NE(inUse, nullptr);
    FontFreeType::GlyphBitmap drawn;
    ASSERT_TRUE(inUse->getGlyphBitmap('A', drawn));

    // The new file is no font at all, and far shorter than the old one.
    const std::string replacement = writeFile("fonts/game.ttf.new", std::string(512, '\x7f'));
    std::filesystem::rename(replacement, installed);
    ASSERT_EQ(std::filesystem::file_size(installed), 512u);

    // Glyphs not drawn before read parts of the old file never read yet.
    FontFreeType* original = open(font);
    ASSERT_NE(original, nullptr);
    for (const unsigned int code : {0x67u, 0x51u, 0xDFu, 0x416u, 0x20ACu}) {
        SCOPED_TRACE(code);
        FontFreeType::GlyphBitmap expected;
        ASSERT_TRUE(original->getGlyphBitmap(code, expected));
        EXPECT_TRUE(inUse->getGlyphBitmap(code, drawn));
        EXPECT_EQ(drawn.pixels, expected.pixels);
        EXPECT_EQ(drawn.xAdvance, expected.xAdvance);
    }
    original->release();
    inUse->release();

    // Made again, the font reads the file now there: not a font.
    EXPECT_EQ(open(installed.string()), nullptr);
}

} // namespace
} // namespace ember
