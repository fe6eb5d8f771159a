/*
 * Keeps the enclosing scissor test and box in members between the two calls, so an object must
 * finish one before/after pair, on the same view, before starting another.
 */
#include "ember/renderer/ScissorStateManager.h"

#include <GLES2/gl2.h>

#include "ember/platform/GLView.h"
#include "ember/renderer/GLDispatch.h"

namespace ember {

void ScissorStateManager::onBeforeVisit(GLView* view, const Rect& clipRect)
{
    if (!view)
        return;
    _clipRect = clipRect;
    _scissorWasOn = view->isScissorEnabled();
    if (!_scissorWasOn)
        glDispatch.enable(GL_SCISSOR_TEST);
    _savedRect = view->getScissorRect();
    if (!_savedRect.equals(_clipRect))
        view->setScissorInPoints(_clipRect.origin.x, _clipRect.origin.y, _clipRect.size.width,
                                 _clipRect.size.height);
}

void ScissorStateManager::onAfterVisit(GLView* view)
{
    if (!view)
        return;
    // With the test off GL ignores the box, so the clip rectangle can stay set in it.
    if (!_scissorWasOn) {
        glDispatch.disable(GL_SCISSOR_TEST);
        return;
    }
    if (!_savedRect.equals(_clipRect))
        view->setScissorInPoints(_savedRect.origin.x, _savedRect.origin.y, _savedRect.size.width,
                                 _savedRect.size.height);
}

} // namespace ember
