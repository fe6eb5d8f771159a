// Touches sent the way the platform sends them: through the GL view, in
// frame pixels, into the director's event dispatcher, with a scene running
// on the headless surface so that its camera does the hit tests.
#pragma once

#include <cstdint>

#include "ember/2d/Scene.h"
#include "ember/platform/GLView.h"
#include "support/HeadlessScene.h"

namespace ember::test {

// One finger on the view; points in GL coordinates (design units, origin
// bottom left), converted to the frame pixels the platform reports.
class Finger
{
public:
    explicit Finger(GLView* view, intptr_t id = 1) : _view(view), _id(id) {}

    void down(const Vec2& at) { send(&GLView::handleTouchesBegin, at); }
    void move(const Vec2& at) { send(&GLView::handleTouchesMove, at); }
    void up(const Vec2& at) { send(&GLView::handleTouchesEnd, at); }
    void cancel(const Vec2& at) { send(&GLView::handleTouchesCancel, at); }
    void tap(const Vec2& at)
    {
        down(at);
        up(at);
    }

private:
    using Handler = void (GLView::*)(int, intptr_t[], float[], float[]);

    void send(Handler handler, const Vec2& at)
    {
        const Rect& viewport = _view->getViewPortRect();
        const float designHeight = _view->getDesignResolutionSize().height;
        float x = at.x * _view->getScaleX() + viewport.origin.x;
        float y = (designHeight - at.y) * _view->getScaleY() + viewport.origin.y;
        intptr_t id = _id;
        (_view->*handler)(1, &id, &x, &y);
    }

    GLView* _view;
    intptr_t _id;
};

// A running scene on the headless surface.
class TouchSceneTest : public DrawSceneTest
{
protected:
    explicit TouchSceneTest(int size = kDrawSurfaceSize) : DrawSceneTest(size) {}

    void SetUp() override
    {
        DrawSceneTest::SetUp();
        if (!view) return;
        scene = Scene::create();
        director->runWithScene(scene);
        director->mainLoop();
    }

    Finger finger(intptr_t id = 1) const { return Finger(view, id); }

    Scene* scene = nullptr;
};

} // namespace ember::test
