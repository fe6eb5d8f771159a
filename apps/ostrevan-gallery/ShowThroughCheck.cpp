// A pop-up or panel reads on its own: the labels of the screen under its
// shade do not read through it. Where a letter of such a label shows with
// the shades hidden, a picture drawn over the shade must cover it (the
// pop-up's box, an overlay's panels), and around those pictures the shade
// must take a good part of it away (a dim). Text showing between an
// overlay's panels, or at nearly full strength beside them, lies under an
// overlay with no backdrop of its own or under a shade that is not drawn.
#include <algorithm>
#include <cmath>

#include "ScreenChecks.h"

namespace {

// A letter's pixel showing at this share of its strength or more is not
// dimmed: the lightest dim of the game's pop-ups takes a quarter away.
constexpr double kUndimmed = 0.85;
// Text reads through when this share of its letters' pixels does, and at
// least a letter's worth.
constexpr double kReadingShare = 0.2;
constexpr int kReadingPixels = 20;
// Pictures carry clear margins around what they draw (shadows, glows, a
// frame's padding): the edge of their box, this share of the view's
// shorter side, is not held to covering.
constexpr double kOverlayMargin = 0.04;

PixelRect inset(const PixelRect& r, int by)
{
    return {r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by};
}

bool framesMatch(const ScreenShot& shot)
{
    const std::size_t size = shot.frame.rgba.size();
    return shot.withoutShaded.rgba.size() == size && shot.unshaded.rgba.size() == size &&
           shot.unshadedWithoutShaded.rgba.size() == size;
}

} // namespace

void checkShowThrough(const ScreenShot& shot, std::vector<Finding>& findings)
{
    if (!framesMatch(shot)) return;
    const PixelRect frame{0, 0, shot.frame.width, shot.frame.height};
    const int margin = static_cast<int>(
        std::lround(kOverlayMargin * std::min(shot.survey.view.width, shot.survey.view.height)));
    for (const ShadedLabel& shaded : shot.survey.shaded) {
        const SurveyedLabel& label = shaded.label;
        const PixelRect overlay = inset(shaded.overlay, margin);
        int ink = 0, between = 0, undimmed = 0;
        PixelRect where;
        for (const PixelRect& letter : label.letters) {
            const PixelRect area =
                intersection(intersection(intersection(letter, label.clip), shot.survey.view), frame);
            for (int y = area.y; y < rectBottom(area); ++y) {
                for (int x = area.x; x < rectRight(area); ++x) {
                    // The letter's own strength, with nothing over it.
                    const int open = shot.unshaded.distance(shot.unshadedWithoutShaded, x, y);
                    if (open <= kShowsThreshold) continue;
                    ++ink;
                    const int shown = shot.frame.distance(shot.withoutShaded, x, y);
                    const bool inOverlay = !isEmpty(overlay) && liesWithin({x, y, 1, 1}, overlay);
                    if (inOverlay ? shown > kShowsThreshold : shown >= kUndimmed * open) {
                        ++(inOverlay ? between : undimmed);
                        where = unionOf(where, {x, y, 1, 1});
                    }
                }
            }
        }
        const int reading = between + undimmed;
        if (reading < kReadingPixels || reading < kReadingShare * ink) continue;
        const int share = static_cast<int>(std::lround(100.0 * reading / ink));
        const std::string how = between >= undimmed
                                    ? "between the pictures drawn over the shade " +
                                          describeNode(shot.survey.claims[shaded.shade].node) + " (" +
                                          describe(shaded.overlay) + ")"
                                    : "undimmed through the shade " +
                                          describeNode(shot.survey.claims[shaded.shade].node);
        findings.push_back({"show-through", label.subject,
                            std::to_string(share) + "% of its letters show " + how + " at " + describe(where)});
    }
}
