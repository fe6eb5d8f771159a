// Helpers of the sprite, sheet and animation tests: textures of a given
// size, PNG pages and property-list sheets in a temp resource folder, and a
// tear-down that leaves no caches, director or pooled objects behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include <png.h>

#include "ember/2d/Animation.h"
#include "ember/2d/Director.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/TempDir.h"
#include "ember/renderer/Texture2D.h"
#include "support/HeadlessGL.h"
#include "support/SolidPixels.h"

namespace ember::test {

// A texture of width x height pixels whose pixels are never read.
inline Texture2D* makeTexture(int width, int height)
{
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture->initWithData(nullptr, 0, PixelFormat::RGBA8888, width, height,
                               Size(float(width), float(height)))) {
        texture->release();
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

// width x height RGBA pixels (top row first) as a PNG file.
inline bool writePNG(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// A page of one colour.
inline bool writeSolidPNG(const std::string& path, int width, int height, std::uint8_t r, std::uint8_t g,
                          std::uint8_t b, std::uint8_t a = 255)
{
    return writePNG(path, width, height, solidPixels(width, height, r, g, b, a));
}

// Resources resolve under a fresh temp folder; everything made is dropped
// at the end.
class SpriteResourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string reason;
        if (!useSharedGLContext(&reason)) GTEST_SKIP() << reason;
        ASSERT_FALSE(dir.path().empty());
        FileUtils::getInstance()->setDefaultResourceRootPath(dir.path() + "/");
        FileUtils::getInstance()->setSearchPaths({});
        FileUtils::getInstance()->purgeCachedEntries();
    }
    void TearDown() override
    {
        PoolManager::getInstance()->getCurrentPool()->clear();
        SpriteFrameCache::destroyInstance();
        AnimationCache::destroyInstance();
        Director::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // Writes the sheet as a property list under the resource folder.
    bool writeSheet(const std::string& name, ValueMap sheet)
    {
        return FileUtils::getInstance()->writeValueMapToFile(sheet, dir.file(name));
    }

    TempDir dir;
};

} // namespace ember::test
