#include "ScreenChecks.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr int kWidth = 100;
constexpr int kHeight = 60;
constexpr PixelRect kView{0, 0, kWidth, kHeight};

PixelFrame filled(std::uint8_t grey)
{
    return {kWidth, kHeight, std::vector<std::uint8_t>(static_cast<std::size_t>(kWidth) * kHeight * 4, grey)};
}

PixelFrame painted(PixelFrame frame, const PixelRect& area, std::uint8_t grey)
{
    for (int y = area.y; y < rectBottom(area); ++y)
        for (int x = area.x; x < rectRight(area); ++x)
            for (int c = 0; c < 3; ++c) frame.rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4 + c] = grey;
    return frame;
}

SurveyedLabel labelAt(const PixelRect& letters)
{
    SurveyedLabel label;
    label.subject = "label \"Rematch anytime.\"";
    label.letters = {letters};
    label.textBox = letters;
    label.clip = kView;
    return label;
}

std::vector<Finding> findingsOf(void (*check)(const ScreenShot&, std::vector<Finding>&), const ScreenShot& shot)
{
    std::vector<Finding> findings;
    check(shot, findings);
    return findings;
}

// --- a view drawn in one colour -------------------------------------------

struct BlankCase
{
    const char* what;
    PixelFrame frame;
    bool blank;
};

class BlankCheckTest : public ::testing::TestWithParam<BlankCase>
{};

TEST_P(BlankCheckTest, FailsAViewOfOneColourAndNothingElse)
{
    ScreenShot shot;
    shot.survey.view = kView;
    shot.frame = GetParam().frame;
    shot.behindLabels = shot.frame;
    EXPECT_EQ(findingsOf(checkBlankScreen, shot).size(), GetParam().blank ? 1u : 0u) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Views, BlankCheckTest,
    ::testing::Values(BlankCase{"all black", filled(0), true},
                      BlankCase{"a flat fill touched by dithering", painted(filled(120), {0, 0, 50, 60}, 123), true},
                      BlankCase{"black with a speck of 1 %", painted(filled(0), {0, 0, 6, 10}, 255), true},
                      BlankCase{"a panel on a fifth of it", painted(filled(0), {0, 0, 20, 60}, 200), false}));

TEST(BlankCheck, TextOnAPlainGroundIsNotBlank)
{
    // The credits: a few words on black.
    ScreenShot shot;
    shot.survey.view = kView;
    shot.survey.labels = {labelAt({40, 25, 20, 8})};
    shot.behindLabels = filled(0);
    shot.frame = painted(filled(0), {40, 25, 20, 8}, 255);
    EXPECT_TRUE(findingsOf(checkBlankScreen, shot).empty());
    // The same label with nothing of it drawn leaves the view blank.
    shot.frame = shot.behindLabels;
    EXPECT_EQ(findingsOf(checkBlankScreen, shot).size(), 1u);
}

// --- a label's letters against what lies under them ------------------------

struct ContrastCase
{
    const char* what;
    // Grey of the ground, and of a line of the picture two rows high from
    // `lineRow` (none when equal to the ground); the letters fill rows 20
    // to 29.
    std::uint8_t ground;
    std::uint8_t line;
    int lineRow;
    // Grey of the letters, and of an outline around them (none when 0).
    std::uint8_t ink;
    std::uint8_t outline;
    bool readable;
};

class LabelContrastTest : public ::testing::TestWithParam<ContrastCase>
{};

TEST_P(LabelContrastTest, FailsLettersTooCloseToWhatLiesUnderThem)
{
    const ContrastCase& c = GetParam();
    // Letters 30 x 10 from (10, 20): upright strokes every other column.
    const PixelRect letters{10, 20, 30, 10};
    ScreenShot shot;
    shot.survey.view = kView;
    SurveyedLabel label = labelAt(letters);
    label.fill = {c.ink / 255.0, c.ink / 255.0, c.ink / 255.0};
    if (c.outline != 0) label.halo = Rgb{c.outline / 255.0, c.outline / 255.0, c.outline / 255.0};
    shot.survey.labels = {label};
    shot.behindLabels = painted(filled(c.ground), {0, c.lineRow, kWidth, 2}, c.line);
    shot.frame = shot.behindLabels;
    for (int x = letters.x; x < rectRight(letters); x += 2) shot.frame = painted(shot.frame, {x, 20, 1, 10}, c.ink);
    const std::vector<Finding> findings = findingsOf(checkLabelContrast, shot);
    EXPECT_EQ(findings.size(), c.readable ? 0u : 1u) << c.what;
    if (!findings.empty()) {
        EXPECT_EQ(findings[0].check, "contrast");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Grounds, LabelContrastTest,
    ::testing::Values(ContrastCase{"light letters on a dark ground", 30, 30, 24, 230, 0, true},
                      ContrastCase{"light letters on a light ground", 200, 200, 24, 230, 0, false},
                      ContrastCase{"a light frame line through light letters", 30, 210, 24, 230, 0, false},
                      ContrastCase{"a light line through their top rows", 30, 210, 21, 230, 0, false},
                      ContrastCase{"a light edge under their foot only", 30, 210, 28, 230, 0, true},
                      ContrastCase{"a dark line through light letters", 30, 0, 24, 230, 0, true},
                      ContrastCase{"an outline carries them across the line", 30, 210, 24, 230, 1, true}));

// --- a label's letters under a picture drawn after it ----------------------

struct CoverCase
{
    const char* what;
    // The picture drawn over the label (opaque, grey 60); none when empty.
    PixelRect picture;
    // The check that fails, or none.
    const char* finding;
};

class LabelCoverTest : public ::testing::TestWithParam<CoverCase>
{};

TEST_P(LabelCoverTest, FailsLettersThatAPictureDrawnAfterThemHides)
{
    const CoverCase& c = GetParam();
    // Letters 30 x 10 from (10, 20), upright strokes every other column,
    // light on a dark ground; the picture is drawn after them.
    const PixelRect letters{10, 20, 30, 10};
    ScreenShot shot;
    shot.survey.view = kView;
    SurveyedLabel label = labelAt(letters);
    label.fill = {0.94, 0.94, 0.94};
    if (!isEmpty(c.picture)) label.picturesOver = {{c.picture, "skill box"}};
    shot.survey.labels = {label};
    const auto written = [&](PixelFrame frame) {
        for (int x = letters.x; x < rectRight(letters); x += 2) frame = painted(frame, {x, 20, 1, 10}, 240);
        return frame;
    };
    const auto covered = [&](const PixelFrame& frame) {
        return isEmpty(c.picture) ? frame : painted(frame, c.picture, 60);
    };
    shot.behindLabels = covered(filled(30));
    shot.frame = covered(written(filled(30)));
    shot.labelsOnTop = written(shot.behindLabels);
    const std::vector<Finding> findings = findingsOf(checkLabelPlacement, shot);
    if (!c.finding) {
        EXPECT_TRUE(findings.empty()) << c.what << ": " << (findings.empty() ? "" : findings[0].detail);
        return;
    }
    ASSERT_EQ(findings.size(), 1u) << c.what;
    EXPECT_EQ(findings[0].check, c.finding) << c.what;
    EXPECT_NE(findings[0].detail.find("skill box"), std::string::npos) << findings[0].detail;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, LabelCoverTest,
    ::testing::Values(CoverCase{"nothing over it", {}, nullptr},
                      CoverCase{"a picture beside it", {50, 10, 30, 30}, nullptr},
                      CoverCase{"a corner's pixel or two", {38, 28, 4, 4}, nullptr},
                      CoverCase{"a box over the letters' feet", {0, 25, 100, 20}, "label-cut"},
                      CoverCase{"a box over their right half", {25, 0, 60, 60}, "label-cut"},
                      CoverCase{"a box over all of it", {0, 10, 100, 30}, "label-hidden"}));

// --- text of the screen under an overlay --------------------------------

constexpr PixelRect kLetters{10, 20, 30, 10};
constexpr std::uint8_t kGround = 100;
constexpr std::uint8_t kInk = 240;

// The screen under a shade: its ground and a label on it; drawn again with
// the shade (a dim taking away `dim` of everything under it) and pictures
// over it in `panels` (opaque, of colour 60).
ScreenShot overlaid(double dim, const PixelRect& overlay, const std::vector<PixelRect>& panels)
{
    ScreenShot shot;
    shot.survey.view = kView;
    shot.survey.claims.push_back({});
    shot.survey.shaded.push_back({labelAt(kLetters), 0, overlay});
    shot.unshadedWithoutShaded = filled(kGround);
    shot.unshaded = painted(filled(kGround), kLetters, kInk);
    const auto dimmed = [dim](std::uint8_t grey) { return static_cast<std::uint8_t>(grey * (1.0 - dim)); };
    shot.withoutShaded = filled(dimmed(kGround));
    shot.frame = painted(filled(dimmed(kGround)), kLetters, dimmed(kInk));
    for (const PixelRect& panel : panels) {
        shot.withoutShaded = painted(shot.withoutShaded, panel, 60);
        shot.frame = painted(shot.frame, panel, 60);
    }
    shot.behindLabels = shot.frame;
    return shot;
}

TEST(ShowThroughCheck, APopUpBesideDimmedTextPasses)
{
    EXPECT_TRUE(findingsOf(checkShowThrough, overlaid(0.4, {55, 5, 40, 50}, {{55, 5, 40, 50}})).empty());
}

TEST(ShowThroughCheck, TextUnderAShadeThatDrawsNothingShowsThrough)
{
    const std::vector<Finding> findings =
        findingsOf(checkShowThrough, overlaid(0.0, {55, 5, 40, 50}, {{55, 5, 40, 50}}));
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].check, "show-through");
    EXPECT_EQ(findings[0].subject, "label \"Rematch anytime.\"");
    EXPECT_NE(findings[0].detail.find("undimmed"), std::string::npos) << findings[0].detail;
}

TEST(ShowThroughCheck, TextCoveredByTheOverlaysPanelPasses)
{
    EXPECT_TRUE(findingsOf(checkShowThrough, overlaid(0.4, {0, 0, 100, 60}, {{0, 0, 100, 60}})).empty());
}

TEST(ShowThroughCheck, DimmedTextBetweenTheOverlaysPanelsShowsThrough)
{
    // The details laid over the hub: panels left and right of the label,
    // the hub's words still there between them.
    const std::vector<Finding> findings =
        findingsOf(checkShowThrough, overlaid(0.4, {0, 0, 100, 60}, {{0, 0, 8, 60}, {45, 0, 55, 60}}));
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_NE(findings[0].detail.find("between the pictures"), std::string::npos) << findings[0].detail;
}

} // namespace

// --- the clear colour showing ---------------------------------------------

struct UncoveredCase
{
    const char* what;
    // Where the picture misses: drawn over a black and a white clear, these
    // pixels differ.
    std::vector<PixelRect> holes;
    // Only this part of the frame is the view (the show-all policy's bars
    // lie outside it).
    PixelRect view;
    bool uncovered;
    // Drawn differently the second time, but not by the clear colour (a
    // spark shown every other frame).
    std::vector<PixelRect> changed = {};
};

class UncoveredCheckTest : public ::testing::TestWithParam<UncoveredCase>
{};

TEST_P(UncoveredCheckTest, FailsTheClearColourAtTheEdgesOrOverALargeArea)
{
    ScreenShot shot;
    shot.survey.view = GetParam().view;
    shot.frame = filled(0);
    shot.otherClear = filled(0);
    // Where nothing is drawn, the other clear colour (magenta) shows.
    for (const PixelRect& hole : GetParam().holes) {
        shot.otherClear = painted(shot.otherClear, hole, 255);
        for (int y = hole.y; y < rectBottom(hole); ++y)
            for (int x = hole.x; x < rectRight(hole); ++x)
                shot.otherClear.rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4 + 1] = 0;
    }
    for (const PixelRect& area : GetParam().changed) shot.otherClear = painted(shot.otherClear, area, 255);
    EXPECT_EQ(findingsOf(checkUncovered, shot).size(), GetParam().uncovered ? 1u : 0u) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Views, UncoveredCheckTest,
    ::testing::Values(
        UncoveredCase{"covered everywhere (black art is art)", {}, kView, false},
        UncoveredCase{"a band beside the picture", {{94, 0, 6, 60}}, kView, true},
        UncoveredCase{"a block inside it", {{40, 20, 8, 6}}, kView, true},
        UncoveredCase{"a stray filtered pixel at an edge", {{0, 30, 1, 1}}, kView, false},
        UncoveredCase{"the letterbox's bars outside the view", {{0, 0, 100, 5}, {0, 55, 100, 5}},
                      PixelRect{0, 5, 100, 50}, false},
        UncoveredCase{"a spark in one drawing only", {}, kView, false, {{40, 20, 8, 6}}}));

namespace {

// --- a label or its plate across the frame of the picture it lies on -------

// A panel at (10, 5) 80 x 50 of grey 100 on a ground of 30, its frame a
// two-pixel line of grey 220 four pixels in from each side.
constexpr PixelRect kPanel{10, 5, 80, 50};

PixelFrame framedPanel()
{
    PixelFrame frame = painted(filled(30), kPanel, 100);
    frame = painted(frame, {14, 9, 72, 2}, 220);
    frame = painted(frame, {14, 49, 72, 2}, 220);
    frame = painted(frame, {14, 9, 2, 42}, 220);
    return painted(frame, {84, 9, 2, 42}, 220);
}

struct FrameCase
{
    const char* what;
    PixelRect letters;
    // The plate the letters are written on, over the panel; none when
    // empty (they lie on the panel itself).
    PixelRect plate;
    // What the finding names, or none.
    const char* crossing;
};

class FrameCrossTest : public ::testing::TestWithParam<FrameCase>
{};

TEST_P(FrameCrossTest, FailsALabelOrPlateAcrossTheFrameLine)
{
    const FrameCase& c = GetParam();
    ScreenShot shot;
    shot.survey.view = kView;
    shot.frame = framedPanel();
    if (!isEmpty(c.plate)) {
        // A plate draws its own rim a few pixels inside its box, as our
        // pictures' outlines lie inside their transparent margins.
        shot.frame = painted(shot.frame, c.plate, 160);
        shot.frame = painted(shot.frame, {c.plate.x, c.plate.y + 3, c.plate.width, 1}, 240);
    }
    shot.behindLabels = shot.frame;
    SurveyedLabel label = labelAt(c.letters);
    if (isEmpty(c.plate)) {
        label.ground = kPanel;
        label.groundSubject = "items panel";
    } else {
        label.ground = c.plate;
        label.groundSubject = "plate";
        label.groundBase = kPanel;
        label.groundBaseSubject = "items panel";
    }
    shot.survey.labels = {label};
    const std::vector<Finding> findings = findingsOf(checkFrameCrossing, shot);
    if (!c.crossing) {
        EXPECT_TRUE(findings.empty()) << c.what << ": " << (findings.empty() ? "" : findings[0].detail);
        return;
    }
    ASSERT_EQ(findings.size(), 1u) << c.what;
    EXPECT_EQ(findings[0].check, "frame-cross");
    EXPECT_NE(findings[0].subject.find(c.crossing), std::string::npos) << findings[0].subject;
    EXPECT_NE(findings[0].detail.find("items panel"), std::string::npos) << findings[0].detail;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameCrossTest,
    ::testing::Values(FrameCase{"letters inside the frame", {30, 20, 30, 10}, {}, nullptr},
                      FrameCase{"letters across the top line", {30, 6, 20, 8}, {}, "Rematch"},
                      FrameCase{"letters across the right line", {78, 24, 12, 8}, {}, "Rematch"},
                      FrameCase{"letters between the line and the side", {30, 5, 20, 3}, {}, nullptr},
                      // The left line runs from y 9 to 51: letters below its
                      // end, across its column, cross nothing.
                      FrameCase{"letters past the end of a side's line", {12, 52, 20, 3}, {}, nullptr},
                      FrameCase{"a plate inside the frame", {32, 24, 16, 8}, {28, 20, 24, 16}, nullptr},
                      FrameCase{"a plate over the top line", {32, 10, 16, 8}, {28, 6, 24, 16}, "plate"},
                      // Its own rim runs along most of the panel's width: a
                      // line of the plate, not of the panel.
                      FrameCase{"a plate as wide as the panel", {20, 12, 20, 8}, {11, 7, 78, 20}, nullptr}));

// A bubble drawn over the label makes a line in the frame where its edge
// lies: covering the label is for the hiding checks, and that edge is no
// frame line of the panel the label is written on.
TEST(FrameCrossOverTest, TheEdgeOfAPictureDrawnOverTheLabelIsNoLineOfItsPanel)
{
    constexpr PixelRect kBubble{24, 12, 50, 40};
    ScreenShot shot;
    shot.survey.view = kView;
    shot.frame = painted(framedPanel(), kBubble, 200);
    shot.behindLabels = shot.frame;
    SurveyedLabel label = labelAt({20, 20, 12, 8});
    label.ground = kPanel;
    label.groundSubject = "items panel";
    shot.survey.labels = {label};
    EXPECT_EQ(findingsOf(checkFrameCrossing, shot).size(), 1u) << "the bubble's edge as a line of the panel";
    shot.survey.labels[0].picturesOver = {{kBubble, "bubble"}};
    EXPECT_TRUE(findingsOf(checkFrameCrossing, shot).empty());
}

// A gauge drawn on a bar runs across the bar's words. Where a smaller
// picture lies wholly behind the bar, the gauge's edge spans most of that
// picture's width, but it is the bar's own line, not that picture's frame.
TEST(FrameCrossOverTest, ALineDrawnOnThePlateIsNoLineOfWhatLiesBehindIt)
{
    constexpr PixelRect kBehind{40, 28, 60, 32};
    constexpr PixelRect kBar{5, 20, 95, 24};
    ScreenShot shot;
    shot.survey.view = kView;
    shot.frame = painted(painted(filled(30), kBehind, 60), kBar, 100);
    shot.frame = painted(shot.frame, {30, 34, 45, 3}, 220);
    shot.behindLabels = shot.frame;
    SurveyedLabel label = labelAt({32, 30, 30, 8});
    label.ground = kBar;
    label.groundSubject = "bar";
    label.groundBase = kBehind;
    label.groundBaseSubject = "unit";
    shot.survey.labels = {label};
    const std::vector<Finding> findings = findingsOf(checkFrameCrossing, shot);
    EXPECT_TRUE(findings.empty()) << (findings.empty() ? "" : findings[0].detail);
}

// --- a figure and the words that name it ------------------------------------

struct FigureCase
{
    const char* what;
    const char* figure;
    // The figure's letters: big from 3.7 % of the view's 60 pixels up.
    PixelRect letters;
    // A label beside it, and where; none when empty.
    const char* other;
    PixelRect otherBox;
    bool uncaptioned;
    // A caption drawn as a picture of the language's, and where.
    PixelRect wordPicture = {};
};

class FigureCaptionTest : public ::testing::TestWithParam<FigureCase>
{};

TEST_P(FigureCaptionTest, FailsAFigureThatNoWordNames)
{
    const FigureCase& c = GetParam();
    ScreenShot shot;
    shot.survey.view = kView;
    shot.frame = filled(30);
    shot.behindLabels = shot.frame;
    SurveyedLabel figure = labelAt(c.letters);
    figure.text = c.figure;
    figure.subject = std::string("label \"") + c.figure + "\"";
    shot.survey.labels = {figure};
    // Words far from it.
    for (int x : {2, 20, 40}) {
        SurveyedLabel words = labelAt({x, 52, 14, 8});
        words.text = "Menu";
        shot.survey.labels.push_back(words);
    }
    if (!isEmpty(c.otherBox)) {
        SurveyedLabel other = labelAt(c.otherBox);
        other.text = c.other;
        shot.survey.labels.push_back(other);
    }
    if (!isEmpty(c.wordPicture)) shot.survey.wordPictures = {{c.wordPicture, "caption picture"}};
    const std::vector<Finding> findings = findingsOf(checkUncaptionedFigures, shot);
    if (!c.uncaptioned) {
        EXPECT_TRUE(findings.empty()) << c.what << ": " << (findings.empty() ? "" : findings[0].detail);
        return;
    }
    ASSERT_EQ(findings.size(), 1u) << c.what;
    EXPECT_EQ(findings[0].check, "figure-uncaptioned");
    EXPECT_EQ(findings[0].subject, std::string("label \"") + c.figure + "\"");
}

INSTANTIATE_TEST_SUITE_P(
    Figures, FigureCaptionTest,
    ::testing::Values(FigureCase{"a big figure alone", "9660", {60, 10, 30, 16}, "", {}, true},
                      FigureCase{"a big figure with its word", "9660", {60, 10, 30, 16}, "Gold", {40, 14, 14, 8}, false},
                      FigureCase{"a big figure with a Korean word", "9660", {60, 10, 30, 16},
                                 "\xea\xb3\xa8\xeb\x93\x9c", {64, 28, 14, 8}, false},
                      FigureCase{"a big figure beside its caption picture", "9660", {60, 10, 30, 16}, "", {}, false,
                                 {30, 12, 24, 12}},
                      FigureCase{"a big figure beside a lone letter", "9660", {60, 10, 30, 16}, "x", {40, 14, 6, 8},
                                 true},
                      FigureCase{"a small figure alone", "21", {60, 10, 10, 2}, "", {}, false},
                      FigureCase{"a row of small figures alone", "1 / 0 / 0 / 660", {50, 10, 40, 2}, "", {}, true},
                      FigureCase{"a row of figures with its word", "1 / 0 / 0 / 660", {50, 10, 40, 2}, "Rank",
                                 {50, 14, 14, 8}, false}));

} // namespace

namespace {

// --- a caption whose start lies on the box of its row -----------------------

struct BoxCase
{
    const char* what;
    // The picture's box as the scene graph gives it, and what it draws in
    // it (grey 200 on a ground of 40).
    PixelRect box;
    PixelRect drawn;
    // The caption's letters, 6 x 10 every 8 pixels along a row from here.
    int lettersX;
    int lettersY;
    int letterCount;
    bool flagged;
    // A picture drawn over the picture and the words (grey 90), hiding
    // what lies under it; none when empty.
    PixelRect over = {};
};

// The findings for a caption of `letterCount` letters (6 x 10 every 8
// pixels from `lettersX`, `lettersY`) as the case draws it and its picture.
std::vector<Finding> boxCaptionFindings(const BoxCase& c)
{
    ScreenShot shot;
    shot.survey.view = kView;
    const auto covered = [&](const PixelFrame& frame) { return isEmpty(c.over) ? frame : painted(frame, c.over, 90); };
    shot.withoutPictureGroups = {covered(filled(40))};
    shot.behindLabels = covered(painted(filled(40), c.drawn, 200));
    SurveyedLabel label = labelAt({c.lettersX, c.lettersY, 6, 10});
    label.subject = "label \"Vibrate when a battle ends\"";
    for (int i = 1; i < c.letterCount; ++i) label.letters.push_back({c.lettersX + 8 * i, c.lettersY, 6, 10});
    shot.frame = shot.behindLabels;
    for (const PixelRect& letter : label.letters) {
        label.textBox = unionOf(label.textBox, letter);
        shot.frame = painted(shot.frame, letter, 240);
    }
    shot.frame = covered(shot.frame);
    label.picturesAtStart = {{c.box, "check box", 0}};
    shot.survey.labels = {label};
    return findingsOf(checkLabelsUnderBoxes, shot);
}

TEST(LabelUnderBoxCheck, FailsACaptionStartingOnThePictureBesideIt)
{
    const BoxCase cases[] = {
        {"a caption starting on its check box", {10, 20, 20, 20}, {10, 20, 20, 20}, 20, 25, 8, true},
        {"a caption indented clear of its box", {10, 20, 20, 20}, {10, 20, 20, 20}, 34, 25, 8, false},
        // A wider picture whose square stands at its left end: its box
        // reaches under the words, what it draws does not.
        {"a wider picture whose square clears the caption", {0, 20, 40, 20}, {0, 20, 16, 20}, 20, 25, 8, false},
        {"a count written on its icon", {10, 15, 40, 30}, {10, 15, 40, 30}, 20, 25, 3, false},
        {"a plate under the whole caption", {10, 20, 80, 20}, {10, 20, 80, 20}, 20, 25, 8, false},
        {"an icon above the caption's row", {15, 2, 14, 14}, {15, 2, 14, 14}, 20, 14, 8, false},
        {"a speck at the first letter's edge", {10, 20, 11, 10}, {10, 20, 11, 10}, 20, 25, 8, false},
        // A plate under the words, both covered from the second letter on
        // by a picture drawn over them: what shows of the words does not
        // run on past what shows of it.
        {"a plate and its words half covered", {18, 20, 70, 20}, {18, 20, 70, 20}, 20, 25, 8, false, {28, 10, 70, 40}},
    };
    for (const BoxCase& c : cases) {
        const std::vector<Finding> findings = boxCaptionFindings(c);
        if (!c.flagged) {
            EXPECT_TRUE(findings.empty()) << c.what << ": " << (findings.empty() ? "" : findings[0].detail);
            continue;
        }
        ASSERT_EQ(findings.size(), 1u) << c.what;
        EXPECT_EQ(findings[0].check, "label-under-box");
        EXPECT_EQ(findings[0].subject, "label \"Vibrate when a battle ends\"");
        EXPECT_NE(findings[0].detail.find("check box"), std::string::npos) << findings[0].detail;
    }
}

// The words of a bubble drawn over a caption's covered end are the
// bubble's: they do not make the caption run on past its plate.
TEST(LabelUnderBoxCheck, AnotherLabelsLettersAreNotTheCaptions)
{
    constexpr PixelRect kPlate{18, 20, 70, 20};
    constexpr PixelRect kBubble{28, 10, 70, 40};
    ScreenShot shot;
    shot.survey.view = kView;
    shot.withoutPictureGroups = {painted(filled(40), kBubble, 90)};
    shot.behindLabels = painted(painted(filled(40), kPlate, 200), kBubble, 90);
    SurveyedLabel caption = labelAt({20, 25, 6, 10});
    for (int i = 1; i < 8; ++i) caption.letters.push_back({20 + 8 * i, 25, 6, 10});
    caption.textBox = {20, 25, 62, 10};
    caption.picturesAtStart = {{kPlate, "plate", 0}};
    SurveyedLabel bubble = labelAt({36, 24, 40, 12});
    bubble.subject = "label \"The left half of a bar\"";
    shot.survey.labels = {caption, bubble};
    shot.frame = painted(painted(shot.behindLabels, {20, 25, 6, 10}, 240), {36, 24, 40, 12}, 230);
    EXPECT_TRUE(findingsOf(checkLabelsUnderBoxes, shot).empty());
}

} // namespace
