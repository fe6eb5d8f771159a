#include "ember/renderer/RenderCommand.h"

#include "ember/renderer/VisitingView.h"

namespace ember {

void RenderCommand::init3D(const Mat4& modelView)
{
    _is3D = true;
    // Without a visiting camera the depth keeps its last value.
    if (const VisitingView* view = VisitingView::get()) _depth = view->getDepthInView(modelView);
}

} // namespace ember
