// Fonts and fixtures for the text tests: Latin and CJK fonts from the
// system's packages (found through fontconfig, never shipped with the
// tests), a director drawing into the shared offscreen surface, and small
// glyph images made on the spot.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/HeadlessScene.h"
#include "ember/2d/Scene.h"
#include "ember/2d/text/FontAtlasCache.h"
#include "ember/2d/text/FontFNT.h"
#include "ember/2d/text/FontFreeType.h"
#include "ember/platform/linux/SystemFontLinux.h"
#include "ember/platform/PixelFormat.h"
#include "ember/renderer/Texture2D.h"

namespace ember::test {

inline std::string fontFile(const char* family)
{
    const std::string path = system_font::findFontFile(family);
    return std::filesystem::exists(path) ? path : std::string();
}
inline std::string latinFont()
{
    return fontFile("DejaVu Sans");
}
inline std::string cjkFont()
{
    return fontFile("Noto Sans CJK JP");
}
// The face the game's number font is made from, where installed; else the
// Latin test font.
inline std::string numberFont()
{
    const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf";
    return std::filesystem::is_regular_file(path) ? path : latinFont();
}

// The drawing fixture with the font caches emptied after each test, so no
// atlas outlives the GL objects of its test.
class TextSceneTest : public DrawSceneTest
{
protected:
    explicit TextSceneTest(int size = kDrawSurfaceSize) : DrawSceneTest(size), surfaceSize(size) {}

    void SetUp() override
    {
        DrawSceneTest::SetUp();
        if (IsSkipped()) return;
        scratch = std::filesystem::temp_directory_path() /
                  ("ember-text-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(scratch);
    }
    void TearDown() override
    {
        if (!scratch.empty()) std::filesystem::remove_all(scratch);
        DrawSceneTest::TearDown();
    }

    std::string writeFile(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path path = scratch / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    // Draws `scene` once and answers the pixel at (x, y).
    Rgb drawAndRead(Scene* scene, int x, int y)
    {
        director->runWithScene(scene);
        director->mainLoop();
        return pixel(x, y);
    }

    // How many pixels of the surface are brighter than `threshold` in the
    // channel chosen.
    int countBright(int channel, int threshold, int x0, int y0, int x1, int y1) const
    {
        const std::vector<uint8_t> rgba = view->readPixels(x0, y0, x1 - x0, y1 - y0);
        int count = 0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            if (rgba[i + static_cast<size_t>(channel)] > threshold) ++count;
        return count;
    }

    // How many pixels of the surface satisfy `test` (r, g, b).
    template <typename Test>
    int countPixels(Test test) const
    {
        const std::vector<uint8_t> rgba = view->readPixels(0, 0, surfaceSize, surfaceSize);
        int count = 0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            if (test(rgba[i], rgba[i + 1], rgba[i + 2])) ++count;
        return count;
    }

    std::filesystem::path scratch;
    int surfaceSize;
};

// An uncompressed 32-bit TGA image (top-left origin), for page images.
inline std::string tgaImage(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(width & 0xFF);
    bytes[13] = static_cast<char>(width >> 8);
    bytes[14] = static_cast<char>(height & 0xFF);
    bytes[15] = static_cast<char>(height >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28;
    for (int i = 0; i < width * height; ++i) bytes += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r), static_cast<char>(a)};
    return bytes;
}

// The drawing fixture with the Latin test font found (skipped without it).
class LatinFontTest : public TextSceneTest
{
protected:
    explicit LatinFontTest(int size = kDrawSurfaceSize) : TextSceneTest(size) {}

    void SetUp() override
    {
        TextSceneTest::SetUp();
        if (IsSkipped()) return;
        font = latinFont();
        if (font.empty()) GTEST_SKIP() << "no DejaVu Sans font installed";
    }
    std::string font;
};

// An RGBA texture of `width` x `height` whose pixels are all `value`.
inline Texture2D* solidTexture(int width, int height, uint8_t value = 255)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, value);
    auto* texture = new Texture2D();
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), PixelFormat::RGBA8888, width, height,
                          Size(static_cast<float>(width), static_cast<float>(height)));
    texture->autorelease();
    return texture;
}

} // namespace ember::test
