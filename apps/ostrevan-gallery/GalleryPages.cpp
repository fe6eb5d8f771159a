/*
 * Draws the gallery's pictures with cairo. writePng turns a frame's RGBA bytes into a surface and
 * saves it; writeContactPage reads PNGs back from disk, scales them to one width and sets them in
 * a grid with captions. The files are the only link between the two, so a state's PNG has to be
 * written before its page. Cairo reports trouble through a surface's status and not by a null
 * pointer, which is why statuses are tested throughout.
 */
#include "GalleryPages.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

// Pixels, but for the column count. The page is 16 + 4 * (400 + 16) = 1680 wide whatever the
// window size.
constexpr int kColumns = 4;
constexpr int kThumbWidth = 400;
constexpr int kCaption = 44;
constexpr int kGap = 16;
constexpr int kTitle = 48;

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

Surface surfaceOf(const PixelFrame& frame)
{
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, frame.width, frame.height),
                    cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return surface;
    // Cairo needs the flush before its pixels are written directly and mark_dirty afterwards. Rows
    // are found through the stride, which may be wider than the pixels. A pixel is one 32-bit word
    // with red above green above blue, so the bytes 255, 128, 0 become 0xFFFF8000.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < frame.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < frame.width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * frame.width + x) * 4;
            row[x] = 0xFF000000u | (std::uint32_t{frame.rgba[i]} << 16) | (std::uint32_t{frame.rgba[i + 1]} << 8) |
                     std::uint32_t{frame.rgba[i + 2]};
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

void text(cairo_t* cr, double x, double y, double size, const std::string& line)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, line.c_str());
}

// Shrinks the line until it fits the width.
void fitText(cairo_t* cr, double x, double y, double size, double width, const std::string& line)
{
    cairo_text_extents_t extents;
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents(cr, line.c_str(), &extents);
    // Text width grows roughly in step with the font size, so one correction does: a note 600 wide
    // at size 12 is drawn at 12 * 400 / 600 = 8. A line that fits keeps its size.
    if (extents.x_advance > width) size *= width / extents.x_advance;
    text(cr, x, y, size, line);
}

} // namespace

bool writePng(const PixelFrame& frame, const std::string& path)
{
    // surfaceOf indexes the bytes by width and height without looking at their number, so the
    // count must match exactly.
    if (frame.width <= 0 || frame.height <= 0 || frame.rgba.size() != std::size_t(frame.width) * frame.height * 4)
        return false;
    Surface surface = surfaceOf(frame);
    return cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool writeContactPage(const std::string& title, const std::vector<ContactEntry>& entries, const std::string& path)
{
    // Every thumbnail keeps its state's shape; rows are as tall as the
    // tallest picture, and a page without pictures has rows of 3:2.
    std::vector<Surface> pictures;
    // The pictures are all loaded before the page is made, because its height depends on the
    // tallest thumbnail. A 960x640 frame gives 400 * 640 / 960 = 266, a 1024x768 one 300.
    int thumbHeight = 0;
    for (const ContactEntry& entry : entries) {
        pictures.emplace_back(cairo_image_surface_create_from_png(entry.picture.c_str()), cairo_surface_destroy);
        cairo_surface_t* picture = pictures.back().get();
        if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(picture) > 0)
            thumbHeight = std::max(thumbHeight, kThumbWidth * cairo_image_surface_get_height(picture) /
                                                    cairo_image_surface_get_width(picture));
    }
    if (thumbHeight == 0) thumbHeight = kThumbWidth * 2 / 3;
    // Rounds up: 5 entries make (5 + 3) / 4 = 2 rows. With no entries the page still gets the
    // height of one row.
    const int rows = (static_cast<int>(entries.size()) + kColumns - 1) / kColumns;
    const int cellHeight = thumbHeight + kCaption + kGap;
    const int width = kGap + kColumns * (kThumbWidth + kGap);
    const int height = kTitle + std::max(rows, 1) * cellHeight + kGap;

    Surface page(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy);
    Context cr(cairo_create(page.get()), cairo_destroy);
    cairo_set_source_rgb(cr.get(), 0.16, 0.16, 0.18);
    cairo_paint(cr.get());
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    text(cr.get(), kGap, 32, 22, title);

    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Entry 5 lands in column 1 of row 1. With thumbnails 266 high a cell is 266 + 44 + 16 =
        // 326, so its corner is at x = 16 + 416 = 432, y = 48 + 326 = 374.
        const int x = kGap + static_cast<int>(i % kColumns) * (kThumbWidth + kGap);
        const int y = kTitle + static_cast<int>(i / kColumns) * cellHeight;
        cairo_surface_t* picture = pictures[i].get();
        const bool drawn =
            cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(picture) > 0;
        // Save and restore keep the thumbnail's shift and scale away from the captions, which are
        // placed in page pixels.
        cairo_save(cr.get());
        if (drawn) {
            const double scale = static_cast<double>(kThumbWidth) / cairo_image_surface_get_width(picture);
            cairo_translate(cr.get(), x, y);
            cairo_scale(cr.get(), scale, scale);
            cairo_set_source_surface(cr.get(), picture, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
            cairo_paint(cr.get());
        } else {
            cairo_set_source_rgb(cr.get(), 0.35, 0.35, 0.38);
            cairo_rectangle(cr.get(), x, y, kThumbWidth, thumbHeight);
            cairo_fill(cr.get());
        }
        cairo_restore(cr.get());

        const ContactEntry& entry = entries[i];
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        text(cr.get(), x, y + thumbHeight + 18, 15, entry.state);
        if (entry.faults > 0) cairo_set_source_rgb(cr.get(), 1.0, 0.55, 0.45);
        else cairo_set_source_rgb(cr.get(), 0.55, 0.9, 0.55);
        fitText(cr.get(), x, y + thumbHeight + 35, 12, kThumbWidth, entry.note);
    }
    return cairo_surface_write_to_png(page.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

void releasePageFonts()
{
    // Cairo's caches hold fontconfig objects, so they are emptied before fontconfig shuts down. No
    // cairo object may still be alive at this point.
    cairo_debug_reset_static_data();
    FcFini();
}
