/*
 * Gives each drawn test its own view and a reset game on top of one environment the suite shares,
 * and measures the picture behind a label's letters. The environment comes first, because SetUp
 * opens the view on its resource root. The view goes after each test, the environment after the
 * last.
 */
#include "DrawnScreenTest.h"

#include <algorithm>
#include <filesystem>

GalleryEnvironment* DrawnScreenTest::_environment = nullptr;

void DrawnScreenTest::SetUpTestSuite()
{
    const std::string work = std::filesystem::path(::testing::TempDir()) / "drawn-screen-test";
    _environment = new GalleryEnvironment(GAME_CONTENT_DIR, work, "en");
}

void DrawnScreenTest::TearDownTestSuite()
{
    delete _environment;
    _environment = nullptr;
}

void DrawnScreenTest::SetUp()
{
    ASSERT_TRUE(_environment->ready()) << _environment->error();
    std::string error;
    const auto [width, height] = viewSize();
    view = GalleryView::open(width, height, _environment->resourceRoot(), &error);
    if (!view) GTEST_SKIP() << "no GL ES context: " << error;
    view->clear();
    ASSERT_TRUE(_environment->resetGame(1, false)) << _environment->error();
}

void DrawnScreenTest::TearDown()
{
    view.reset();
}

std::optional<SurveyedLabel> DrawnScreenTest::surveyedLabel(const ScreenShot& shot, const std::string& text)
{
    for (const SurveyedLabel& label : shot.survey.labels)
        if (label.text == text) return label;
    return std::nullopt;
}

// The median over the visible text box stands for the background. Letters are cut to the clip and
// the picture, so at() stays within its pixels; with no visible letter the result is 1.0, no
// difference.
double DrawnScreenTest::shadeUnder(const ScreenShot& shot, const SurveyedLabel& label)
{
    const PixelRect view{0, 0, shot.behindLabels.width, shot.behindLabels.height};
    const Rgb middle = shot.behindLabels.median(intersection(label.textBox, label.clip));
    double most = 1.0;
    for (const PixelRect& letter : label.letters) {
        const PixelRect inside = intersection(intersection(letter, label.clip), view);
        for (int y = inside.y; y < rectBottom(inside); ++y)
            for (int x = inside.x; x < rectRight(inside); ++x)
                most = std::max(most, contrastRatio(shot.behindLabels.at(x, y), middle));
    }
    return most;
}
