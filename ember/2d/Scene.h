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
class NavigationMesh;
class Physics3DSimulation;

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
    // frame before drawing. Without a world or mesh attached it does nothing.
    void stepPhysicsAndNavigation(float deltaTime);

    // Optional 3D physics world and navigation mesh (retained). The engine
    // attaches neither, so by default their hooks stay idle.
    void setPhysics3DWorld(Physics3DSimulation* world);
    Physics3DSimulation* getPhysics3DWorld() const { return _physics3DWorld; }
    // Draws the physics debug lines after all cameras; null: the default camera.
    void setPhysics3DDebugCamera(Camera* camera);
    Camera* getPhysics3DDebugCamera() const { return _physics3DDebugCamera; }
    void setNavMesh(NavigationMesh* navMesh);
    NavigationMesh* getNavMesh() const { return _navMesh; }
    // The navigation debug geometry is drawn in this camera's pass only.
    void setNavMeshDebugCamera(Camera* camera);
    Camera* getNavMeshDebugCamera() const { return _navMeshDebugCamera; }

protected:
    Scene();
    ~Scene() override;

    // Re-aims the default camera after the director's projection changed.
    void onProjectionChanged();

    // What every camera pass does before and after its drawing.
    void beginCameraPass(Camera* camera, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                         unsigned int multiViewCount, bool drawsToGL);
    void endCameraPass(Camera* camera, unsigned int multiViewCount, bool drawsToGL);

private:
    friend class Camera;

    std::vector<Camera*> _cameras;
    Camera* _defaultCamera = nullptr;
    bool _cameraOrderDirty = true;
    EventListenerCustom* _projectionListener = nullptr;

    Physics3DSimulation* _physics3DWorld = nullptr;
    Camera* _physics3DDebugCamera = nullptr;
    NavigationMesh* _navMesh = nullptr;
    Camera* _navMeshDebugCamera = nullptr;
};

} // namespace ember
