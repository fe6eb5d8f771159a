#include "ember/renderer/RenderCommand.h"

#include "ember/2d/Camera.h"
#include "ember/2d/Node.h"

namespace ember {

void RenderCommand::init(float globalZOrder, const Mat4& modelView, uint32_t flags)
{
    _globalOrder = globalZOrder;
    if (flags & FLAGS_RENDER_AS_3D) {
        _is3D = true;
        // Without a visiting camera the depth keeps its last value.
        if (const Camera* camera = Camera::getVisitingCamera()) _depth = camera->getDepthInView(modelView);
    } else {
        _is3D = false;
        _depth = 0.0f;
    }
}

} // namespace ember
