/*
 * Draws finished pictures with cairo from a style name, a size and a record of attributes, from an
 * item's kind and strength, or from a grade number. drawImage picks one branch by style and paints
 * in pixels on a canvas of its own; a style without a branch goes on to drawUi if it is on a short
 * list and is refused otherwise. drawItemIcon paints a plate, then the item on a 60-point grid,
 * and last cuts out the corner for the badge. Random details come from generators seeded by the
 * arguments, so repeated runs agree. Item icons and grade marks share five tier colours.
 */
#include "ImageArt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Random.h"
#include "UiArt.h"
#include "UnitArt.h"

namespace artgen {

namespace {

const Rgb kInk = Rgb::hex("#1b1b24");

// Squeezes the y axis by ry / rx and lets glow paint a circle of radius rx, which comes out as an
// ellipse. Neither radius may be 0: rx is the divisor, and an ry of 0 gives cairo a matrix it
// cannot invert.
void softEllipse(cairo_t* cr, double cx, double cy, double rx, double ry, const Rgb& c)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, 1, ry / rx);
    glow(cr, 0, 0, rx, c);
    cairo_restore(cr);
}

// Points right. Only the heights of head and feathers follow h; the head is 11 pixels long and the
// feathers 8 whatever w is, so a longer picture gets a longer shaft.
void arrowShape(cairo_t* cr, double w, double h, const Rgb& shaft, const Rgb& head)
{
    cairo_move_to(cr, 4, h / 2);
    cairo_line_to(cr, w - 10, h / 2);
    stroke(cr, kInk, 3.5);
    // The same line is laid again for a second stroke: 2 pixels of shaft over 3.5 of ink leave an
    // ink edge of 0.75 on either side.
    cairo_move_to(cr, 4, h / 2);
    cairo_line_to(cr, w - 10, h / 2);
    stroke(cr, shaft, 2);
    // The head starts at w - 12 and the shaft ends at w - 10, so the head hides the shaft's blunt
    // end.
    const double tip[] = {w - 12, h / 2 - h * 0.4, w - 1, h / 2, w - 12, h / 2 + h * 0.4};
    polygon(cr, tip, 3);
    fillOutlined(cr, head, kInk, 1);
    const double fletch[] = {1, h / 2 - h * 0.4, 9, h / 2, 1, h / 2 + h * 0.4};
    polygon(cr, fletch, 3);
    fillOutlined(cr, Rgb::hex("#f0f0f0"), kInk, 1);
}

// One closed outline runs from the foot up the left side to the tip and down the right. The phase,
// in pixels, leans the flame: the tip moves by twice its value, so size 7 with phase 1.5 puts the
// tip 7 above the centre and 3 to the right.
void flame(cairo_t* cr, double cx, double cy, double size, double phase)
{
    cairo_move_to(cr, cx, cy + size * 0.5);
    cairo_curve_to(cr, cx - size * 0.6, cy + size * 0.3, cx - size * 0.3 + phase, cy - size * 0.4, cx + phase * 2, cy - size);
    cairo_curve_to(cr, cx + size * 0.3 + phase, cy - size * 0.3, cx + size * 0.6, cy + size * 0.2, cx, cy + size * 0.5);
    fill(cr, Rgb::hex("#ff7020"));
    ellipse(cr, cx, cy + size * 0.15, size * 0.22, size * 0.3);
    fill(cr, Rgb::hex("#ffe060"));
}

Rgb tierColour(double strength)
{
    static const Rgb tiers[] = {Rgb::hex("#b07040"), Rgb::hex("#9098a8"), Rgb::hex("#d8dce8"), Rgb::hex("#f0c030"),
                                Rgb::hex("#b060f0")};
    // Five equal steps: 0.45 gives 2, the third colour. The clamp is needed for a strength of 1,
    // which would give 5, one past the end of the table.
    const int t = std::clamp(int(strength * 5), 0, 4);
    return tiers[t];
}

// An item's type badge (24 points, round) hangs from its shadow, the
// 64-point slot picture centred under the icon, with its top left corner at
// (-6, 64) of the slot's, and is drawn behind the icon: from a 60-point
// icon's top left corner its centre lies at (4, 10). The icon's frame is
// cut away around it, so that the badge shows in the corner.
void cutBadgeCorner(cairo_t* cr, int size, const Rgb& rim)
{
    const double s = size / 60.0;
    const double x = 4 * s, y = 10 * s, radius = 13 * s;
    // CLEAR wipes colour and alpha alike, leaving a real hole rather than a painted disc. The
    // operator is part of cairo's saved state, so the restore brings back normal painting for the
    // rim.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    ellipse(cr, x, y, radius, radius);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_save(cr);
    roundedRect(cr, 2, 2, size - 4, size - 4, size * 0.16);
    cairo_clip(cr);
    ellipse(cr, x, y, radius + 1, radius + 1);
    stroke(cr, rim, 2);
    cairo_restore(cr);
}

} // namespace

// A kind other than head, body or acc is handed to drawWeaponShape as it is. The order of painting
// matters: the badge corner has to be cut last, or the plate and the item would fill it again.
Canvas drawItemIcon(const std::string& kind, double strength, int seed, int size)
{
    Canvas canvas(size, size);
    cairo_t* cr = canvas.cr();
    const Rgb metal = tierColour(strength);
    // The accent is the only thing drawn from this generator, and it is drawn before the kind is
    // looked at, so it depends on the seed alone.
    Random random(uint64_t(seed) * 2654435761u);
    roundedRect(cr, 2, 2, size - 4, size - 4, size * 0.16);
    fillGradient(cr, 0, size, metal.mix(Rgb::hex("#202838"), 0.55), Rgb::hex("#141820"));
    cairo_new_path(cr);
    roundedRect(cr, 2, 2, size - 4, size - 4, size * 0.16);
    stroke(cr, metal, 2);
    const double s = size / 60.0;
    cairo_save(cr);
    // From here until the restore the origin is the icon's centre and one unit is a sixtieth of
    // its size, so the shapes below keep their numbers at other sizes.
    cairo_translate(cr, size / 2.0, size / 2.0);
    cairo_scale(cr, s, s);
    const Rgb accent = Rgb{random.range(0.2, 1), random.range(0.2, 1), random.range(0.2, 1)};
    if (kind == "head") {
        cairo_move_to(cr, -18, 10);
        cairo_curve_to(cr, -18, -24, 18, -24, 18, 10);
        cairo_close_path(cr);
        fillOutlined(cr, metal, kInk, 2);
        cairo_rectangle(cr, -14, -2, 20, 4);
        fill(cr, kInk);
        // Stronger helmets get a crest in the accent colour. In a run of ten ids the strengths go
        // 0, 0.1 and so on to 0.9, so the sixth id is the first to have one.
        if (strength > 0.4) {
            cairo_move_to(cr, 0, -16);
            cairo_curve_to(cr, 6, -28, 20, -26, 22, -14);
            cairo_curve_to(cr, 14, -18, 8, -16, 0, -16);
            fillOutlined(cr, accent, kInk, 1.5);
        }
    } else if (kind == "body") {
        const double pts[] = {-12, -18, -4, -14, 4, -14, 12, -18, 20, -10, 14, -4, 14, 18, -14, 18, -14, -4, -20, -10};
        polygon(cr, pts, 10);
        fillOutlined(cr, metal, kInk, 2);
        cairo_move_to(cr, -10, -10);
        cairo_line_to(cr, 0, 0);
        cairo_line_to(cr, 10, -10);
        stroke(cr, accent, 3);
    } else if (kind == "acc") {
        // The seed chooses between ring, pendant and brooch-like star, so consecutive seeds take
        // turns: 30 gives the ring, 31 the pendant and 32 the star.
        const int shape = seed % 3;
        if (shape == 0) {
            ellipse(cr, 0, 4, 14, 14);
            stroke(cr, kInk, 8);
            ellipse(cr, 0, 4, 14, 14);
            stroke(cr, metal, 5);
            star(cr, 0, -12, 7, 4, 6);
            fillOutlined(cr, accent, kInk, 1.5);
        } else if (shape == 1) {
            cairo_move_to(cr, -14, -18);
            cairo_curve_to(cr, -14, 2, 14, 2, 14, -18);
            stroke(cr, metal, 2.5);
            ellipse(cr, 0, 6, 10, 12);
            fillOutlined(cr, accent, kInk, 2);
            ellipse(cr, -3, 2, 3, 4);
            fill(cr, Rgb{1, 1, 1, 0.6});
        } else {
            star(cr, 0, 0, 20, 9, 8);
            fillOutlined(cr, metal, kInk, 2);
            ellipse(cr, 0, 0, 7, 7);
            fillOutlined(cr, accent, kInk, 1.5);
        }
    } else {
        Look look;
        look.magic = accent;
        look.second = metal;
        // With y running down, a negative angle turns the weapon's x axis up to the right. The
        // shift after it therefore goes back along that diagonal, by half the length plus 4: 23
        // units for a length of 38, 15 for a bow.
        cairo_rotate(cr, -M_PI / 4);
        const double length = kind == "bow" || kind == "crossbow" ? 22 : kind == "flask" ? 12 : 38;
        cairo_translate(cr, -length / 2 - 4, 0);
        drawWeaponShape(cr, kind, look);
    }
    // cutBadgeCorner measures in canvas pixels from the top left corner, so the centred and scaled
    // axes must be gone before it is called.
    cairo_restore(cr);
    cutBadgeCorner(cr, size, metal);
    return canvas;
}

// Two levels share a tier: 1 and 2 take the first colour, 9 and 10 the last. Level 3 gives 0.25,
// which is tier 1. The added 0.05 keeps odd levels off the exact border between tiers, where
// rounding could drop them into the one below.
Canvas drawGradeMark(int level, int size)
{
    Canvas canvas(size, size);
    cairo_t* cr = canvas.cr();
    const Rgb c = tierColour((level - 1) / 10.0 + 0.05);
    star(cr, size / 2.0, size / 2.0, size * 0.48, size * 0.3, 8);
    fillOutlined(cr, c, kInk, 1.5);
    TextStyle style;
    style.size = size * 0.55;
    style.colour = Rgb{1, 1, 1};
    style.outline = kInk;
    style.outlineWidth = 1.5;
    drawTextCentred(cr, std::to_string(level), size / 2.0, size / 2.0, style);
    return canvas;
}

// On false, *out is left as it was; it is assigned only once the picture is complete.
bool drawImage(const std::string& style, const Record& a, int w, int h, Canvas* out)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    // Seeded from the style and the size, so a scattered style such as dust or blood looks the
    // same on each run but differs between sizes.
    Random random(hashText(style) ^ uint64_t(w * 131 + h));
    const Rgb colour = Rgb::hex(a.get("colour", "#ffffff"));
    // Attribute texts write a space as an underscore, which is turned back here.
    auto text = [&](const char* key) {
        std::string t = a.get(key);
        std::replace(t.begin(), t.end(), '_', ' ');
        return t;
    };
    if (style == "logo") {
        cairo_rectangle(cr, 0, 0, w, h);
        fill(cr, Rgb{1, 1, 1});
        // The emblem: a medal in the maker's colour holding a gold star.
        ellipse(cr, w / 2.0, h * 0.3, h * 0.22, h * 0.22);
        fillOutlined(cr, colour, kInk, 2);
        ellipse(cr, w / 2.0, h * 0.3, h * 0.18, h * 0.18);
        stroke(cr, Rgb{1, 1, 1, 0.6}, 1.5);
        star(cr, w / 2.0, h * 0.3, h * 0.15, h * 0.065, 5);
        fillOutlined(cr, Rgb::hex("#f0c848"), kInk, 1.5);
        // A rule between the name and its second line.
        cairo_move_to(cr, w * 0.3, h * 0.78);
        cairo_line_to(cr, w * 0.7, h * 0.78);
        stroke(cr, colour.withAlpha(0.5), 2);
        TextStyle t;
        t.size = h * 0.2;
        t.colour = colour;
        // The style goes in with the wished size of h * 0.2, and the answer, fitted to nine tenths
        // of the width, replaces it. The same style is changed again below for the second line, so
        // the first has to be drawn before that.
        t.size = fittingSize(cr, text("text"), w * 0.9, t);
        drawTextCentred(cr, text("text"), w / 2.0, h * 0.66, t);
        t.size = h * 0.09;
        t.colour = kInk.lighter(0.3);
        t.bold = false;
        drawTextCentred(cr, text("text2"), w / 2.0, h * 0.86, t);
    } else if (style == "shadow") {
        softEllipse(cr, w / 2.0, h / 2.0, w / 2.0 - 1, h / 2.0 - 1, colour.withAlpha(0.75));
        ellipse(cr, w / 2.0, h / 2.0, w / 2.0 - 3, h / 2.0 - 3);
        stroke(cr, colour.withAlpha(0.9), 2);
    } else if (style == "iced") {
        const double pts[] = {w * 0.2, h * 0.95, w * 0.05, h * 0.4, w * 0.3, h * 0.05, w * 0.7, h * 0.1,
                              w * 0.95, h * 0.45, w * 0.8, h * 0.95};
        polygon(cr, pts, 6);
        fillGradient(cr, 0, h, Rgb{0.7, 0.9, 1, 0.55}, Rgb{0.3, 0.6, 1, 0.4});
        stroke(cr, Rgb{0.85, 0.95, 1, 0.9}, 2);
        // Five short separate lines are gathered in one path and stroked together, so where two
        // cross the half-clear white does not get denser.
        for (int i = 0; i < 5; ++i) {
            cairo_move_to(cr, random.range(w * 0.2, w * 0.8), random.range(h * 0.2, h * 0.8));
            cairo_rel_line_to(cr, random.range(-12, 12), random.range(-16, 16));
        }
        stroke(cr, Rgb{1, 1, 1, 0.7}, 1.5);
    } else if (style == "arrow") {
        arrowShape(cr, w, h, Rgb::hex("#a07040"), Rgb::hex("#d0d8e0"));
    } else if (style == "bullet") {
        roundedRect(cr, 1, 1, w - 2, h - 2, h / 2.0);
        fillOutlined(cr, Rgb::hex("#f0c040"), kInk, 1);
        softEllipse(cr, 4, h / 2.0, 6, h / 2.0, Rgb{1, 0.8, 0.3, 0.6});
    } else if (style == "firearrow") {
        // Four frames stand below each other, each 60 wide and 20 high, with fixed numbers: the
        // picture has to be 60 x 80 to hold them, whatever w and h say.
        for (int f = 0; f < 4; ++f) {
            cairo_save(cr);
            cairo_translate(cr, 0, f * 20);
            // Sizes rotate through 7, 8 and 9 along the arrow and from frame to frame: 7, 8, 9 in
            // the first, 8, 9, 7 in the second. The lean changes sides with each frame, so the
            // fire flickers when they are played.
            for (int k = 0; k < 3; ++k) flame(cr, 8 + k * 10, 10, 7 + (k + f) % 3, (f % 2 ? 1 : -1) * 1.5);
            arrowShape(cr, 60, 20, Rgb::hex("#a07040"), Rgb::hex("#ffb040"));
            cairo_restore(cr);
        }
    } else if (style == "knife") {
        // Four quarter turns in cells of 64 pixels, two by two, so the picture has to be 128 x
        // 128. Reading by rows, the blade points right, down, left and up.
        for (int c = 0; c < 4; ++c) {
            cairo_save(cr);
            cairo_translate(cr, (c % 2) * 64 + 32, (c / 2) * 64 + 32);
            cairo_rotate(cr, c * M_PI / 2);
            const double blade[] = {-4, -6, 22, 0, -4, 6};
            polygon(cr, blade, 3);
            fillOutlined(cr, Rgb::hex("#e0e8f0"), kInk, 1.2);
            cairo_rectangle(cr, -16, -3, 12, 6);
            fillOutlined(cr, Rgb::hex("#6a3a20"), kInk, 1.2);
            cairo_restore(cr);
        }
    } else if (style == "bottle") {
        ellipse(cr, w / 2.0, h * 0.62, w * 0.3, h * 0.3);
        fillOutlined(cr, Rgb::hex("#60e060"), kInk, 1.5);
        cairo_rectangle(cr, w * 0.42, h * 0.12, w * 0.16, h * 0.25);
        fillOutlined(cr, Rgb::hex("#c8d8e8"), kInk, 1.2);
    } else if (style == "dust") {
        // Each puff is painted on its own, so the dust grows thicker where they overlap.
        for (int i = 0; i < 14; ++i)
            softEllipse(cr, random.range(w * 0.2, w * 0.8), random.range(h * 0.3, h * 0.75), random.range(14, 30),
                        random.range(10, 20), Rgb{0.8, 0.72, 0.6, 0.5});
    } else if (style == "slug") {
        ellipse(cr, w / 2.0, h / 2.0, w / 2.0 - 2, h / 2.0 - 2);
        fillGradient(cr, 0, h, Rgb::hex("#707880"), Rgb::hex("#202428"));
        stroke(cr, kInk, 1.5);
    } else if (style == "wood") {
        cairo_save(cr);
        cairo_translate(cr, w / 2.0, h / 2.0);
        cairo_rotate(cr, -0.3);
        roundedRect(cr, -w * 0.4, -h * 0.15, w * 0.8, h * 0.3, h * 0.12);
        fillOutlined(cr, Rgb::hex("#8a5a2b"), kInk, 1.5);
        ellipse(cr, w * 0.36, 0, h * 0.1, h * 0.14);
        fillOutlined(cr, Rgb::hex("#d0a060"), kInk, 1.2);
        cairo_restore(cr);
    } else if (style == "burnplace") {
        softEllipse(cr, w / 2.0, h / 2.0, w / 2.0, h / 2.0, Rgb{0.15, 0.08, 0.05, 0.8});
        for (int i = 0; i < 8; ++i) {
            ellipse(cr, random.range(w * 0.2, w * 0.8), random.range(h * 0.3, h * 0.7), 3, 2);
            fill(cr, Rgb::hex("#ff6020"));
        }
    } else if (style == "mine") {
        ellipse(cr, w / 2.0, h * 0.6, w * 0.42, h * 0.32);
        fillOutlined(cr, Rgb::hex("#404448"), kInk, 1.5);
        ellipse(cr, w / 2.0, h * 0.45, w * 0.14, h * 0.16);
        fillOutlined(cr, colour, kInk, 1.2);
    } else if (style == "blood") {
        for (int i = 0; i < 7; ++i)
            ellipse(cr, w / 2.0 + random.range(-w * 0.3, w * 0.3), h / 2.0 + random.range(-h * 0.25, h * 0.25),
                    random.range(w * 0.08, w * 0.22), random.range(h * 0.08, h * 0.22));
        // One fill for all the ellipses gives the stain an even tone; filling them one by one
        // would show darker overlaps.
        fill(cr, Rgb{0.55, 0.02, 0.05, 0.85});
    } else if (style == "scorch") {
        softEllipse(cr, w / 2.0, h / 2.0, w / 2.0, h / 2.0, Rgb{1, 0.45, 0.1, 0.85});
        softEllipse(cr, w / 2.0, h / 2.0, w / 3.0, h / 3.0, Rgb{1, 0.85, 0.3, 0.8});
    } else if (style == "crack") {
        softEllipse(cr, w / 2.0, h / 2.0, w / 2.0, h / 2.0, Rgb{0.3, 0.22, 0.15, 0.5});
        for (int i = 0; i < 7; ++i) {
            cairo_move_to(cr, w / 2.0, h / 2.0);
            double x = w / 2.0, y = h / 2.0;
            // Hides the record `a` inside this loop: here it is the crack's direction. The cracks
            // start 2 pi / 7, about 0.9, apart, and a jitter of at most 0.3 either way keeps
            // neighbours from starting in the same direction.
            const double a = i * 2 * M_PI / 7 + random.range(-0.3, 0.3);
            // Four steps of at most a tenth of the width and height each keep a crack within 0.4
            // of them from the centre: in a picture 100 wide, x stays between 10 and 90.
            for (int k = 0; k < 4; ++k) {
                x += std::cos(a + random.range(-0.5, 0.5)) * w * 0.1;
                y += std::sin(a + random.range(-0.5, 0.5)) * h * 0.1;
                cairo_line_to(cr, x, y);
            }
        }
        stroke(cr, Rgb{0.12, 0.08, 0.05, 0.95}, 3);
    } else if (style == "rock") {
        const double pts[] = {w * 0.2, h * 0.3, w * 0.5, h * 0.08, w * 0.85, h * 0.3, w * 0.92, h * 0.7, w * 0.5,
                              h * 0.92, w * 0.12, h * 0.72};
        polygon(cr, pts, 6);
        fillGradient(cr, 0, h, Rgb::hex("#a09080"), Rgb::hex("#5a5048"));
        stroke(cr, kInk, 2);
    } else if (style == "meteor") {
        glow(cr, w / 2.0, h / 2.0, w / 2.0, Rgb{1, 0.5, 0.1, 0.8});
        ellipse(cr, w / 2.0, h / 2.0, w * 0.25, h * 0.25);
        fillGradient(cr, h * 0.25, h * 0.75, Rgb::hex("#a07050"), Rgb::hex("#402010"));
        stroke(cr, Rgb::hex("#ff8020"), 3);
    } else if (style == "pillar") {
        // Each stop is an offset followed by red, green, blue and alpha: the light is clear at
        // both sides and nearly opaque along the middle.
        paintPattern(cr, cairo_pattern_create_linear(0, 0, w, 0),
                     {{0, 1, 1, 0.7, 0}, {0.5, 1, 1, 0.85, 0.95}, {1, 1, 1, 0.7, 0}});
    } else if (style == "slot") {
        roundedRect(cr, 3, 3, w - 6, h - 6, w * 0.15);
        fill(cr, Rgb{0, 0, 0, 0.35});
        // "open=x:y:w:h": the dashed edge leaves that corner of the slot to
        // a word written across it.
        cairo_save(cr);
        // The four numbers are pixels of this picture. With more or fewer fields, or no attribute,
        // nothing is clipped and the edge runs all the way round.
        if (const std::vector<std::string> open = splitList(a.get("open"), ':'); open.size() == 4) {
            cairo_rectangle(cr, 0, 0, w, h);
            cairo_rectangle(cr, std::atof(open[0].c_str()), std::atof(open[1].c_str()), std::atof(open[2].c_str()),
                            std::atof(open[3].c_str()));
            // Under the even-odd rule the inner rectangle is covered twice and so falls outside
            // the clip: "open=40:0:24:16" keeps the edge out of x 40 to 64, y 0 to 16. The default
            // rule could count both rectangles as inside.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_clip(cr);
        }
        roundedRect(cr, 3, 3, w - 6, h - 6, w * 0.15);
        // Dashes of 6 with gaps of 4. Dash, fill rule and clip all belong to the saved state, so
        // the restore below ends them together.
        cairo_set_dash(cr, (const double[]){6, 4}, 2, 0);
        stroke(cr, Rgb{1, 1, 1, 0.5}, 2);
        cairo_restore(cr);
    } else if (style == "vignette") {
        // Opaque at the rim, clear in the middle: it darkens the map's edge.
        paintPattern(cr, cairo_pattern_create_radial(w / 2.0, h / 2.0, w * 0.3, w / 2.0, h / 2.0, w * 0.72),
                     {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 1}});
    } else if (style == "clouds") {
        for (int i = 0; i < 40; ++i)
            softEllipse(cr, random.range(0, w), random.range(0, h), random.range(90, 220), random.range(60, 140),
                        Rgb{1, 1, 1, 0.8});
    } else if (style == "gauge") {
        roundedRect(cr, w * 0.3, 0, w * 0.4, h, w * 0.2);
        fillGradient(cr, 0, h, Rgb::hex("#ffe060"), Rgb::hex("#ff8020"));
        stroke(cr, kInk, 2);
    } else if (style == "potion") {
        ellipse(cr, w / 2.0, h * 0.6, w * 0.28, h * 0.28);
        fillOutlined(cr, colour, kInk, 2);
        cairo_rectangle(cr, w * 0.42, h * 0.14, w * 0.16, h * 0.22);
        fillOutlined(cr, Rgb::hex("#d8e4f0"), kInk, 1.5);
        ellipse(cr, w * 0.42, h * 0.54, w * 0.07, h * 0.09);
        fill(cr, Rgb{1, 1, 1, 0.6});
    } else if (style == "digits") {
        // ". / 0 1 ... 9" in equal cells, the character map's order.
        const char* glyphs[] = {".", "/", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        // Twelve glyphs, twelve cells: at a width of 240 a cell is 20, and "0", the third glyph,
        // is centred on x = 50.
        const double cell = w / 12.0;
        TextStyle t;
        // Expected to be a path that can be opened as it is; the image group has already put the
        // resource folder in front of it.
        t.fontFile = a.get("font");
        t.size = h * 0.8;
        t.colour = colour;
        // "outline=#rrggbb" and "outlineWidth=N" (in the picture's pixels)
        // for numbers that stand over moving ground rather than a plate.
        t.outline = a.get("outline") != "" ? Rgb::hex(a.get("outline")) : kInk;
        // Without the attribute the outline grows with the height: 2 pixels at a height of 36, and
        // never under 1.5, which holds for heights up to 27.
        t.outlineWidth = a.number("outlineWidth", std::max(1.5, h / 18.0));
        for (int i = 0; i < 12; ++i) drawTextCentred(cr, glyphs[i], cell * (i + 0.5), h / 2.0, t);
    } else {
        UiSpec ui{style, "", w, h, a, "", ""};
        static const char* uiStyles[] = {"button", "panel", "bar", "backdrop", "banner", "text", "badge",
                                         "rank", "flag", "card", "frame", "solid", "symbol"};
        // Only listed styles reach drawUi. One added there has to be named here too before an
        // image line can use it.
        if (std::find(std::begin(uiStyles), std::end(uiStyles), style) == std::end(uiStyles)) return false;
        // `cr` was taken from the canvas being replaced, so nothing may be drawn with it after
        // this.
        canvas = drawUi(ui);
    }
    *out = std::move(canvas);
    return true;
}

} // namespace artgen
