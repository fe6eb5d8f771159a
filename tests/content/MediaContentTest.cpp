// Whole pictures, effect grids and particle files load; everything the game
// loads fits the memory budget printed here.
#include "ContentTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ember/2d/ParticleSystemQuad.h"
#include "ember/2d/SpriteFrame.h"
#include "ember/platform/Image.h"
#include "ember/renderer/Texture2D.h"

namespace ember::content {
namespace {

using MediaTest = ContentTest;

size_t bytesOf(const Texture2D* texture)
{
    return size_t(texture->getPixelsWide()) * size_t(texture->getPixelsHigh()) * texture->getBitsPerPixel() / 8;
}

TEST_F(MediaTest, SourcesListEveryPictureKind)
{
    // Pictures of fixed names, 15 battle grounds and 195 equipment icons;
    // 22 effect grids; 33 particle effects.
    size_t icons = 0, grounds = 0;
    for (const std::string& path : expected().images) {
        icons += path.starts_with("item/item_") && path.find("item_con") == std::string::npos &&
                 path != "item/item_shadow.png" && path != "item/item_lock.png" && path != "item/item_pack.png";
        grounds += path.starts_with("map/map_");
    }
    EXPECT_EQ(icons, 195u);
    EXPECT_EQ(grounds, 15u);
    EXPECT_EQ(expected().grids.size(), 22u);
    EXPECT_EQ(expected().particles.size(), 33u);
}

TEST_F(MediaTest, EveryPictureLoads)
{
    for (const std::string& path : expected().images) {
        Texture2D* texture = textures()->addImage(path);
        ASSERT_NE(texture, nullptr) << path;
        EXPECT_GT(texture->getPixelsWide(), 0) << path;
    }
}

TEST_F(MediaTest, GridSheetsHoldEveryCellTheirEffectsRead)
{
    for (const GridSheet& grid : expected().grids) {
        Texture2D* texture = textures()->addImage(grid.path);
        ASSERT_NE(texture, nullptr) << grid.path;
        const int rows = (grid.frames + grid.perRow - 1) / grid.perRow;
        EXPECT_GE(texture->getPixelsWide(), grid.cell * grid.perRow) << grid.path;
        EXPECT_GE(texture->getPixelsHigh(), grid.cell * rows) << grid.path;
    }
}

// Each cell's frame holds every texel the cell shows (and sits within the
// cell), so an effect drawn from the frames looks as drawn from the cells.
TEST_F(MediaTest, GridFrameListsTrimOnlyWhatNoCellShows)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    for (const GridSheet& grid : expected().grids) {
        const std::string stem = grid.path.substr(0, grid.path.size() - 4);
        cache->addSpriteFramesWithFile(stem + ".plist");
        Image* image = new Image();
        ASSERT_TRUE(image->initWithImageFile(grid.path)) << grid.path;
        ASSERT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888) << grid.path;
        const unsigned char* pixels = image->getData();
        const int width = image->getWidth();
        for (int i = 0; i < grid.frames; ++i) {
            char name[160];
            std::snprintf(name, sizeof name, "%s_%02d.png", stem.c_str(), i);
            SpriteFrame* frame = cache->getSpriteFrameByName(name);
            ASSERT_NE(frame, nullptr) << name;
            EXPECT_EQ(frame->getOriginalSizeInPixels(), Size(float(grid.cell), float(grid.cell))) << name;
            const Rect cell(float(i % grid.perRow * grid.cell), float(i / grid.perRow * grid.cell), float(grid.cell),
                            float(grid.cell));
            const Rect rect = frame->getRectInPixels();
            EXPECT_TRUE(cell.containsPoint(rect.origin) &&
                        cell.containsPoint(Vec2(rect.getMaxX(), rect.getMaxY())))
                << name << " outside its cell";
            int shownOutside = 0;
            for (int y = int(cell.getMinY()); y < int(cell.getMaxY()); ++y) {
                for (int x = int(cell.getMinX()); x < int(cell.getMaxX()); ++x) {
                    const bool inside = x >= rect.getMinX() && x < rect.getMaxX() && y >= rect.getMinY() &&
                                        y < rect.getMaxY();
                    shownOutside += !inside && pixels[(size_t(y) * width + x) * 4 + 3] != 0;
                }
            }
            EXPECT_EQ(shownOutside, 0) << name;
        }
        image->release();
    }
}

// A fire ends in nothing inside each of its cells: a clear margin all
// round (no tongue cut by the cell's edge), and its weight changes from row
// to row gradually (no tongue ending in a flat cut at its foot).
TEST_F(MediaTest, FireCellsFadeOutInsideTheirCells)
{
    int sheets = 0;
    for (const GridSheet& grid : expected().grids) {
        if (grid.kind != "flames") continue;
        ++sheets;
        Image* image = new Image();
        ASSERT_TRUE(image->initWithImageFile(grid.path)) << grid.path;
        ASSERT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888) << grid.path;
        const unsigned char* pixels = image->getData();
        const int width = image->getWidth();
        const int margin = std::max(2, grid.cell / 32);
        for (int i = 0; i < grid.frames; ++i) {
            const int left = i % grid.perRow * grid.cell, top = i / grid.perRow * grid.cell;
            std::vector<long> rows(size_t(grid.cell), 0);
            int onMargin = 0;
            for (int y = 0; y < grid.cell; ++y) {
                for (int x = 0; x < grid.cell; ++x) {
                    const int alpha = pixels[(size_t(top + y) * width + size_t(left + x)) * 4 + 3];
                    rows[size_t(y)] += alpha;
                    const bool margined = std::min({x, y, grid.cell - 1 - x, grid.cell - 1 - y}) < margin;
                    onMargin += margined && alpha != 0;
                }
            }
            EXPECT_EQ(onMargin, 0) << grid.path << " cell " << i << " reaches its edge";
            const long heaviest = *std::max_element(rows.begin(), rows.end());
            long steepest = 0;
            for (size_t y = 1; y < rows.size(); ++y) steepest = std::max(steepest, std::labs(rows[y] - rows[y - 1]));
            EXPECT_LE(steepest * 4, heaviest) << grid.path << " cell " << i << " ends in a flat cut";
        }
        image->release();
    }
    EXPECT_GT(sheets, 0) << "no fire sheet in art/effects.txt";
}

// Opaque pictures come without an alpha channel, so the game draws them
// without blending: the battle grounds above all.
TEST_F(MediaTest, BattleGroundsLoadWithoutAlpha)
{
    for (const std::string& path : expected().images) {
        if (!path.starts_with("map/map_")) continue;
        Texture2D* texture = textures()->addImage(path);
        ASSERT_NE(texture, nullptr) << path;
        EXPECT_FALSE(texture->hasAlpha()) << path;
    }
}

TEST_F(MediaTest, EveryParticleFileLoadsWithItsTexture)
{
    for (const std::string& path : expected().particles) {
        ParticleSystemQuad* system = ParticleSystemQuad::create(path);
        ASSERT_NE(system, nullptr) << path;
        EXPECT_GT(system->getTotalParticles(), 0) << path;
        EXPECT_NE(system->getTexture(), nullptr) << path << ": texture missing";
        // Stopped effects are removed a second later: particles live about that long.
        EXPECT_LE(system->getLife() + system->getLifeVar(), 2.5f) << path;
    }
}

// Every page and picture at once, in the formats they load in: a ceiling
// no screen reaches (a screen loads a fraction of it).
TEST_F(MediaTest, EverythingLoadsWithinTheMemoryBudget)
{
    constexpr size_t kBudget = size_t(400) << 20;
    size_t total = 0, sheets = 0, units = 0;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    for (const auto& [path, frames] : expected().sheets) {
        cache->addSpriteFramesWithFile(path + ".plist");
        SpriteFrame* frame = cache->getSpriteFrameByName(frames.front());
        ASSERT_NE(frame, nullptr) << path;
        const size_t bytes = bytesOf(frame->getTexture());
        sheets += bytes;
        if (path.starts_with("unit/")) units += bytes;
    }
    size_t pictures = 0;
    for (const std::string& path : expected().images) pictures += bytesOf(textures()->addImage(path));
    for (const GridSheet& grid : expected().grids) pictures += bytesOf(textures()->addImage(grid.path));
    total = sheets + pictures;
    std::printf("[ memory ] sheets %.1f MB (units %.1f MB), pictures and grids %.1f MB, all %.1f MB of %.0f MB\n",
                sheets / 1048576.0, units / 1048576.0, pictures / 1048576.0, total / 1048576.0, kBudget / 1048576.0);
    RecordProperty("texture_bytes", std::to_string(total));
    EXPECT_LE(total, kBudget);
}

} // namespace
} // namespace ember::content
