// The GL scissor work of one clipping rectangle, done by two render
// callbacks queued around what it clips: narrow the scissor box to the
// rectangle (turning the test on when it was off), then put back the
// enclosing box and test. Nested rectangles are cut by their owners before
// they get here.
#pragma once

#include "ember/math/Geometry.h"

namespace ember {

class GLView;

class ScissorStateManager
{
public:
    ScissorStateManager() = default;

    ScissorStateManager(const ScissorStateManager&) = delete;
    ScissorStateManager& operator=(const ScissorStateManager&) = delete;

    // `clipRect` in design points; `view` converts it to pixels.
    void onBeforeVisit(GLView* view, const Rect& clipRect);
    void onAfterVisit(GLView* view);

private:
    bool _scissorWasOn = false;
    Rect _savedRect;
    Rect _clipRect;
};

} // namespace ember
