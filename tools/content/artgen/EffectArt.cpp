// Effect grid sheets from art/effects.txt: each cell one frame of a short
// animation, drawn bright on transparent for additive blending. Looping
// kinds use periodic motion, so the last cell leads back to the first.
#include <cmath>
#include <cstdio>
#include <memory>

#include "DataFile.h"
#include "Generator.h"
#include "Random.h"
#include "Sheet.h"

namespace artgen {

namespace {

constexpr const char* kEffectSource = "art/effects.txt";

// Eases from 0 to 1 with a flat start and end: 0.25 gives 0.156, 0.5 gives 0.5. Clamping lets
// callers pass values such as t / 0.5 that run past 1 and simply hold there.
double smooth(double t) { t = std::clamp(t, 0.0, 1.0); return t * t * (3 - 2 * t); }

void ring(cairo_t* cr, double cx, double cy, double rx, double ry, double width, const Rgb& c)
{
    ellipse(cr, cx, cy, rx, ry);
    stroke(cr, c, width);
}

// One frame: t in [0, 1) of a cell of size s.
void drawCell(cairo_t* cr, const std::string& kind, const Rgb& c, int i, int n, double s, Random& random)
{
    // t stops one step short of 1: with 8 frames it runs from 0 to 0.875. A loop therefore does
    // not show its first picture twice.
    const double t = double(i) / n, cx = s / 2, cy = s / 2;
    const Rgb white{1, 1, 1, 1};
    if (kind == "ring") {
        const double a = 2 * M_PI * t;
        ring(cr, cx, cy, s * 0.42, s * 0.2, s * 0.03, c.withAlpha(0.9));
        // Six dots, 60 degrees apart, use the same radii as the ring, so they ride along it and
        // make one full turn per loop.
        for (int k = 0; k < 6; ++k) {
            const double b = a + k * M_PI / 3;
            ellipse(cr, cx + std::cos(b) * s * 0.42, cy + std::sin(b) * s * 0.2, s * 0.04, s * 0.025);
            fill(cr, white.withAlpha(0.9));
        }
    } else if (kind == "reveal") {
        for (int k = 0; k < 3; ++k) {
            // Three rings run a third of a loop apart; at t = 0.5 they stand at 0.5, 0.83 and
            // 0.17. Each has faded almost to nothing when it wraps back to the centre, which hides
            // the jump.
            const double p = std::fmod(t + k / 3.0, 1.0);
            ring(cr, cx, cy, s * 0.45 * p, s * 0.45 * p, s * 0.04, c.withAlpha(1 - p));
        }
    } else if (kind == "smoke") {
        for (int k = 0; k < 9; ++k) {
            // The caller seeds `random` alike for every frame, so puff k draws the same numbers
            // each time and drifts along one steady line. Making the count or order of draws
            // depend on t would cause the puffs to jump about.
            const double a = k * 2 * M_PI / 9 + random.range(-0.3, 0.3);
            const double d = s * 0.3 * smooth(t) * random.range(0.6, 1.0);
            glow(cr, cx + std::cos(a) * d, cy + std::sin(a) * d * 0.7 - s * 0.1 * t, s * (0.12 + 0.18 * t),
                 c.withAlpha(0.8 * (1 - t)));
        }
    } else if (kind == "lightning") {
        // Rises from the bottom of the cell (its anchor), flickering.
        const double height = s * std::min(1.0, 0.3 + 1.4 * t), alpha = t < 0.7 ? 1 : (1 - t) / 0.3;
        // The first pass lays down a wide coloured bolt, the second a thin white core on top.
        for (int pass = 0; pass < 2; ++pass) {
            // Seeded anew in each pass so that both trace the same zigzag, and from the frame
            // number so that the shape changes from frame to frame.
            Random bolt(uint64_t(i) * 7 + 1);
            cairo_move_to(cr, cx, s);
            // Builds upward from the bottom edge in steps of a tenth of the cell. The full height
            // is reached at t = 0.5, and fading starts at 0.7.
            for (double y = s; y > s - height; y -= s * 0.1) cairo_line_to(cr, cx + bolt.range(-s * 0.12, s * 0.12), y);
            stroke(cr, pass ? white.withAlpha(alpha) : c.withAlpha(0.6 * alpha), pass ? s * 0.025 : s * 0.08);
        }
    } else if (kind == "sparks") {
        // The seed comes from the frame number, so each frame has its own set of sparks instead of
        // moving the previous ones.
        Random local(uint64_t(i % n) * 13 + 5);
        for (int k = 0; k < 6; ++k) {
            double x = local.range(s * 0.2, s * 0.8), y = local.range(s * 0.2, s * 0.8);
            cairo_move_to(cr, x, y);
            for (int j = 0; j < 4; ++j) {
                x += local.range(-s * 0.1, s * 0.1);
                y += local.range(-s * 0.1, s * 0.1);
                cairo_line_to(cr, x, y);
            }
            stroke(cr, c.withAlpha(0.9), s * 0.02);
        }
        glow(cr, cx, cy, s * 0.3, c.withAlpha(0.35 + 0.2 * std::sin(2 * M_PI * t)));
    } else if (kind == "blast") {
        // Growth ends at t = 0.5 while fading already begins at 0.4, so the two overlap; at 0.7
        // the blast has full size and half its strength.
        const double grow = smooth(t / 0.5), fade = 1 - smooth((t - 0.4) / 0.6);
        glow(cr, cx, cy, s * 0.48 * (0.3 + 0.7 * grow), c.withAlpha(fade));
        glow(cr, cx, cy, s * 0.25 * (0.3 + 0.7 * grow), white.mix(c, 0.3).withAlpha(fade));
        for (int k = 0; k < 10; ++k) {
            const double a = k * 2 * M_PI / 10 + random.range(-0.2, 0.2);
            const double d = s * 0.45 * smooth(t);
            glow(cr, cx + std::cos(a) * d, cy + std::sin(a) * d, s * 0.06, c.withAlpha(fade));
        }
    } else if (kind == "flames") {
        // Tongues of fire whose phases wrap with the loop. Each narrows to
        // its tip and fades out over its rounded foot, so a fire ends in
        // nothing at both ends, well inside its cell.
        const double base = s * 0.88, half = s * 0.1;
        for (int k = 0; k < 5; ++k) {
            // Lift is zero at both ends of the phase, so a tongue has no height when it wraps and
            // the loop shows no break.
            const double phase = std::fmod(t + k / 5.0, 1.0), lift = std::sin(M_PI * phase);
            const double height = s * 0.7 * lift;
            // Skips tongues lower than 4% of the cell, which would be little more than a flat
            // smear at the base.
            if (height < s * 0.04) continue;
            const double x = s * (0.25 + 0.125 * k), top = base - height;
            // Two whole swings per loop; a fractional count would make the tips jump between the
            // last frame and the first.
            const double sway = s * 0.06 * std::sin(2 * M_PI * (t * 2 + k * 0.3));
            const double foot = base - half * 0.5;
            cairo_move_to(cr, x + sway, top);
            // The outline runs from the tip down the right flank, round the foot, and up the left
            // flank in mirror image.
            cairo_curve_to(cr, x + sway, top + height * 0.3, x + half * 1.3, base - height * 0.5, x + half, foot);
            cairo_curve_to(cr, x + half * 0.7, base, x - half * 0.7, base, x - half, foot);
            cairo_curve_to(cr, x - half * 1.3, base - height * 0.5, x + sway, top + height * 0.3, x + sway, top);
            cairo_close_path(cr);
            // Full strength is reached once lift is 0.3, so a tongue fades in as it rises and out
            // as it sinks.
            const double strength = 0.85 * smooth(lift / 0.3);
            fillGradient(cr, base - height * 0.5 - half * 0.5, base, c.withAlpha(strength), c.withAlpha(0));
            // Drops any outline still held, so that it cannot join the glow or the next tongue.
            cairo_new_path(cr);
            glow(cr, x, base - s * 0.18, s * 0.12, Rgb{1, 0.9, 0.5, 0.9 * lift});
        }
    } else if (kind == "orb") {
        const double pulse = 1 + 0.1 * std::sin(2 * M_PI * t * 2);
        // Four ever smaller glows trail to the right. They come before the body so that it covers
        // their near end.
        for (int k = 1; k <= 4; ++k) glow(cr, cx + s * 0.08 * k, cy, s * 0.2 / k, c.withAlpha(0.3));
        glow(cr, cx, cy, s * 0.32 * pulse, c);
        glow(cr, cx, cy, s * 0.14 * pulse, white);
    } else if (kind == "bubble") {
        // Width is multiplied and height divided by the same factor, so the bubble changes shape
        // but keeps its area.
        const double wobble = 1 + 0.04 * std::sin(2 * M_PI * t);
        ellipse(cr, cx, cy, s * 0.44 * wobble, s * 0.44 / wobble);
        fill(cr, c.withAlpha(0.25));
        // Traced again for the rim, so the stroke does not depend on the path surviving the fill.
        ellipse(cr, cx, cy, s * 0.44 * wobble, s * 0.44 / wobble);
        stroke(cr, c.withAlpha(0.9), s * 0.03);
        const double a = 2 * M_PI * t;
        ellipse(cr, cx + std::cos(a) * s * 0.25, cy + std::sin(a) * s * 0.25, s * 0.07, s * 0.05);
        fill(cr, white.withAlpha(0.8));
    } else if (kind == "circle") {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, 2 * M_PI * t / 4); // a quarter turn per loop: the pattern repeats every 90 degrees
        ring(cr, 0, 0, s * 0.45, s * 0.45, s * 0.025, c);
        ring(cr, 0, 0, s * 0.34, s * 0.34, s * 0.018, c);
        // Four points, like the eight dots below, look the same after a quarter turn. A count not
        // divisible by four would make the loop jump.
        star(cr, 0, 0, s * 0.34, s * 0.15, 4);
        stroke(cr, c.withAlpha(0.9), s * 0.015);
        for (int k = 0; k < 8; ++k) {
            const double a = k * M_PI / 4;
            // 0.395 is midway between the ring radii 0.34 and 0.45, which puts the dots in the
            // band between them.
            ellipse(cr, std::cos(a) * s * 0.395, std::sin(a) * s * 0.395, s * 0.025, s * 0.025);
            fill(cr, white);
        }
        cairo_restore(cr);
    } else if (kind == "hit") {
        // The star reaches full size at t = 0.5 and begins to fade at 0.3. In the first frame its
        // size is zero, so only the white glow shows.
        const double grow = smooth(t * 2), fade = 1 - smooth((t - 0.3) / 0.7);
        star(cr, cx, cy, s * 0.45 * grow, s * 0.12 * grow, 8, t);
        fill(cr, c.withAlpha(fade));
        glow(cr, cx, cy, s * 0.2, white.withAlpha(fade));
    } else if (kind == "whirl") {
        for (int k = 0; k < 7; ++k) {
            // Seven arcs stacked from bottom to top, widening from 0.08 to 0.38 of the cell to
            // form a funnel.
            const double y = s * (0.9 - k * 0.12), r = s * (0.08 + k * 0.05);
            // Each arc runs a tenth of a turn ahead of the one below, which twists the funnel.
            const double a = 2 * M_PI * (t + k * 0.1);
            cairo_save(cr);
            cairo_translate(cr, cx + std::sin(a) * s * 0.03, y);
            cairo_scale(cr, 1, 0.3);
            // Covers 4.5 of about 6.28 radians; the gap is what makes the turning visible.
            cairo_arc(cr, 0, 0, r, a, a + 4.5);
            // Restored before the stroke: the path keeps its flattened shape, but the pen is no
            // longer squashed, so the line has an even width.
            cairo_restore(cr);
            stroke(cr, c.withAlpha(0.85), s * 0.03);
        }
    }
}

} // namespace

void addEffectGroups(std::vector<Group>& groups)
{
    // Nothing is read when the group is registered. The function stored here reads the records and
    // queues one task per grid, and the drawing happens when a task runs.
    groups.push_back({"effects", {kEffectSource}, [](const Paths& paths, std::vector<Task>* tasks, std::string* error) {
                          // Shared because the tasks run after this function has returned and
                          // still refer to the records.
                          auto records = std::make_shared<std::vector<Record>>();
                          if (!readRecords(paths.content + "/" + kEffectSource, records.get(), error)) return false;
                          for (const Record& r : *records) {
                              // Word order in a grid record: "grid", picture path, cell size,
                              // cells per row, frame count, kind. Other records are skipped.
                              if (r.word(0) != "grid") continue;
                              const int cell = std::atoi(r.word(2).c_str()), perRow = std::atoi(r.word(3).c_str());
                              const int frames = std::atoi(r.word(4).c_str());
                              // A missing word reads as empty and atoi makes it 0, so incomplete
                              // records are caught here as well, before anything divides by
                              // perRow.
                              if (cell <= 0 || perRow <= 0 || frames <= 0) {
                                  *error = std::string(kEffectSource) + ":" + std::to_string(r.line) + ": bad grid";
                                  return false;
                              }
                              // `r` points into the shared vector; capturing `records` by value as
                              // well is what keeps it alive, so keep both captures.
                              tasks->push_back([&r, records, cell, perRow, frames](Sink& sink, std::string*) {
                                  // Rounds up: 10 frames at 4 per row need 3 rows, and the unused
                                  // cells stay transparent.
                                  const int rows = (frames + perRow - 1) / perRow;
                                  Canvas page(cell * perRow, cell * rows);
                                  Random random(r.word(1));
                                  for (int i = 0; i < frames; ++i) {
                                      cairo_t* cr = page.cr();
                                      cairo_save(cr);
                                      // The clip stops wide glows from spilling into neighbouring
                                      // cells. With 4 cells of 64 pixels per row, frame 5 has its
                                      // corner at (64, 64), which then becomes the origin for
                                      // drawCell().
                                      cairo_rectangle(cr, (i % perRow) * cell, (i / perRow) * cell, cell, cell);
                                      cairo_clip(cr);
                                      cairo_translate(cr, (i % perRow) * cell, (i / perRow) * cell);
                                      // A fresh generator with the same seed for every frame;
                                      // sharing one across frames would give smoke and blast new
                                      // random offsets each time.
                                      Random frameRandom(r.word(1));
                                      drawCell(cr, r.word(5), Rgb::hex(r.get("colour", "#ffffff")), i, frames, cell, frameRandom);
                                      cairo_restore(cr);
                                  }
                                  // Beside the page, its cells trimmed: drawn from these, an effect
                                  // covers only the pixels it shows.
                                  const std::string& path = r.word(1);
                                  // The frame list is written only if the picture was accepted.
                                  // Its name swaps the last four characters for ".plist", so the
                                  // path has to end in a three-letter extension such as ".png".
                                  return sink.image(path, page) &&
                                         sink.file(path.substr(0, path.size() - 4) + ".plist",
                                                   gridFrameList(path, page, cell, perRow, frames,
                                                                 r.number("drawnscale", 1.0)));
                              });
                          }
                          return true;
                      }});
}

} // namespace artgen
