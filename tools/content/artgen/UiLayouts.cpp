/*
 * Draws the pieces of interface pictures that have to line up with things placed on them, straight
 * onto the caller's cairo context. Most of the functions read their geometry as text from the
 * spec's attributes at the time of the call, and nothing is kept between calls. Places written as
 * pairs go through readPair: one that does not parse drops the grid, slot or word concerned
 * without an error, while a mask falls back to a window of full height. Printed words come from
 * their own records, picked by language.
 */
#include "UiLayouts.h"

#include <algorithm>
#include <cstdio>

#include "UiArt.h"

namespace artgen {

namespace {

// The separator goes into the scanf format, so "6x4" with 'x' gives 6 and 4. After a half match *a
// is already written though the result is false; don't use the outputs then.
bool readPair(const std::string& text, char separator, double* a, double* b)
{
    const std::string format = std::string("%lf") + separator + "%lf";
    return std::sscanf(text.c_str(), format.c_str(), a, b) == 2;
}

void diamond(cairo_t* cr, double cx, double cy, double w, double h)
{
    cairo_move_to(cr, cx, cy - h / 2);
    cairo_line_to(cr, cx + w / 2, cy);
    cairo_line_to(cr, cx, cy + h / 2);
    cairo_line_to(cr, cx - w / 2, cy);
    cairo_close_path(cr);
}

} // namespace

void drawTileGrid(cairo_t* cr, const UiSpec& s)
{
    double columns = 0, rows = 0, tw = 0, th = 0, ox = 0, oy = 0;
    if (!readPair(s.attributes.get("tiles"), 'x', &columns, &rows) ||
        !readPair(s.attributes.get("tileSize"), 'x', &tw, &th) || !readPair(s.attributes.get("tileOrigin"), ',', &ox, &oy))
        return;
    const Rgb base = Rgb::hex(s.attributes.get("colour", "#3a4a30"));
    const Rgb line = Rgb::hex(s.attributes.get("tileLine", "#e8e0b0"));
    for (int r = 0; r < int(rows); ++r) {
        for (int c = 0; c < int(columns); ++c) {
            // With tileSize=100x50 and tileOrigin=300,400, column 2 of row 1 is centred on (350,
            // 325). The diamonds are drawn a little smaller than the tile, which leaves a gap
            // between neighbours.
            const double cx = ox + (c - r) * tw / 2;
            const double cy = oy - (c + r) * th / 2;
            // Alternate shades, like a chequered field, so each tile reads.
            diamond(cr, cx, cy, tw - 4, th - 2);
            fill(cr, ((c + r) % 2 ? base.lighter(0.18) : base.lighter(0.1)).withAlpha(0.95));
            diamond(cr, cx, cy, tw - 4, th - 2);
            stroke(cr, line.withAlpha(0.55), 1.5);
        }
    }
}

void drawSlotFrames(cairo_t* cr, const UiSpec& s)
{
    const double size = s.attributes.number("slotSize", 58);
    const std::vector<std::string> symbols = splitList(s.attributes.get("slotSymbols"));
    const std::vector<std::string> points = splitList(s.attributes.get("slots"), ';');
    for (size_t i = 0; i < points.size(); ++i) {
        double x = 0, y = 0;
        // A point that does not parse still uses up its index, so the slots after it keep their
        // own symbols.
        if (!readPair(points[i], ',', &x, &y)) continue;
        roundedRect(cr, x - size / 2, y - size / 2, size, size, size * 0.14);
        fillOutlined(cr, Rgb{0, 0, 0, 0.35}, Rgb::hex("#7a8498"), 1.5);
        if (i >= symbols.size()) continue;
        // Symbols keep their own colours: the whole drawing is faded at once.
        cairo_push_group(cr);
        drawSymbol(cr, symbols[i], x, y, size * 0.55, Rgb{1, 1, 1});
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.18);
    }
}

void drawMask(cairo_t* cr, const UiSpec& s)
{
    double top = 0, bottom = 0;
    if (!readPair(s.attributes.get("window"), '-', &top, &bottom)) {
        // "window=40" has already put 40 into top when the pair fails, so top is reset too. Both
        // bands then have no height.
        top = 0;
        bottom = s.h;
    }
    // The order matters: bottom is held at or below the clamped top. On a picture 200 high,
    // window=90-40 becomes 90 and 90, a closed window and not a negative height.
    top = std::clamp(top, 0.0, double(s.h));
    bottom = std::clamp(bottom, top, double(s.h));
    const Rgb colour = Rgb::hex(s.attributes.get("colour", "#000000"));
    cairo_rectangle(cr, 0, 0, s.w, top);
    cairo_rectangle(cr, 0, bottom, s.w, s.h - bottom);
    fill(cr, colour);
    // The stencil takes only pixels above half alpha; the shade stays below.
    const double shade = std::min(s.attributes.number("shade", 0), (bottom - top) / 2);
    // The shade is at most half the window, so the two ramps cannot overlap and blend past one
    // half alpha.
    if (shade <= 0) return;
    // Each ramp runs from a window edge inwards. With window=40-200 and shade=10 they cover rows
    // 40 to 50 and 190 to 200; the second runs upwards, hence the min() below.
    for (const auto& [from, to] : {std::pair{top, top + shade}, std::pair{bottom, bottom - shade}}) {
        cairo_pattern_t* ramp = cairo_pattern_create_linear(0, from, 0, to);
        cairo_pattern_add_color_stop_rgba(ramp, 0, colour.r, colour.g, colour.b, 0.45);
        cairo_pattern_add_color_stop_rgba(ramp, 1, colour.r, colour.g, colour.b, 0);
        cairo_rectangle(cr, 0, std::min(from, to), s.w, shade);
        cairo_set_source(cr, ramp);
        cairo_fill(cr);
        // The context holds its own reference to the ramp; this drops ours.
        cairo_pattern_destroy(ramp);
    }
}

void drawStrip(cairo_t* cr, const UiSpec& s)
{
    const Rgb base = Rgb::hex(s.attributes.get("colour", "#1e2638"));
    const Rgb border = Rgb::hex(s.attributes.get("border", "#c8a048"));
    cairo_rectangle(cr, 0, 0, s.w, s.h);
    fill(cr, base.withAlpha(s.attributes.number("alpha", 0.96)));
    for (const double x : {1.5, s.w - 1.5}) {
        cairo_rectangle(cr, x - 1.5, 0, 3, s.h);
        fill(cr, Rgb{0.106, 0.106, 0.141});
    }
    // The border line covers x 4 to 6, just inside the dark edge that ends at 3. On a strip 100
    // wide its twin covers 94 to 96.
    for (const double x : {5.0, s.w - 5.0}) {
        cairo_rectangle(cr, x - 1, 0, 2, s.h);
        fill(cr, border);
    }
}

void drawWords(cairo_t* cr, const std::vector<const Record*>& words, const std::string& language,
               const std::string& fontFile)
{
    for (const Record* word : words) {
        double x = 0, y = 0;
        if (!readPair(word->get("at"), ',', &x, &y)) continue;
        std::string text = word->get(language);
        std::replace(text.begin(), text.end(), '_', ' ');
        TextStyle style;
        style.fontFile = fontFile;
        style.size = word->number("size", 13);
        style.colour = Rgb::hex(word->get("colour", "#a8b4cc"));
        style.size = fittingSize(cr, text, word->number("width", 80), style);
        // "align=left" (or right): x is where the word starts (or ends), so
        // that words of any length line up beside a mark.
        const std::string align = word->get("align");
        // Measured at the fitted size, so this has to follow fittingSize. A word 40 wide with
        // align=left at x 100 is centred on 120.
        if (align == "left" || align == "right")
            x += (align == "left" ? 0.5 : -0.5) * textWidth(cr, text, style);
        drawTextCentred(cr, text, x, y, style);
    }
}

} // namespace artgen
