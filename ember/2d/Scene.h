// Root of a tree the director runs: every game screen is a layer placed in a
// scene, which covers the window. A scene owns a default camera, keeps the
// cameras of its tree that have entered, and draws itself once per visible
// camera in camera order.
#pragma once

#include <string>
#include <vector>

#include "ember/2d/Node.h"

namespace ember {

class Camera;
class EventListenerCustom;

class Scene : public Node
{
public:
    // A scene the size of the director's window; null on failure.
    static Scene* create();
    // A scene of the given size; null on failure.
    static Scene* createWithSize(const Size& size);

    bool init() override;
    bool initWithSize(const Size& size);

    std::string getDescription() const override;

    // Keeps the default camera as the one remaining child.
    void removeAllChildren() override;

    // The cameras that entered this scene, sorted by render order (stable:
    // equal orders keep the order in which they joined).
    const std::vector<Camera*>& getCameras();
    // Null only when the camera could not be made.
    Camera* getDefaultCamera() const { return _defaultCamera; }
    // Called when a camera joins or changes its depth.
    void setCameraOrderDirty() { _cameraOrderDirty = true; }

    // Visits the tree once per visible camera in order; each pass ends with
    // Renderer::render so that a camera's commands are drawn before the next
    // camera visits. `eyeTransform` is inverted onto each camera;
    // `eyeProjection` (may be null) replaces the camera's projection.
    virtual void render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection = nullptr);
    virtual void render(Renderer* renderer, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                        unsigned int multiViewCount);

    // Steps the physics and navigation hooks; called by the director each
    // frame before drawing. No hook is attached yet, so this does nothing.
    void stepPhysicsAndNavigation(float deltaTime);

protected:
    Scene();
    ~Scene() override;

    // Re-aims the default camera after the director's projection changed.
    void onProjectionChanged();

private:
    friend class Camera;

    std::vector<Camera*> _cameras;
    Camera* _defaultCamera = nullptr;
    bool _cameraOrderDirty = true;
    EventListenerCustom* _projectionListener = nullptr;
};

} // namespace ember
