// The label checks: contrast, letters hidden or cut, labels on top of each
// other.
#include <cmath>
#include <cstdio>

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

void checkLabelContrast(const ScreenShot& shot, std::vector<Finding>& findings)
{
    for (const SurveyedLabel& label : shot.survey.labels) {
        const double contrast = labelContrast(shot, label);
        if (contrast >= kMinTextContrast) continue;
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

        // Letters in the window that do not show are covered, unless the
        // label cannot be told from its background anyway (the contrast
        // check says so).
        if (labelContrast(shot, label) >= kMinTextContrast) {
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
