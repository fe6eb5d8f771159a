// Pieces of the game's screens drawn headless in a gallery view, with the
// art the build generates and its tables, and measured as the gallery
// measures a state: for what no gallery state can take, a notice on screen
// for a moment, or a panel that shows a case only with data of its own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "GalleryEnvironment.h"
#include "GalleryView.h"
#include "ScreenChecks.h"

class DrawnScreenTest : public ::testing::Test
{
protected:
    // One game environment for the suite: the gallery's is one per process.
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    // A view of viewSize() and a new game; skips where no GL ES context can
    // be had.
    void SetUp() override;
    void TearDown() override;
    // The window's pixels; the design resolution follows from them.
    virtual std::pair<int, int> viewSize() const { return {960, 640}; }

    // The label of the shot with that text, when the survey saw one.
    static std::optional<SurveyedLabel> surveyedLabel(const ScreenShot& shot, const std::string& text);
    // The farthest any pixel drawn under the label's letters lies from their
    // background's middle value, as a contrast ratio: large where a frame's
    // border or another picture's edge runs under the words.
    static double shadeUnder(const ScreenShot& shot, const SurveyedLabel& label);
    // Under a word, what is drawn may shade a little (a picture's gradient),
    // but not from a panel's fill to its border or to another picture.
    static constexpr double kMostShadeUnderWords = 1.6;

    std::unique_ptr<GalleryView> view;

private:
    static GalleryEnvironment* _environment;
};
