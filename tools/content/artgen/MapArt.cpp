#include "MapArt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "Random.h"

namespace artgen {

namespace {

const Rgb kInk = Rgb::hex("#1b1b24");
const Rgb kSea = Rgb::hex("#2a5a8a");

// A wobbly closed outline around (x, y), the same for every caller.
void landPath(cairo_t* cr, const Region& region, double scale, double grow)
{
    Random random(uint64_t(region.number) * 7919);
    const int points = 18;
    double radii[points];
    for (double& r : radii) r = region.radius * random.range(0.78, 1.12) + grow;
    for (int i = 0; i <= points; ++i) {
        const int k = i % points, prev = (i + points - 1) % points;
        // The closing segment runs from the last point's angle up to a full
        // turn, not back down to 0: its bend lies beside the coast, not
        // across the land.
        const double a = 2 * M_PI * i / points, pa = 2 * M_PI * (i - 1) / points;
        const double x = region.x + std::cos(a) * radii[k], y = region.y + std::sin(a) * radii[k] * 0.8;
        if (i == 0) {
            cairo_move_to(cr, x * scale, y * scale);
            continue;
        }
        const double cx = region.x + std::cos((a + pa) / 2) * (radii[k] + radii[prev]) / 2 * 1.08;
        const double cy = region.y + std::sin((a + pa) / 2) * (radii[k] + radii[prev]) / 2 * 0.8 * 1.08;
        cairo_curve_to(cr, cx * scale, cy * scale, cx * scale, cy * scale, x * scale, y * scale);
    }
    cairo_close_path(cr);
}

void decoration(cairo_t* cr, const std::string& deco, double x, double y, double s, const Region& region)
{
    if (deco == "tree" || deco == "pine") {
        cairo_rectangle(cr, x - s * 0.1, y - s * 0.2, s * 0.2, s * 0.3);
        fill(cr, Rgb::hex("#6a4a2a"));
        if (deco == "tree") ellipse(cr, x, y - s * 0.5, s * 0.4, s * 0.4);
        else {
            const double pts[] = {x - s * 0.35, y - s * 0.2, x, y - s * 1.0, x + s * 0.35, y - s * 0.2};
            polygon(cr, pts, 3);
        }
        fillOutlined(cr, region.ground2.darker(0.25), kInk, 1);
    } else if (deco == "rock" || deco == "ruin" || deco == "bone") {
        if (deco == "ruin") {
            cairo_rectangle(cr, x - s * 0.2, y - s * 0.8, s * 0.25, s * 0.8);
            cairo_rectangle(cr, x + s * 0.15, y - s * 0.5, s * 0.25, s * 0.5);
            fillOutlined(cr, Rgb::hex("#b8b0a0"), kInk, 1);
        } else {
            ellipse(cr, x, y - s * 0.2, s * 0.4, s * 0.28);
            fillOutlined(cr, deco == "bone" ? Rgb::hex("#e8e0c8") : region.ground2.darker(0.3), kInk, 1);
        }
    } else if (deco == "cactus") {
        cairo_rectangle(cr, x - s * 0.1, y - s * 0.8, s * 0.2, s * 0.8);
        cairo_rectangle(cr, x - s * 0.35, y - s * 0.55, s * 0.5, s * 0.12);
        fillOutlined(cr, Rgb::hex("#4a8a3a"), kInk, 1);
    } else if (deco == "reed") {
        for (int k = -1; k <= 1; ++k) {
            cairo_move_to(cr, x + k * s * 0.15, y);
            cairo_line_to(cr, x + k * s * 0.3, y - s * 0.8);
        }
        stroke(cr, Rgb::hex("#3a5a2a"), std::max(1.0, s * 0.06));
    } else if (deco == "crater") {
        ellipse(cr, x, y, s * 0.45, s * 0.22);
        fillOutlined(cr, Rgb::hex("#301a10"), kInk, 1);
        ellipse(cr, x, y, s * 0.25, s * 0.1);
        fill(cr, Rgb::hex("#ff6020"));
    } else if (deco == "crystal") {
        const double pts[] = {x - s * 0.2, y, x - s * 0.1, y - s * 0.8, x + s * 0.1, y - s * 0.9, x + s * 0.2, y};
        polygon(cr, pts, 4);
        fillOutlined(cr, Rgb::hex("#a0e0ff"), kInk, 1);
    } else if (deco == "spire") {
        const double pts[] = {x - s * 0.25, y, x, y - s * 1.1, x + s * 0.25, y};
        polygon(cr, pts, 3);
        fillOutlined(cr, Rgb::hex("#2a1a2a"), kInk, 1);
        ellipse(cr, x, y - s * 0.7, s * 0.08, s * 0.08);
        fill(cr, Rgb::hex("#ff3060"));
    }
}

// How far from the map's edge the waves fade out, in map pixels: the open
// sea beyond the map is its edge drawn on, so the edge holds nothing but the
// sea's gradient.
constexpr double kCalmEdge = 160;

void paintWorld(cairo_t* cr, const std::vector<Region>& regions, int w, int h, double scale)
{
    cairo_rectangle(cr, 0, 0, w, h);
    fillGradient(cr, 0, h, kSea.lighter(0.1), kSea.darker(0.2));
    cairo_new_path(cr);
    Random waves("world sea");
    const double calm = kCalmEdge * scale, length = 18 * scale * 4, rise = 4 * scale * 4;
    for (int i = 0; i < w * h / 9000; ++i) {
        const double x = waves.range(0, w), y = waves.range(0, h);
        const double edge = std::min({x, w - (x + length), y - rise, h - (y + rise)});
        const double fade = std::clamp(edge / calm, 0.0, 1.0);
        if (fade <= 0) continue;
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + 6 * scale * 4, y - 4 * scale * 4, x + 12 * scale * 4, y + 4 * scale * 4, x + 18 * scale * 4, y);
        stroke(cr, Rgb{1, 1, 1, 0.12 * fade}, std::max(1.0, 2 * scale * 4));
    }
    // Shallows first, then the land, so neighbours merge into one coast; a
    // shade dark enough that white figures over the map's rim still read.
    for (const Region& region : regions) {
        landPath(cr, region, scale, 40);
        fill(cr, kSea.lighter(0.15));
    }
    for (const Region& region : regions) {
        landPath(cr, region, scale, 0);
        cairo_pattern_t* p = cairo_pattern_create_radial(region.x * scale, region.y * scale, 0, region.x * scale,
                                                         region.y * scale, region.radius * scale);
        cairo_pattern_add_color_stop_rgb(p, 0, region.ground.r, region.ground.g, region.ground.b);
        cairo_pattern_add_color_stop_rgb(p, 1, region.ground2.r, region.ground2.g, region.ground2.b);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        stroke(cr, kInk.withAlpha(0.7), std::max(1.0, 3 * scale));
    }
    for (const Region& region : regions) {
        Random random(uint64_t(region.number) * 104729);
        for (int i = 0; i < 26; ++i) {
            const double a = random.range(0, 2 * M_PI), d = std::sqrt(random.unit()) * region.radius * 0.7;
            decoration(cr, region.deco, (region.x + std::cos(a) * d) * scale, (region.y + std::sin(a) * d * 0.8) * scale,
                       26 * scale, region);
        }
    }
}

} // namespace

bool readRegions(const std::string& path, std::vector<Region>* regions, std::string* error)
{
    std::vector<Record> records;
    if (!readRecords(path, &records, error)) return false;
    for (const Record& r : records) {
        if (r.word(0) != "region") continue;
        Region region;
        region.number = std::atoi(r.word(1).c_str());
        region.x = std::atof(r.word(2).c_str());
        region.y = std::atof(r.word(3).c_str());
        region.radius = std::atof(r.word(4).c_str());
        region.ground = Rgb::hex(r.get("ground", "#6aa84a"));
        region.ground2 = Rgb::hex(r.get("ground2", "#4a8a3a"));
        region.deco = r.get("deco");
        regions->push_back(region);
    }
    if (regions->empty()) {
        *error = path + ": no regions";
        return false;
    }
    return true;
}

Canvas drawWorldMap(const std::vector<Region>& regions, int w, int h)
{
    Canvas canvas(w, h);
    paintWorld(canvas.cr(), regions, w, h, 1.0);
    return canvas;
}

Canvas drawMapPart(const std::vector<Region>& regions, int n, int w, int h)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    for (const Region& region : regions) {
        if (region.number != n) continue;
        landPath(cr, region, 1.0, 6);
        fill(cr, Rgb{1, 0.95, 0.6, 0.35});
        landPath(cr, region, 1.0, 6);
        stroke(cr, Rgb{1, 0.9, 0.4, 0.95}, 6);
    }
    return canvas;
}

Canvas drawWorldBlur(const std::vector<Region>& regions, int w, int h, int worldW, int worldH)
{
    Canvas small(w / 4, h / 4);
    paintWorld(small.cr(), regions, w / 4, h / 4, double(w) / 4 / worldW);
    (void)worldH;
    // Drawn small and scaled up with a smooth filter: a cheap blur.
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    cairo_scale(cr, 4, 4);
    cairo_set_source_surface(cr, small.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    return canvas;
}

Canvas drawRegionMap(const Region& region, int w, int h)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    roundedRect(cr, 2, 2, w - 4, h - 4, 16);
    fillGradient(cr, 0, h, region.ground.lighter(0.1), region.ground2);
    cairo_new_path(cr);
    Random random(uint64_t(region.number) * 31337);
    // The road through the stages is the game's to draw: it knows where
    // they stand.
    for (int i = 0; i < 40; ++i)
        decoration(cr, region.deco, random.range(20, w - 20), random.range(40, h - 20), random.range(20, 34), region);
    roundedRect(cr, 2, 2, w - 4, h - 4, 16);
    stroke(cr, kInk, 4);
    return canvas;
}

namespace {

// The battle ground's pattern space: u right and v up from the bottom left
// of a ground picture, the field repeating every repeatX right and every
// repeatY up, the band of the fighting ground repeating along the step
// (repeatX, repeatY). A canvas shows the pattern from (originU, originV) at
// its bottom left.
struct GroundSpace
{
    int w, h;
    double originU, originV;
    double stepX, stepY;

    double x(double u) const { return u - originU; }
    double y(double v) const { return h - (v - originV); }
};

// The field every ground shows, the same wherever it is laid: the region's
// ground colour, isometric tiles on a lattice of 24 half tiles a step
// (alternate rows shaded) and darker patches; it repeats across as well as
// along the step, so copies of it meet anywhere without a seam.
void paintGroundField(cairo_t* cr, const Region& region, const GroundSpace& g)
{
    cairo_rectangle(cr, 0, 0, g.w, g.h);
    fill(cr, region.ground);

    const double halfX = g.stepX / 24, halfY = g.stepY / 24;
    // a steps along (halfX, -halfY), b along (halfX, halfY), from the
    // pattern's origin.
    const double u0 = g.originU, v0 = g.originV, u1 = u0 + g.w, v1 = v0 + g.h;
    const int aLow = static_cast<int>(std::floor((u0 / halfX - v1 / halfY) / 2)) - 2;
    const int aHigh = static_cast<int>(std::ceil((u1 / halfX - v0 / halfY) / 2)) + 2;
    const int bLow = static_cast<int>(std::floor((u0 / halfX + v0 / halfY) / 2)) - 2;
    const int bHigh = static_cast<int>(std::ceil((u1 / halfX + v1 / halfY) / 2)) + 2;
    for (int a = aLow; a <= aHigh; ++a) {
        for (int b = bLow; b <= bHigh; ++b) {
            const double u = (a + b) * halfX, v = (b - a) * halfY;
            if (u < u0 - halfX || u > u1 + halfX || v < v0 - halfY || v > v1 + halfY) continue;
            const double cx = g.x(u), cy = g.y(v);
            const double pts[] = {cx, cy - halfY, cx + halfX, cy, cx, cy + halfY, cx - halfX, cy};
            polygon(cr, pts, 4);
            fill(cr, ((b - a) & 1) ? Rgb{0, 0, 0, 0.06} : Rgb{1, 1, 1, 0.05});
        }
    }

    Random random(uint64_t(region.number) * 977);
    const int firstI = static_cast<int>(std::floor(u0 / g.stepX)) - 1, lastI = static_cast<int>(std::ceil(u1 / g.stepX));
    const int firstJ = static_cast<int>(std::floor(v0 / g.stepY)) - 1, lastJ = static_cast<int>(std::ceil(v1 / g.stepY));
    // Many small faint patches and a few larger ones: the eye reads them as
    // the ground's grain rather than as a pattern that repeats.
    for (int k = 0; k < 36; ++k) {
        const double u = random.range(0, g.stepX), v = random.range(0, g.stepY);
        const bool large = k % 6 == 0;
        const double rx = large ? random.range(24, 40) : random.range(5, 20);
        const double ry = rx * random.range(0.3, 0.45);
        const double alpha = large ? 0.16 : random.range(0.12, 0.24);
        for (int i = firstI; i <= lastI; ++i)
            for (int j = firstJ; j <= lastJ; ++j) {
                ellipse(cr, g.x(u + i * g.stepX), g.y(v + j * g.stepY), rx, ry);
                fill(cr, region.ground2.darker(0.2).withAlpha(alpha));
            }
    }
}

} // namespace

Canvas drawBattleGround(const Region& region, int w, int h, int repeatX, int repeatY)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    const GroundSpace g{w, h, 0, 0, double(repeatX), double(repeatY)};
    paintGroundField(cr, region, g);

    // The battle lays copies of this picture a step apart, each over the
    // bottom left of the next, and the field around them. Across the step,
    // t = v - u * slope stays the same along it; the copies' outline runs
    // between t = tNear (the bottom right) and t = tFar (the top left) at
    // its inner corners, so what lies between meets itself from copy to
    // copy and is never cut: the far side's dark swath and its row of
    // decorations, beyond the fighting ground (rows end near t = 380).
    const double slope = double(repeatY) / repeatX;
    const double tFar = h - repeatY;
    const double tNear = -slope * (w - repeatX);
    const double swathFrom = std::max(tNear, 250.0), swathPeak = 430.0, swathTo = tFar;
    if (swathPeak < swathTo) {
        // Points of the picture at a given t, along t's gradient.
        const double gradient = 1 + slope * slope;
        auto at = [&](double t) { return std::pair{g.x(-slope * t / gradient), g.y(t / gradient)}; };
        const auto [x0, y0] = at(swathFrom);
        const auto [x1, y1] = at(swathTo);
        cairo_pattern_t* swath = cairo_pattern_create_linear(x0, y0, x1, y1);
        const Rgb dark = region.ground2.darker(0.1);
        const double peak = (swathPeak - swathFrom) / (swathTo - swathFrom);
        cairo_pattern_add_color_stop_rgba(swath, 0, dark.r, dark.g, dark.b, 0);
        cairo_pattern_add_color_stop_rgba(swath, peak * 0.6, dark.r, dark.g, dark.b, 0.3);
        cairo_pattern_add_color_stop_rgba(swath, peak, dark.r, dark.g, dark.b, 0.6);
        cairo_pattern_add_color_stop_rgba(swath, 1, dark.r, dark.g, dark.b, 0);
        cairo_pattern_set_extend(swath, CAIRO_EXTEND_NONE);
        cairo_set_source(cr, swath);
        cairo_paint(cr);
        cairo_pattern_destroy(swath);
    }

    // The decorations of the far side, drawn far to near; each stands
    // where it stands on every copy.
    struct Deco
    {
        double x, y, size;
    };
    std::vector<Deco> decos;
    Random random(uint64_t(region.number) * 7001);
    const int reach = static_cast<int>(std::ceil(double(w) / repeatX)) + 1;
    for (int i = 0; i < 12; ++i) {
        const double u = random.range(0, repeatX), t = random.range(400, 462), size = random.range(30, 50);
        for (int k = -reach; k <= reach; ++k) {
            const double uk = u + k * repeatX;
            decos.push_back({g.x(uk), g.y(t + slope * uk), size});
        }
    }
    std::sort(decos.begin(), decos.end(), [](const Deco& a, const Deco& b) { return a.y < b.y; });
    for (const Deco& d : decos)
        if (d.x > -d.size && d.x < w + d.size && d.y > -d.size && d.y < h + 2 * d.size)
            decoration(cr, region.deco, d.x, d.y, d.size, region);
    return canvas;
}

Canvas drawGroundField(const Region& region, int repeatX, int repeatY, int margin)
{
    Canvas canvas(repeatX + 2 * margin, repeatY + 2 * margin);
    paintGroundField(canvas.cr(), region,
                     GroundSpace{repeatX + 2 * margin, repeatY + 2 * margin, double(-margin), double(-margin),
                                 double(repeatX), double(repeatY)});
    return canvas;
}

Canvas drawWavingFlag(int i, int n, int w, int h)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    cairo_move_to(cr, 4, h - 2);
    cairo_line_to(cr, 4, 2);
    stroke(cr, Rgb::hex("#6a4a2a"), 3);
    const double phase = 2 * M_PI * i / n;
    cairo_move_to(cr, 5, 4);
    for (int x = 0; x <= w - 8; x += 2) cairo_line_to(cr, 5 + x, 4 + 3 * std::sin(phase + x * 0.25) * x / w);
    for (int x = w - 8; x >= 0; x -= 2) cairo_line_to(cr, 5 + x, 18 + 3 * std::sin(phase + x * 0.25) * x / w);
    cairo_close_path(cr);
    fillOutlined(cr, Rgb::hex("#30a040"), kInk, 1.2);
    return canvas;
}

} // namespace artgen
