/*
 * Brackets a node's drawing with two queued render commands, one narrowing the scissor box and one
 * putting it back. begin reports whether it queued the first; end belongs only after a true
 * result, once the visit has queued its drawing.
 */
#include "game/world/ScissorClip.h"

#include "ember/2d/Director.h"
#include "ember/2d/Node.h"
#include "ember/math/AffineTransform.h"
#include "ember/renderer/Renderer.h"

bool ScissorClip::begin(ember::Renderer* renderer, const ember::Node& node)
{
    const ember::Node* parent = node.getParent();
    ember::GLView* view = ember::Director::getInstance()->getOpenGLView();
    if (!renderer || !parent || !view || _area.size.width <= 0.0f || _area.size.height <= 0.0f) return false;
    // In design points, as the scissor box takes them; the parent may have
    // moved since the last frame.
    const ember::Rect clip = ember::RectApplyAffineTransform(_area, parent->getNodeToWorldAffineTransform());
    _before.init(node.getGlobalZOrder());
    // The rectangle is captured by value, but `this` must still exist when the command runs.
    _before.func = [this, view, clip] { _scissor.onBeforeVisit(view, clip); };
    renderer->addCommand(&_before);
    return true;
}

void ScissorClip::end(ember::Renderer* renderer, const ember::Node& node)
{
    ember::GLView* view = ember::Director::getInstance()->getOpenGLView();
    _after.init(node.getGlobalZOrder());
    _after.func = [this, view] { _scissor.onAfterVisit(view); };
    renderer->addCommand(&_after);
}
