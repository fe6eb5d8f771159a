// A caption whose start lies on the box or icon it belongs beside: a check
// box placed in the caption's row, drawn before it, whose square reaches
// under its first letter while the words run on past it. What counts is
// what the picture draws, told by drawing the screen again without it: a
// wider picture whose square stands clear of the words, its right part
// clear, is no fault.
#include <algorithm>

#include "ScreenChecks.h"

namespace {

// A picture's pixels under the first letter, as a share of that letter's
// box, before the letter counts as lying on it (an anti-aliased edge
// touching the letter's padding does not).
constexpr double kStartInkShare = 0.10;
// The picture stands in the caption's row: the middle of what it draws
// lies within the first line's height, widened by this share of it on
// each side.
constexpr double kRowSlack = 0.25;

// The letters of the other labels that meet the area: where the frame
// drawn with the labels differs from the one without them, one of those may
// be what shows.
std::vector<PixelRect> othersLetters(const ScreenShot& shot, const SurveyedLabel& label, const PixelRect& area)
{
    std::vector<PixelRect> letters;
    for (const SurveyedLabel& other : shot.survey.labels) {
        if (&other == &label) continue;
        for (const PixelRect& letter : other.letters)
            if (!isEmpty(intersection(letter, area))) letters.push_back(letter);
    }
    return letters;
}

// The part of a letter's box where it shows: the pixels its drawing
// changes, in the view, but for those of other labels' letters (a letter
// past the window's edge, or under a picture drawn over it, shows nowhere
// there).
PixelRect shownPart(const ScreenShot& shot, const PixelRect& letter, const std::vector<PixelRect>& others)
{
    const PixelRect area = intersection(intersection(letter, shot.survey.view), {0, 0, shot.frame.width,
                                                                                shot.frame.height});
    PixelRect shown;
    for (int y = area.y; y < rectBottom(area); ++y) {
        for (int x = area.x; x < rectRight(area); ++x) {
            if (!shot.frame.differs(shot.behindLabels, x, y, kShowsThreshold)) continue;
            const PixelRect pixel{x, y, 1, 1};
            if (std::any_of(others.begin(), others.end(), [&](const PixelRect& o) { return liesWithin(pixel, o); }))
                continue;
            shown = unionOf(shown, pixel);
        }
    }
    return shown;
}

// The label's first line as it shows: what shows of its letters whose
// middles lie within the first letter's rows (words that show nowhere run
// on past nothing a player sees).
PixelRect firstLine(const ScreenShot& shot, const SurveyedLabel& label, const std::vector<PixelRect>& others)
{
    const PixelRect& start = label.letters.front();
    PixelRect line;
    for (const PixelRect& letter : label.letters) {
        const int middle = letter.y + letter.height / 2;
        if (middle >= start.y && middle < rectBottom(start)) line = unionOf(line, shownPart(shot, letter, others));
    }
    return line;
}

// What the picture draws within its box: the pixels it changes, and how
// many of them lie within `start`.
struct PictureInk
{
    PixelRect box;
    int underStart = 0;
};

PictureInk inkOf(const ScreenShot& shot, const PixelRect& box, const PixelFrame& without, const PixelRect& start)
{
    PictureInk ink;
    const PixelRect area = intersection(intersection(box, shot.survey.view), {0, 0, shot.frame.width,
                                                                              shot.frame.height});
    for (int y = area.y; y < rectBottom(area); ++y) {
        for (int x = area.x; x < rectRight(area); ++x) {
            if (!shot.behindLabels.differs(without, x, y, kShowsThreshold)) continue;
            ink.box = unionOf(ink.box, {x, y, 1, 1});
            if (liesWithin({x, y, 1, 1}, start)) ++ink.underStart;
        }
    }
    return ink;
}

} // namespace

void checkLabelsUnderBoxes(const ScreenShot& shot, std::vector<Finding>& findings)
{
    for (const SurveyedLabel& label : shot.survey.labels) {
        if (label.picturesAtStart.empty() || label.letters.empty()) continue;
        // A first letter that does not show is the hiding checks' to tell.
        const std::vector<PixelRect> others = othersLetters(shot, label, label.textBox);
        const PixelRect start = shownPart(shot, label.letters.front(), others);
        if (isEmpty(start)) continue;
        const PixelRect line = firstLine(shot, label, others);
        for (const SurveyedLabel::PictureAtStart& picture : label.picturesAtStart) {
            if (picture.group >= shot.withoutPictureGroups.size()) continue;
            const PixelFrame& without = shot.withoutPictureGroups[picture.group];
            if (without.width != shot.frame.width || without.height != shot.frame.height) continue;
            const PictureInk ink = inkOf(shot, picture.box, without, start);
            if (isEmpty(ink.box)) continue;
            // Under the start of the words, not a pixel or two at its edge.
            const double startArea = static_cast<double>(start.width) * start.height;
            if (ink.underStart < kStartInkShare * startArea) continue;
            // In the caption's row: not a picture above or below it.
            const int inkMiddle = ink.box.y + ink.box.height / 2;
            const int slack = static_cast<int>(kRowSlack * line.height);
            if (inkMiddle < line.y - slack || inkMiddle >= rectBottom(line) + slack) continue;
            // The words run on past it: a count or a word written on its
            // picture, or a plate under all of them, is no caption beside
            // a box.
            if (rectRight(line) - rectRight(ink.box) < line.width / 2) continue;
            findings.push_back({"label-under-box", label.subject,
                                "its first letter at " + describe(start) + " lies on " + picture.subject +
                                    ", drawn before it in its row at " + describe(ink.box)});
        }
    }
}
