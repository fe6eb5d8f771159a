/*
 * Cuts, compares, judges and saves RGB pictures. checkDraws counts colours and calls changedShare
 * against the previous shot, then holds the figures to the thresholds; DrawReport::describe puts
 * the result into words. Nothing is kept between calls, so the caller holds on to the previous
 * picture. The functions that compare, judge or write check that the pixel data matches the stated
 * size before they index it.
 */
#include "tools/playthrough/Shot.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace playthrough {

namespace {

// Per channel: what a change of colour must exceed.
constexpr int kChangeTolerance = 8;

// Packs a pixel as 0xRRGGBB, so that colours can be sorted and compared as plain numbers.
uint32_t colourAt(const Image& image, size_t pixel)
{
    const uint8_t* p = &image.rgb[pixel * 3];
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

} // namespace

// Clamps the corners, not the size: on an image 100 wide, x = -10 with a width of 30 keeps columns
// 0 to 19. The far corner is never less than the near one, so a rectangle wholly outside gives an
// empty image.
Image Image::crop(int x, int y, int cropWidth, int cropHeight) const
{
    const int x0 = std::clamp(x, 0, width), y0 = std::clamp(y, 0, height);
    const int x1 = std::clamp(x + cropWidth, x0, width), y1 = std::clamp(y + cropHeight, y0, height);
    Image part;
    part.width = x1 - x0;
    part.height = y1 - y0;
    part.rgb.reserve(size_t(part.width) * part.height * 3);
    for (int row = y0; row < y1; ++row) {
        const auto start = rgb.begin() + (ptrdiff_t(row) * width + x0) * 3;
        part.rgb.insert(part.rgb.end(), start, start + ptrdiff_t(part.width) * 3);
    }
    return part;
}

std::string DrawReport::describe() const
{
    char text[160];
    std::snprintf(text, sizeof text, "%zu colours, %.1f%% off the main colour, %.1f%% changed", colours,
                  offDominant * 100.0, changed * 100.0);
    return draws ? text : reason + " (" + text + ")";
}

// Pictures of unequal size, or with data that does not fit their size, count as wholly changed;
// two empty ones count as unchanged. One channel past the tolerance is enough: a difference of 8
// is ignored, 9 counts.
double changedShare(const Image& one, const Image& other)
{
    const size_t pixels = size_t(std::max(one.width, 0)) * size_t(std::max(one.height, 0));
    if (one.width != other.width || one.height != other.height || one.rgb.size() != pixels * 3 ||
        other.rgb.size() != pixels * 3)
        return 1.0;
    if (pixels == 0) return 0.0;
    size_t changed = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* a = &one.rgb[i * 3];
        const uint8_t* b = &other.rgb[i * 3];
        if (std::abs(a[0] - b[0]) > kChangeTolerance || std::abs(a[1] - b[1]) > kChangeTolerance ||
            std::abs(a[2] - b[2]) > kChangeTolerance)
            ++changed;
    }
    return double(changed) / double(pixels);
}

// Without a previous shot `changed` keeps its default of 1, so the first shot is not refused as a
// repeat at the default thresholds.
DrawReport checkDraws(const Image& shot, const Image* previous, const DrawThresholds& thresholds)
{
    DrawReport report;
    const size_t pixels = size_t(std::max(shot.width, 0)) * size_t(std::max(shot.height, 0));
    if (pixels == 0 || shot.rgb.size() != pixels * 3) {
        report.reason = "empty shot";
        return report;
    }
    // Sorted, equal colours stand in runs: their number and the longest.
    std::vector<uint32_t> colours(pixels);
    for (size_t i = 0; i < pixels; ++i) colours[i] = colourAt(shot, i);
    std::sort(colours.begin(), colours.end());
    size_t dominant = 0;
    // Each round covers one run of equal colours. Sorted pixels A A A B give runs of 3 and 1: two
    // colours, a dominant count of 3 and 0.25 off the main colour.
    for (size_t start = 0, end = 0; start < pixels; start = end) {
        while (end < pixels && colours[end] == colours[start]) ++end;
        dominant = std::max(dominant, end - start);
        ++report.colours;
    }
    report.offDominant = double(pixels - dominant) / double(pixels);

    if (previous) report.changed = changedShare(shot, *previous);

    // Only the first failing test is named, so the plainest cause comes first; a flat picture
    // would fail the later tests as well.
    if (report.colours == 1) report.reason = "one flat colour";
    else if (report.colours < thresholds.minColours) report.reason = "too few colours";
    else if (report.offDominant < thresholds.minOffDominant) report.reason = "too little off the main colour";
    else if (report.changed < thresholds.minChanged) report.reason = "the same as the previous shot";
    report.draws = report.reason.empty();
    return report;
}

// An existing file at `path` is overwritten, and a failure after the file is opened leaves
// whatever was written so far.
bool writePng(const Image& image, const std::string& path, std::string& error)
{
    if (image.empty() || image.rgb.size() != size_t(image.width) * image.height * 3) {
        error = "nothing to write";
        return false;
    }
    // Closes the file on every return below, including the one reached by libpng's jump.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        error = "cannot create " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "libpng cannot start";
        return false;
    }
    // libpng reports an error in any later call by jumping back here. Keep objects with
    // destructors out of the code between this point and the end of writing, since the jump would
    // skip them.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "libpng failed writing " + path;
        return false;
    }
    png_init_io(png, file.get());
    // Shots are many and large; speed matters more than their size.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = 0; row < image.height; ++row)
        png_write_row(png, &image.rgb[size_t(row) * image.width * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Pushes out what is still buffered while a failure, such as a full disk, can be reported; the
    // result of the automatic close is not looked at.
    if (std::fflush(file.get()) != 0) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace playthrough
