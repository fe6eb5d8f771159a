/*
 * Draws pictures with Cairo: Canvas owns an image surface with its context and saves it as a PNG,
 * and the free functions add shapes, gradients and text to a context. The shape functions from
 * roundedRect to star just extend the current path, which fill, stroke, fillOutlined or
 * fillGradient then paints. fillGradient keeps the path for a following stroke, while the other
 * three use it up. Text goes through selectFont, which takes its faces from a cache shared by all
 * threads behind a lock.
 */
#include "Canvas.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

namespace artgen {

// Reads pairs of hex digits, with or without a leading '#'. "#ff8000" gives red 1, green 128 / 255
// = 0.502, blue 0 and alpha 1. A colour pair that is missing counts as 1.0, and alpha is read only
// when there are at least eight digits.
Rgb Rgb::hex(const std::string& text)
{
    const std::string digits = text.empty() || text[0] != '#' ? text : text.substr(1);
    auto channel = [&](size_t at) {
        return at + 2 <= digits.size() ? std::strtol(digits.substr(at, 2).c_str(), nullptr, 16) / 255.0 : 1.0;
    };
    return {channel(0), channel(2), channel(4), digits.size() >= 8 ? channel(6) : 1.0};
}

// Moves each channel, alpha included, the fraction t of the way to o: from 0.2 to 0.6 with t =
// 0.25 gives 0.3. t is not clamped, so values outside 0 to 1 overshoot.
Rgb Rgb::mix(const Rgb& o, double t) const
{
    return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
}

Canvas::Canvas(int width, int height) : _width(width), _height(height)
{
    _surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    _cr = cairo_create(_surface);
}

Canvas::~Canvas()
{
    // The handles are null in a canvas that gave its own away in a move.
    if (_cr) cairo_destroy(_cr);
    if (_surface) cairo_surface_destroy(_surface);
}

// The swap hands this object's initial members to other, so their default values must be a state
// the destructor accepts.
Canvas::Canvas(Canvas&& other) noexcept { *this = std::move(other); }

// Nothing is released here: other receives the old surface and context and frees them when it is
// destroyed.
Canvas& Canvas::operator=(Canvas&& other) noexcept
{
    std::swap(_width, other._width);
    std::swap(_height, other._height);
    std::swap(_surface, other._surface);
    std::swap(_cr, other._cr);
    return *this;
}

// Returns 0 to 255. x and y are not checked and must lie inside the canvas.
uint32_t Canvas::alphaAt(int x, int y) const
{
    // Cairo may hold back drawing, so the surface is flushed before its memory is read directly.
    // ARGB32 pixels are 32-bit words in native byte order with alpha in the top 8 bits.
    cairo_surface_flush(_surface);
    const unsigned char* data = cairo_image_surface_get_data(_surface);
    const int stride = cairo_image_surface_get_stride(_surface);
    const uint32_t pixel = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
    return pixel >> 24;
}

void Canvas::paste(const Canvas& other, int x, int y, double alpha)
{
    // Restoring puts back the caller's source, which the pasted surface replaces for the moment.
    cairo_save(_cr);
    cairo_set_source_surface(_cr, other._surface, x, y);
    cairo_paint_with_alpha(_cr, alpha);
    cairo_restore(_cr);
}

bool Canvas::isOpaque() const
{
    cairo_surface_flush(_surface);
    const unsigned char* data = cairo_image_surface_get_data(_surface);
    const int stride = cairo_image_surface_get_stride(_surface);
    for (int y = 0; y < _height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < _width; ++x)
            if ((row[x] >> 24) != 0xff) return false;
    }
    return true;
}

// Writes beside the target and renames at the end, so that path never holds a half-written
// picture. A failed write or rename returns false; a directory that cannot be created throws.
bool Canvas::writePng(const std::string& path) const
{
    cairo_surface_flush(_surface);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::string temporary = path + ".part";
    // An opaque picture goes without alpha: the game then draws it without
    // blending, and it takes a quarter less memory.
    cairo_surface_t* written = _surface;
    if (isOpaque()) {
        written = cairo_image_surface_create(CAIRO_FORMAT_RGB24, _width, _height);
        cairo_t* cr = cairo_create(written);
        cairo_set_source_surface(cr, _surface, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    const cairo_status_t status = cairo_surface_write_to_png(written, temporary.c_str());
    // The copy without alpha belongs to this call, but _surface stays with the canvas.
    if (written != _surface) cairo_surface_destroy(written);
    if (status != CAIRO_STATUS_SUCCESS) return false;
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

void fill(cairo_t* cr, const Rgb& c)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    cairo_fill_preserve(cr);
    cairo_new_path(cr);
}

void stroke(cairo_t* cr, const Rgb& c, double width)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void fillOutlined(cairo_t* cr, const Rgb& f, const Rgb& line, double width)
{
    cairo_set_source_rgba(cr, f.r, f.g, f.b, f.a);
    // The path is kept for the stroke, which is centred on the edge: half of the line's width
    // covers the fill.
    cairo_fill_preserve(cr);
    stroke(cr, line, width);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // The corner may not exceed half of either side: a 10 by 4 box with r = 5 gets r = 2. Cairo
    // joins the four arcs with the straight sides, and the new sub-path keeps a line from running
    // in from the previous point.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry)
{
    // Scaling by zero would put the context into a lasting error state, so an empty ellipse adds
    // nothing.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The transformation is undone but the path stays, as Cairo does not save it with the state. A
    // later stroke therefore has an even width instead of a stretched one.
    cairo_restore(cr);
}

// xy holds x and y in turn, 2 * points numbers in all, and points must be at least 1.
void polygon(cairo_t* cr, const double* xy, int points)
{
    cairo_move_to(cr, xy[0], xy[1]);
    for (int i = 1; i < points; ++i) cairo_line_to(cr, xy[2 * i], xy[2 * i + 1]);
    cairo_close_path(cr);
}

void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation)
{
    for (int i = 0; i < points * 2; ++i) {
        // The quarter turn back puts the first tip at the top when rotation is 0. Tips and notches
        // alternate: 5 points make 10 corners, 36 degrees apart.
        const double angle = rotation - M_PI / 2 + i * M_PI / points;
        const double r = i % 2 ? inner : outer;
        const double x = cx + r * std::cos(angle), y = cy + r * std::sin(angle);
        i ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void inkLine(cairo_t* cr, double x0, double y0, double x1, double y1, double width, const Rgb& colour,
             const Rgb& ink, double inkWidth)
{
    // The ink goes first and wider, then the colour over it: width 4 with inkWidth 1.5 draws 7 and
    // then 4, leaving 1.5 of ink on each side and round the ends.
    for (int pass = 0; pass < 2; ++pass) {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        pass ? stroke(cr, colour, width) : stroke(cr, ink, width + 2 * inkWidth);
    }
}

// Takes over the caller's reference to pattern and drops it at the end. Each stop is an offset
// followed by red, green, blue and alpha; the paint covers the whole clip area, not a path.
void paintPattern(cairo_t* cr, cairo_pattern_t* pattern, std::initializer_list<std::array<double, 5>> stops)
{
    for (const auto& s : stops) cairo_pattern_add_color_stop_rgba(pattern, s[0], s[1], s[2], s[3], s[4]);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    cairo_pattern_destroy(pattern);
}

// y0 and y1 place the two colours independently of the shape; above and below them the end colours
// continue.
void fillGradient(cairo_t* cr, double y0, double y1, const Rgb& top, const Rgb& bottom)
{
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(pattern, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(pattern, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, pattern);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(pattern);
}

void glow(cairo_t* cr, double cx, double cy, double radius, const Rgb& c)
{
    if (radius <= 0) return;
    cairo_pattern_t* pattern = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    cairo_pattern_add_color_stop_rgba(pattern, 0, c.r, c.g, c.b, c.a);
    // The light falls off faster near the centre: an alpha of 0.8 is down to 0.44 at 0.4 of the
    // radius, then fades to 0 at the rim. The last stop keeps the colour so that only the alpha
    // fades.
    cairo_pattern_add_color_stop_rgba(pattern, 0.4, c.r, c.g, c.b, c.a * 0.55);
    cairo_pattern_add_color_stop_rgba(pattern, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, pattern);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

namespace {

// Cairo's FreeType backend keeps and locks its own faces, so one font face
// per file serves every thread.
cairo_font_face_t* fontFace(const std::string& file, bool bold)
{
    static std::mutex lock;
    static std::map<std::string, cairo_font_face_t*> faces;
    // Held while a face is created as well, so two threads that ask for the same one cannot both
    // make it. The map keeps its reference for good; callers must not destroy the face they get.
    const std::lock_guard<std::mutex> guard(lock);
    const std::string key = file + (bold ? "#b" : "#r");
    if (auto found = faces.find(key); found != faces.end()) return found->second;
    cairo_font_face_t* face = nullptr;
    if (file.empty()) {
        face = cairo_toy_font_face_create("DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                                          bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    } else {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.c_str()));
        FcPatternAddInteger(pattern, FC_INDEX, 0);
        face = cairo_ft_font_face_create_for_pattern(pattern);
        FcPatternDestroy(pattern);
    }
    faces[key] = face;
    return face;
}

// Changes the font settings of cr for good, so a caller that wants the old ones back saves the
// context first.
void selectFont(cairo_t* cr, const TextStyle& style, double size)
{
    cairo_set_font_face(cr, fontFace(style.fontFile, style.bold));
    cairo_set_font_size(cr, size);
    // Whole-pixel hinting off keeps text identical across machines.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

} // namespace

// Tries sizes one unit apart, from style.size down, until the advance plus the outline on both
// sides fits. At 6 or below it stops without measuring, so the text may still be too wide at the
// size returned. cr keeps the last font tried.
double fittingSize(cairo_t* cr, const std::string& text, double maxWidth, const TextStyle& style)
{
    double size = style.size;
    for (; size > 6; size -= 1) {
        selectFont(cr, style, size);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text.c_str(), &extents);
        if (extents.x_advance + style.outlineWidth * 2 <= maxWidth) break;
    }
    return size;
}

// The advance at style.size, without the outline that fittingSize adds.
double textWidth(cairo_t* cr, const std::string& text, const TextStyle& style)
{
    cairo_save(cr);
    selectFont(cr, style, style.size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_restore(cr);
    return extents.x_advance;
}

double drawTextCentred(cairo_t* cr, const std::string& text, double cx, double cy, const TextStyle& style)
{
    cairo_save(cr);
    selectFont(cr, style, style.size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    const double x = cx - extents.x_advance / 2;
    // Centres the font's line height and not the ink of this text, so labels with and without
    // descenders share a baseline. With ascent 15, descent 5 and cy = 100 the baseline is at 105.
    const double y = cy + (font.ascent - font.descent) / 2;
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    if (style.outlineWidth > 0 && style.outline.a > 0) {
        cairo_set_source_rgba(cr, style.outline.r, style.outline.g, style.outline.b, style.outline.a);
        // Twice the width, because the fill drawn afterwards covers the inner half of the stroke.
        cairo_set_line_width(cr, style.outlineWidth * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    cairo_set_source_rgba(cr, style.colour.r, style.colour.g, style.colour.b, style.colour.a);
    cairo_fill(cr);
    cairo_restore(cr);
    return extents.x_advance;
}

} // namespace artgen
