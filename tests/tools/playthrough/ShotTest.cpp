/*
 * Checks the picture tests that decide whether a screenshot shows something drawn, along with the
 * cropping, the comparison and the PNG writing of Image. The pictures are made in memory from
 * fixed seeds, so each run sees the same pixels. filled gives a flat background and scene adds a
 * square of noise to it, whose size sets how much of the picture is off the main colour.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "tools/playthrough/Shot.h"

namespace playthrough {
namespace {

constexpr int kSide = 40;

Image filled(uint8_t r, uint8_t g, uint8_t b)
{
    Image image;
    image.width = image.height = kSide;
    for (int i = 0; i < kSide * kSide; ++i) image.rgb.insert(image.rgb.end(), {r, g, b});
    return image;
}

// A dark background with a square of random colours: `share` of the pixels.
Image scene(unsigned seed, double share)
{
    // The square's side is the root of the share: 0.25 gives 20 of 40 pixels, so 400 of 1600, and
    // 0.01 gives 4, so 16. Noise channels run from 100 to 249, well away from the background's 10
    // and 30.
    Image image = filled(10, 10, 30);
    std::mt19937 random(seed);
    const int side = static_cast<int>(kSide * std::sqrt(share));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            for (int c = 0; c < 3; ++c) image.rgb[(size_t(y) * kSide + x) * 3 + c] = uint8_t(100 + random() % 150);
    return image;
}

TEST(ShotTest, DrawsOnlyWithColoursSpreadAndChange)
{
    const Image first = scene(1, 0.25);
    const Image second = scene(2, 0.25);
    Image dithered = first;
    // One channel of one pixel moves by a single level, which must not count as a change.
    dithered.rgb[0] ^= 1;
    Image fewColours = filled(10, 10, 30);
    // A quarter of the pixels leave the background but take just four reds, 200 to 203, so the
    // shot fails on its number of colours and not on their spread.
    for (int i = 0; i < 400; ++i) fewColours.rgb[size_t(i) * 3] = uint8_t(200 + i % 4);

    struct Case
    {
        const char* what;
        const Image& shot;
        const Image* previous;
        bool draws;
        const char* reason;
    };
    const Image flat = filled(0, 0, 0);
    const Image none;
    const Image tiny = scene(3, 0.01);
    const Case cases[] = {
        {"a first shot that draws", first, nullptr, true, ""},
        {"a new screen", second, &first, true, ""},
        {"one flat colour", flat, nullptr, false, "one flat colour"},
        {"few colours", fewColours, nullptr, false, "too few colours"},
        {"almost all one colour", tiny, nullptr, false, "too little off the main colour"},
        {"the previous screen again, dithered", dithered, &first, false, "the same as the previous shot"},
        {"a previous shot of another size", first, &none, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DrawReport report = checkDraws(c.shot, c.previous, DrawThresholds{});
        EXPECT_EQ(report.draws, c.draws) << report.describe();
        EXPECT_EQ(report.reason, c.reason);
    }
    EXPECT_EQ(checkDraws(Image{}, nullptr, DrawThresholds{}).reason, "empty shot");
}

TEST(ShotTest, MeasuresTheShareThatChanged)
{
    const Image first = scene(1, 0.25);
    Image dithered = first;
    dithered.rgb[0] ^= 1;
    Image quarter = first;
    // The first quarter of the bytes is 1200, or 400 pixels, and the step of 3 touches red alone.
    // Adding 128 may wrap around, but the value still ends up 128 away from the old one.
    for (size_t i = 0; i < quarter.rgb.size() / 4; i += 3) quarter.rgb[i] = uint8_t(quarter.rgb[i] + 128);
    EXPECT_DOUBLE_EQ(changedShare(first, first), 0.0);
    EXPECT_DOUBLE_EQ(changedShare(first, dithered), 0.0);
    EXPECT_NEAR(changedShare(first, quarter), 0.25, 0.001);
    // Pictures of different sizes count as wholly changed.
    EXPECT_DOUBLE_EQ(changedShare(first, first.crop(0, 0, 10, 10)), 1.0);
}

TEST(ShotTest, CropsToTheImage)
{
    const Image image = scene(4, 0.5);
    // Columns 30 to 49 are cut at the right edge to 30 to 39, and rows -5 to 4 at the top to 0 to
    // 4, which leaves 10 by 5.
    const Image part = image.crop(30, -5, 20, 10);
    EXPECT_EQ(part.width, 10);
    EXPECT_EQ(part.height, 5);
    EXPECT_EQ(part.rgb[0], image.rgb[30 * 3]);
    EXPECT_TRUE(image.crop(50, 50, 5, 5).empty());
}

TEST(ShotTest, WritesAPngThatReadsBack)
{
    const Image image = scene(5, 0.5);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("playthrough-shot-" + std::to_string(::getpid()) + ".png")).string();
    std::string error;
    ASSERT_TRUE(writePng(image, path, error)) << error;

    png_image read{};
    // libpng refuses a png_image whose version is not set before reading begins.
    read.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&read, path.c_str()));
    // The format comes before PNG_IMAGE_SIZE, which works out the buffer from it.
    read.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(read));
    ASSERT_TRUE(png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr));
    std::filesystem::remove(path);
    EXPECT_EQ(int(read.width), kSide);
    EXPECT_EQ(int(read.height), kSide);
    EXPECT_EQ(pixels, image.rgb);

    EXPECT_FALSE(writePng(image, "/nonexistent/shot.png", error));
    EXPECT_FALSE(writePng(Image{}, path, error));
}

} // namespace
} // namespace playthrough
