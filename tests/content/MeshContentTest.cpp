// What the battle draws only where it shows: each frame mesh holds every
// point where linear filtering reads a visible pixel of its picture, so it
// draws what the frame's rectangle drew; and the battle grounds repeat along
// the step at which the battle lays their copies, so the copies meet
// without a seam.
#include "ContentTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

#include "ember/2d/PolygonInfo.h"
#include "ember/2d/SpriteFrame.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/Image.h"

namespace ember::content {
namespace {

using MeshTest = ContentTest;

// Samples a quarter pixel apart.
constexpr int kSamplesPerPixel = 4;

struct Picture
{
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;

    int alpha(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return rgba[(size_t(y) * width + x) * 4 + 3];
    }
};

Picture readPicture(const std::string& path)
{
    Picture picture;
    Image* image = new Image();
    if (image->initWithImageFile(path) && image->getRenderFormat() == PixelFormat::RGBA8888) {
        picture.width = image->getWidth();
        picture.height = image->getHeight();
        picture.rgba.assign(image->getData(), image->getData() + image->getDataLen());
    }
    image->release();
    return picture;
}

// Samples of the frame's rectangle (page pixels) that read a visible pixel
// and lie outside every triangle of its mesh.
int uncoveredSamples(const Picture& page, const SpriteFrame& frame)
{
    const Rect rect = frame.getRectInPixels();
    const int x0 = int(rect.getMinX()), y0 = int(rect.getMinY());
    const int columns = int(rect.size.width) * kSamplesPerPixel, rows = int(rect.size.height) * kSamplesPerPixel;
    std::vector<bool> inside(size_t(columns) * rows, false);
    const auto& triangles = frame.getPolygonInfo().triangles;
    auto pagePoint = [&](int index) {
        const Tex2F& uv = triangles.verts[index].texCoords;
        return Vec2(uv.u * float(page.width), uv.v * float(page.height));
    };
    for (int t = 0; t + 2 < triangles.indexCount; t += 3) {
        const Vec2 a = pagePoint(triangles.indices[t]), b = pagePoint(triangles.indices[t + 1]),
                   c = pagePoint(triangles.indices[t + 2]);
        auto side = [](const Vec2& p, const Vec2& q, float x, float y) {
            return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
        };
        const int u0 = std::max(0, int(std::floor((std::min({a.x, b.x, c.x}) - x0) * kSamplesPerPixel)));
        const int u1 = std::min(columns - 1, int(std::ceil((std::max({a.x, b.x, c.x}) - x0) * kSamplesPerPixel)));
        const int v0 = std::max(0, int(std::floor((std::min({a.y, b.y, c.y}) - y0) * kSamplesPerPixel)));
        const int v1 = std::min(rows - 1, int(std::ceil((std::max({a.y, b.y, c.y}) - y0) * kSamplesPerPixel)));
        for (int v = v0; v <= v1; ++v) {
            for (int u = u0; u <= u1; ++u) {
                const float x = x0 + (u + 0.5f) / kSamplesPerPixel, y = y0 + (v + 0.5f) / kSamplesPerPixel;
                const float d1 = side(a, b, x, y), d2 = side(b, c, x, y), d3 = side(c, a, x, y);
                const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
                if (!(negative && positive)) inside[size_t(v) * columns + u] = true;
            }
        }
    }
    int uncovered = 0;
    for (int v = 0; v < rows; ++v) {
        for (int u = 0; u < columns; ++u) {
            if (inside[size_t(v) * columns + u]) continue;
            // Filtering at (x, y) reads the pixels whose centres lie within
            // one pixel of it.
            const float x = x0 + (u + 0.5f) / kSamplesPerPixel - 0.5f, y = y0 + (v + 0.5f) / kSamplesPerPixel - 0.5f;
            const int px = int(std::floor(x)), py = int(std::floor(y));
            const bool reads = page.alpha(px, py) || page.alpha(px + 1, py) || page.alpha(px, py + 1) ||
                               page.alpha(px + 1, py + 1);
            uncovered += reads;
        }
    }
    return uncovered;
}

// Samples of the frame's untrimmed picture (a quarter pixel apart, where
// its mesh's points lie) strictly inside two triangles of its mesh.
int overlappingSamples(const SpriteFrame& frame)
{
    const auto& triangles = frame.getPolygonInfo().triangles;
    const Size size = frame.getOriginalSize();
    const int columns = int(size.width) * kSamplesPerPixel, rows = int(size.height) * kSamplesPerPixel;
    std::vector<int> inside(size_t(columns) * rows, 0);
    auto point = [&](int index) { return triangles.verts[index].vertices; };
    for (int t = 0; t + 2 < triangles.indexCount; t += 3) {
        const Vertex3F a = point(triangles.indices[t]), b = point(triangles.indices[t + 1]),
                       c = point(triangles.indices[t + 2]);
        auto side = [](const Vertex3F& p, const Vertex3F& q, float x, float y) {
            return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
        };
        for (int v = 0; v < rows; ++v) {
            for (int u = 0; u < columns; ++u) {
                const float x = (u + 0.5f) / kSamplesPerPixel, y = (v + 0.5f) / kSamplesPerPixel;
                const float d1 = side(a, b, x, y), d2 = side(b, c, x, y), d3 = side(c, a, x, y);
                if ((d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0)) ++inside[size_t(v) * columns + u];
            }
        }
    }
    return int(std::count_if(inside.begin(), inside.end(), [](int n) { return n > 1; }));
}

TEST_F(MeshTest, EveryMeshHoldsEveryPointThatReadsAVisiblePixel)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // The effect grids' frame lists.
    std::vector<std::pair<std::string, std::vector<std::string>>> lists;
    for (const GridSheet& grid : expected().grids) {
        const std::string stem = grid.path.substr(0, grid.path.size() - 4);
        std::vector<std::string> names;
        for (int i = 0; i < grid.frames; ++i) {
            char name[160];
            std::snprintf(name, sizeof name, "%s_%02d.png", stem.c_str(), i);
            names.push_back(name);
        }
        lists.emplace_back(stem, names);
    }

    std::map<std::string, int> meshes;
    for (const auto& [stem, names] : lists) {
        cache->addSpriteFramesWithFile(stem + ".plist");
        Picture page;
        for (const std::string& name : names) {
            SpriteFrame* frame = cache->getSpriteFrameByName(name);
            ASSERT_NE(frame, nullptr) << name;
            if (!frame->hasPolygonInfo()) continue;
            ++meshes[stem];
            if (page.rgba.empty()) page = readPicture(frame->getTexture()->getPath());
            ASSERT_FALSE(page.rgba.empty()) << name;
            EXPECT_EQ(uncoveredSamples(page, *frame), 0) << name;
        }
        cache->removeSpriteFrames();
        textures()->removeAllTextures();
    }
    // The two effects that covered the most of a busy battle: every target
    // line and most hit sparks draw through meshes.
    EXPECT_EQ(meshes["effect/targetLineEff"], 16);
    EXPECT_GE(meshes["effect/hitEffect"], 8);
}

// The sheet format reads polygon points as whole numbers, so the generator
// writes them so (each moved outwards, which the test above holds to); and
// no two triangles of a mesh lie over one pixel, which a blend would lay
// twice.
TEST_F(MeshTest, MeshPointsAreWholePixelsAndTrianglesDoNotOverlap)
{
    FileUtils* files = FileUtils::getInstance();
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    int polygons = 0;
    for (const GridSheet& grid : expected().grids) {
        const std::string sheetName = grid.path.substr(0, grid.path.size() - 4) + ".plist";
        const ValueMap sheet = files->getValueMapFromFile(files->fullPathForFilename(sheetName));
        const auto frames = sheet.find("frames");
        ASSERT_NE(frames, sheet.end()) << sheetName;
        for (const auto& [name, entry] : frames->second.asValueMap()) {
            const ValueMap& frame = entry.asValueMap();
            if (!frame.count("vertices")) continue;
            ++polygons;
            for (const char* key : {"vertices", "verticesUV"}) {
                const auto text = frame.find(key);
                ASSERT_NE(text, frame.end()) << name;
                std::istringstream numbers(text->second.asString());
                std::string piece;
                while (numbers >> piece)
                    EXPECT_EQ(piece.find_first_not_of("-0123456789"), std::string::npos) << name << ' ' << key << ": " << piece;
            }
        }

        cache->addSpriteFramesWithFile(sheetName);
        for (const auto& [name, entry] : frames->second.asValueMap()) {
            SpriteFrame* frame = cache->getSpriteFrameByName(name);
            ASSERT_NE(frame, nullptr) << name;
            if (frame->hasPolygonInfo()) {
                EXPECT_EQ(overlappingSamples(*frame), 0) << name;
            }
        }
        cache->removeSpriteFrames();
        textures()->removeAllTextures();
    }
    EXPECT_GT(polygons, 20);
}

// The battle lays a ground's copies 718 right and 358 up of each other; the
// lower copies show only what the one over them leaves bare, so where they
// meet the two show the same ground.
TEST_F(MeshTest, BattleGroundsRepeatWhereTheBattleLaysTheirCopies)
{
    constexpr int kRight = 718, kUp = 358;
    int grounds = 0;
    for (const std::string& path : expected().images) {
        if (!path.starts_with("map/map_")) continue;
        ++grounds;
        Image* image = new Image();
        ASSERT_TRUE(image->initWithImageFile(path)) << path;
        const int width = image->getWidth(), height = image->getHeight();
        const int channels = image->getRenderFormat() == PixelFormat::RGBA8888 ? 4 : 3;
        const unsigned char* pixels = image->getData();
        int most = 0;
        // Rows from the top: the copy up and right starts kUp rows higher.
        for (int y = kUp; y < height; ++y) {
            for (int x = 0; x + kRight < width; ++x) {
                const unsigned char* here = pixels + (size_t(y) * width + x) * channels;
                const unsigned char* there = pixels + (size_t(y - kUp) * width + x + kRight) * channels;
                for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int(here[c]) - int(there[c])));
            }
        }
        EXPECT_LE(most, 1) << path;
        image->release();
    }
    EXPECT_EQ(grounds, 15);
}

} // namespace
} // namespace ember::content
