/*
 * Draws one screen several times over, changing one thing between frames, so that the checks can
 * tell from the differences what each part adds. The survey is made once and serves to hide, lift
 * and restore the parts. Each change has to be undone before the steps that do not expect it, and
 * the last redraw leaves the view as it was found.
 */
#include "GalleryShot.h"

#include "GalleryView.h"
#include "ember/2d/Director.h"
#include "ember/renderer/Renderer.h"

namespace {

// A colour no screen clears to and little art comes near: where it shows,
// nothing was drawn.
const ember::Color4F kOtherClear(1.0f, 0.0f, 1.0f, 1.0f);

PixelFrame drawnFrame(GalleryView& view)
{
    view.redraw();
    return {view.width(), view.height(), view.readFrame()};
}

// The frame over magenta instead of the game's clear colour.
PixelFrame drawnOverOtherClear(GalleryView& view)
{
    ember::Director* director = ember::Director::getInstance();
    const ember::Color4F own = director->getRenderer()->getClearColor();
    director->setClearColor(kOtherClear);
    PixelFrame frame = drawnFrame(view);
    director->setClearColor(own);
    return frame;
}

} // namespace

ScreenShot shootScreen(GalleryView& view, bool modal)
{
    ScreenShot shot;
    shot.modal = modal;
    view.redraw();
    shot.survey = surveyScreen(view.runningScene());
    shot.frame = {view.width(), view.height(), view.readFrame()};
    shot.otherClear = drawnOverOtherClear(view);
    setLabelsVisible(shot.survey, false);
    shot.behindLabels = drawnFrame(view);
    // The labels are still hidden here, so these frames compare with behindLabels. Frame i lacks
    // group i alone, as each group is shown again before the next is hidden.
    for (std::size_t group = 0; group < shot.survey.pictureGroups.size(); ++group) {
        setPictureGroupVisible(shot.survey, group, false);
        shot.withoutPictureGroups.push_back(drawnFrame(view));
        setPictureGroupVisible(shot.survey, group, true);
    }
    setLabelsVisible(shot.survey, true);
    setLabelsLifted(shot.survey, true);
    shot.labelsOnTop = drawnFrame(view);
    setLabelsLifted(shot.survey, false);
    // With nothing shaded these three frames stay empty. Otherwise they are taken without the
    // labels, then without labels and shades, then without the shades alone.
    if (!shot.survey.shaded.empty()) {
        setShadedLabelsVisible(shot.survey, false);
        shot.withoutShaded = drawnFrame(view);
        setShadesVisible(shot.survey, false);
        shot.unshadedWithoutShaded = drawnFrame(view);
        setShadedLabelsVisible(shot.survey, true);
        shot.unshaded = drawnFrame(view);
        setShadesVisible(shot.survey, true);
    }
    view.redraw();
    return shot;
}
