// A node that holds a projection and derives its view from its place in the
// tree. While a scene draws, the camera it draws with is the visiting camera,
// which nodes consult (through their camera mask) to decide whether to draw.
// Cameras also convert between window points and world points, clear the
// depth buffer through their background brush and set the GL viewport.
#pragma once

#include <cstdint>

#include "ember/2d/Node.h"
#include "ember/math/Mat4.h"
#include "ember/math/Vec2.h"
#include "ember/math/Vec3.h"
#include "ember/platform/Viewport.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/VisitingView.h"

namespace ember {

class CameraBackgroundBrush;
class Scene;

class Camera : public Node, public VisitingView
{
public:
    enum class Type
    {
        PERSPECTIVE = 1,
        ORTHOGRAPHIC = 2,
    };

    // A camera set up for the director's projection, depth 0.
    static Camera* create();
    // Field of view in degrees.
    static Camera* createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    // A view `zoomX` by `zoomY` wide with its origin at the bottom left.
    static Camera* createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);

    // The running scene's default camera; null without a running scene.
    static Camera* getDefaultCamera();

    // The camera a scene is drawing with (or dispatching touches through)
    // right now; null otherwise.
    static const Camera* getVisitingCamera() { return _visitingCamera; }
    static void setVisitingCamera(Camera* camera)
    {
        _visitingCamera = camera;
        ++_visitGeneration;
        VisitingView::set(camera);
    }
    // Changes whenever a visit with a camera begins or ends, so that what is
    // worked out once per visit (the culling rectangle) knows it is stale.
    static uint32_t getVisitGeneration() { return _visitGeneration; }

    // The GL view's viewport in pixels; cameras without a frame buffer draw
    // into it.
    static const Viewport& getDefaultViewport() { return Viewport::getDefault(); }
    static void setDefaultViewport(const Viewport& viewport) { Viewport::setDefault(viewport); }

    // The culling facts of the visit going on, worked out at the first call
    // of each camera visit. Only the running scene's default camera culls:
    // other cameras may look anywhere.
    static const Renderer::CullingView& getCullingView();

    // Sets the camera up for the director's current projection (2D or 3D);
    // a custom projection leaves the matrices alone. Always true.
    bool initDefault();
    bool initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    bool initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);

    Type getType() const { return _type; }

    const Mat4& getProjectionMatrix() const { return _projection; }
    // Inverse of the camera's node-to-world transform, recomputed when that
    // transform changed.
    const Mat4& getViewMatrix() const;
    // Projection × view.
    const Mat4& getViewProjectionMatrix() const;
    // projection = `projection` × projection.
    void setAdditionalProjection(const Mat4& projection);

    // Turns the camera towards `target`.
    virtual void lookAt(const Vec3& target, const Vec3& up = Vec3(0.0f, 1.0f, 0.0f));

    // A world point to a window point (origin bottom left, window size).
    // The point must not lie in the eye's plane.
    Vec2 projectGL(const Vec3& worldPosition) const;
    // A window point (origin bottom left) with a depth from 0 (near) to 1
    // (far) to the world point.
    Vec3 unprojectGL(const Vec3& windowPosition) const;
    void unprojectGL(const Size& viewportSize, const Vec3* source, Vec3* destination) const;

    // Depth of the transform's translation in front of the camera.
    float getDepthInView(const Mat4& transform) const override;

    float getFOV() const { return _fieldOfView; }
    float getAspectRatio() const { return _aspectRatio; }
    float getZoomX() const { return _zoomX; }
    float getZoomY() const { return _zoomY; }
    float getNearPlane() const { return _nearPlane; }
    float getFarPlane() const { return _farPlane; }

    // Order among the scene's cameras: lower draws first.
    void setDepth(int8_t depth);
    int8_t getDepth() const { return _depth; }
    int getRenderOrder() const;

    // The bit a node's camera mask must share for this camera to draw it.
    unsigned short getCameraFlag() const { return _cameraFlag; }
    void setCameraFlag(unsigned short flag) { _cameraFlag = flag; }

    // The scene whose camera list holds this camera; joining moves it.
    Scene* getCameraScene() const { return _scene; }
    void setScene(Scene* scene);

    // The node's transform changed since the last visit or apply.
    bool isViewProjectionUpdated() const { return _viewProjectionUpdated; }

    // Fractions of the frame buffer; only used with a frame buffer.
    void setViewport(const Viewport& viewport) { _viewport = viewport; }
    const Viewport& getViewport() const { return _viewport; }

    // Null disables clearing.
    void setBackgroundBrush(CameraBackgroundBrush* brush);
    CameraBackgroundBrush* getBackgroundBrush() const { return _clearBrush; }

    // GL work around a camera's pass: set the viewport, clear the depth,
    // restore the viewport. A GL context must be current.
    void apply();
    void applyViewport();
    void restore();
    void clearBackground();

    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

protected:
    Camera();
    ~Camera() override;

private:
    // The scene clears the back pointer of its cameras when it dies first.
    friend class Scene;

    static Camera* _visitingCamera;
    static uint32_t _visitGeneration;

    Scene* _scene = nullptr;
    Mat4 _projection;
    mutable Mat4 _view;
    mutable Mat4 _viewInverse;
    mutable Mat4 _viewProjection;
    float _fieldOfView = 0.0f;
    float _zoomX = 0.0f;
    float _zoomY = 0.0f;
    float _aspectRatio = 0.0f;
    float _nearPlane = 0.0f;
    float _farPlane = 0.0f;
    Type _type = Type::PERSPECTIVE;
    mutable bool _viewProjectionDirty = true;
    bool _viewProjectionUpdated = false;
    unsigned short _cameraFlag = 1;
    int8_t _depth = -1;
    CameraBackgroundBrush* _clearBrush = nullptr;
    Viewport _viewport;
    int _savedViewport[4] = {0, 0, 0, 0};
};

// Whether a window point (origin bottom left) seen through `camera` falls on
// `rect`, given in the space of the node whose world-to-node transform is
// `worldToNode` (edges included): the ray under the point meets the rect's
// plane inside it. `hit` (when not null) receives where it meets the plane.
// False without a camera, for an empty rect, or for a ray along the plane.
// The menus' and the widgets' touch tests.
bool isScreenPointInRect(const Vec2& point, const Camera* camera, const Mat4& worldToNode, const Rect& rect,
                         Vec3* hit = nullptr);

} // namespace ember
