#include "ember/renderer/RenderCommand.h"

#include "ember/2d/Camera.h"
#include "ember/2d/Node.h"

namespace ember {

static_assert(RenderCommand::kRenderAs3DFlag == FLAGS_RENDER_AS_3D, "the render-as-3D flag moved");

void RenderCommand::init3D(const Mat4& modelView)
{
    _is3D = true;
    // Without a visiting camera the depth keeps its last value.
    if (const Camera* camera = Camera::getVisitingCamera()) _depth = camera->getDepthInView(modelView);
}

} // namespace ember
