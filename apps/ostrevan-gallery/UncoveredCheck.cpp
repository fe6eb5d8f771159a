// Nothing drawn over part of the view: the frame drawn over magenta in
// place of the clear colour turns magenta there. A backdrop narrower than the window, a map that
// stops short of where its camera can go, a scene with no ground of its own
// under a fading picture: each leaves the clear colour showing, at the
// edges (bands beside the picture) or inside (a block the ground misses).
// Outside the view (the show-all policy's bars) is not the screen's to
// cover.
#include <cstdio>
#include <cstdlib>

#include "ScreenChecks.h"

namespace {

// A pixel shows the clear colour when a quarter of it or more comes
// through (a shade over a hole still leaves a hole): drawn over magenta
// instead of black, its red and blue rise alike by that much and its
// green stays. Whatever else differs between two drawings (a spark shown
// every other frame) does not change that way.
constexpr int kClearShows = 64;
constexpr int kSameRise = 24;
constexpr int kGreenStays = 12;

bool showsClear(const PixelFrame& own, const PixelFrame& other, int x, int y)
{
    const std::size_t i = (static_cast<std::size_t>(y) * own.width + x) * 4;
    const int red = other.rgba[i] - own.rgba[i];
    const int green = other.rgba[i + 1] - own.rgba[i + 1];
    const int blue = other.rgba[i + 2] - own.rgba[i + 2];
    return red >= kClearShows && blue >= kClearShows && std::abs(red - blue) <= kSameRise &&
           std::abs(green) <= kGreenStays;
}
// The view's edges may show it along this share of their length (a
// stray pixel where a picture's filtered edge ends), its inside over this
// share of its area (the gaps of filtering between pictures).
constexpr double kEdgeShare = 0.005;
constexpr double kAreaShare = 0.002;

} // namespace

void checkUncovered(const ScreenShot& shot, std::vector<Finding>& findings)
{
    if (shot.otherClear.rgba.size() != shot.frame.rgba.size()) return;
    const PixelRect view = intersection(shot.survey.view, {0, 0, shot.frame.width, shot.frame.height});
    if (isEmpty(view)) return;
    long shown = 0, edge = 0;
    PixelRect where;
    for (int y = view.y; y < rectBottom(view); ++y) {
        for (int x = view.x; x < rectRight(view); ++x) {
            if (!showsClear(shot.frame, shot.otherClear, x, y)) continue;
            ++shown;
            if (x == view.x || y == view.y || x == rectRight(view) - 1 || y == rectBottom(view) - 1) ++edge;
            where = unionOf(where, {x, y, 1, 1});
        }
    }
    const double area = static_cast<double>(view.width) * view.height;
    const double border = 2.0 * (view.width + view.height);
    const bool atEdges = edge > kEdgeShare * border;
    if (!atEdges && shown <= kAreaShare * area) return;
    char detail[160];
    std::snprintf(detail, sizeof detail, "the clear colour shows over %.1f%% of the view%s, within %s",
                  100.0 * shown / area, atEdges ? " and along its edges" : "", describe(where).c_str());
    findings.push_back({"uncovered", "the screen", detail});
}
