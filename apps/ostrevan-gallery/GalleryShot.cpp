#include "GalleryShot.h"

#include "GalleryView.h"

namespace {

PixelFrame drawnFrame(GalleryView& view)
{
    view.redraw();
    return {view.width(), view.height(), view.readFrame()};
}

} // namespace

ScreenShot shootScreen(GalleryView& view, bool modal)
{
    ScreenShot shot;
    shot.modal = modal;
    view.redraw();
    shot.survey = surveyScreen(view.runningScene());
    shot.frame = {view.width(), view.height(), view.readFrame()};
    setLabelsVisible(shot.survey, false);
    shot.behindLabels = drawnFrame(view);
    setLabelsVisible(shot.survey, true);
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
