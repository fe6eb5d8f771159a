/*
 * Draws one interface picture for a UiSpec with cairo: drawUi makes a canvas of the spec's size,
 * picks a drawing function by the style name, then lays the optional band and the extras over the
 * result whatever the style was. The drawing functions take their settings from the spec's
 * attributes and fall back to built-in values. Symbols come from drawSymbol, which buttons,
 * panels, bars, badges, cards and the extras share. They share the cairo context and its current
 * path: fillGradient leaves the path for a following stroke, so a step needing a fresh shape must
 * clear it first.
 */
#include "UiArt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "Random.h"
#include "UiLayouts.h"

namespace artgen {

namespace {

const Rgb kInk = Rgb::hex("#1b1b24");
const Rgb kGold = Rgb::hex("#f0c848");

Rgb attrColour(const UiSpec& s, const char* key, const char* fallback)
{
    return Rgb::hex(s.attributes.get(key, fallback));
}

// Text of the line, with "_" standing for a blank.
std::string textOf(const UiSpec& s)
{
    std::string text = s.attributes.get("text");
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

// Writes the spec's own words centred on (cx, cy) in at most maxW pixels. With no text it draws
// nothing, so callers need no test of their own.
void label(cairo_t* cr, const UiSpec& s, double cx, double cy, double maxW, double size, const Rgb& colour)
{
    const std::string text = textOf(s);
    if (text.empty()) return;
    TextStyle style;
    style.fontFile = s.fontFile;
    style.size = size;
    style.colour = colour;
    style.outline = kInk;
    // The outline follows the size asked for, not the fitted one: size 28 gives 2.8 and size 12
    // the floor of 1.5, even if the text is shrunk below.
    style.outlineWidth = std::max(1.5, size / 10);
    // fittingSize is given the style as filled in so far, so font, size and outline are set before
    // this call; its result then replaces the size.
    style.size = fittingSize(cr, text, maxW, style);
    drawTextCentred(cr, text, cx, cy, style);
}

// Pressed buttons sit darker and a pixel lower; disabled ones are grey.
Rgb stateColour(const UiSpec& s, Rgb colour)
{
    if (s.state == "s") return colour.darker(0.25);
    if (s.state == "d") {
        // The plain mean of the three channels: #3a7ad8 is 58, 122 and 216 of 255, so 132 of 255,
        // about 0.52. The mix then draws it toward middle grey, and alpha is kept.
        const double grey = (colour.r + colour.g + colour.b) / 3;
        return Rgb{grey, grey, grey, colour.a}.mix(Rgb{0.5, 0.5, 0.5, colour.a}, 0.4);
    }
    return colour;
}

void box(cairo_t* cr, double x, double y, double w, double h, double radius, const Rgb& top, const Rgb& bottom,
         const Rgb& border, double borderWidth)
{
    // fillGradient keeps the rounded path, so the stroke outlines the same shape without building
    // it again. The gradient runs over the box's own rows, not the whole picture's.
    roundedRect(cr, x, y, w, h, radius);
    fillGradient(cr, y, y + h, top, bottom);
    stroke(cr, border, borderWidth);
}

// Paints the body, a pale sheen, the symbol, the words and an optional bright rim, in that order,
// so that later parts lie on earlier ones. Body, symbol and words all take their colour through
// stateColour, so a pressed or disabled button changes as a whole.
void drawButton(cairo_t* cr, const UiSpec& s)
{
    const Rgb base = stateColour(s, attrColour(s, "colour", "#3a7ad8"));
    const double press = s.state == "s" ? 2 : 0;
    // "clearTop=N": the top N rows stay clear, so that what stands under the
    // button's upper band shows; the button fills the rows below.
    const double clearTop = std::clamp(s.attributes.number("clearTop", 0), 0.0, s.h - 8.0);
    // "body=X:Y:W:H": the button is drawn in that part of the picture only,
    // the rest left clear: a picture placed by its middle shows its button
    // off to one side.
    double x = 0, y = clearTop, bodyW = s.w, bodyH = s.h - clearTop;
    // Only a list of exactly four fields counts; otherwise the button takes the full width below
    // clearTop. A body that counts replaces all four values, so clearTop no longer matters, and
    // its width and height are raised to at least 8.
    if (const std::vector<std::string> body = splitList(s.attributes.get("body"), ':'); body.size() == 4) {
        x = std::atof(body[0].c_str());
        y = std::atof(body[1].c_str());
        bodyW = std::max(8.0, std::atof(body[2].c_str()));
        bodyH = std::max(8.0, std::atof(body[3].c_str()));
    }
    cairo_save(cr);
    // From here on (0, 0) is the body's corner, and w and h are the body's size, not the
    // picture's. The restore at the end takes the shift off again for the band and extras that
    // drawUi draws afterwards.
    cairo_translate(cr, x, y);
    const double w = bodyW, h = bodyH, r = s.attributes.number("radius", std::min(w, h) * 0.28);
    if (s.attributes.get("shape") == "circle") {
        // A pressed circle moves down by 1, half of press: its lowest point is then h / 2 + 1 + h
        // / 2 - 2 = h - 1, still inside the body.
        ellipse(cr, w / 2, h / 2 + press / 2, w / 2 - 2, h / 2 - 2);
        fillGradient(cr, 0, h, base.lighter(0.35), base.darker(0.2));
        stroke(cr, kInk, 2.5);
    } else {
        // The top edge drops by press and the height shrinks by as much, so the foot stays at h -
        // 2 and a pressed button looks pushed in rather than moved.
        box(cr, 2, 2 + press, w - 4, h - 4 - press, r, base.lighter(0.35), base.darker(0.25), kInk, 2.5);
        roundedRect(cr, 6, 5 + press, w - 12, (h - 10) * 0.42, r * 0.7);
        fill(cr, Rgb{1, 1, 1, s.state == "d" ? 0.08 : 0.2});
    }
    const std::string symbol = s.attributes.get("symbol");
    if (!symbol.empty()) {
        const double size = std::min(w, h) * s.attributes.number("symbolScale", 0.62);
        // Without words the symbol takes the middle; with words it moves to the left end, into a
        // square about as wide as the button is high, and the words get the rest.
        const double sx = textOf(s).empty() ? w / 2 : h * 0.55;
        drawSymbol(cr, symbol, sx, h / 2 + press, size, stateColour(s, attrColour(s, "symbolColour", "#ffffff")));
    }
    // The words are centred in what is right of that square. For w = 200 and h = 40 the symbol is
    // at 22 and the text at 120 with at most 200 - 16 - 40 = 144 pixels, so it runs from 48 to 192
    // at the widest.
    const double textX = symbol.empty() || textOf(s).empty() ? w / 2 : (w + h) / 2;
    label(cr, s, textX, h / 2 + press, w - 16 - (symbol.empty() ? 0 : h), std::min(h * 0.45, 28.0),
          stateColour(s, attrColour(s, "textColour", "#ffffff")));
    if (s.attributes.get("glow") == "1") {
        roundedRect(cr, 1, 1, w - 2, h - 2, r);
        stroke(cr, Rgb{1, 1, 0.6, 0.9}, 3);
    }
    cairo_restore(cr);
}

// Builds the panel from back to front, and the order decides what covers what: plate, frame line,
// footer band, row lines, title ribbon, tiles, slots and symbol. All but the plate and frame line
// are optional.
void drawPanel(cairo_t* cr, const UiSpec& s)
{
    // A panel with states is a flat button: pressed it sits darker.
    const Rgb base = stateColour(s, attrColour(s, "colour", "#2a3550"));
    const Rgb border = attrColour(s, "border", "#c8a048");
    // "plateHeight=N": the panel fills the top N rows; the rows below stay
    // clear (a gap between plates placed a picture's height apart).
    const double w = s.w, h = std::min<double>(s.h, s.attributes.number("plateHeight", s.h));
    const double r = s.attributes.number("radius", std::min({w, h, 80.0}) * 0.12);
    const double alpha = s.attributes.number("alpha", 1.0);
    // The alpha goes to the two gradient colours only; the ink outline keeps its strength, so a
    // see-through panel still has a clear edge.
    box(cr, 2, 2, w - 4, h - 4, r, base.lighter(0.15).withAlpha(alpha), base.darker(0.2).withAlpha(alpha), kInk, 3);
    // "footer=N": the bottom N rows are a darker band whose top is the
    // inner frame's foot; no light line runs lower, so what stands low in
    // the band (a price) is crossed by none.
    const double footer = std::clamp(s.attributes.number("footer", 0), 0.0, h - 12);
    // "frameInset=N": the coloured frame line's distance from the edge (6
    // by default); a small one leaves the inside clear closer to the edge,
    // for text that stands a few points in.
    const double inset = std::clamp(s.attributes.number("frameInset", 6), 3.0, std::min(w, h) / 2 - 1);
    // The height taken off puts the frame's foot on the footer's top. With h = 100, inset 6 and
    // footer 30 it is 100 - 12 - 24 = 64, so the line ends at row 70; with no footer it ends at
    // 94. The corner radius shrinks by the distance from the plate's edge, so both curves run side
    // by side.
    roundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset - std::max(0.0, footer - inset),
                std::max(1.0, r - (inset - 2)));
    stroke(cr, border, 2);
    // The clamp above holds the footer to h - 12, so at least 12 rows remain over the band.
    if (footer > 0) {
        cairo_save(cr);
        // The clip follows the plate's rounding just inside its outline, so the square band below
        // cannot spill over the corners. It has to be undone before the rows and title are drawn.
        roundedRect(cr, 3.5, 3.5, w - 7, h - 7, r);
        cairo_clip(cr);
        // The frame line is 2 wide and centred on h - footer, so starting one row lower leaves it
        // whole. The rectangle ends a row below the panel, which the clip cuts off.
        cairo_rectangle(cr, 0, h - footer + 1, w, footer);
        fill(cr, base.darker(0.45).withAlpha(alpha));
        cairo_restore(cr);
    }
    if (s.attributes.get("rows") != "") {
        // rows=N divides the inside between row 6 and h - 6 into N parts with N - 1 lines: for h =
        // 100 and 4 rows they fall at 28, 50 and 72. One row, zero or a text that is no number
        // gives no lines.
        const int rows = std::atoi(s.attributes.get("rows").c_str());
        for (int i = 1; i < rows; ++i) {
            cairo_move_to(cr, 14, 6 + (h - 12) * i / rows);
            cairo_line_to(cr, w - 14, 6 + (h - 12) * i / rows);
            stroke(cr, border.withAlpha(0.35), 1.5);
        }
    }
    if (!textOf(s).empty()) {
        // "ribbon=f": the title's ribbon spans that share of the width,
        // centred (0.6 by default).
        const double ribbon = std::clamp(s.attributes.number("ribbon", 0.6), 0.1, 0.9);
        // The ribbon is 18% of the panel's height, up to 44: a panel 200 high gets 36, one 300
        // high gets 44.
        const double barH = std::min(44.0, h * 0.18);
        roundedRect(cr, w * (1 - ribbon) / 2, 10, w * ribbon, barH, barH / 2);
        fillOutlined(cr, border.darker(0.2), kInk, 2);
        label(cr, s, w / 2, 10 + barH / 2, w * (ribbon - 0.05), barH * 0.6, Rgb{1, 1, 1});
    }
    if (s.attributes.has("tiles")) drawTileGrid(cr, s);
    if (s.attributes.has("slots")) drawSlotFrames(cr, s);
    // The symbol is a faint emblem in the frame's colour, or, with
    // "symbolColour", a picture drawn at full strength in that colour.
    const std::string symbol = s.attributes.get("symbol");
    if (!symbol.empty())
        drawSymbol(cr, symbol, w / 2, h / 2, std::min(w, h) * 0.5,
                   s.attributes.has("symbolColour") ? attrColour(s, "symbolColour", "#ffffff")
                                                    : border.withAlpha(0.5));
}

// Has three looks that exclude one another: flat, rimmed plate and the plain rounded bar. The
// first two return early, so a symbol or text given for them is not drawn by this function.
void drawBar(cairo_t* cr, const UiSpec& s)
{
    const Rgb c = attrColour(s, "colour", "#40c040");
    const double w = s.w, h = s.h;
    if (s.attributes.get("flat") == "1") {
        // "colour2=#rrggbb": the gauge runs from colour at its top row to
        // colour2 at its foot, rather than from a lit to a shaded colour.
        cairo_rectangle(cr, 0, 0, w, h);
        if (s.attributes.has("colour2"))
            fillGradient(cr, 0, h, c, attrColour(s, "colour2", "#000000"));
        else
            fillGradient(cr, 0, h, c.lighter(0.3), c.darker(0.15));
        return;
    }
    // "rim=#rrggbb": a dark plate lit by a hairline along the edge of its
    // upper half only; the words the bar carries stand on its foot, hang a
    // little below it and reach up to a few points under its top, where no
    // light line crosses them.
    if (s.attributes.has("rim")) {
        roundedRect(cr, 1, 1, w - 2, h - 2, h / 2 - 1);
        fillGradient(cr, 0, h, c.lighter(0.06), c.darker(0.2));
        // fillGradient has left the plate's path in place. Without this the clip would take in
        // plate and rectangle together and the light line would go all the way round.
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, w, h / 2);
        cairo_clip(cr);
        roundedRect(cr, 1.5, 1.5, w - 3, h - 3, h / 2 - 1.5);
        stroke(cr, attrColour(s, "rim", "#ffffff"), 1.0);
        cairo_restore(cr);
        return;
    }
    roundedRect(cr, 1, 1, w - 2, h - 2, h / 2);
    fillGradient(cr, 0, h, c.lighter(0.35), c.darker(0.2));
    stroke(cr, kInk, std::min(2.0, h / 4));
    const std::string symbol = s.attributes.get("symbol");
    // The symbol is laid out from 0.2 h to 1.0 h at the left, and the words stay between h and w -
    // h, so the two keep apart.
    if (!symbol.empty()) drawSymbol(cr, symbol, h * 0.6, h / 2, h * 0.8, attrColour(s, "symbolColour", "#ffffff"));
    label(cr, s, w / 2, h / 2, w - 2 * h, h * 0.55, Rgb{1, 1, 1});
}

// A castle on a crag, small and low at the right, so that the logo and the
// subtitle stand clear of it: a curtain wall with merlons between two
// round-roofed towers, a taller keep with its banner, and lit windows.
void drawDistantCastle(cairo_t* cr, double cx, double base, const Rgb& sky)
{
    // Stone and shade are the sky colour darkened, so the castle takes on the tone of its
    // backdrop. Offsets are plain pixels and do not grow with the picture. Rows count downward, so
    // base - 52 is above the ground line.
    const Rgb stone = sky.darker(0.5), shade = sky.darker(0.7), lit = Rgb::hex("#ffd070");
    const double crag[] = {cx - 150, base + 60, cx - 110, base + 8, cx - 60, base - 4, cx + 70, base - 2,
                           cx + 120, base + 14, cx + 160, base + 60};
    polygon(cr, crag, 6);
    fill(cr, shade);
    // Adds teeth 8 wide every 14 pixels to the path and leaves the filling to the caller. A tooth
    // that would pass the wall's end is left out: a width of 190 holds 14, the last ending flush,
    // and 68 holds 5. The 0.5 absorbs rounding in the flush case.
    const auto merlons = [&](double x, double y, double width) {
        for (double m = x; m + 8 <= x + width + 0.5; m += 14) cairo_rectangle(cr, m, y - 9, 8, 9);
    };
    const auto block = [&](double x, double y, double width, double height) {
        cairo_rectangle(cr, x, y, width, height);
        fill(cr, stone);
        cairo_rectangle(cr, x + width * 0.62, y, width * 0.38, height);
        fill(cr, shade.withAlpha(0.55));
    };
    // The curtain wall and its gate.
    block(cx - 95, base - 52, 190, 52);
    merlons(cx - 95, base - 52, 190);
    fill(cr, stone);
    roundedRect(cr, cx - 13, base - 30, 26, 30, 10);
    fill(cr, shade);
    // Two towers with pointed roofs.
    for (double tx : {cx - 112.0, cx + 80.0}) {
        block(tx, base - 96, 32, 96);
        const double roof[] = {tx - 5, base - 96, tx + 16, base - 138, tx + 37, base - 96};
        polygon(cr, roof, 3);
        fill(cr, stone.darker(0.2));
        cairo_rectangle(cr, tx + 12, base - 78, 7, 11);
        fill(cr, lit.withAlpha(0.85));
    }
    // The keep, its banner, and its windows.
    block(cx - 34, base - 130, 68, 130);
    merlons(cx - 34, base - 130, 68);
    fill(cr, stone);
    cairo_move_to(cr, cx, base - 139);
    cairo_line_to(cr, cx, base - 176);
    stroke(cr, stone, 2.5);
    const double banner[] = {cx, base - 176, cx + 26, base - 169, cx, base - 161};
    polygon(cr, banner, 3);
    fill(cr, Rgb::hex("#c8402a"));
    for (double wy : {base - 112.0, base - 84.0})
        for (double wx : {cx - 20.0, cx + 8.0}) {
            roundedRect(cr, wx, wy, 10, 14, 4);
            fill(cr, lit.withAlpha(0.8));
        }
}

// A fine grain over a plain ground, so that faint shapes seen through the
// picture drawn part-transparent (or laid under it) are broken up:
//   stripes=N:A   bands N rows high, by turns lightened and darkened by A
//                 (a share of white or black over the ground);
//   streaks=A     each row lightened or darkened by up to A at random;
//   mottle=A[:N]  cells of N pixels (1 by default), each lightened or
//                 darkened by up to A at random.
// The random ones are seeded by the picture's name.
void drawGrain(cairo_t* cr, const UiSpec& s)
{
    const double w = s.w, h = s.h;
    const std::vector<std::string> stripes = splitList(s.attributes.get("stripes"), ':');
    if (stripes.size() == 2) {
        // At least one row, since a step of 0 would keep y where it is and the loop would not end.
        const int rows = std::max(1, std::atoi(stripes[0].c_str()));
        const double amount = std::clamp(std::atof(stripes[1].c_str()), 0.0, 1.0);
        // Even bands are lightened and odd ones darkened: stripes=3:0.1 puts white at 0.1 on rows
        // 0 to 2 and black at 0.1 on rows 3 to 5.
        for (int y = 0, band = 0; y < s.h; y += rows, ++band) {
            cairo_rectangle(cr, 0, y, w, rows);
            fill(cr, band % 2 == 0 ? Rgb{1, 1, 1, amount} : Rgb{0, 0, 0, amount});
        }
    }
    // A share of white (v above 0) or of black (below) over the ground.
    const auto shade = [](double v, double amount) {
        return v > 0 ? Rgb{1, 1, 1, amount * v} : Rgb{0, 0, 0, -amount * v};
    };
    if (const double amount = std::clamp(s.attributes.number("streaks", 0), 0.0, 1.0); amount > 0) {
        // The suffix gives the streaks a random sequence of their own, apart from the mottle's and
        // the one drawBackdrop uses for its motif, so adding one leaves the others as they were.
        Random random(s.name + "/streaks");
        for (int y = 0; y < s.h; ++y) {
            cairo_rectangle(cr, 0, y, w, 1);
            fill(cr, shade(random.range(-1, 1), amount));
        }
    }
    const std::vector<std::string> mottle = splitList(s.attributes.get("mottle"), ':');
    // An empty first field turns the mottle off. The cell size is the step of both loops, hence
    // its floor of 1; mottle=0.1:4 on a 64 by 32 picture draws 16 * 8 = 128 cells.
    if (!mottle.empty() && !mottle[0].empty()) {
        const double amount = std::clamp(std::atof(mottle[0].c_str()), 0.0, 1.0);
        const int cell = mottle.size() > 1 ? std::max(1, std::atoi(mottle[1].c_str())) : 1;
        Random random(s.name + "/mottle");
        for (double y = 0; y < h; y += cell)
            for (double x = 0; x < w; x += cell) {
                cairo_rectangle(cr, x, y, cell, cell);
                fill(cr, shade(random.range(-1, 1), amount));
            }
    }
}

// Layers sky, grain, motif, vignette and title in that order. One random sequence seeded by the
// name feeds the motifs, so an extra random call ahead of a motif part would change the shapes
// drawn after it.
void drawBackdrop(cairo_t* cr, const UiSpec& s)
{
    const double w = s.w, h = s.h;
    const Rgb top = attrColour(s, "colour", "#203050"), bottom = attrColour(s, "colour2", "#506080");
    cairo_rectangle(cr, 0, 0, w, h);
    fillGradient(cr, 0, h, top, bottom);
    // The sky's rectangle is still the current path after fillGradient; left there, it would be
    // filled again together with the grain's first shape and tint the whole ground.
    cairo_new_path(cr);
    drawGrain(cr, s);
    Random random(s.name);
    const std::string motif = s.attributes.get("motif");
    if (motif == "stars" || motif == "night") {
        for (int i = 0; i < int(w * h / 4000); ++i) {
            star(cr, random.range(0, w), random.range(0, h * 0.7), random.range(1.5, 3.5), 0.8, 4);
            fill(cr, Rgb{1, 1, 0.9, random.range(0.3, 0.9)});
        }
    }
    if (motif == "hills" || motif == "night" || motif == "castle") {
        // Three ridges from far to near: their base lines are at 0.6, 0.72 and 0.84 of the height,
        // and the colour is darkened by 0.25, 0.40 and 0.55. Far ones are drawn first so that near
        // ones stand in front.
        for (int layer = 0; layer < 3; ++layer) {
            const double base = h * (0.6 + 0.12 * layer);
            cairo_move_to(cr, 0, h);
            // Going on to w + 40 makes the last point land past the right edge even when w is no
            // multiple of 40.
            for (double x = 0; x <= w + 40; x += 40)
                cairo_line_to(cr, x, base - 40 * std::sin(x / (130 + 40 * layer) + layer * 2) - 20 * random.unit());
            cairo_line_to(cr, w, h);
            cairo_close_path(cr);
            fill(cr, bottom.darker(0.25 + 0.15 * layer).withAlpha(0.9));
        }
    }
    // A backdrop wider than the screens it was laid out for (frame=) keeps
    // that middle as it was: the castle and the vignette stand where they
    // stood, and the wider sides carry on the sky and hills, shading into
    // the vignette's dark.
    const double frame = std::min(w, std::atof(s.attributes.get("frame", std::to_string(w)).c_str()));
    // With w = 1600 and frame=1000 the castle's middle is at 800 + 340 = 1140; without frame= it
    // would be at 800 + 544 = 1344. It is drawn after the hills, so it stands in front of them.
    if (motif == "castle") drawDistantCastle(cr, w / 2 + frame * 0.34, h * 0.66, top);
    if (motif == "stone" || motif == "dungeon") {
        // Stones are 76 by 44 in cells of 80 by 48, which leaves joints 4 wide of the lighter
        // ground. Odd courses start at -40, half a cell to the left, so the joints do not line up.
        for (double y = 0; y < h; y += 48)
            for (double x = (int(y / 48) % 2) * -40; x < w; x += 80) {
                roundedRect(cr, x + 2, y + 2, 76, 44, 6);
                fill(cr, Rgb{0, 0, 0, 0.08 + 0.08 * random.unit()});
            }
    }
    if (motif == "arena") {
        // Twelve beams spread from one point below the picture; dividing by 11 puts the first at 0
        // and the last at w.
        for (int i = 0; i < 12; ++i) {
            const double x = w * i / 11.0;
            cairo_move_to(cr, w / 2, h * 1.2);
            cairo_line_to(cr, x - 30, -10);
            cairo_line_to(cr, x + 30, -10);
            cairo_close_path(cr);
            fill(cr, Rgb{1, 0.9, 0.6, 0.05});
        }
    }
    if (motif == "grid") {
        for (double x = 0; x < w; x += 32) {
            cairo_move_to(cr, x, 0);
            cairo_line_to(cr, x, h);
        }
        for (double y = 0; y < h; y += 32) {
            cairo_move_to(cr, 0, y);
            cairo_line_to(cr, w, y);
        }
        stroke(cr, Rgb{1, 1, 1, 0.05}, 1);
    }
    if (s.attributes.get("vignette") == "1") {
        // Clear out to 0.3 of the shorter of frame and height and darkest at 0.75 of the longer:
        // frame 1000 and height 600 give radii 180 and 750. The darkest point is black at 0.55.
        paintPattern(cr, cairo_pattern_create_radial(w / 2, h / 2, std::min(frame, h) * 0.3, w / 2, h / 2,
                                                     std::max(frame, h) * 0.75),
                     {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0.55}});
    }
    const std::string text = textOf(s);
    if (!text.empty()) label(cr, s, w / 2, h * 0.3, w * 0.8, h * 0.12, Rgb{1, 0.95, 0.8});
}

void drawBanner(cairo_t* cr, const UiSpec& s)
{
    const double w = s.w, h = s.h;
    const Rgb c = attrColour(s, "colour", "#b02828");
    const double pts[] = {0, h * 0.15, w * 0.08, h / 2, 0, h * 0.85, w, h * 0.85, w * 0.92, h / 2, w, h * 0.15};
    polygon(cr, pts, 6);
    fillGradient(cr, 0, h, c.lighter(0.25), c.darker(0.25));
    stroke(cr, kInk, 2.5);
    cairo_move_to(cr, w * 0.1, h * 0.25);
    cairo_line_to(cr, w * 0.9, h * 0.25);
    cairo_move_to(cr, w * 0.1, h * 0.75);
    cairo_line_to(cr, w * 0.9, h * 0.75);
    stroke(cr, kGold.withAlpha(0.7), 2);
    label(cr, s, w / 2, h / 2, w * 0.76, h * 0.4, attrColour(s, "textColour", "#fff4c0"));
}

void drawTextPicture(cairo_t* cr, const UiSpec& s)
{
    const double size = s.attributes.number("size", s.h * 0.6);
    TextStyle style;
    style.fontFile = s.fontFile;
    style.size = size;
    style.colour = attrColour(s, "colour", "#fff0a0");
    style.outline = attrColour(s, "outline", "#1b1b24");
    style.outlineWidth = std::max(2.0, size / 9);
    const double cx = s.attributes.number("textX", s.w / 2.0);
    // The words may spread as far to one side as to the other, so the room is twice the distance
    // to the nearer edge, less 8: with a width of 200 and textX=60 it is 112.
    style.size = fittingSize(cr, textOf(s), 2 * std::min(cx, s.w - cx) - 8, style);
    if (s.attributes.get("glow") == "1") {
        // An oval glow that fades out inside the picture's edges.
        cairo_save(cr);
        // A circle of radius h / 2 is stretched sideways by w / h, which makes it reach w / 2 and
        // so just touch all four edges. The restore must come before the words, or they would be
        // stretched too.
        cairo_translate(cr, s.w / 2.0, s.h / 2.0);
        cairo_scale(cr, double(s.w) / s.h, 1.0);
        glow(cr, 0, 0, s.h / 2.0, style.colour.withAlpha(0.35));
        cairo_restore(cr);
    }
    // "textY" puts the word in a band at the top of a panel-sized overlay,
    // "textX" to one side of a plate that digits share.
    drawTextCentred(cr, textOf(s), cx, s.attributes.number("textY", s.h / 2.0), style);
}

void drawBadge(cairo_t* cr, const UiSpec& s)
{
    const double w = s.w, h = s.h, r = std::min(w, h) / 2 - 2;
    // Only the plate's colour follows the state; the symbol below keeps its colour when pressed or
    // disabled.
    const Rgb c = stateColour(s, attrColour(s, "colour", "#404860"));
    if (s.attributes.get("shape") == "square") {
        box(cr, 2, 2, w - 4, h - 4, r * 0.3, c.lighter(0.3), c.darker(0.2), kInk, 2);
    } else {
        ellipse(cr, w / 2, h / 2, r, r);
        fillGradient(cr, 0, h, c.lighter(0.3), c.darker(0.2));
        stroke(cr, kInk, std::max(1.2, r / 10));
    }
    drawSymbol(cr, s.attributes.get("symbol", "star"), w / 2, h / 2, r * 1.25, attrColour(s, "symbolColour", "#ffffff"));
    const std::string text = textOf(s);
    if (!text.empty()) label(cr, s, w / 2, h * 0.78, w * 0.9, h * 0.3, Rgb{1, 1, 1});
}

// Rank badges: a shield in the tier's metal with 1-6 pips.
void drawRank(cairo_t* cr, const UiSpec& s)
{
    const double w = s.w, h = s.h;
    const std::string tier = s.attributes.get("tier");
    const int level = std::atoi(s.attributes.get("level", "0").c_str());
    const Rgb metal = tier == "golden" ? Rgb::hex("#f0c030") : tier == "silver" ? Rgb::hex("#c8d0dc")
                    : tier == "bronze" ? Rgb::hex("#c07a3a") : Rgb::hex("#8a8070");
    cairo_move_to(cr, w * 0.1, h * 0.08);
    cairo_line_to(cr, w * 0.9, h * 0.08);
    cairo_line_to(cr, w * 0.9, h * 0.5);
    cairo_curve_to(cr, w * 0.9, h * 0.8, w * 0.5, h * 0.95, w * 0.5, h * 0.95);
    cairo_curve_to(cr, w * 0.5, h * 0.95, w * 0.1, h * 0.8, w * 0.1, h * 0.5);
    cairo_close_path(cr);
    fillGradient(cr, 0, h, metal.lighter(0.35), metal.darker(0.3)); // keeps the path for its outline
    stroke(cr, kInk, 2.5);
    // Level 0 stands for a missing or unreadable number as well, since atoi gives 0 for text that
    // is no number; such a badge shows a boot instead of pips.
    if (level == 0) {
        drawSymbol(cr, "boot", w / 2, h * 0.45, w * 0.4, kInk.withAlpha(0.7));
        return;
    }
    for (int i = 0; i < level; ++i) {
        // Pips go three to a row, and each row is centred by its own count: level 5 has three at
        // -0.22, 0 and 0.22 of the width from the middle, then two at -0.11 and 0.11.
        const int row = i / 3, col = i % 3;
        const int inRow = std::min(3, level - row * 3);
        const double x = w / 2 + (col - (inRow - 1) / 2.0) * w * 0.22, y = h * (0.32 + row * 0.24);
        star(cr, x, y, w * 0.1, w * 0.045, 5);
        fillOutlined(cr, Rgb{1, 1, 1}, kInk, 1.2);
    }
}

// Schematic flags: stripes, a disc or a cross from the line's attributes.
void drawFlag(cairo_t* cr, const UiSpec& s)
{
    const double w = s.w, h = s.h;
    const std::vector<std::string> colours = splitList(s.attributes.get("colours", "#dddddd"));
    const std::string pattern = s.attributes.get("pattern", "plain");
    cairo_save(cr);
    roundedRect(cr, 1, 1, w - 2, h - 2, 3);
    cairo_clip(cr);
    const size_t n = colours.size();
    for (size_t i = 0; i < n; ++i) {
        // Stripe patterns use all the colours in turn; the others paint just the first here, as
        // the ground. The extra pixel closes seams and the next stripe covers it: three colours on
        // a width of 60 start at 0, 20 and 40, each 21 wide.
        if (pattern == "v") cairo_rectangle(cr, w * i / n, 0, w / n + 1, h);
        else if (pattern == "h") cairo_rectangle(cr, 0, h * i / n, w, h / n + 1);
        else if (i == 0) cairo_rectangle(cr, 0, 0, w, h);
        else continue;
        fill(cr, Rgb::hex(colours[i]));
    }
    // A pattern with too few colours, or an unknown one, stops at the plain ground, so the colour
    // indexes below stay in range.
    if (pattern == "disc" && n > 1) {
        ellipse(cr, w / 2, h / 2, h * 0.28, h * 0.28);
        fill(cr, Rgb::hex(colours[1]));
        if (n > 2) {
            cairo_save(cr);
            // A third colour takes the lower half of the disc. The restore lifts only this inner
            // clip; the flag's own stays.
            ellipse(cr, w / 2, h / 2, h * 0.28, h * 0.28);
            cairo_clip(cr);
            cairo_rectangle(cr, 0, h / 2, w, h);
            fill(cr, Rgb::hex(colours[2]));
            cairo_restore(cr);
        }
    } else if (pattern == "cross" && n > 1) {
        cairo_rectangle(cr, w * 0.3, 0, h * 0.2, h);
        cairo_rectangle(cr, 0, h * 0.4, w, h * 0.2);
        fill(cr, Rgb::hex(colours[1]));
    } else if (pattern == "star" && n > 1) {
        star(cr, w * 0.3, h * 0.35, h * 0.2, h * 0.08, 5);
        fill(cr, Rgb::hex(colours[1]));
    } else if (pattern == "canton" && n > 2) {
        // Of 13 equal stripes these are numbers 0, 2, 4 up to 12, over the first colour, which
        // shows as the six between. The corner field's 0.54 is about 7 / 13, so it ends with the
        // seventh stripe.
        for (int i = 0; i < 7; ++i) {
            cairo_rectangle(cr, 0, h * i * 2 / 13.0, w, h / 13.0);
        }
        fill(cr, Rgb::hex(colours[1]));
        cairo_rectangle(cr, 0, 0, w * 0.42, h * 0.54);
        fill(cr, Rgb::hex(colours[2]));
    }
    if (s.attributes.get("empty") == "1") {
        drawSymbol(cr, "question", w / 2, h / 2, h * 0.7, Rgb{0.5, 0.5, 0.55});
    }
    cairo_restore(cr);
    // The outline comes after the restore; inside the clip its outer half would be cut off.
    roundedRect(cr, 1, 1, w - 2, h - 2, 3);
    stroke(cr, kInk, 1.5);
}

// Summon cards: a framed creature emblem.
void drawCard(cairo_t* cr, const UiSpec& s)
{
    const double w = s.w, h = s.h;
    const Rgb c = attrColour(s, "colour", "#4060c0");
    box(cr, 2, 2, w - 4, h - 4, 10, c.lighter(0.3), c.darker(0.35), kInk, 3);
    roundedRect(cr, 10, 10, w - 20, h - 20, 6);
    stroke(cr, kGold, 3);
    glow(cr, w / 2, h * 0.45, w * 0.42, Rgb{1, 1, 0.8, 0.6});
    drawSymbol(cr, s.attributes.get("symbol", "star"), w / 2, h * 0.45, w * 0.6, attrColour(s, "symbolColour", "#ffffff"));
    label(cr, s, w / 2, h * 0.86, w * 0.8, h * 0.09, Rgb{1, 1, 1});
}

// Strokes the same shape twice and leaves the inside clear. Ink 6 wide under colour 3.5 wide
// leaves 1.25 of ink on either side, and the inset of 3 is half the ink's width, so the line just
// reaches the picture's edge.
void drawFrameBox(cairo_t* cr, const UiSpec& s)
{
    const Rgb c = attrColour(s, "colour", "#ffe060");
    roundedRect(cr, 3, 3, s.w - 6, s.h - 6, std::min(s.w, s.h) * 0.15);
    stroke(cr, kInk, 6);
    roundedRect(cr, 3, 3, s.w - 6, s.h - 6, std::min(s.w, s.h) * 0.15);
    stroke(cr, c, 3.5);
}

} // namespace

// Draws the named symbol centred on (cx, cy). Branches work in units of r round an origin moved to
// that centre, so they scale with size; a few reach past it, such as "grip" at 2.6 r high. Some
// use fixed colours instead of the one passed in, and an unknown name draws nothing. The outer
// save and restore let a branch rotate without affecting the caller.
void drawSymbol(cairo_t* cr, const std::string& sym, double cx, double cy, double size, const Rgb& colour)
{
    const double r = size / 2;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    const double line = std::max(1.5, size / 14);
    // Fills and outlines whatever path was just built, so a shape that is to cover another needs a
    // call of its own, in back to front order.
    auto outlined = [&](const Rgb& c) { fillOutlined(cr, c, kInk, line); };
    auto thick = [&](double x0, double y0, double x1, double y1, double width, const Rgb& c) {
        inkLine(cr, x0, y0, x1, y1, width, c, kInk, line);
    };
    if (sym == "close" || sym == "cross" || sym == "x") {
        thick(-r * 0.6, -r * 0.6, r * 0.6, r * 0.6, r * 0.3, colour);
        thick(-r * 0.6, r * 0.6, r * 0.6, -r * 0.6, r * 0.3, colour);
    } else if (sym == "plus") {
        thick(-r * 0.6, 0, r * 0.6, 0, r * 0.3, colour);
        thick(0, -r * 0.6, 0, r * 0.6, r * 0.3, colour);
    } else if (sym == "gear") {
        star(cr, 0, 0, r * 0.95, r * 0.72, 8);
        outlined(colour);
        ellipse(cr, 0, 0, r * 0.32, r * 0.32);
        outlined(kInk.lighter(0.3));
    } else if (sym == "bag" || sym == "chest") {
        roundedRect(cr, -r * 0.8, -r * 0.45, r * 1.6, r * 1.2, r * 0.2);
        outlined(Rgb::hex("#b07830"));
        cairo_rectangle(cr, -r * 0.8, -r * 0.1, r * 1.6, r * 0.2);
        outlined(colour);
        roundedRect(cr, -r * 0.15, -r * 0.2, r * 0.3, r * 0.35, 2);
        outlined(kGold);
    } else if (sym == "potion") {
        // A round flask with a cork: what a potion slot holds.
        cairo_rectangle(cr, -r * 0.2, -r * 0.8, r * 0.4, r * 0.5);
        outlined(colour);
        // The flask hides the neck's lower end: the neck ends at -0.3 r, the flask begins at -0.38
        // r.
        ellipse(cr, 0, r * 0.22, r * 0.62, r * 0.6);
        outlined(colour);
        ellipse(cr, -r * 0.22, r * 0.05, r * 0.12, r * 0.2);
        fill(cr, Rgb{1, 1, 1, 0.45});
        cairo_rectangle(cr, -r * 0.26, -r * 0.98, r * 0.52, r * 0.22);
        outlined(Rgb::hex("#a07040"));
    } else if (sym == "arrow" || sym == "arrowLeft" || sym == "up" || sym == "down") {
        // The points below describe an arrow to the right; the others are turned from it. Rows
        // count downward, so a turn of -90 degrees points it up.
        const double a = sym == "arrowLeft" ? M_PI : sym == "up" ? -M_PI / 2 : sym == "down" ? M_PI / 2 : 0;
        cairo_rotate(cr, a);
        const double pts[] = {-r * 0.7, -r * 0.3, r * 0.05, -r * 0.3, r * 0.05, -r * 0.75, r * 0.85, 0,
                              r * 0.05, r * 0.75, r * 0.05, r * 0.3, -r * 0.7, r * 0.3};
        polygon(cr, pts, 7);
        outlined(colour);
    } else if (sym == "barMove") {
        // A macro bar taken out of its slot to be moved to another: the bar
        // (its condition and action halves, each with a line of words), the
        // empty slots above and below it, and an arrow up and down at its
        // left end, where a finger holds it.
        const double barW = r * 3.0, barH = r * 0.5, step = r * 0.74;
        // Much wider than its nominal size: the bar runs from -1.1 r to 1.9 r, and the arrow at
        // its left reaches -1.86 r. The caller has to leave that room, 38 pixels or so for a size
        // of 20.
        const double left = -barW / 2 + r * 0.4;
        // The dash pattern is part of cairo's saved state, so the restore keeps it from the solid
        // outlines drawn next.
        cairo_save(cr);
        const double dash[] = {r * 0.12, r * 0.08};
        cairo_set_dash(cr, dash, 2, 0);
        for (const double y : {-step, step}) {
            roundedRect(cr, left, y - barH / 2, barW, barH, barH * 0.25);
            stroke(cr, Rgb::hex("#c8a048").withAlpha(0.55), line);
        }
        cairo_restore(cr);
        // Lifted: its shadow lies where the slot is.
        roundedRect(cr, left + r * 0.06, -barH / 2 + r * 0.08, barW, barH, barH * 0.25);
        fill(cr, Rgb{0, 0, 0, 0.45});
        roundedRect(cr, left, -barH / 2, barW, barH, barH * 0.25);
        fillOutlined(cr, Rgb::hex("#2a3450"), Rgb::hex("#c8a048"), line);
        const Rgb words[] = {Rgb::hex("#85e1ff"), Rgb::hex("#85ff96")};
        for (int half = 0; half < 2; ++half) {
            const double x = left + half * barW / 2 + r * 0.06;
            roundedRect(cr, x, -barH / 2 + r * 0.06, barW / 2 - r * 0.12, barH - r * 0.12, barH * 0.15);
            fillOutlined(cr, Rgb::hex("#141c30"), Rgb::hex("#5a78a8"), line * 0.6);
            roundedRect(cr, x + r * 0.12, -r * 0.06, barW * 0.28, r * 0.12, r * 0.06);
            fill(cr, words[half]);
        }
        const double ax = left - r * 0.42, shaft = r * 0.12, head = r * 0.34;
        const double pts[] = {ax - shaft, -r * 0.8, ax - head, -r * 0.8, ax, -r * 1.3, ax + head, -r * 0.8,
                              ax + shaft, -r * 0.8, ax + shaft, r * 0.8,  ax + head, r * 0.8, ax, r * 1.3,
                              ax - head, r * 0.8,   ax - shaft, r * 0.8};
        polygon(cr, pts, 10);
        outlined(colour);
    } else if (sym == "check") {
        cairo_move_to(cr, -r * 0.65, 0);
        cairo_line_to(cr, -r * 0.15, r * 0.5);
        cairo_line_to(cr, r * 0.7, -r * 0.55);
        // The same line is stroked in ink at 0.42 r and then in colour at 0.26 r, leaving an ink
        // edge of 0.08 r on either side. "lock", "swirl", "chain" and "ring" get their edges the
        // same way.
        stroke(cr, kInk, r * 0.42);
        cairo_move_to(cr, -r * 0.65, 0);
        cairo_line_to(cr, -r * 0.15, r * 0.5);
        cairo_line_to(cr, r * 0.7, -r * 0.55);
        stroke(cr, colour, r * 0.26);
    } else if (sym == "trash") {
        cairo_rectangle(cr, -r * 0.55, -r * 0.45, r * 1.1, r * 1.3);
        outlined(colour);
        cairo_rectangle(cr, -r * 0.75, -r * 0.7, r * 1.5, r * 0.25);
        outlined(colour);
        for (double x : {-0.25, 0.0, 0.25}) thick(r * x, -r * 0.25, r * x, r * 0.65, 1, kInk);
    } else if (sym == "hand") {
        roundedRect(cr, -r * 0.45, -r * 0.1, r * 0.9, r * 0.9, r * 0.25);
        outlined(colour);
        roundedRect(cr, -r * 0.45, -r * 0.9, r * 0.3, r * 1.0, r * 0.15);
        outlined(colour);
    } else if (sym == "star") {
        star(cr, 0, 0, r * 0.95, r * 0.42, 5);
        outlined(colour);
    } else if (sym == "grip") {
        // A handle to drag up or down: three ridges between two chevrons,
        // taller than wide.
        for (int i = -1; i <= 1; ++i) {
            cairo_rectangle(cr, -r * 0.55, i * r * 0.36 - r * 0.09, r * 1.1, r * 0.18);
            outlined(colour);
        }
        for (const double sign : {-1.0, 1.0}) {
            const double pts[] = {-r * 0.55, sign * r * 0.8, 0, sign * r * 1.3, r * 0.55, sign * r * 0.8};
            polygon(cr, pts, 3);
            outlined(colour);
        }
    } else if (sym == "pause") {
        cairo_rectangle(cr, -r * 0.5, -r * 0.6, r * 0.35, r * 1.2);
        cairo_rectangle(cr, r * 0.15, -r * 0.6, r * 0.35, r * 1.2);
        outlined(colour);
    } else if (sym == "play") {
        const double pts[] = {-r * 0.45, -r * 0.65, r * 0.65, 0, -r * 0.45, r * 0.65};
        polygon(cr, pts, 3);
        outlined(colour);
    } else if (sym == "speed1" || sym == "speed2" || sym == "speed4") {
        // "speed4" shows three triangles, not four; the text beside them says x4. The offset
        // centres the row: three stand at -0.55 r, 0 and 0.55 r.
        const int count = sym == "speed1" ? 1 : sym == "speed2" ? 2 : 3;
        for (int i = 0; i < count; ++i) {
            const double x = (i - (count - 1) / 2.0) * r * 0.55;
            const double pts[] = {x - r * 0.3, -r * 0.55, x + r * 0.35, 0, x - r * 0.3, r * 0.55};
            polygon(cr, pts, 3);
            outlined(colour);
        }
        TextStyle style;
        style.size = r * 0.55;
        style.colour = colour;
        style.outline = kInk;
        style.outlineWidth = 1.5;
        drawTextCentred(cr, sym == "speed1" ? "x1" : sym == "speed2" ? "x2" : "x4", r * 0.5, r * 0.7, style);
    } else if (sym == "skull") {
        ellipse(cr, 0, -r * 0.1, r * 0.7, r * 0.65);
        outlined(colour);
        cairo_rectangle(cr, -r * 0.35, r * 0.35, r * 0.7, r * 0.35);
        outlined(colour);
        ellipse(cr, -r * 0.28, -r * 0.1, r * 0.18, r * 0.2);
        ellipse(cr, r * 0.28, -r * 0.1, r * 0.18, r * 0.2);
        fill(cr, kInk);
    } else if (sym == "marker") {
        // The selection marker: a gem hanging point down over what is
        // chosen, cut so that it never reads as the tutorial's arrow.
        const double crown[] = {-r * 0.5, -r * 0.8, r * 0.5, -r * 0.8, r * 0.9, -r * 0.35, -r * 0.9, -r * 0.35};
        polygon(cr, crown, 4);
        outlined(colour.lighter(0.35));
        const double pavilion[] = {-r * 0.9, -r * 0.35, r * 0.9, -r * 0.35, 0, r * 0.95};
        polygon(cr, pavilion, 3);
        outlined(colour);
        const double facet[] = {-r * 0.3, -r * 0.35, r * 0.3, -r * 0.35, 0, r * 0.6};
        polygon(cr, facet, 3);
        fill(cr, colour.darker(0.25));
        const double shine[] = {-r * 0.62, -r * 0.42, -r * 0.2, -r * 0.72, -r * 0.05, -r * 0.72, -r * 0.45, -r * 0.42};
        polygon(cr, shine, 4);
        fill(cr, Rgb{1, 1, 1, 0.7});
    } else if (sym == "ether" || sym == "crystal") {
        const double pts[] = {0, -r * 0.95, r * 0.55, -r * 0.2, 0, r * 0.95, -r * 0.55, -r * 0.2};
        polygon(cr, pts, 4);
        outlined(colour);
        const double shine[] = {0, -r * 0.8, r * 0.2, -r * 0.2, 0, r * 0.3, -r * 0.15, -r * 0.2};
        polygon(cr, shine, 4);
        fill(cr, Rgb{1, 1, 1, 0.45});
    } else if (sym == "clock") {
        ellipse(cr, 0, 0, r * 0.85, r * 0.85);
        outlined(colour);
        thick(0, 0, 0, -r * 0.55, r * 0.12, kInk);
        thick(0, 0, r * 0.4, 0, r * 0.12, kInk);
    } else if (sym == "coin") {
        ellipse(cr, 0, 0, r * 0.8, r * 0.8);
        outlined(kGold);
        ellipse(cr, 0, 0, r * 0.55, r * 0.55);
        stroke(cr, kGold.darker(0.3), line);
    } else if (sym == "sword" || sym == "attack") {
        // The sword is laid out upright and turned 45 degrees to the left, so blade, guard and
        // grip can be plain rectangles.
        cairo_rotate(cr, -M_PI / 4);
        cairo_rectangle(cr, -r * 0.1, -r * 0.95, r * 0.2, r * 1.3);
        outlined(colour);
        cairo_rectangle(cr, -r * 0.35, r * 0.3, r * 0.7, r * 0.15);
        outlined(kGold);
        cairo_rectangle(cr, -r * 0.08, r * 0.45, r * 0.16, r * 0.4);
        outlined(Rgb::hex("#8a5a2b"));
    } else if (sym == "swords") {
        for (double a : {-M_PI / 4, M_PI / 4}) {
            // A save for each sword, or the second turn would add to the first and leave the
            // second sword upright.
            cairo_save(cr);
            cairo_rotate(cr, a);
            cairo_rectangle(cr, -r * 0.09, -r * 0.9, r * 0.18, r * 1.2);
            outlined(colour);
            cairo_rectangle(cr, -r * 0.3, r * 0.3, r * 0.6, r * 0.14);
            outlined(kGold);
            cairo_restore(cr);
        }
    } else if (sym == "shield" || sym == "defense") {
        cairo_move_to(cr, -r * 0.7, -r * 0.75);
        cairo_line_to(cr, r * 0.7, -r * 0.75);
        cairo_line_to(cr, r * 0.7, 0);
        cairo_curve_to(cr, r * 0.7, r * 0.5, 0, r * 0.9, 0, r * 0.9);
        cairo_curve_to(cr, 0, r * 0.9, -r * 0.7, r * 0.5, -r * 0.7, 0);
        cairo_close_path(cr);
        outlined(colour);
    } else if (sym == "heart") {
        cairo_move_to(cr, 0, r * 0.8);
        cairo_curve_to(cr, -r * 1.2, 0, -r * 0.6, -r * 1.0, 0, -r * 0.35);
        cairo_curve_to(cr, r * 0.6, -r * 1.0, r * 1.2, 0, 0, r * 0.8);
        outlined(colour);
    } else if (sym == "boot") {
        const double pts[] = {-r * 0.3, -r * 0.8, r * 0.2, -r * 0.8, r * 0.2, r * 0.3, r * 0.8, r * 0.4,
                              r * 0.8, r * 0.75, -r * 0.3, r * 0.75};
        polygon(cr, pts, 6);
        outlined(colour);
    } else if (sym == "lock") {
        cairo_arc(cr, 0, -r * 0.2, r * 0.4, M_PI, 2 * M_PI);
        stroke(cr, kInk, r * 0.3);
        cairo_arc(cr, 0, -r * 0.2, r * 0.4, M_PI, 2 * M_PI);
        stroke(cr, colour.darker(0.2), r * 0.18);
        roundedRect(cr, -r * 0.6, -r * 0.2, r * 1.2, r * 0.95, r * 0.15);
        outlined(colour);
        ellipse(cr, 0, r * 0.2, r * 0.12, r * 0.12);
        fill(cr, kInk);
    } else if (sym == "drop" || sym == "poison") {
        cairo_move_to(cr, 0, -r * 0.9);
        cairo_curve_to(cr, r * 0.7, 0, r * 0.7, r * 0.8, 0, r * 0.8);
        cairo_curve_to(cr, -r * 0.7, r * 0.8, -r * 0.7, 0, 0, -r * 0.9);
        outlined(colour);
    } else if (sym == "swirl" || sym == "confuse") {
        cairo_move_to(cr, 0, 0);
        // The radius grows evenly with the angle, from 0 to about r over two full turns.
        for (double t = 0; t < 4 * M_PI; t += 0.2) cairo_line_to(cr, std::cos(t) * r * t / (4 * M_PI), std::sin(t) * r * t / (4 * M_PI));
        stroke(cr, kInk, r * 0.3);
        cairo_move_to(cr, 0, 0);
        for (double t = 0; t < 4 * M_PI; t += 0.2) cairo_line_to(cr, std::cos(t) * r * t / (4 * M_PI), std::sin(t) * r * t / (4 * M_PI));
        stroke(cr, colour, r * 0.16);
    } else if (sym == "bolt" || sym == "paralysis") {
        const double pts[] = {r * 0.2, -r * 0.95, -r * 0.5, r * 0.1, -r * 0.05, r * 0.1, -r * 0.25, r * 0.95,
                              r * 0.55, -r * 0.15, r * 0.05, -r * 0.15};
        polygon(cr, pts, 6);
        outlined(colour);
    } else if (sym == "snow" || sym == "icing") {
        for (int i = 0; i < 3; ++i) {
            const double a = i * M_PI / 3;
            thick(-std::cos(a) * r * 0.85, -std::sin(a) * r * 0.85, std::cos(a) * r * 0.85, std::sin(a) * r * 0.85,
                  r * 0.16, colour);
        }
    } else if (sym == "bubble" || sym == "protect") {
        ellipse(cr, 0, 0, r * 0.85, r * 0.85);
        fillOutlined(cr, colour.withAlpha(0.5), kInk, line);
        ellipse(cr, -r * 0.3, -r * 0.3, r * 0.2, r * 0.15);
        fill(cr, Rgb{1, 1, 1, 0.8});
    } else if (sym == "chain" || sym == "dontMov") {
        for (int i = -1; i <= 1; ++i) {
            // Each link gets its ink and its colour before the next one starts, so the links
            // overlap in turn instead of merging.
            ellipse(cr, i * r * 0.5, i * r * 0.2, r * 0.35, r * 0.22);
            stroke(cr, kInk, r * 0.22);
            ellipse(cr, i * r * 0.5, i * r * 0.2, r * 0.35, r * 0.22);
            stroke(cr, colour, r * 0.12);
        }
    } else if (sym == "eye" || sym == "eyeClosed") {
        cairo_move_to(cr, -r * 0.9, 0);
        cairo_curve_to(cr, -r * 0.4, -r * 0.7, r * 0.4, -r * 0.7, r * 0.9, 0);
        cairo_curve_to(cr, r * 0.4, r * 0.7, -r * 0.4, r * 0.7, -r * 0.9, 0);
        outlined(sym == "eye" ? Rgb{1, 1, 1} : colour.withAlpha(0.4));
        if (sym == "eye") {
            ellipse(cr, 0, 0, r * 0.3, r * 0.3);
            fill(cr, colour);
        } else {
            thick(-r * 0.8, r * 0.7, r * 0.8, -r * 0.7, r * 0.12, colour);
        }
    } else if (sym == "exclaim" || sym == "aggro") {
        roundedRect(cr, -r * 0.18, -r * 0.9, r * 0.36, r * 1.2, r * 0.15);
        outlined(colour);
        ellipse(cr, 0, r * 0.62, r * 0.2, r * 0.2);
        outlined(colour);
    } else if (sym == "question") {
        TextStyle style;
        style.size = size * 0.9;
        style.colour = colour;
        style.outline = kInk;
        style.outlineWidth = line;
        drawTextCentred(cr, "?", 0, 0, style);
    } else if (sym == "folder") {
        roundedRect(cr, -r * 0.85, -r * 0.5, r * 0.7, r * 0.3, 2);
        outlined(colour.darker(0.2));
        roundedRect(cr, -r * 0.85, -r * 0.35, r * 1.7, r * 1.1, 3);
        outlined(colour);
    } else if (sym == "pencil") {
        cairo_rotate(cr, M_PI / 4);
        cairo_rectangle(cr, -r * 0.18, -r * 0.8, r * 0.36, r * 1.2);
        outlined(colour);
        const double tip[] = {-r * 0.18, r * 0.4, r * 0.18, r * 0.4, 0, r * 0.85};
        polygon(cr, tip, 3);
        outlined(Rgb::hex("#f0d0a0"));
    } else if (sym == "lamp") {
        ellipse(cr, 0, r * 0.15, r * 0.75, r * 0.4);
        outlined(kGold);
        thick(r * 0.6, r * 0.05, r * 0.95, -r * 0.3, r * 0.15, kGold);
        glow(cr, r * 0.95, -r * 0.45, r * 0.5, Rgb{1, 1, 0.6, 0.9});
    } else if (sym == "scroll") {
        roundedRect(cr, -r * 0.7, -r * 0.6, r * 1.4, r * 1.2, r * 0.2);
        outlined(Rgb::hex("#f4e4c0"));
        for (double y : {-0.25, 0.0, 0.25}) thick(-r * 0.4, r * y, r * 0.4, r * y, 1, kInk.lighter(0.3));
    } else if (sym == "door") {
        cairo_move_to(cr, -r * 0.6, r * 0.9);
        cairo_line_to(cr, -r * 0.6, -r * 0.3);
        cairo_arc(cr, 0, -r * 0.3, r * 0.6, M_PI, 2 * M_PI);
        cairo_line_to(cr, r * 0.6, r * 0.9);
        cairo_close_path(cr);
        outlined(Rgb::hex("#7a4a20"));
        ellipse(cr, r * 0.3, r * 0.3, r * 0.08, r * 0.08);
        fill(cr, kGold);
    } else if (sym == "brazier") {
        // A wide bowl on a stem: a torch's fire stands in its rim.
        cairo_move_to(cr, -r * 0.95, -r * 0.55);
        cairo_line_to(cr, r * 0.95, -r * 0.55);
        cairo_curve_to(cr, r * 0.9, r * 0.1, r * 0.45, r * 0.2, 0, r * 0.2);
        cairo_curve_to(cr, -r * 0.45, r * 0.2, -r * 0.9, r * 0.1, -r * 0.95, -r * 0.55);
        cairo_close_path(cr);
        outlined(colour);
        cairo_rectangle(cr, -r * 0.14, r * 0.2, r * 0.28, r * 0.5);
        outlined(colour.darker(0.25));
        cairo_rectangle(cr, -r * 0.5, r * 0.7, r * 1.0, r * 0.22);
        outlined(colour.darker(0.25));
        cairo_rectangle(cr, -r * 0.8, -r * 0.62, r * 1.6, r * 0.16);
        fill(cr, Rgb::hex("#ff9a30").withAlpha(0.9));
    } else if (sym == "flame" || sym == "fire") {
        cairo_move_to(cr, 0, r * 0.9);
        cairo_curve_to(cr, -r * 0.9, r * 0.6, -r * 0.5, -r * 0.4, 0, -r * 0.95);
        cairo_curve_to(cr, r * 0.1, -r * 0.4, r * 0.9, -r * 0.1, r * 0.6, r * 0.5);
        cairo_curve_to(cr, r * 0.5, r * 0.8, r * 0.2, r * 0.9, 0, r * 0.9);
        outlined(Rgb::hex("#ff7020"));
        ellipse(cr, 0, r * 0.45, r * 0.28, r * 0.38);
        fill(cr, Rgb::hex("#ffe060"));
    } else if (sym == "crown") {
        const double pts[] = {-r * 0.85, r * 0.5, -r * 0.85, -r * 0.5, -r * 0.4, 0, 0, -r * 0.75, r * 0.4, 0,
                              r * 0.85, -r * 0.5, r * 0.85, r * 0.5};
        polygon(cr, pts, 7);
        outlined(kGold);
    } else if (sym == "bullets") {
        // handled by the caller's count
    } else if (sym == "bullet") {
        roundedRect(cr, -r * 0.25, -r * 0.6, r * 0.5, r * 1.3, r * 0.25);
        outlined(colour);
    } else if (sym == "fairy") {
        ellipse(cr, -r * 0.4, -r * 0.2, r * 0.4, r * 0.6);
        ellipse(cr, r * 0.4, -r * 0.2, r * 0.4, r * 0.6);
        fillOutlined(cr, Rgb{0.8, 1, 0.9, 0.8}, kInk, line);
        ellipse(cr, 0, 0, r * 0.2, r * 0.5);
        outlined(Rgb::hex("#ffe0c0"));
        ellipse(cr, 0, -r * 0.55, r * 0.22, r * 0.22);
        outlined(Rgb::hex("#ffe0c0"));
    } else if (sym == "shiba" || sym == "wolf") {
        ellipse(cr, 0, r * 0.1, r * 0.6, r * 0.55);
        outlined(colour);
        const double e1[] = {-r * 0.5, -r * 0.2, -r * 0.45, -r * 0.85, -r * 0.1, -r * 0.4};
        const double e2[] = {r * 0.5, -r * 0.2, r * 0.45, -r * 0.85, r * 0.1, -r * 0.4};
        polygon(cr, e1, 3);
        outlined(colour);
        polygon(cr, e2, 3);
        outlined(colour);
        ellipse(cr, 0, r * 0.3, r * 0.3, r * 0.22);
        outlined(Rgb{1, 1, 1});
        ellipse(cr, -r * 0.22, 0, r * 0.07, r * 0.09);
        ellipse(cr, r * 0.22, 0, r * 0.07, r * 0.09);
        ellipse(cr, 0, r * 0.22, r * 0.08, r * 0.06);
        fill(cr, kInk);
    } else if (sym == "kirin" || sym == "unicorn") {
        ellipse(cr, 0, r * 0.1, r * 0.35, r * 0.6);
        outlined(colour);
        const double horn[] = {-r * 0.08, -r * 0.45, 0, -r * 1.0, r * 0.08, -r * 0.45};
        polygon(cr, horn, 3);
        outlined(kGold);
        for (int i = 0; i < 4; ++i) thick(r * 0.3, -r * 0.4 + i * r * 0.25, r * 0.65, -r * 0.3 + i * r * 0.25, r * 0.1, Rgb::hex("#80e0ff"));
        ellipse(cr, -r * 0.12, -r * 0.1, r * 0.07, r * 0.07);
        fill(cr, kInk);
    } else if (sym == "dragon") {
        ellipse(cr, 0, 0, r * 0.5, r * 0.4);
        outlined(colour);
        const double wing[] = {0, -r * 0.2, r * 0.4, -r * 0.9, r * 0.9, -r * 0.6, r * 0.4, -r * 0.1};
        polygon(cr, wing, 4);
        outlined(colour.darker(0.2));
        const double horn[] = {-r * 0.3, -r * 0.3, -r * 0.2, -r * 0.7, -r * 0.05, -r * 0.3};
        polygon(cr, horn, 3);
        outlined(Rgb::hex("#f0e8d0"));
        ellipse(cr, -r * 0.25, -r * 0.05, r * 0.07, r * 0.07);
        fill(cr, Rgb::hex("#ffe040"));
        glow(cr, -r * 0.75, r * 0.2, r * 0.4, Rgb{1, 0.6, 0.1, 0.9});
    } else if (sym == "circle" || sym == "dot") {
        ellipse(cr, 0, 0, r * 0.6, r * 0.6);
        outlined(colour);
    } else if (sym == "ring") {
        ellipse(cr, 0, 0, r * 0.75, r * 0.75);
        stroke(cr, kInk, r * 0.35);
        ellipse(cr, 0, 0, r * 0.75, r * 0.75);
        stroke(cr, colour, r * 0.2);
    } else if (sym == "transform") {
        star(cr, 0, 0, r * 0.9, r * 0.6, 6);
        outlined(colour);
        thick(-r * 0.3, 0, r * 0.3, 0, r * 0.12, kInk);
    } else if (sym == "vs") {
        TextStyle style;
        style.size = size * 0.8;
        style.colour = colour;
        style.outline = kInk;
        style.outlineWidth = line * 1.5;
        drawTextCentred(cr, "VS", 0, 0, style);
    } else if (sym == "new") {
        star(cr, 0, 0, r * 0.95, r * 0.7, 12);
        outlined(Rgb::hex("#e02020"));
        TextStyle style;
        style.size = size * 0.32;
        style.colour = Rgb{1, 1, 1};
        drawTextCentred(cr, "NEW", 0, 0, style);
    } else if (sym == "flag") {
        thick(-r * 0.5, r * 0.9, -r * 0.5, -r * 0.9, r * 0.1, Rgb::hex("#6a4a2a"));
        const double f[] = {-r * 0.5, -r * 0.9, r * 0.8, -r * 0.6, -r * 0.5, -r * 0.2};
        polygon(cr, f, 3);
        outlined(colour);
    } else if (sym == "grid") {
        for (int i = -1; i <= 1; ++i) {
            thick(-r * 0.8, i * r * 0.4, r * 0.8, i * r * 0.4, 1.2, colour);
            thick(i * r * 0.4, -r * 0.8, i * r * 0.4, r * 0.8, 1.2, colour);
        }
    } else if (sym == "unit" || sym == "person") {
        ellipse(cr, 0, -r * 0.45, r * 0.3, r * 0.3);
        outlined(colour);
        cairo_move_to(cr, -r * 0.6, r * 0.85);
        cairo_curve_to(cr, -r * 0.6, -r * 0.1, r * 0.6, -r * 0.1, r * 0.6, r * 0.85);
        cairo_close_path(cr);
        outlined(colour);
    }
    cairo_restore(cr);
}


// Extra pieces any picture may carry, in its own pixels from the top left:
//   wells=x:y:w:h;...          dark rounded insets (gauge troughs, panes)
//   marks=symbol:cx:cy:size[:rrggbb];...  symbols that caption a value
static void drawExtras(cairo_t* cr, const UiSpec& s)
{
    const Rgb wellColour = attrColour(s, "wellColour", "#000000").withAlpha(s.attributes.number("wellAlpha", 0.45));
    const Rgb wellBorder = attrColour(s, "wellBorder", "#c8a048").withAlpha(0.6);
    for (const std::string& well : splitList(s.attributes.get("wells"), ';')) {
        const std::vector<std::string> v = splitList(well, ':');
        // An entry with fewer than four fields is skipped, so an empty one draws nothing.
        if (v.size() < 4) continue;
        const double x = std::atof(v[0].c_str()), y = std::atof(v[1].c_str());
        const double w = std::atof(v[2].c_str()), h = std::atof(v[3].c_str());
        roundedRect(cr, x, y, w, h, std::min({w, h, 40.0}) * 0.3);
        fill(cr, wellColour);
        roundedRect(cr, x, y, w, h, std::min({w, h, 40.0}) * 0.3);
        stroke(cr, wellBorder, 1.5);
    }
    for (const std::string& mark : splitList(s.attributes.get("marks"), ';')) {
        const std::vector<std::string> v = splitList(mark, ':');
        if (v.size() < 4) continue;
        // The colour is written without its hash sign. The fifth field may be left empty to keep
        // white and still give a strength, as in star:20:20:16::0.4.
        const Rgb colour = v.size() > 4 && !v[4].empty() ? Rgb::hex("#" + v[4]) : Rgb{1, 1, 1};
        // A sixth field draws the whole symbol, outline and all, at that
        // strength: a faint emblem on the ground it stands on.
        const double strength = v.size() > 5 ? std::clamp(std::atof(v[5].c_str()), 0.0, 1.0) : 1.0;
        // The group collects the symbol at full strength and is then painted once at the reduced
        // one. Lowering the alpha of its parts instead would let outlines and overlaps show
        // through one another.
        if (strength < 1) cairo_push_group(cr);
        drawSymbol(cr, v[0], std::atof(v[1].c_str()), std::atof(v[2].c_str()), std::atof(v[3].c_str()), colour);
        if (strength < 1) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, strength);
        }
    }
}

// "band=x:y:w:h:alpha[:soft]" (and "bandColour=#rrggbb", black by
// default): a block over what the picture drew, at that strength in its
// core and fading out over the `soft` pixels inside each of its edges.
static void drawBand(cairo_t* cr, const UiSpec& s)
{
    const std::vector<std::string> v = splitList(s.attributes.get("band"), ':');
    if (v.size() < 5) return;
    const double x = std::atof(v[0].c_str()), y = std::atof(v[1].c_str());
    const double w = std::atof(v[2].c_str()), h = std::atof(v[3].c_str());
    const double alpha = std::clamp(std::atof(v[4].c_str()), 0.0, 1.0);
    if (w <= 0 || h <= 0) return;
    // The fade is held to half the shorter side, so the ramp in and the ramp out can meet but not
    // cross.
    const double soft = v.size() > 5 ? std::clamp(std::atof(v[5].c_str()), 0.0, std::min(w, h) / 2) : 0.0;
    const Rgb colour = attrColour(s, "bandColour", "#000000");
    // The strength along one axis: a ramp in, a level core and a ramp out.
    const auto ramp = [&](double x0, double y0, double x1, double y1, double length, double a) {
        // Fills the band's rectangle with a gradient along the given line. For a length of 100 and
        // soft = 10 the stops are 0, 0.1, 0.9 and 1, with strengths 0, 1, 1 and 0. Without a soft
        // edge the end stops are 1 too.
        cairo_pattern_t* pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
        const double edge = soft / length;
        for (const auto& [at, strength] : {std::pair{0.0, soft > 0 ? 0.0 : 1.0}, {edge, 1.0}, {1 - edge, 1.0},
                                           {1.0, soft > 0 ? 0.0 : 1.0}})
            cairo_pattern_add_color_stop_rgba(pattern, at, colour.r, colour.g, colour.b, strength * a);
        cairo_rectangle(cr, x, y, w, h);
        cairo_set_source(cr, pattern);
        cairo_fill(cr);
        cairo_pattern_destroy(pattern);
    };
    // The two ramps are multiplied in a group of their own, because DEST_IN on the canvas itself
    // would wipe the picture. Where both ramps are at half, alpha 0.8 comes to 0.8 * 0.5 * 0.5 =
    // 0.2, so the corners fade both ways.
    cairo_push_group(cr);
    ramp(0, y, 0, y + h, h, alpha);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
    // The second ramp runs at full strength, since alpha is already in the first and would
    // otherwise count twice.
    ramp(x, 0, x + w, 0, w, 1);
    cairo_pop_group_to_source(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_paint(cr);
}

// A style not in the chain gets no drawing of its own, but still its band and extras.
Canvas drawUi(const UiSpec& s)
{
    Canvas canvas(s.w, s.h);
    cairo_t* cr = canvas.cr();
    const std::string& style = s.style;
    if (style == "button") drawButton(cr, s);
    else if (style == "panel") drawPanel(cr, s);
    else if (style == "bar") drawBar(cr, s);
    else if (style == "backdrop") drawBackdrop(cr, s);
    else if (style == "banner") drawBanner(cr, s);
    else if (style == "text") drawTextPicture(cr, s);
    else if (style == "badge") drawBadge(cr, s);
    else if (style == "rank") drawRank(cr, s);
    else if (style == "flag") drawFlag(cr, s);
    else if (style == "card") drawCard(cr, s);
    else if (style == "frame") drawFrameBox(cr, s);
    else if (style == "mask") drawMask(cr, s);
    else if (style == "strip") drawStrip(cr, s);
    else if (style == "solid") {
        const Rgb colour = Rgb::hex(s.attributes.get("colour", "#000000"));
        const double alpha = s.attributes.number("alpha", 1);
        // feather=f: the colour fades out over that share of each side, so
        // that the picture stretched over a band has no hard edge.
        const double feather = std::clamp(s.attributes.number("feather", 0), 0.0, 0.5);
        if (feather <= 0) {
            cairo_rectangle(cr, 0, 0, s.w, s.h);
            fill(cr, colour.withAlpha(alpha));
        } else {
            // Paints the whole canvas with a ramp from (0, 0) to (x1, y1). At feather=0.25 and a
            // width of 200 the colour rises over the first 50 pixels and falls over the last 50.
            const auto fade = [&](double x1, double y1, double a) {
                cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, x1, y1);
                for (const auto& [at, strength] : {std::pair{0.0, 0.0}, {feather, 1.0}, {1 - feather, 1.0}, {1.0, 0.0}})
                    cairo_pattern_add_color_stop_rgba(p, at, colour.r, colour.g, colour.b, strength * a);
                cairo_set_source(cr, p);
                cairo_paint(cr);
                cairo_pattern_destroy(p);
            };
            fade(s.w, 0, alpha);
            // The second ramp multiplies the first instead of covering it, so all four sides fade.
            // This can be done on the canvas itself because nothing else has been drawn on it yet.
            cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
            fade(0, s.h, 1);
            // Back to the usual operator, since drawBand and drawExtras draw on this same context
            // next.
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        }
    } else if (style == "symbol") {
        const double size = std::min(s.w, s.h) * s.attributes.number("scale", 0.9);
        if (s.attributes.get("glowColour") != "")
            glow(cr, s.w / 2.0, s.h / 2.0, std::min(s.w, s.h) / 2.0, Rgb::hex(s.attributes.get("glowColour")));
        const std::string sym = s.attributes.get("symbol", "star");
        if (sym == "stage") {
            // An elliptical floor filling the picture: a faint inside and a
            // lit band along its rim, as wide all round (the path is made in
            // the stretched space, the band stroked in the picture's own).
            const Rgb colour = Rgb::hex(s.attributes.get("colour", "#ffffff"));
            // The ink is 2.2 bands wide and reaches 1.1 bands out; the 1.2 taken off the radius
            // keeps it in the picture. For a height of 100 the band is 6, the radius 42.8 and the
            // ink ends at 49.4 of 50.
            const double band = s.h * 0.06;
            const auto rim = [&] {
                cairo_save(cr);
                cairo_translate(cr, s.w / 2.0, s.h / 2.0);
                cairo_scale(cr, s.w / 2.0 - 1.2 * band, s.h / 2.0 - 1.2 * band);
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                cairo_restore(cr);
            };
            rim();
            fill(cr, colour.withAlpha(0.12));
            rim();
            stroke(cr, kInk, band * 2.2);
            rim();
            stroke(cr, colour, band);
        } else if (sym == "bullets") {
            // One bullet in the middle of each of count equal cells, its size limited by the
            // height and by 1.6 cells: 120 by 30 with 6 bullets gives min(27, 32) = 27.
            const int count = std::atoi(s.attributes.get("count", "1").c_str());
            for (int i = 0; i < count; ++i)
                drawSymbol(cr, "bullet", s.w * (i + 0.5) / count, s.h / 2.0, std::min(s.h * 0.9, s.w * 1.6 / count),
                           Rgb::hex(s.attributes.get("colour", "#f0c040")));
        } else if (const int count = std::atoi(s.attributes.get("count", "1").c_str()); count > 1) {
            // A row of equal cells, one symbol centred in each.
            const double cell = double(s.w) / count;
            // The size is worked out again from the cell, as the one above is for the whole
            // picture: 90 by 30 with count 3 gives cells of 30 and symbols of 27.
            for (int i = 0; i < count; ++i)
                drawSymbol(cr, sym, cell * (i + 0.5), s.h / 2.0, std::min(cell, double(s.h)) * s.attributes.number("scale", 0.9),
                           Rgb::hex(s.attributes.get("colour", "#ffffff")));
        } else {
            drawSymbol(cr, sym, s.w / 2.0, s.h / 2.0, size, Rgb::hex(s.attributes.get("colour", "#ffffff")));
        }
    }
    // The band goes before the extras, so wells and marks stand on it instead of being dimmed.
    drawBand(cr, s);
    drawExtras(cr, s);
    return canvas;
}

} // namespace artgen
