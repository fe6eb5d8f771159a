// The view the scene is being visited through right now, as far as drawing
// code needs it: 3D commands take their depth in it. The view is a camera,
// a node above the renderer, which sets itself here while it visits.
#pragma once

namespace ember {

class Mat4;

class VisitingView
{
public:
    // Null outside a visit through a view.
    static const VisitingView* get() { return s_view; }
    static void set(const VisitingView* view) { s_view = view; }

    // Depth of the transform's translation in front of the view.
    virtual float getDepthInView(const Mat4& transform) const = 0;

protected:
    VisitingView() = default;
    ~VisitingView() = default;

private:
    static inline const VisitingView* s_view = nullptr;
};

} // namespace ember
