// Sprite sheets: each parses with its page, every frame the game names is
// in it, and each screen finds its frames in the sheets it loads itself.
#include "ContentTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "ember/2d/SpriteFrame.h"
#include "ember/platform/Image.h"
#include "ember/renderer/Texture2D.h"

namespace ember::content {
namespace {

using SheetTest = ContentTest;

// The manifest of the game's content: sheet counts by kind.
TEST_F(SheetTest, SourcesListEverySheetTheGameLoads)
{
    int units = 0, interface = 0, captions = 0, effects = 0;
    for (const auto& [path, frames] : expected().sheets) {
        if (path.starts_with("unit/")) ++units;
        else if (path.starts_with("local/")) ++captions;
        else if (path.starts_with("effect/")) ++effects;
        else ++interface;
    }
    // 71 classes, two machines, the turret, the summoned dragon, list mode;
    // 15 interface sheets and the two portrait sheets; three languages; the
    // battle's marks.
    EXPECT_EQ(units, 76);
    EXPECT_EQ(interface, 17);
    EXPECT_EQ(captions, 3);
    EXPECT_EQ(effects, 1);
}

TEST_F(SheetTest, EverySheetHoldsItsFramesWithinItsPages)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    for (const auto& [path, frames] : expected().sheets) {
        cache->removeSpriteFrames();
        ASSERT_FALSE(frames.empty()) << path;
        cache->addSpriteFramesWithFile(path + ".plist");
        EXPECT_EQ(cache->getSpriteFrameCount(), std::set<std::string>(frames.begin(), frames.end()).size())
            << path << ": frames beyond or short of its list";
        for (const std::string& name : frames) {
            SpriteFrame* frame = cache->getSpriteFrameByName(name);
            ASSERT_NE(frame, nullptr) << path << " lacks " << name;
            Texture2D* page = frame->getTexture();
            ASSERT_NE(page, nullptr);
            EXPECT_LE(page->getPixelsWide(), 4096) << path;
            EXPECT_LE(page->getPixelsHigh(), 4096) << path;
            const Rect& r = frame->getRectInPixels();
            EXPECT_LE(r.getMaxX(), page->getPixelsWide()) << name;
            EXPECT_LE(r.getMaxY(), page->getPixelsHigh()) << name;
        }
        textures()->removeAllTextures();
    }
}

// A sheet too large for one texture made in one frame comes in pages: the
// world map's at most 2048 x 1664 (13 MiB), the map itself filling one; the
// formation's at most 2048 x 1348 (10.5 MiB), its bag stencil and backdrop
// side by side on one. Every frame is still found by its name.
TEST_F(SheetTest, LargeSheetsComeInPagesOfACappedSize)
{
    struct Case
    {
        const char* sheet;
        int maxWidth, maxHeight;
    } cases[] = {
        {"ui/worldMap", 2048, 1664},
        {"ui/formation", 2048, 1348},
    };
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        cache->removeSpriteFrames();
        cache->addSpriteFramesWithFile(std::string(c.sheet) + ".plist");
        std::set<Texture2D*> pages;
        for (const std::string& name : expected().sheets.at(c.sheet)) {
            SpriteFrame* frame = cache->getSpriteFrameByName(name);
            EXPECT_NE(frame, nullptr) << name;
            if (frame) pages.insert(frame->getTexture());
        }
        EXPECT_GT(pages.size(), 1u);
        for (Texture2D* page : pages) {
            EXPECT_LE(page->getPixelsWide(), c.maxWidth) << page->getPath();
            EXPECT_LE(page->getPixelsHigh(), c.maxHeight) << page->getPath();
        }
        textures()->removeAllTextures();
    }
}

TEST_F(SheetTest, UnitSheetsLoadInFourBitsPerChannel)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    for (const char* sheet : {"unit/soldier_blue-hd", "unit/meteorDragon", "unit/unit_simpleAni-hd"}) {
        cache->removeSpriteFrames();
        cache->addSpriteFramesWithFile(std::string(sheet) + ".plist");
        SpriteFrame* frame = cache->getSpriteFrameByName(expected().sheets.at(sheet).front());
        ASSERT_NE(frame, nullptr) << sheet;
        EXPECT_EQ(frame->getTexture()->getPixelFormat(), PixelFormat::RGBA4444) << sheet;
    }
}

TEST_F(SheetTest, EachScreenFindsItsFramesInItsOwnSet)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    std::string largest;
    size_t largestBytes = 0;
    for (const auto& [screen, sheets] : expected().screens) {
        // As after the loading screen's purge: only this screen's sheets.
        cache->removeSpriteFrames();
        for (const std::string& sheet : sheets) cache->addSpriteFramesWithFile(sheet + ".plist");
        for (const std::string& sheet : sheets) {
            ASSERT_TRUE(expected().sheets.count(sheet)) << screen << " loads the unknown sheet " << sheet;
            for (const std::string& name : expected().sheets.at(sheet))
                EXPECT_NE(cache->getSpriteFrameByName(name), nullptr) << screen << ": " << name;
        }
        const std::string base = screen.substr(0, screen.find('@'));
        if (const auto uses = expected().uses.find(base); uses != expected().uses.end()) {
            for (const std::string& name : uses->second)
                EXPECT_NE(cache->getSpriteFrameByName(name), nullptr) << screen << " uses " << name;
        }
        std::set<Texture2D*> pages;
        // Every page: a sheet may be cut into several.
        for (const std::string& sheet : sheets)
            for (const std::string& name : expected().sheets.at(sheet))
                if (SpriteFrame* frame = cache->getSpriteFrameByName(name)) pages.insert(frame->getTexture());
        size_t bytes = 0;
        for (Texture2D* page : pages)
            bytes += size_t(page->getPixelsWide()) * size_t(page->getPixelsHigh()) * page->getBitsPerPixel() / 8;
        if (bytes > largestBytes) {
            largestBytes = bytes;
            largest = screen;
        }
        textures()->removeAllTextures();
    }
    std::printf("[ memory ] the largest screen set, %s, loads %.1f MB of sheets\n", largest.c_str(),
                largestBytes / 1048576.0);
}

// The words the battle, the arena and a level gained show as pictures are
// in the player's language: each is drawn into every language's caption
// sheet, the same size in each, with its own words (not the English
// picture), and in no shared sheet, which would show one language to all.
TEST_F(SheetTest, WordsShownAsPicturesArePicturedInEveryLanguage)
{
    const char* const words[] = {"notice_clear.png",  "notice_wipeOut.png",    "notice_win.png",
                                 "notice_lose.png",   "notice_next.png",       "arena_winSpr.png",
                                 "arena_loseSpr.png", "arena_rankSpr.png",     "arena_friendlySpr.png",
                                 "arena_rankingSpr.png", "arena_loading.png",     "msg_success.png",
                                 "msg_fail.png",      "msg_miss.png",          "msg_headShot.png",
                                 "msg_instantDeath.png", "msg_sorry.png",      "msg_criticalSpr.png",
                                 "summon_fairy.png",  "summon_shiba.png",      "summon_kirin.png",
                                 "summon_dragon.png", "levelUpSpr.png"};
    const auto listed = [](const std::string& sheet, const std::string& frame) {
        const std::vector<std::string>& frames = expected().sheets.at(sheet);
        return std::find(frames.begin(), frames.end(), frame) != frames.end();
    };
    // A frame's pixels and its untrimmed size, in one language's sheet.
    struct Picture
    {
        Size size;
        std::vector<unsigned char> pixels;
    };
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    const auto picture = [&](const std::string& language, const std::string& name) {
        cache->removeSpriteFrames();
        cache->addSpriteFramesWithFile("local/" + language + "/btnTitle.plist");
        Picture shown;
        SpriteFrame* frame = cache->getSpriteFrameByName(name);
        Image* page = new Image();
        if (frame && page->initWithImageFile("local/" + language + "/btnTitle.png")) {
            shown.size = frame->getOriginalSizeInPixels();
            const Rect r = frame->getRectInPixels();
            const int w = int(frame->isRotated() ? r.size.height : r.size.width);
            const int h = int(frame->isRotated() ? r.size.width : r.size.height);
            for (int y = int(r.getMinY()); y < int(r.getMinY()) + h; ++y) {
                const unsigned char* row = page->getData() + (size_t(y) * page->getWidth() + size_t(r.getMinX())) * 4;
                shown.pixels.insert(shown.pixels.end(), row, row + size_t(w) * 4);
            }
        }
        page->release();
        return shown;
    };
    for (const std::string name : words) {
        for (const auto& [sheet, frames] : expected().sheets) {
            if (!sheet.starts_with("local/")) {
                EXPECT_FALSE(listed(sheet, name)) << name << " in " << sheet;
            }
        }
        const Picture english = picture("en", name);
        ASSERT_FALSE(english.pixels.empty()) << name;
        for (const char* language : {"ko", "jp"}) {
            EXPECT_TRUE(listed(std::string("local/") + language + "/btnTitle", name)) << name << " " << language;
            const Picture own = picture(language, name);
            EXPECT_EQ(own.size, english.size) << name << " " << language;
            EXPECT_NE(own.pixels, english.pixels) << name << " shows the English words in " << language;
        }
        textures()->removeAllTextures();
    }
}

TEST_F(SheetTest, CaptionSheetResolvesWithADoubleSlash)
{
    // One screen builds the path with an empty part between two slashes.
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("local/en//btnTitle.plist");
    EXPECT_NE(cache->getSpriteFrameByName("local_confirm.png"), nullptr);
}

} // namespace
} // namespace ember::content
