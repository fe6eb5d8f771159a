// The checks every gallery state goes through, from its scene graph and its
// drawn pixels. Each finding names the check, the node and the numbers:
//   contrast            a label's letters against what lies behind them,
//                       under 4.5:1 (an outline or glow counts as what
//                       lies behind), or against a line of the picture
//                       crossing them (a frame's or a bar's edge)
//   label-hidden        a label with nothing of it showing: drawn under
//                       another picture
//   label-cut           a label running past the window's edge (unless it
//                       is written on the battle's board, which the camera
//                       moves) or its panel's, or with letters covered by a
//                       picture drawn after it
//   label-overlap       two labels' letters on top of each other (unless
//                       both are on the battle's board)
//   internal-id         a text that is an id, not words ("firstClassChange",
//                       "Unit10001", a missing text's "error: 123")
//   tap-outside         a button a tap can reach lying partly outside the
//                       visible area
//   tap-small           such a button under 40 x 40 window pixels
//   tap-overlap         two such buttons on top of each other
//   disabled-unreadable a disabled button whose picture has too little
//                       contrast to read
//   modal-leak          with a pop-up open, a tap outside its box reaching
//                       what lies under its shade
//   show-through        a label of the screen under a shade showing between
//                       the pictures drawn over the shade, or beside them
//                       at nearly full strength (not dimmed)
//   blank               the view one colour, or nearly, with no text on it
//   uncovered           the clear colour showing at the view's edges or
//                       over a large part of it: nothing drawn there
//   frame-cross         a label, or the plate it is written on, reaching
//                       across a frame line of the picture it lies on (a
//                       row or column near the picture's side where its
//                       colour steps along most of the side)
//   figure-uncaptioned  a figure that stands out (digits at least 3.7 %
//                       of the view's height, or a row of three numbers or
//                       more) with no label of words, nor a small picture
//                       from the language's own folder (a caption drawn in
//                       each language), beside, above or below it
//   label-under-box     a label whose first letter lies on a picture drawn
//                       before it in its own row, hung with it from the same
//                       panel or button (a check box or an icon beside a
//                       caption), while the rest of it runs on past that
//                       picture: what the picture draws (not its box, which
//                       may be wider) under the start of the words
// and, from the steps to a state, tap-unreachable: a button the way there
// goes through that no tap can reach, and tutorial-dead-button: a tutorial
// bubble whose hint or words ask for a button the screen does not act on
// (TutorialAsk.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "PixelFrame.h"
#include "ScreenSurvey.h"

struct Finding
{
    std::string check;
    std::string subject;
    std::string detail;
};

// What one state leaves for the checks.
struct ScreenShot
{
    ScreenSurvey survey;
    // As drawn, and drawn again without the labels.
    PixelFrame frame;
    PixelFrame behindLabels;
    // Drawn again with the labels lifted over every picture: where their
    // letters show here but not in `frame`, a picture drawn after them
    // covers them. Empty when not taken.
    PixelFrame labelsOnTop;
    // With labels under a shade (survey.shaded): drawn without them, and
    // both ways again with the shades hidden, which tells what of their
    // letters the shades take away.
    PixelFrame withoutShaded;
    PixelFrame unshaded;
    PixelFrame unshadedWithoutShaded;
    // Drawn again without the labels and without each group of the
    // pictures under labels' starts (survey.pictureGroups), one frame a
    // group: where a picture's box differs from behindLabels, the picture
    // draws.
    std::vector<PixelFrame> withoutPictureGroups;
    // Drawn again over magenta instead of the game's clear colour (black):
    // where it turns toward magenta, the clear colour shows through.
    PixelFrame otherClear;
    // A pop-up or panel holds the screen: every tap outside its box must
    // stop at its shade.
    bool modal = false;
};

// The thresholds.
inline constexpr double kMinTextContrast = 4.5;
inline constexpr double kMinDisabledContrast = 3.0;
inline constexpr int kMinTapSize = 40;
// A channel step below this is the same pixel drawn again (blending rounds
// differently where a label's quads were).
inline constexpr int kShowsThreshold = 12;

std::vector<Finding> checkScreen(const ScreenShot& shot);

// The checks one by one (LabelChecks.cpp, TapChecks.cpp, ...).
void checkLabelContrast(const ScreenShot& shot, std::vector<Finding>& findings);
void checkLabelPlacement(const ScreenShot& shot, std::vector<Finding>& findings);
void checkLabelOverlap(const ScreenShot& shot, std::vector<Finding>& findings);
void checkInternalIds(const ScreenShot& shot, std::vector<Finding>& findings);
void checkTapTargets(const ScreenShot& shot, std::vector<Finding>& findings);
void checkTapOverlap(const ScreenShot& shot, std::vector<Finding>& findings);
void checkDisabledButtons(const ScreenShot& shot, std::vector<Finding>& findings);
void checkModalShade(const ScreenShot& shot, std::vector<Finding>& findings);
void checkShowThrough(const ScreenShot& shot, std::vector<Finding>& findings);
void checkBlankScreen(const ScreenShot& shot, std::vector<Finding>& findings);
void checkUncovered(const ScreenShot& shot, std::vector<Finding>& findings);
void checkFrameCrossing(const ScreenShot& shot, std::vector<Finding>& findings);
void checkUncaptionedFigures(const ScreenShot& shot, std::vector<Finding>& findings);
void checkLabelsUnderBoxes(const ScreenShot& shot, std::vector<Finding>& findings);

// Some pixel of the area is drawn differently with the labels than behind
// them: a letter shows there.
bool showsAnywhere(const ScreenShot& shot, const PixelRect& area);
// The label's contrast against what lies behind its letters.
double labelContrast(const ScreenShot& shot, const SurveyedLabel& label);
// A line of the picture through the label's letters (a frame's or a bar's
// edge): letter pixels under 4.5:1 against what lies under them, with
// letter pixels that read above and below them in their column, at least 5 %
// of all. Their middle contrast, the ground under that pixel and their
// share; none for bitmap letters, a label whose outline or glow carries it,
// too few letter pixels to tell, or no such line.
struct CrossedGround
{
    double contrast = 0;
    Rgb ground;
    double share = 0;
};
std::optional<CrossedGround> crossedGround(const ScreenShot& shot, const SurveyedLabel& label);
// What of a label's letters a picture drawn after it covers: its letter
// pixels (where they show with the labels lifted over everything), those of
// them that do not show as drawn, and the picture over most of those.
struct CoveredLetters
{
    int letterPixels = 0;
    int covered = 0;
    std::string picture;
};
// Nothing when the lifted frame was not taken.
std::optional<CoveredLetters> coveredLetters(const ScreenShot& shot, const SurveyedLabel& label);
// The text is an id rather than words.
bool looksLikeInternalId(const std::string& text);
