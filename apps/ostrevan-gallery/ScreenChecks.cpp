/*
 * Runs the screen checks in turn over one captured state, passing them one shared list of
 * findings.
 */
#include "ScreenChecks.h"

std::vector<Finding> checkScreen(const ScreenShot& shot)
{
    std::vector<Finding> findings;
    // The braced list deduces a single pointer type, so an added check must have the same
    // signature.
    for (auto* check : {checkLabelContrast, checkLabelPlacement, checkLabelOverlap, checkInternalIds, checkTapTargets,
                        checkTapOverlap, checkDisabledButtons, checkModalShade, checkShowThrough, checkBlankScreen,
                        checkUncovered, checkFrameCrossing, checkUncaptionedFigures, checkLabelsUnderBoxes})
        check(shot, findings);
    return findings;
}
