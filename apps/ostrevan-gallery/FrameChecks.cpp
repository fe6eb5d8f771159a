// What a label and the plate under it do to the picture they lie on: a
// label or plate across that picture's frame line, and a figure that no
// word names.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <tuple>

#include "ScreenChecks.h"

namespace {

// A frame line is looked for this far in from each side of a picture: a
// border or a header's rim, not what the picture shows in its middle.
constexpr int kFrameBandLeast = 3;
constexpr int kFrameBandMost = 24;
constexpr int kFrameBandShare = 5;
// Lines at the box's own edge (its first pixels) are the box, which the
// placement check already holds labels to.
constexpr int kFrameInsetLeast = 2;
// A step this large in some channel between neighbouring pixels is an edge.
constexpr int kEdgeStep = 40;
// The share of a side's length the edge must run along to be a line of the
// frame (what lies on the picture breaks it in places).
constexpr double kLineShare = 0.5;
// How far past a line something must reach on both sides to cross it: an
// anti-aliased pixel is not a crossing.
constexpr int kCrossMargin = 2;
// A picture is a frame for what lies on it when it is at least this many
// times as tall (for its top and bottom lines) or as wide (for its sides):
// letters that fill a badge cross its rim by being there.
constexpr int kFrameScale = 2;

// A figure is text of digits and the marks numbers are written with.
constexpr const char* kFigureMarks = " ,.:/%+-x";
// A word is two letters in a row.
constexpr int kWordLetters = 2;
// A figure stands out: its letters at least this share of the view's
// height (a result's sums, a counter in large type, not the small numbers
// of a stat list), or several numbers in one text.
constexpr double kBigFigureShare = 0.037;
constexpr int kNumbersInARow = 3;
// A caption is near a figure within this many of the figure's heights
// beside it, or above or below it.
constexpr double kCaptionReachBeside = 3.0;
constexpr double kCaptionReachAbove = 1.5;

struct FrameLine
{
    bool horizontal = true;
    // The row (horizontal) or column where the step lies: between it and
    // the pixel before it.
    int at = 0;
    // Which side of the picture it runs along.
    const char* side = "";
};

int step(const PixelFrame& frame, int x0, int y0, int x1, int y1)
{
    const std::size_t a = (static_cast<std::size_t>(y0) * frame.width + x0) * 4;
    const std::size_t b = (static_cast<std::size_t>(y1) * frame.width + x1) * 4;
    int largest = 0;
    for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(frame.rgba[a + c] - frame.rgba[b + c]));
    return largest;
}

// How many pixels along row `y` (from x0 to x1) or column `x` (from y0 to
// y1) step from the one before them across the line.
int stepsAlong(const PixelFrame& frame, bool horizontal, int at, int from, int to)
{
    int steps = 0;
    for (int i = from; i < to; ++i)
        steps += horizontal ? step(frame, i, at, i, at - 1) > kEdgeStep : step(frame, at, i, at - 1, i) > kEdgeStep;
    return steps;
}

// The lines near the sides of the picture at `box`, as drawn without the
// labels: rows or columns where the colour steps along most of its length.
std::vector<FrameLine> frameLines(const PixelFrame& frame, const PixelRect& box, const PixelRect& view)
{
    std::vector<FrameLine> lines;
    const PixelRect shown = intersection(intersection(box, view), {0, 0, frame.width, frame.height});
    if (shown.width < 2 * kFrameBandLeast || shown.height < 2 * kFrameBandLeast) return lines;
    const auto band = [](int length) { return std::clamp(length / kFrameBandShare, kFrameBandLeast, kFrameBandMost); };
    const auto rowIsLine = [&](int y) {
        if (y <= shown.y || y >= rectBottom(shown)) return false;
        return stepsAlong(frame, true, y, shown.x, rectRight(shown)) >= kLineShare * shown.width;
    };
    const auto columnIsLine = [&](int x) {
        if (x <= shown.x || x >= rectRight(shown)) return false;
        return stepsAlong(frame, false, x, shown.y, rectBottom(shown)) >= kLineShare * shown.height;
    };
    const int rows = band(box.height);
    const int columns = band(box.width);
    for (int inset = kFrameInsetLeast; inset <= rows; ++inset) {
        if (rowIsLine(box.y + inset)) lines.push_back({true, box.y + inset, "top"});
        if (rowIsLine(rectBottom(box) - inset)) lines.push_back({true, rectBottom(box) - inset, "bottom"});
    }
    for (int inset = kFrameInsetLeast; inset <= columns; ++inset) {
        if (columnIsLine(box.x + inset)) lines.push_back({false, box.x + inset, "left"});
        if (columnIsLine(rectRight(box) - inset)) lines.push_back({false, rectRight(box) - inset, "right"});
    }
    return lines;
}

// The first line of the picture's frame that `area` reaches across, with
// some of itself on both sides, where it lies over the picture; only lines
// across which the picture is kFrameScale times as large as `area` count.
const FrameLine* crossedLine(const std::vector<FrameLine>& lines, const PixelRect& area, const PixelRect& picture)
{
    if (isEmpty(intersection(area, picture))) return nullptr;
    for (const FrameLine& line : lines) {
        if (line.horizontal ? picture.height < kFrameScale * area.height : picture.width < kFrameScale * area.width)
            continue;
        const int from = line.horizontal ? area.y : area.x;
        const int to = line.horizontal ? rectBottom(area) : rectRight(area);
        if (from + kCrossMargin <= line.at && line.at <= to - kCrossMargin) return &line;
    }
    return nullptr;
}

// A plate is drawn into the frame the lines are found in, and its own edge
// can make a line of the picture under it where the plate covers most of
// that side: the line is the picture's only if it still runs along most of
// the length the plate leaves uncovered.
bool lineBesidePlate(const PixelFrame& frame, const FrameLine& line, const PixelRect& picture, const PixelRect& plate,
                     const PixelRect& view)
{
    const PixelRect shown = intersection(intersection(picture, view), {0, 0, frame.width, frame.height});
    const int from = line.horizontal ? shown.x : shown.y;
    const int to = line.horizontal ? rectRight(shown) : rectBottom(shown);
    const int plateFrom = std::clamp(line.horizontal ? plate.x : plate.y, from, to);
    const int plateTo = std::clamp(line.horizontal ? rectRight(plate) : rectBottom(plate), from, to);
    const int beside = (plateFrom - from) + (to - plateTo);
    const int steps = stepsAlong(frame, line.horizontal, line.at, from, plateFrom) +
                      stepsAlong(frame, line.horizontal, line.at, plateTo, to);
    return beside > 0 && steps >= kLineShare * beside;
}

// Letters are not drawn into that frame: a line crosses them only where it
// runs along them, not where a long line of the picture stops short of
// them (a portrait's side ending above the name bar under it).
bool lineAlongLetters(const PixelFrame& frame, const FrameLine& line, const PixelRect& letters)
{
    const int from = line.horizontal ? letters.x : letters.y;
    const int to = line.horizontal ? rectRight(letters) : rectBottom(letters);
    return stepsAlong(frame, line.horizontal, line.at, std::max(from, 0),
                      std::min(to, line.horizontal ? frame.width : frame.height)) >= kLineShare * (to - from);
}

// A picture drawn over the label (a tutorial's bubble over the page) is in
// that frame too, and its edges and frame lines are no lines of what the
// label is written on: a line where such a picture lies over the letters is
// passed over (covering the label is the hiding checks' to tell).
bool lineUnderAPictureOver(const FrameLine& line, const SurveyedLabel& label, const PixelRect& letters)
{
    return std::any_of(label.picturesOver.begin(), label.picturesOver.end(), [&](const auto& over) {
        const PixelRect& box = over.first;
        const bool across = line.horizontal ? box.y <= line.at && line.at <= rectBottom(box)
                                            : box.x <= line.at && line.at <= rectRight(box);
        return across && !isEmpty(intersection(box, letters));
    });
}

PixelRect lettersBox(const SurveyedLabel& label)
{
    PixelRect box;
    for (const PixelRect& letter : label.letters) box = unionOf(box, letter);
    return box;
}

bool isFigure(const std::string& text)
{
    bool digit = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c)) {
            digit = true;
        } else if (text.compare(i, 3, "\xe2\x86\x92") == 0) {
            // An arrow between two figures: "0 -> 20".
            i += 2;
        } else if (!std::strchr(kFigureMarks, static_cast<char>(c))) {
            return false;
        }
    }
    return digit;
}

int numbersIn(const std::string& text)
{
    int numbers = 0;
    bool inNumber = false;
    for (const char c : text) {
        const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
        if (digit && !inNumber) ++numbers;
        inNumber = digit;
    }
    return numbers;
}

// Two letters in a row: Latin ones, or any of several bytes (Korean,
// Japanese).
bool hasWord(const std::string& text)
{
    int run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0xC0) {
            ++run;
            while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) ++i;
        } else if (std::isalpha(c)) {
            ++run;
        } else {
            run = 0;
        }
        if (run >= kWordLetters) return true;
    }
    return false;
}

PixelRect grown(const PixelRect& box, int dx, int dy)
{
    return {box.x - dx, box.y - dy, box.width + 2 * dx, box.height + 2 * dy};
}

} // namespace

void checkFrameCrossing(const ScreenShot& shot, std::vector<Finding>& findings)
{
    // Each picture's lines once, whatever number of labels lie on it.
    std::map<std::tuple<int, int, int, int>, std::vector<FrameLine>> linesOf;
    const auto lines = [&](const PixelRect& box) -> const std::vector<FrameLine>& {
        const auto key = std::make_tuple(box.x, box.y, box.width, box.height);
        auto found = linesOf.find(key);
        if (found == linesOf.end())
            found = linesOf.emplace(key, frameLines(shot.behindLabels, box, shot.survey.view)).first;
        return found->second;
    };
    const auto report = [&](const std::string& subject, const FrameLine& line, const std::string& picture,
                            const PixelRect& area) {
        findings.push_back({"frame-cross", subject,
                            "crosses the " + std::string(line.side) + " frame line of " + picture + " (at " +
                                (line.horizontal ? "y " : "x ") + std::to_string(line.at) + ", " + describe(area) +
                                ")"});
    };
    // What a plate lies on has for lines only those it shows beside the
    // plate; under it, a line is the plate's own (a gauge drawn on a bar).
    const auto baseLines = [&](const SurveyedLabel& label) {
        std::vector<FrameLine> own;
        std::copy_if(lines(*label.groundBase).begin(), lines(*label.groundBase).end(), std::back_inserter(own),
                     [&](const FrameLine& line) {
                         return lineBesidePlate(shot.behindLabels, line, *label.groundBase, *label.ground,
                                                shot.survey.view);
                     });
        return own;
    };
    // A plate is reported once, however many labels it carries.
    std::vector<std::string> platesReported;
    for (const SurveyedLabel& label : shot.survey.labels) {
        if (label.onBoard || label.letters.empty()) continue;
        const PixelRect letters = lettersBox(label);
        const auto acrossLetters = [&](const std::vector<FrameLine>& candidates) {
            std::vector<FrameLine> across;
            std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(across), [&](const FrameLine& line) {
                return lineAlongLetters(shot.behindLabels, line, letters) && !lineUnderAPictureOver(line, label, letters);
            });
            return across;
        };
        if (!label.ground) continue;
        const std::vector<FrameLine> groundLines = acrossLetters(lines(*label.ground));
        const FrameLine* crossed = crossedLine(groundLines, letters, *label.ground);
        if (crossed) report(label.subject, *crossed, label.groundSubject, letters);
        if (!label.groundBase) continue;
        const std::vector<FrameLine> ownLines = baseLines(label);
        const std::vector<FrameLine> ownLinesAcross = acrossLetters(ownLines);
        if (const FrameLine* line = crossedLine(ownLinesAcross, letters, *label.groundBase); line && !crossed)
            report(label.subject, *line, label.groundBaseSubject, letters);
        if (std::find(platesReported.begin(), platesReported.end(), label.groundSubject) != platesReported.end())
            continue;
        if (const FrameLine* line = crossedLine(ownLines, *label.ground, *label.groundBase)) {
            report("plate " + label.groundSubject + " under " + label.subject, *line, label.groundBaseSubject,
                   *label.ground);
            platesReported.push_back(label.groundSubject);
        }
    }
}

void checkUncaptionedFigures(const ScreenShot& shot, std::vector<Finding>& findings)
{
    const std::vector<SurveyedLabel>& labels = shot.survey.labels;
    const double bigFigure = kBigFigureShare * shot.survey.view.height;
    for (const SurveyedLabel& figure : labels) {
        if (figure.onBoard || figure.letters.empty() || !isFigure(figure.text)) continue;
        const PixelRect box = lettersBox(figure);
        const bool big = box.height >= bigFigure;
        if (!big && numbersIn(figure.text) < kNumbersInARow) continue;
        const PixelRect reach = intersection(grown(box, static_cast<int>(kCaptionReachBeside * box.height),
                                                   static_cast<int>(kCaptionReachAbove * box.height)),
                                             shot.survey.view);
        const bool captioned =
            std::any_of(labels.begin(), labels.end(),
                        [&](const SurveyedLabel& other) {
                            return &other != &figure && hasWord(other.text) &&
                                   !isEmpty(intersection(other.textBox, reach));
                        }) ||
            std::any_of(shot.survey.wordPictures.begin(), shot.survey.wordPictures.end(),
                        [&](const auto& picture) { return !isEmpty(intersection(picture.first, reach)); });
        if (captioned) continue;
        findings.push_back({"figure-uncaptioned", figure.subject,
                            std::string(big ? "a big figure" : "a row of figures") + " at " + describe(box) +
                                " with no words within " + describe(reach)});
    }
}
