// What the checks need to know of a screen, read from its scene graph: the
// labels a player can see (their letters in window pixels, the colours they
// draw in, the picture they sit on, the part of the window their lists let
// them show in), the touch claimers the screen inspector weighs, and the
// buttons shown disabled.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PixelFrame.h"
#include "ember/ui/UiInspector.h"

namespace ember {
class Label;
class Node;
class Scene;
}

struct SurveyedLabel
{
    ember::Label* node = nullptr;
    std::string text;
    // Its global z as surveyed (lifting it changes it for one frame).
    float globalZ = 0;
    // How a report names it: the text and the nearest named node above.
    std::string subject;
    // Each letter with ink, in window pixels; the letters a clipping list
    // hides are left out.
    std::vector<PixelRect> letters;
    PixelRect textBox;
    // The part of the window its lists (clipping layouts) and the view let
    // it show in.
    PixelRect clip;
    // The colour its letters are filled with and their opacity (0 to 1),
    // and the outline or glow around them, when it has one. Letters of a
    // bitmap font carry colours of their own: only the pixels tell.
    Rgb fill;
    double alpha = 1;
    std::optional<Rgb> halo;
    bool bitmapLetters = false;
    // The nearest picture above it in the tree whose box holds the text's
    // centre: the panel it is written on.
    std::optional<PixelRect> panel;
    std::string panelSubject;
    // What it is written on: the picture drawn last before it under the
    // middle of its text (a plate, a button, a panel), and what that one
    // lies on, the picture drawn last before it under its middle and larger
    // than it. Pictures as large as the view (backdrops) are no plates.
    std::optional<PixelRect> ground;
    std::string groundSubject;
    std::optional<PixelRect> groundBase;
    std::string groundBaseSubject;
    // The pictures drawn after it whose boxes meet its letters, with their
    // boxes in window pixels: what may cover it.
    std::vector<std::pair<PixelRect, std::string>> picturesOver;
    // The pictures drawn before it whose boxes meet its first letter (a
    // check box or an icon beside a caption): what its start may lie
    // under. Each names the group of pictures hidden together to tell what
    // the picture draws (ScreenSurvey::pictureGroups).
    struct PictureAtStart
    {
        PixelRect box;
        std::string subject;
        std::size_t group = 0;
    };
    std::vector<PictureAtStart> picturesAtStart;
    // Written on the battle's board (a number or a word over a unit): the
    // camera moves it with the ground, and it leaves the window as what it
    // marks does.
    bool onBoard = false;
};

struct SurveyedButton
{
    ember::Node* node = nullptr;
    std::string subject;
    PixelRect box;
};

// A label of the screen under a pop-up's or panel's shade.
struct ShadedLabel
{
    SurveyedLabel label;
    // The shade over it, in `claims`.
    std::size_t shade = 0;
    // The box of the panels drawn over that shade (the pop-up's box, the
    // panels of an overlay): pictures of some size, those as large as the
    // view left out.
    PixelRect overlay;
};

struct ScreenSurvey
{
    // The part of the window the view draws into.
    PixelRect view;
    std::vector<SurveyedLabel> labels;
    // Labels drawn before a shade, within its box: not there to be read
    // while it is up, so left out of `labels`.
    std::vector<ShadedLabel> shaded;
    std::vector<ember::ui::inspector::TouchClaim> claims;
    // Menu items shown but not enabled.
    std::vector<SurveyedButton> disabledButtons;
    // The pictures under labels' starts (SurveyedLabel::picturesAtStart) in
    // groups whose boxes do not meet: drawn once without each group, the
    // pixels a picture's box changes are what that picture draws.
    std::vector<std::vector<ember::Node*>> pictureGroups;
    // Pictures of words: small pictures from the language's own folder
    // (captions drawn in each language), with their boxes.
    std::vector<std::pair<PixelRect, std::string>> wordPictures;
};

// Labels under a shade (drawn before it, within its box) go to `shaded`:
// they are not there to be read while it is up. The shade's own labels are
// not under it.
ScreenSurvey surveyScreen(ember::Scene* scene);

// A claimer that stops taps over the whole view, or one the game marks so
// or that is a layer swallowing its box: a pop-up's or panel's shade. The
// other claimers are the screen's tap targets.
bool isShade(const ember::ui::inspector::TouchClaim& claim, const PixelRect& view);
bool isTapTarget(const ember::ui::inspector::TouchClaim& claim, const PixelRect& view);

// Hides or shows again every surveyed label: the frame drawn without them
// is what lies behind them.
void setLabelsVisible(const ScreenSurvey& survey, bool visible);
// Lifts every surveyed label over every picture (a global z above all) or
// puts it back where it was drawn.
void setLabelsLifted(const ScreenSurvey& survey, bool lifted);
// Hides or shows again one group of the pictures under labels' starts.
void setPictureGroupVisible(const ScreenSurvey& survey, std::size_t group, bool visible);
// The same for the labels under shades, and for the shades over them.
void setShadedLabelsVisible(const ScreenSurvey& survey, bool visible);
void setShadesVisible(const ScreenSurvey& survey, bool visible);

// `above` is `node`'s parent, or its parent's, and so on.
bool isAncestor(const ember::Node* above, const ember::Node* node);

// A text as reports quote it: on one line, cut after `longest` bytes (never
// inside a letter) with "...".
std::string quotedText(const std::string& text, std::size_t longest);

// How reports name a node: its name, else its kind and the nearest named
// node above it.
std::string describeNode(const ember::Node* node);
