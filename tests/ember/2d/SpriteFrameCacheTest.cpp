// Sprite sheets written as property lists into a temp resource folder and
// loaded through the sprite-frame cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "SpriteTestSupport.h"

#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteFrame.h"
#include "ember/renderer/TextureCache.h"

namespace ember {
namespace {

// Writes sprite sheets as property lists, loads them through the shared SpriteFrameCache and
// checks the frames, pages and log lines that result. SetUp() makes two solid pages in the "ui"
// folder; a test builds a sheet with sheet(), writes it with writeSheet(), loads it with
// addSpriteFramesWithFile() and looks its frames up by name. The cache keeps its frames from one
// load to the next, keeps the first frame of a name and does not read a loaded sheet again. Tests
// that load many sheets therefore empty it between cases and give each sheet a name of its own.
class SpriteFrameCacheTest : public test::SpriteResourceTest
{
protected:
    void SetUp() override
    {
        SpriteResourceTest::SetUp();
        // The base may have skipped the test, which does not end this function by itself.
        if (IsSkipped()) return;
        std::filesystem::create_directories(dir.file("ui"));
        // The two pages differ in width, 64 and 128, so a test can tell from a frame's texture
        // which page it was cut from.
        ASSERT_TRUE(test::writeSolidPNG(dir.file("ui/menu.png"), 64, 64, 255, 0, 0));
        ASSERT_TRUE(test::writeSolidPNG(dir.file("ui/menu-hd.png"), 128, 128, 0, 255, 0));
        cache = SpriteFrameCache::getInstance();
    }

    // Pages default to ui/menu.png.
    static ValueMap sheet(int format, ValueMap frames, ValueMap metadataExtra = {{"textureFileName", "menu.png"}})
    {
        // Metadata given by the caller replaces the default as a whole: passing an empty map
        // yields a sheet that names no page. The format is set last and so wins over one given
        // there. The maps are taken by value, so moving them leaves the caller's own untouched.
        ValueMap metadata = std::move(metadataExtra);
        metadata["format"] = format;
        return ValueMap{{"frames", Value(std::move(frames))}, {"metadata", Value(std::move(metadata))}};
    }

    SpriteFrameCache* cache = nullptr;
};

// One sheet format with a frame written in its keys and the values the cache must read from them.
struct FormatCase
{
    const char* what;
    int format;
    ValueMap frame;
    Rect rectInPixels;
    bool rotated;
    Vec2 offset;
    Size originalSize;
};

TEST_F(SpriteFrameCacheTest, EachFormatReadsItsKeys)
{
    // The inputs are chosen to show which key counts. In format 0 an original width of -64 comes
    // out as 64. In format 3 the size {99,99} of the texture rectangle is passed over for the
    // sprite size, giving (5, 6, 12, 14).
    const FormatCase cases[] = {
        {"format 0",
         0,
         {{"x", 1}, {"y", 2}, {"width", 30}, {"height", 40}, {"offsetX", 1.5f}, {"offsetY", -2},
          {"originalWidth", -64}, {"originalHeight", 48}},
         {1, 2, 30, 40},
         false,
         {1.5f, -2},
         {64, 48}},
        // Format 1 ignores "rotated".
        {"format 1",
         1,
         {{"frame", "{{10,20},{30,40}}"}, {"offset", "{2,3}"}, {"sourceSize", "{34,46}"}, {"rotated", true}},
         {10, 20, 30, 40},
         false,
         {2, 3},
         {34, 46}},
        {"format 2, rotated",
         2,
         {{"frame", "{{10,20},{30,40}}"}, {"offset", "{0,0}"}, {"sourceSize", "{30,40}"}, {"rotated", true}},
         {10, 20, 30, 40},
         true,
         {0, 0},
         {30, 40}},
        // The size comes from "spriteSize", only the origin from "textureRect".
        {"format 3",
         3,
         {{"spriteSize", "{12,14}"}, {"spriteOffset", "{-1,1}"}, {"spriteSourceSize", "{16,16}"},
          {"textureRect", "{{5,6},{99,99}}"}, {"textureRotated", false}},
         {5, 6, 12, 14},
         false,
         {-1, 1},
         {16, 16}},
    };
    // The frame has the same name in every sheet, so the cache is emptied before each load;
    // otherwise the first case's frame would stay. A fresh sheet name keeps the sheet from
    // counting as loaded already.
    int index = 0;
    for (const FormatCase& c : cases) {
        const std::string name = "sheet" + std::to_string(index++) + ".plist";
        ASSERT_TRUE(writeSheet("ui/" + name, sheet(c.format, {{"f.png", Value(c.frame)}},
                                                   {{"textureFileName", "menu.png"}})));
        cache->removeSpriteFrames();
        cache->addSpriteFramesWithFile("ui/" + name);
        SpriteFrame* frame = cache->getSpriteFrameByName("f.png");
        ASSERT_NE(frame, nullptr) << c.what;
        EXPECT_EQ(frame->getRectInPixels(), c.rectInPixels) << c.what;
        EXPECT_EQ(frame->isRotated(), c.rotated) << c.what;
        EXPECT_EQ(frame->getOffsetInPixels(), c.offset) << c.what;
        EXPECT_EQ(frame->getOriginalSizeInPixels(), c.originalSize) << c.what;
        EXPECT_EQ(frame->getTexture()->getPixelsWide(), 64) << c.what;
    }
}

TEST_F(SpriteFrameCacheTest, PageNameComesFromTheSheet)
{
    const ValueMap frame{{"frame", "{{0,0},{8,8}}"}, {"offset", "{0,0}"}, {"sourceSize", "{8,8}"}};
    // Without "textureFileName": the sheet's name with ".png".
    ASSERT_TRUE(writeSheet("ui/menu.plist", sheet(2, {{"a.png", Value(frame)}}, {})));
    // With it: relative to the sheet's folder.
    ASSERT_TRUE(writeSheet("ui/other.plist", sheet(2, {{"b.png", Value(frame)}}, {{"textureFileName", "menu-hd.png"}})));
    cache->addSpriteFramesWithFile("ui/menu.plist");
    cache->addSpriteFramesWithFile("ui/other.plist");
    ASSERT_NE(cache->getSpriteFrameByName("a.png"), nullptr);
    ASSERT_NE(cache->getSpriteFrameByName("b.png"), nullptr);
    // The first sheet names no page, so "ui/menu.plist" leads to "ui/menu.png", 64 wide. The
    // second names "menu-hd.png", found beside it, 128 wide.
    EXPECT_EQ(cache->getSpriteFrameByName("a.png")->getTexture()->getPixelsWide(), 64);
    EXPECT_EQ(cache->getSpriteFrameByName("b.png")->getTexture()->getPixelsWide(), 128);
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("ui/menu.plist"));

    // A sprite made by frame name shows it.
    Sprite* sprite = Sprite::createWithSpriteFrameName("b.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(8, 8));
}

TEST_F(SpriteFrameCacheTest, FramesNamingTheirOwnPagesAreCutFromThem)
{
    // A sheet cut into two pages: frames naming a page are cut from it, a
    // frame naming none from the sheet's page; a page that cannot be
    // loaded loses only its own frames.
    ASSERT_TRUE(test::writeSolidPNG(dir.file("ui/map-2.png"), 32, 16, 0, 0, 255));
    auto frame = [](const char* rect, const char* page) {
        ValueMap entry{{"frame", rect}, {"offset", "{0,0}"}, {"sourceSize", "{8,8}"}};
        if (page) entry["textureFileName"] = page;
        return Value(entry);
    };
    // Three frames name pages of their own and one does not. "map-3.png" is never written, so the
    // frame on it is the one that has to be lost.
    ASSERT_TRUE(writeSheet("ui/map.plist", sheet(2, {{"first.png", frame("{{0,0},{8,8}}", "menu.png")},
                                                     {"second.png", frame("{{16,4},{8,8}}", "map-2.png")},
                                                     {"sheets.png", frame("{{8,0},{8,8}}", nullptr)},
                                                     {"lost.png", frame("{{0,0},{8,8}}", "map-3.png")}},
                                                  {{"textureFileName", "menu-hd.png"}})));
    // The cache logs to standard output, so the capture has to begin before the load and end right
    // after it.
    testing::internal::CaptureStdout();
    cache->addSpriteFramesWithFile("ui/map.plist");
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("map-3.png\" of a sprite sheet cannot be loaded"), std::string::npos) << output;

    struct Expected
    {
        const char* name;
        int pageWidth;
        Rect rect;
    };
    // The widths 64, 32 and 128 belong to three different pages, so each one proves where its
    // frame was cut.
    for (const Expected& e : {Expected{"first.png", 64, {0, 0, 8, 8}}, Expected{"second.png", 32, {16, 4, 8, 8}},
                              Expected{"sheets.png", 128, {8, 0, 8, 8}}}) {
        SpriteFrame* found = cache->getSpriteFrameByName(e.name);
        ASSERT_NE(found, nullptr) << e.name;
        EXPECT_EQ(found->getTexture()->getPixelsWide(), e.pageWidth) << e.name;
        EXPECT_EQ(found->getRectInPixels(), e.rect) << e.name;
    }
    EXPECT_EQ(cache->getSpriteFrameByName("lost.png"), nullptr);
    // The paths are worked out from the sheet alone, so "map-3.png" is listed although it cannot
    // be loaded. Each has the sheet's folder in front, and the list is sorted: "menu-hd.png" comes
    // before "menu.png" because '-' sorts before '.'.
    EXPECT_EQ(SpriteFrameCache::sheetTexturePaths("ui/map.plist", FileUtils::getInstance()->getValueMapFromFile(
                                                                      dir.file("ui/map.plist"))),
              (std::vector<std::string>{"ui/map-2.png", "ui/map-3.png", "ui/menu-hd.png", "ui/menu.png"}));

    // Every frame on a page of its own: the sheet's page is none of them.
    ASSERT_TRUE(writeSheet("ui/paged.plist", sheet(2, {{"p.png", frame("{{0,0},{8,8}}", "map-2.png")}},
                                                   {{"textureFileName", "nothing.png"}})));
    // No frame falls back on "nothing.png", so it is not listed and nobody needs to look for it.
    EXPECT_EQ(SpriteFrameCache::sheetTexturePaths("ui/paged.plist", FileUtils::getInstance()->getValueMapFromFile(
                                                                         dir.file("ui/paged.plist"))),
              (std::vector<std::string>{"ui/map-2.png"}));
}

TEST_F(SpriteFrameCacheTest, SheetsLoadOnceAndAgainAfterUnusedFramesGo)
{
    auto frame = [](const char* rect) {
        return Value(ValueMap{{"frame", rect}, {"offset", "{0,0}"}, {"sourceSize", "{8,8}"}});
    };
    ASSERT_TRUE(writeSheet("ui/menu.plist", sheet(2, {{"a.png", frame("{{0,0},{8,8}}")}, {"b.png", frame("{{8,0},{8,8}}")}})));
    ASSERT_TRUE(writeSheet("ui/second.plist", sheet(2, {{"a.png", frame("{{16,0},{8,8}}")}}, {{"textureFileName", "menu.png"}})));

    cache->addSpriteFramesWithFile("ui/menu.plist");
    EXPECT_EQ(cache->getSpriteFrameCount(), 2u);
    SpriteFrame* first = cache->getSpriteFrameByName("a.png");
    // The frame of the sheet loaded first stays.
    cache->addSpriteFramesWithFile("ui/second.plist");
    // Both sheets have an "a.png". The same object must come back, still at x = 0 and not at the
    // second sheet's 16.
    EXPECT_EQ(cache->getSpriteFrameByName("a.png"), first);
    EXPECT_EQ(first->getRectInPixels().origin.x, 0);

    // Loaded already: a changed file is not read again.
    ASSERT_TRUE(writeSheet("ui/menu.plist", sheet(2, {{"c.png", frame("{{0,8},{8,8}}")}})));
    cache->addSpriteFramesWithFile("ui/menu.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("c.png"), nullptr);

    // Frames in use stay; the rest go, and every sheet loads again.
    Sprite* holder = Sprite::createWithSpriteFrameName("a.png");
    ASSERT_NE(holder, nullptr);
    // The sprite must outlive the clearing of the pool below, because it is what keeps "a.png" in
    // use. The release at the end gives this reference back.
    holder->retain();
    // As at the end of a frame: only owners hold references.
    PoolManager::getInstance()->getCurrentPool()->clear();
    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(cache->getSpriteFrameByName("a.png"), first);
    EXPECT_EQ(cache->getSpriteFrameByName("b.png"), nullptr);
    // Once frames are dropped, the sheet no longer counts as loaded. Without that, the next load
    // would be passed over and the dropped frames could not come back.
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("ui/menu.plist"));
    cache->addSpriteFramesWithFile("ui/menu.plist");
    EXPECT_NE(cache->getSpriteFrameByName("c.png"), nullptr);
    // The sheet now holds only "c.png"; the frame kept through the sprite is neither replaced nor
    // removed by the new load.
    EXPECT_EQ(cache->getSpriteFrameByName("a.png"), first);
    holder->release();
}

TEST_F(SpriteFrameCacheTest, Format3AliasesAnchorAndPolygon)
{
    const ValueMap frame{{"spriteSize", "{10,10}"},
                         {"spriteOffset", "{0,0}"},
                         {"spriteSourceSize", "{10,10}"},
                         {"textureRect", "{{0,0},{10,10}}"},
                         {"textureRotated", false},
                         {"aliases", Value(ValueVector{Value("a"), Value("b")})},
                         {"anchor", "{0.25,0.75}"},
                         {"vertices", "0 0 10 0 0 10"},
                         {"verticesUV", "0 0 16 0 0 32"},
                         // Two spaces make an empty entry, read as 0.
                         {"triangles", "2  1"}};
    // The page size in the metadata is what the polygon's texture points are divided by: 16 / 64
    // gives 0.25 and 32 / 64 gives 0.5.
    ASSERT_TRUE(writeSheet("ui/menu.plist", sheet(3, {{"poly.png", Value(frame)}}, {{"size", "{64,64}"}, {"textureFileName", "menu.png"}})));
    cache->addSpriteFramesWithFile("ui/menu.plist");

    SpriteFrame* poly = cache->getSpriteFrameByName("poly.png");
    ASSERT_NE(poly, nullptr);
    // An alias leads to the same frame object, not to a copy.
    EXPECT_EQ(cache->getSpriteFrameByName("a"), poly);
    EXPECT_EQ(cache->getSpriteFrameByName("b"), poly);
    ASSERT_TRUE(poly->hasAnchorPoint());
    EXPECT_EQ(poly->getAnchorPoint(), Vec2(0.25f, 0.75f));

    ASSERT_TRUE(poly->hasPolygonInfo());
    const auto& triangles = poly->getPolygonInfo().triangles;
    ASSERT_EQ(triangles.vertCount, 3);
    ASSERT_EQ(triangles.indexCount, 3);
    // "2  1" splits into "2", an empty entry and "1", hence the indices 2, 0, 1.
    EXPECT_EQ(triangles.indices[0], 2);
    EXPECT_EQ(triangles.indices[1], 0);
    EXPECT_EQ(triangles.indices[2], 1);
    // y turns upwards inside the untrimmed picture; UVs are page fractions.
    EXPECT_EQ(triangles.verts[2].vertices.y, 0.0f);
    // The sheet has y downwards from the top of a picture 10 high, so its 0 becomes 10 and its 10
    // becomes 0.
    EXPECT_EQ(triangles.verts[0].vertices.y, 10.0f);
    EXPECT_EQ(triangles.verts[1].texCoords.u, 0.25f);
    EXPECT_EQ(triangles.verts[2].texCoords.v, 0.5f);

    Sprite* sprite = Sprite::createWithSpriteFrameName("a");
    ASSERT_NE(sprite, nullptr);
    // The frame's polygon and anchor carry over to a sprite made from it, here by way of an alias.
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::POLYGON);
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.25f, 0.75f));
}

// Points are whole numbers, in the picture and in the page alike: each
// entry its leading decimal integer ("7.9" is 7), a piece that is no number
// ("nan", "inf") 0.
TEST_F(SpriteFrameCacheTest, PolygonPointsAreReadAsWholeNumbers)
{
    // The pairs read as (0, 0), (10, 0) and (7, 9) in the picture, and as (0, 0), (16, 0) and (0,
    // 24) in the page. Fractions are cut off, not rounded: 9.75 gives 9.
    const ValueMap frame{{"spriteSize", "{10,10}"},
                         {"spriteOffset", "{0,0}"},
                         {"spriteSourceSize", "{10,10}"},
                         {"textureRect", "{{0,0},{10,10}}"},
                         {"textureRotated", false},
                         {"vertices", "0.5 0 10 0.25 7.9 9.75"},
                         {"verticesUV", "0.5 nan 16.9 0.5 inf 24.25"},
                         {"triangles", "0 1 2"}};
    ASSERT_TRUE(writeSheet("ui/menu.plist", sheet(3, {{"poly.png", Value(frame)}}, {{"size", "{64,64}"}, {"textureFileName", "menu.png"}})));
    cache->addSpriteFramesWithFile("ui/menu.plist");
    SpriteFrame* poly = cache->getSpriteFrameByName("poly.png");
    ASSERT_NE(poly, nullptr);
    ASSERT_TRUE(poly->hasPolygonInfo());
    const auto& triangles = poly->getPolygonInfo().triangles;
    ASSERT_EQ(triangles.vertCount, 3);
    // y turns upwards inside the untrimmed picture of height 10.
    EXPECT_EQ(triangles.verts[0].vertices.x, 0.0f);
    EXPECT_EQ(triangles.verts[0].vertices.y, 10.0f);
    EXPECT_EQ(triangles.verts[1].vertices.x, 10.0f);
    EXPECT_EQ(triangles.verts[1].vertices.y, 10.0f);
    EXPECT_EQ(triangles.verts[2].vertices.x, 7.0f);
    // 9 down from the top of a picture 10 high is 1 up from its bottom.
    EXPECT_EQ(triangles.verts[2].vertices.y, 1.0f);
    EXPECT_EQ(triangles.verts[0].texCoords.u, 0.0f);
    EXPECT_EQ(triangles.verts[0].texCoords.v, 0.0f);
    EXPECT_EQ(triangles.verts[1].texCoords.u, 16.0f / 64);
    EXPECT_EQ(triangles.verts[1].texCoords.v, 0.0f);
    EXPECT_EQ(triangles.verts[2].texCoords.u, 0.0f);
    EXPECT_EQ(triangles.verts[2].texCoords.v, 24.0f / 64);
}

TEST_F(SpriteFrameCacheTest, PixelFormatAppliesToThePageOnly)
{
    const ValueMap frame{{"frame", "{{0,0},{8,8}}"}, {"offset", "{0,0}"}, {"sourceSize", "{8,8}"}};
    ASSERT_TRUE(writeSheet("ui/menu.plist", sheet(2, {{"a.png", Value(frame)}}, {{"pixelFormat", "RGBA4444"}, {"textureFileName", "menu.png"}})));
    // The director sets the default when it starts.
    Director::getInstance();
    // Read after the director has started and before the load, so that a default left changed by
    // the sheet shows up below.
    const PixelFormat before = Texture2D::getDefaultAlphaPixelFormat();
    cache->addSpriteFramesWithFile("ui/menu.plist");
    ASSERT_NE(cache->getSpriteFrameByName("a.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("a.png")->getTexture()->getPixelFormat(), PixelFormat::RGBA4444);
    // The sheet's format must reach its own page without becoming the default for textures loaded
    // later.
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), before);
}

// Optional values a frame lacks or garbles read as 0, and a polygon that does
// not fit is left off: the frame is still there for the screens, which do not
// check for missing sprites. The sheet says so in one log line.
TEST_F(SpriteFrameCacheTest, MissingOrMalformedValuesReadAsZero)
{
    const ValueMap good2{{"frame", "{{1,2},{8,9}}"}, {"offset", "{3,4}"}, {"sourceSize", "{10,11}"},
                         {"rotated", false}};
    // Both helpers change a copy, so the good frame stays whole for the other cases.
    auto without = [](ValueMap frame, const char* key) {
        frame.erase(key);
        return frame;
    };
    auto with = [](ValueMap frame, const char* key, const char* text) {
        frame[key] = text;
        return frame;
    };
    // A faulty frame and what must be read from it. The rectangle is not listed, because it is
    // well formed throughout and always comes out as (1, 2, 8, 9).
    struct Case
    {
        const char* what;
        int format;
        ValueMap frame;
        Vec2 offset;
        Size originalSize;
        bool polygon;
    };
    const Case cases[] = {
        {"no offset nor rotation flag", 2, without(without(good2, "offset"), "rotated"), Vec2::ZERO, {10, 11}, false},
        {"malformed offset", 2, with(good2, "offset", "3,4"), Vec2::ZERO, {10, 11}, false},
        {"malformed untrimmed size", 2, with(good2, "sourceSize", "{10}"), {3, 4}, Size::ZERO, false},
        {"format 0 without offsets", 0,
         ValueMap{{"x", 1}, {"y", 2}, {"width", 8}, {"height", 9}, {"originalWidth", 10}, {"originalHeight", 11}},
         Vec2::ZERO, {10, 11}, false},
        {"polygon naming a point it lacks", 3,
         ValueMap{{"spriteSize", "{8,9}"}, {"spriteOffset", "{3,4}"}, {"spriteSourceSize", "{10,11}"},
                  {"textureRect", "{{1,2},{8,9}}"}, {"textureRotated", false}, {"vertices", "0 0 4 0 0 4"},
                  {"verticesUV", "0 0 4 0 0 4"}, {"triangles", "0 1 9"}},
         {3, 4}, {10, 11}, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "ui/lenient" + std::to_string(index++) + ".plist";
        // Two frames with the same fault must lead to one log line that counts 2, not to a line
        // for each frame.
        ValueMap frames{{"f.png", Value(c.frame)}, {"g.png", Value(c.frame)}};
        ASSERT_TRUE(writeSheet(name, sheet(c.format, frames, {{"size", "{64,64}"}, {"textureFileName", "menu.png"}})));
        cache->removeSpriteFrames();
        testing::internal::CaptureStdout();
        cache->addSpriteFramesWithFile(name);
        const std::string output = testing::internal::GetCapturedStdout();
        SpriteFrame* frame = cache->getSpriteFrameByName("f.png");
        ASSERT_NE(frame, nullptr);
        EXPECT_NE(cache->getSpriteFrameByName("g.png"), nullptr);
        EXPECT_EQ(frame->getRectInPixels(), Rect(1, 2, 8, 9));
        EXPECT_FALSE(frame->isRotated());
        EXPECT_EQ(frame->getOffsetInPixels(), c.offset);
        EXPECT_EQ(frame->getOriginalSizeInPixels(), c.originalSize);
        EXPECT_EQ(frame->hasPolygonInfo(), c.polygon);
        EXPECT_NE(Sprite::createWithSpriteFrameName("f.png"), nullptr);
        // One line for the sheet, however many frames it concerns.
        std::size_t lines = 0;
        // Counts the log's prefix. Searching on from at + 1 keeps the same occurrence from being
        // found again.
        for (std::size_t at = output.find("SpriteFrameCache:"); at != std::string::npos;
             at = output.find("SpriteFrameCache:", at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u) << output;
        // The format 3 case has good values but a triangle that names point 9 of three, so its
        // line speaks of polygons. The other cases lack values or garble them, and their line
        // speaks of frames.
        EXPECT_NE(output.find(c.polygon || c.format != 3 ? "2 frames with missing" : "2 polygons"), std::string::npos)
            << output;
    }
}

// Frames of no size, or of a negative one, are frames all the same, read
// as their texts give them (a malformed text as 0): their sprites draw
// nothing, or what the rectangle reaches.
TEST_F(SpriteFrameCacheTest, FramesOfNoSizeOrANegativeOneAreAdded)
{
    const ValueMap good2{{"frame", "{{0,0},{8,8}}"}, {"offset", "{0,0}"}, {"sourceSize", "{8,8}"}};
    auto with = [&](const char* text) {
        ValueMap frame = good2;
        frame["frame"] = text;
        return frame;
    };
    const struct
    {
        const char* what;
        int format;
        ValueMap frame;
        Rect rectInPixels;
        // Whether the log must mention missing or malformed values. A size of 0 or below that is
        // written properly is taken as it stands and needs no mention.
        bool readAsZero;
    } cases[] = {
        {"format 0 without a size", 0, ValueMap{{"x", 1}}, Rect(1, 0, 0, 0), true},
        {"a rectangle text that is malformed", 2, with("{{0,0},{8}}"), Rect(0, 0, 0, 0), true},
        {"a rectangle of no height", 2, with("{{0,0},{8,0}}"), Rect(0, 0, 8, 0), false},
        {"a rectangle of negative width", 2, with("{{4,0},{-4,8}}"), Rect(4, 0, -4, 8), false},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "ui/empty" + std::to_string(index++) + ".plist";
        ASSERT_TRUE(writeSheet(name, sheet(c.format, {{"f.png", Value(c.frame)}})));
        cache->removeSpriteFrames();
        testing::internal::CaptureStdout();
        cache->addSpriteFramesWithFile(name);
        const std::string output = testing::internal::GetCapturedStdout();
        SpriteFrame* frame = cache->getSpriteFrameByName("f.png");
        ASSERT_NE(frame, nullptr);
        // A malformed text turns the whole rectangle to 0, not just its broken part, while format
        // 0 keeps the x it was given. A negative width is kept, not turned round.
        EXPECT_EQ(frame->getRectInPixels(), c.rectInPixels);
        EXPECT_NE(Sprite::createWithSpriteFrameName("f.png"), nullptr);
        // That line would mean the frame had been left out, which is for frames that cannot be
        // placed at all.
        EXPECT_EQ(output.find("1 frames that are no dictionary"), std::string::npos) << output;
        // Checked both ways: the line must be there for values read as 0 and must be absent for
        // the others.
        EXPECT_EQ(output.find("1 frames with missing or malformed values") != std::string::npos, c.readAsZero)
            << output;
    }
}

// Sheets that must add no frames, with a log line, and never crash.
struct BadSheetCase
{
    const char* what;
    // Builds the sheet when the case's turn comes. Some of these lambdas hold references to the
    // helpers in the test body, so they may be called only while it runs.
    std::function<ValueMap()> make;
    const char* expectedLog;
};

TEST_F(SpriteFrameCacheTest, SheetsWithNothingToReadAreLoggedAndAddNothing)
{
    // Each case spoils one thing in a frame that is otherwise good, so the log line can be put
    // down to that one fault.
    auto good2 = [] { return ValueMap{{"frame", "{{0,0},{8,8}}"}, {"offset", "{0,0}"}, {"sourceSize", "{8,8}"}}; };
    auto good0 = [] {
        return ValueMap{{"x", 0}, {"y", 0}, {"width", 8}, {"height", 8}, {"offsetX", 0}, {"offsetY", 0},
                        {"originalWidth", 8}, {"originalHeight", 8}};
    };
    const BadSheetCase cases[] = {
        {"no frames",
         [] { return ValueMap{{"metadata", Value(ValueMap{{"format", 2}, {"textureFileName", "menu.png"}})}}; },
         "no \"frames\""},
        {"frames not a dictionary",
         [] {
             return ValueMap{{"frames", "oops"}, {"metadata", Value(ValueMap{{"textureFileName", "menu.png"}})}};
         },
         "no \"frames\""},
        {"frame not a dictionary", [] { return sheet(2, {{"f.png", Value(7)}}); },
         "1 frames that are no dictionary or lie at no finite place"},
        {"an infinite width",
         [&] {
             ValueMap frame = good0();
             // Format 0 gives the width as a number of its own, so an infinite one can be put in
             // directly.
             frame["width"] = std::numeric_limits<float>::infinity();
             return sheet(0, {{"f.png", Value(frame)}});
         },
         "1 frames that are no dictionary or lie at no finite place"},
        {"an offset that is no number",
         [&] {
             ValueMap frame = good0();
             frame["offsetX"] = std::numeric_limits<float>::quiet_NaN();
             return sheet(0, {{"f.png", Value(frame)}});
         },
         "1 frames that are no dictionary or lie at no finite place"},
        {"unsupported format", [&] { return sheet(7, {{"f.png", Value(good2())}}); }, "format 7"},
        {"missing page",
         [&] { return sheet(2, {{"f.png", Value(good2())}}, {{"textureFileName", "nothing.png"}}); },
         "cannot be loaded"},
        {"page outside the resources",
         [&] { return sheet(2, {{"f.png", Value(good2())}}, {{"textureFileName", "../../../etc/passwd"}}); },
         "cannot be loaded"},
    };
    int index = 0;
    for (const BadSheetCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "ui/bad" + std::to_string(index++) + ".plist";
        ASSERT_TRUE(writeSheet(name, c.make()));
        // Emptied first, so that a count of 0 after the load speaks for this sheet alone.
        cache->removeSpriteFrames();
        testing::internal::CaptureStdout();
        cache->addSpriteFramesWithFile(name);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
        // Each case looks for its own words, so a sheet turned down for another reason does not
        // pass.
        EXPECT_NE(output.find(c.expectedLog), std::string::npos) << output;
    }

    // A sheet that is not there, or not a property list.
    testing::internal::CaptureStdout();
    cache->addSpriteFramesWithFile("ui/absent.plist");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot find"), std::string::npos);
    // A PNG under a property list's name: the path is found, but its bytes are no property list,
    // so the count stays at 0.
    ASSERT_TRUE(test::writeSolidPNG(dir.file("ui/garbage.plist"), 2, 2, 0, 0, 0));
    cache->addSpriteFramesWithFile("ui/garbage.plist");
    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
}

} // namespace
} // namespace ember
