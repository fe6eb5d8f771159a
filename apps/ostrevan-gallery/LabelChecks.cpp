// The label checks: contrast, letters hidden or cut, labels on top of each
// other.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "ScreenChecks.h"

namespace {

// Letter boxes carry a little padding around the ink.
constexpr int kOverlapSlack = 2;
constexpr int kEdgeSlack = 1;
constexpr int kPanelSlack = 2;

std::string ratio(double value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.2f:1", value);
    return text;
}

PixelRect shownBox(const SurveyedLabel& label)
{
    PixelRect box;
    for (const PixelRect& letter : label.letters) box = unionOf(box, letter);
    return box;
}

// The pixel of the letters farthest in luminance from the background: the
// core of a bitmap font's letters.
double bitmapContrast(const ScreenShot& shot, const SurveyedLabel& label, const Rgb& background)
{
    double best = 1.0;
    for (const PixelRect& letter : label.letters) {
        const PixelRect inside = intersection(intersection(letter, label.clip), {0, 0, shot.frame.width,
                                                                               shot.frame.height});
        for (int y = inside.y; y < rectBottom(inside); ++y)
            for (int x = inside.x; x < rectRight(inside); ++x)
                if (shot.frame.differs(shot.behindLabels, x, y, kShowsThreshold))
                    best = std::max(best, contrastRatio(shot.frame.at(x, y), background));
    }
    return best;
}

// A letter's own pixel: drawn over what lay behind it, in the label's
// colour (edges, where the letter only tints the ground, and its shadow
// are not).
constexpr int kLetterCoreTolerance = 24;
// The share of a label's letter pixels a line may cross before the text
// counts as cut: a few pixels on a detail of the picture do not make it
// unreadable, a line through every letter does.
constexpr double kCrossingShare = 0.05;
// Fewer letter pixels than this tell nothing.
constexpr std::size_t kFewestLetterPixels = 12;

// One letter pixel and what lies under it.
struct LetterPixel
{
    int x = 0;
    int y = 0;
    double contrast = 0;
    Rgb ground;
};

// Calls `visit` (x, y) for every pixel of the label's letters within
// `area`, each once (letter boxes may overlap).
template <typename Visit>
void forEachLetterPixel(const SurveyedLabel& label, const PixelRect& area, Visit&& visit)
{
    std::vector<bool> seen(static_cast<std::size_t>(area.width) * area.height, false);
    for (const PixelRect& letter : label.letters) {
        const PixelRect inside = intersection(letter, area);
        for (int y = inside.y; y < rectBottom(inside); ++y) {
            for (int x = inside.x; x < rectRight(inside); ++x) {
                const std::size_t at = static_cast<std::size_t>(y - area.y) * area.width + (x - area.x);
                if (seen[at]) continue;
                seen[at] = true;
                visit(x, y);
            }
        }
    }
}

// Every letter pixel of the label that shows in its colour.
std::vector<LetterPixel> letterPixels(const ScreenShot& shot, const SurveyedLabel& label, const PixelRect& area)
{
    std::vector<LetterPixel> pixels;
    forEachLetterPixel(label, area, [&](int x, int y) {
        if (!shot.frame.differs(shot.behindLabels, x, y, kShowsThreshold)) return;
        const Rgb ground = shot.behindLabels.at(x, y);
        const Rgb ink = blend(label.fill, ground, label.alpha);
        const Rgb drawn = shot.frame.at(x, y);
        const double away =
            std::max({std::abs(drawn.r - ink.r), std::abs(drawn.g - ink.g), std::abs(drawn.b - ink.b)}) * 255.0;
        if (away > kLetterCoreTolerance) return;
        pixels.push_back({x, y, contrastRatio(ink, ground), ground});
    });
    return pixels;
}

// The share of a label's letter pixels a picture drawn over them may hide
// before the text counts as cut: an edge's anti-aliased pixel or two is
// not, the foot of every letter is.
constexpr double kCoveredShare = 0.05;
// A letter pixel drawn this far from what lies under it, in some channel,
// is its core.
constexpr int kLetterCoreStep = 4 * kShowsThreshold;
constexpr int kFewestCoveredPixels = 6;

bool lettersOverlap(const SurveyedLabel& a, const SurveyedLabel& b)
{
    for (const PixelRect& one : a.letters) {
        for (const PixelRect& other : b.letters) {
            const PixelRect common = intersection(one, other);
            if (common.width > kOverlapSlack && common.height > kOverlapSlack) return true;
        }
    }
    return false;
}

} // namespace

bool showsAnywhere(const ScreenShot& shot, const PixelRect& area)
{
    const PixelRect inside = intersection(area, {0, 0, shot.frame.width, shot.frame.height});
    for (int y = inside.y; y < rectBottom(inside); ++y)
        for (int x = inside.x; x < rectRight(inside); ++x)
            if (shot.frame.differs(shot.behindLabels, x, y, kShowsThreshold)) return true;
    return false;
}

double labelContrast(const ScreenShot& shot, const SurveyedLabel& label)
{
    const Rgb background = shot.behindLabels.median(intersection(label.textBox, label.clip));
    if (label.bitmapLetters) return bitmapContrast(shot, label, background);
    double best = contrastRatio(blend(label.fill, background, label.alpha), background);
    if (label.halo) best = std::max(best, contrastRatio(label.fill, *label.halo));
    return best;
}

std::optional<CrossedGround> crossedGround(const ScreenShot& shot, const SurveyedLabel& label)
{
    // Bitmap letters carry their own colours; an outline or glow reads on
    // whatever it crosses.
    if (label.bitmapLetters) return std::nullopt;
    if (label.halo && contrastRatio(label.fill, *label.halo) >= kMinTextContrast) return std::nullopt;
    const PixelRect area =
        intersection(intersection(label.textBox, label.clip), {0, 0, shot.frame.width, shot.frame.height});
    if (isEmpty(area)) return std::nullopt;
    const std::vector<LetterPixel> pixels = letterPixels(shot, label, area);
    if (pixels.size() < kFewestLetterPixels) return std::nullopt;

    // Per column of the text, the highest and lowest letter pixel that
    // reads: a pixel that does not, between them, lies on a line through
    // the letters rather than on the ground at their edge.
    std::vector<int> top(static_cast<std::size_t>(area.width), rectBottom(area));
    std::vector<int> bottom(static_cast<std::size_t>(area.width), area.y - 1);
    for (const LetterPixel& pixel : pixels) {
        if (pixel.contrast < kMinTextContrast) continue;
        const auto column = static_cast<std::size_t>(pixel.x - area.x);
        top[column] = std::min(top[column], pixel.y);
        bottom[column] = std::max(bottom[column], pixel.y);
    }
    std::vector<const LetterPixel*> crossed;
    for (const LetterPixel& pixel : pixels) {
        const auto column = static_cast<std::size_t>(pixel.x - area.x);
        if (pixel.contrast < kMinTextContrast && top[column] < pixel.y && pixel.y < bottom[column])
            crossed.push_back(&pixel);
    }
    const double share = static_cast<double>(crossed.size()) / static_cast<double>(pixels.size());
    if (crossed.empty() || share < kCrossingShare) return std::nullopt;
    const auto middle = crossed.begin() + static_cast<std::ptrdiff_t>(crossed.size() / 2);
    std::nth_element(crossed.begin(), middle, crossed.end(),
                     [](const LetterPixel* a, const LetterPixel* b) { return a->contrast < b->contrast; });
    return CrossedGround{(*middle)->contrast, (*middle)->ground, share};
}

std::optional<CoveredLetters> coveredLetters(const ScreenShot& shot, const SurveyedLabel& label)
{
    const PixelFrame& lifted = shot.labelsOnTop;
    if (lifted.width != shot.frame.width || lifted.height != shot.frame.height || lifted.rgba.empty())
        return std::nullopt;
    const PixelRect area = intersection(intersection(label.textBox, label.clip), shot.survey.view);
    if (isEmpty(area)) return CoveredLetters{};
    CoveredLetters result;
    std::vector<int> underPicture(label.picturesOver.size(), 0);
    forEachLetterPixel(label, area, [&](int x, int y) {
        // A letter's core, not its faint edge: a picture drawn at part
        // strength over the text (a dimming overlay) takes the edge under
        // the threshold without hiding anything.
        if (!lifted.differs(shot.behindLabels, x, y, kLetterCoreStep)) return;
        ++result.letterPixels;
        if (shot.frame.differs(shot.behindLabels, x, y, kShowsThreshold)) return;
        ++result.covered;
        for (std::size_t i = 0; i < label.picturesOver.size(); ++i)
            if (liesWithin({x, y, 1, 1}, label.picturesOver[i].first)) ++underPicture[i];
    });
    const auto most = std::max_element(underPicture.begin(), underPicture.end());
    if (most != underPicture.end() && *most > 0)
        result.picture = label.picturesOver[static_cast<std::size_t>(most - underPicture.begin())].second;
    return result;
}

void checkLabelContrast(const ScreenShot& shot, std::vector<Finding>& findings)
{
    for (const SurveyedLabel& label : shot.survey.labels) {
        const double contrast = labelContrast(shot, label);
        if (contrast >= kMinTextContrast) {
            // Readable on the ground around it; a line crossing its letters
            // (a frame's edge, a bar's border) can still cut them.
            const std::optional<CrossedGround> crossed = crossedGround(shot, label);
            if (!crossed) continue;
            findings.push_back({"contrast", label.subject,
                                ratio(crossed->contrast) + ": " + label.fill.hex() + " on " + crossed->ground.hex() +
                                    ", a line through " +
                                    std::to_string(static_cast<int>(std::lround(crossed->share * 100))) +
                                    "% of its letters at " + describe(label.textBox)});
            continue;
        }
        const Rgb background = shot.behindLabels.median(intersection(label.textBox, label.clip));
        std::string detail = ratio(contrast) + ": ";
        detail += label.bitmapLetters ? "bitmap letters" : label.fill.hex();
        if (label.alpha < 1.0) detail += " at " + std::to_string(static_cast<int>(std::lround(label.alpha * 100))) + "%";
        detail += " on " + background.hex() + " at " + describe(label.textBox);
        findings.push_back({"contrast", label.subject, detail});
    }
}

void checkLabelPlacement(const ScreenShot& shot, std::vector<Finding>& findings)
{
    for (const SurveyedLabel& label : shot.survey.labels) {
        const PixelRect box = shownBox(label);
        std::vector<std::string> faults;
        if (!label.onBoard && !liesWithin(box, shot.survey.view, kEdgeSlack))
            faults.push_back("runs past the window's edge (" + describe(box) + ")");
        if (label.panel && !liesWithin(box, *label.panel, kPanelSlack))
            faults.push_back("runs past its panel " + label.panelSubject + " (" + describe(box) + " on " +
                             describe(*label.panel) + ")");

        // Letters a picture drawn after them hides. Without the frame of
        // the labels lifted over everything: letters in the window that do
        // not show at all, unless the label cannot be told from its
        // background anyway (the contrast check says so).
        if (const std::optional<CoveredLetters> covered = coveredLetters(shot, label)) {
            const std::string over = covered->picture.empty() ? std::string("a picture") : covered->picture;
            const bool cut = covered->covered >= kFewestCoveredPixels &&
                             covered->covered >= kCoveredShare * covered->letterPixels;
            if (label.onBoard) {
                // Units of a fight pass in front of the words over others.
            } else if (covered->letterPixels > 0 && covered->covered == covered->letterPixels) {
                findings.push_back({"label-hidden", label.subject,
                                    "none of its letters shows at " + describe(box) + ": " + over + " is drawn over them"});
            } else if (cut) {
                const int share = static_cast<int>(std::lround(100.0 * covered->covered / covered->letterPixels));
                faults.push_back(std::to_string(share) + "% of its letters covered by " + over + " drawn over them");
            }
        } else if (labelContrast(shot, label) >= kMinTextContrast) {
            int total = 0, showing = 0;
            for (const PixelRect& letter : label.letters) {
                const PixelRect shown = intersection(intersection(letter, label.clip), shot.survey.view);
                if (isEmpty(shown)) continue;
                ++total;
                if (showsAnywhere(shot, shown)) ++showing;
            }
            if (total > 0 && showing == 0) {
                findings.push_back({"label-hidden", label.subject, "none of its " + std::to_string(total) +
                                                                       " letters shows at " + describe(box)});
            } else if (showing < total) {
                faults.push_back(std::to_string(total - showing) + " of its " + std::to_string(total) +
                                 " letters covered");
            }
        }
        if (faults.empty()) continue;
        std::string detail;
        for (const std::string& fault : faults) detail += (detail.empty() ? "" : "; ") + fault;
        findings.push_back({"label-cut", label.subject, detail});
    }
}

void checkLabelOverlap(const ScreenShot& shot, std::vector<Finding>& findings)
{
    const std::vector<SurveyedLabel>& labels = shot.survey.labels;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        for (std::size_t j = i + 1; j < labels.size(); ++j) {
            if (isEmpty(intersection(labels[i].textBox, labels[j].textBox))) continue;
            // Numbers popping over the units of a fight may meet.
            if (labels[i].onBoard && labels[j].onBoard) continue;
            if (!lettersOverlap(labels[i], labels[j])) continue;
            findings.push_back({"label-overlap", labels[i].subject,
                                "on " + labels[j].subject + " at " +
                                    describe(intersection(labels[i].textBox, labels[j].textBox))});
        }
    }
}
