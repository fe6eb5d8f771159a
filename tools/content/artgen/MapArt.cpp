#include "MapArt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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
    // Shallows first, then the land, so neighbours merge into one coast.
    for (const Region& region : regions) {
        landPath(cr, region, scale, 40);
        fill(cr, kSea.lighter(0.25));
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

Canvas drawBattleGround(const Region& region, int w, int h, int repeatX, int repeatY)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    // The battle lays copies of this picture repeatX right and repeatY up of
    // each other, overlapping: everything repeats along that step, so the
    // copies meet without a seam. The step in picture pixels (y down):
    const double stepX = repeatX, stepY = -repeatY;
    const double length = std::hypot(stepX, stepY);
    // Each shape is drawn at every step that can reach the picture.
    const int reach = static_cast<int>(std::ceil(std::hypot(w, h) / length)) + 1;
    auto repeated = [&](auto draw) {
        for (int k = -reach; k <= reach; ++k) draw(k * stepX, k * stepY);
    };

    // Shaded across the step: from the far side (ground2) to the near side.
    const double acrossX = -stepY / length, acrossY = stepX / length;
    double nearest = 0, farthest = 0;
    for (const double x : {0.0, double(w)}) {
        for (const double y : {0.0, double(h)}) {
            nearest = std::min(nearest, x * acrossX + y * acrossY);
            farthest = std::max(farthest, x * acrossX + y * acrossY);
        }
    }
    cairo_pattern_t* shade = cairo_pattern_create_linear(acrossX * nearest, acrossY * nearest, acrossX * farthest,
                                                         acrossY * farthest);
    cairo_pattern_add_color_stop_rgb(shade, 0, region.ground2.r, region.ground2.g, region.ground2.b);
    cairo_pattern_add_color_stop_rgb(shade, 1, region.ground.r, region.ground.g, region.ground.b);
    cairo_set_source(cr, shade);
    cairo_paint(cr);
    cairo_pattern_destroy(shade);

    // Isometric tiles on a lattice the step belongs to (24 half tiles),
    // alternating shade row by row.
    const double halfX = stepX / 24, halfY = -stepY / 24;
    const int span = static_cast<int>(std::ceil((w / halfX + h / halfY) / 2)) + 2;
    for (int a = -span; a <= span; ++a) {
        for (int b = -span; b <= span; ++b) {
            // a steps along (halfX, -halfY), b along (halfX, halfY).
            const double cx = (a + b) * halfX, cy = (b - a) * halfY;
            if (cx < -halfX || cx > w + halfX || cy < -halfY || cy > h + halfY) continue;
            const double pts[] = {cx, cy - halfY, cx + halfX, cy, cx, cy + halfY, cx - halfX, cy};
            polygon(cr, pts, 4);
            fill(cr, ((b - a) & 1) ? Rgb{0, 0, 0, 0.06} : Rgb{1, 1, 1, 0.05});
        }
    }
    Random random(uint64_t(region.number) * 977);
    for (int i = 0; i < 60; ++i) {
        const double x = random.range(0, w), y = random.range(0, h);
        const double rx = random.range(10, 40), ry = random.range(5, 16);
        repeated([&](double dx, double dy) {
            ellipse(cr, x + dx, y + dy, rx, ry);
            fill(cr, region.ground2.darker(0.2).withAlpha(0.25));
        });
    }
    // Decorations along the far edge, clear of the fighting ground; across
    // the pieces that edge runs with the step.
    for (int i = 0; i < 24; ++i) {
        const double x = random.range(0, w), y = random.range(10, 120), size = random.range(30, 50);
        repeated([&](double dx, double dy) { decoration(cr, region.deco, x + dx, y + dy, size, region); });
    }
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
