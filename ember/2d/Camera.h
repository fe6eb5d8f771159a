// A node that holds a projection and derives its view from its place in the
// tree. While a scene draws, the camera it draws with is the visiting camera,
// which nodes consult (through their camera mask) to decide whether to draw.
#pragma once

#include "ember/2d/Node.h"

namespace ember {

class Scene;

class Camera : public Node
{
public:
    // The camera a scene is drawing with right now; null outside drawing.
    static const Camera* getVisitingCamera() { return _visitingCamera; }

    // The bit a node's camera mask must share for this camera to draw it.
    unsigned short getCameraFlag() const { return _cameraFlag; }
    void setCameraFlag(unsigned short flag) { _cameraFlag = flag; }

protected:
    Camera() = default;
    ~Camera() override = default;

    // Set by the scene around each camera's pass and cleared after it.
    static void setVisitingCamera(Camera* camera) { _visitingCamera = camera; }
    friend class Scene;

private:
    static Camera* _visitingCamera;

    unsigned short _cameraFlag = 1;
};

} // namespace ember
