// A drawing surface (premultiplied ARGB, Cairo) and the small set of shape
// helpers every generator shares: colours, outlined fills, rounded boxes,
// text with a given font file.
#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

namespace artgen {

struct Rgb
{
    double r = 0, g = 0, b = 0, a = 1;

    static Rgb hex(const std::string& text); // "#rrggbb" or "#rrggbbaa"
    Rgb mix(const Rgb& other, double t) const;
    Rgb lighter(double t) const { return mix({1, 1, 1, a}, t); }
    Rgb darker(double t) const { return mix({0, 0, 0, a}, t); }
    Rgb withAlpha(double alpha) const { return {r, g, b, alpha}; }
};

// One picture in memory. Moves, never copies.
class Canvas
{
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(Canvas&& other) noexcept;
    Canvas& operator=(Canvas&& other) noexcept;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return _width; }
    int height() const { return _height; }
    cairo_t* cr() const { return _cr; }
    cairo_surface_t* surface() const { return _surface; }

    // Straight-alpha read of one pixel (for tests of the art and trimming).
    uint32_t alphaAt(int x, int y) const;
    // True when no pixel lets anything through.
    bool isOpaque() const;
    // Pastes another canvas with its top-left at (x, y).
    void paste(const Canvas& other, int x, int y, double alpha = 1.0);
    // An opaque picture is written without its alpha channel.
    bool writePng(const std::string& path) const;

private:
    int _width = 0, _height = 0;
    cairo_surface_t* _surface = nullptr;
    cairo_t* _cr = nullptr;
};

// Paths are built by the caller; these fill and outline the current path.
void fillOutlined(cairo_t* cr, const Rgb& fill, const Rgb& line, double width);
void fill(cairo_t* cr, const Rgb& colour);
void stroke(cairo_t* cr, const Rgb& colour, double width);

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void polygon(cairo_t* cr, const double* xy, int points);
void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation = 0);

// A line drawn twice: a wider ink outline under the colour.
void inkLine(cairo_t* cr, double x0, double y0, double x1, double y1, double width, const Rgb& colour,
             const Rgb& ink, double inkWidth);
// Paints the whole surface with `pattern` (destroyed here) after giving it
// its colour stops: offset, red, green, blue, alpha.
void paintPattern(cairo_t* cr, cairo_pattern_t* pattern, std::initializer_list<std::array<double, 5>> stops);

// A vertical two-colour gradient over the current path.
void fillGradient(cairo_t* cr, double y0, double y1, const Rgb& top, const Rgb& bottom);
// A radial glow (centre colour to transparent).
void glow(cairo_t* cr, double cx, double cy, double radius, const Rgb& colour);

// Text. `fontFile` empty means the fallback sans face of the system.
struct TextStyle
{
    std::string fontFile;
    double size = 16;
    Rgb colour{1, 1, 1};
    Rgb outline{0, 0, 0, 0};
    double outlineWidth = 0;
    bool bold = true;
};
// Draws `text` centred on (cx, cy); returns its width.
double drawTextCentred(cairo_t* cr, const std::string& text, double cx, double cy, const TextStyle& style);
// The width `text` takes in the style.
double textWidth(cairo_t* cr, const std::string& text, const TextStyle& style);
// Size at which `text` fits within maxWidth (never above style.size).
double fittingSize(cairo_t* cr, const std::string& text, double maxWidth, const TextStyle& style);

} // namespace artgen
