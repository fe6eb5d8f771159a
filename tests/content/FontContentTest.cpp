// The three fonts open as the engine opens them (face 0) and hold the
// glyphs of the texts they show.
#include "ContentTestSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace ember::content {
namespace {

TEST(FontContent, EveryFontOpensWithTheGlyphsItShows)
{
    struct Case
    {
        const char* file;
        std::vector<FT_ULong> characters;
    };
    const Case cases[] = {
        {"fonts/NotoSansKR-Medium.otf", {U'A', U'z', U'한', U'글'}},
        {"fonts/NotoSansJP-Medium.otf", {U'A', U'あ', U'カ', U'決'}},
        {"fonts/Trebuchet MS Bold Italic.ttf", {U'0', U'9', U'.', U'/', U'%'}},
    };
    ASSERT_EQ(std::size(cases), fontFiles().size());
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const Case& c : cases) {
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(library, (resourceDir() + "/" + c.file).c_str(), 0, &face), 0) << c.file;
        for (FT_ULong character : c.characters)
            EXPECT_NE(FT_Get_Char_Index(face, character), 0u) << c.file << " lacks U+" << std::hex << character;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

} // namespace
} // namespace ember::content
