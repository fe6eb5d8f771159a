/*
 * Builds the projection once at init and works out the view lazily: each request compares the
 * node's world transform with the cached copy and inverts it again only when they differ. The
 * product of the two serves the conversions between window and world points, and through them the
 * touch test at the end. Entering a scene puts the camera in that scene's list, and leaving or
 * being destroyed takes it out. Culling facts are shared by all cameras in one static cache, keyed
 * by visit and target generation. Around a pass, apply must come before restore, because it saves
 * the viewport that restore puts back.
 */
#include "ember/2d/Camera.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <GLES2/gl2.h>

#include "ember/2d/CameraBackgroundBrush.h"
#include "ember/2d/Director.h"
#include "ember/2d/Scene.h"
#include "ember/math/Quaternion.h"
#include "ember/math/Vec4.h"

namespace ember {

namespace {

// Render-order weight of a camera that draws to the screen rather than to
// a frame buffer: after every off-screen camera.
constexpr int kScreenOrder = 127;

Vec3 normalized(Vec3 v)
{
    v.normalize();
    return v;
}

Vec3 cross(const Vec3& p, const Vec3& q)
{
    Vec3 result;
    Vec3::cross(p, q, &result);
    return result;
}

} // namespace

Camera* Camera::_visitingCamera = nullptr;
uint32_t Camera::_visitGeneration = 0;

// The brush comes back autoreleased, so the retain is what keeps it for the camera's lifetime.
// Depth 1 is the far plane, so anything drawn afterwards can pass a less-than depth test.
Camera::Camera()
{
    _clearBrush = CameraBackgroundBrush::createDepthBrush(1.0f);
    if (_clearBrush)
        _clearBrush->retain();
}

Camera::~Camera()
{
    // A camera that never exited (its scene died first, or it was freed
    // while listed) must not stay behind in a list.
    if (_scene)
        setScene(nullptr);
    if (_visitingCamera == this)
        _visitingCamera = nullptr;
    safeRelease(_clearBrush);
}

// The result of initDefault is ignored because it is true on every path. A new camera's depth is
// -1, so setDepth(0) really changes it; no scene is attached yet, so no list is marked for
// sorting.
Camera* Camera::create()
{
    auto* camera = new (std::nothrow) Camera();
    if (!camera)
        return nullptr;
    camera->initDefault();
    camera->autorelease();
    camera->setDepth(0);
    return camera;
}

Camera* Camera::createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane)
{
    auto* camera = new (std::nothrow) Camera();
    if (camera && camera->initPerspective(fieldOfView, aspectRatio, nearPlane, farPlane)) {
        camera->autorelease();
        camera->setDepth(0);
        return camera;
    }
    // Reached both when allocation failed and when init failed; deleting null does nothing, so one
    // path covers both.
    delete camera;
    return nullptr;
}

Camera* Camera::createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane)
{
    auto* camera = new (std::nothrow) Camera();
    if (camera && camera->initOrthographic(zoomX, zoomY, nearPlane, farPlane)) {
        camera->autorelease();
        camera->setDepth(0);
        return camera;
    }
    delete camera;
    return nullptr;
}

Camera* Camera::getDefaultCamera()
{
    Director* director = Director::getInstance();
    Scene* scene = director ? director->getRunningScene() : nullptr;
    return scene ? scene->getDefaultCamera() : nullptr;
}

// Returns a reference into the static cache, whose content is overwritten when a later call finds
// a new visit, target or camera. Copy the view if it must outlive the current visit.
const Renderer::CullingView& Camera::getCullingView()
{
    // Worked out once per visit and target: the generations change whenever
    // a camera visit or a texture target begins or ends.
    static struct
    {
        bool valid = false;
        uint32_t visitGeneration = 0;
        uint32_t targetGeneration = 0;
        const Camera* camera = nullptr;
        Renderer::CullingView view;
    } cache;
    Director* director = Director::getInstance();
    const Renderer* renderer = director ? director->getRenderer() : nullptr;
    const uint32_t targetGeneration = renderer ? renderer->getTargetGeneration() : 0;
    const Camera* visiting = getVisitingCamera();
    // The valid flag matters for the very first call: with both generations at 0 and no visiting
    // camera, the zeroed keys would match a view that was never worked out.
    if (cache.valid && cache.visitGeneration == _visitGeneration && cache.targetGeneration == targetGeneration &&
        cache.camera == visiting) {
        return cache.view;
    }
    cache.valid = true;
    cache.visitGeneration = _visitGeneration;
    cache.targetGeneration = targetGeneration;
    cache.camera = visiting;

    Renderer::CullingView view;
    // In any other case the view keeps its default-constructed values, and the comparison below
    // still decides whether it gets a new id.
    if (renderer && director->getRunningScene() && visiting && visiting == getDefaultCamera()) {
        view.culls = true;
        // What the nodes are drawn with right now: the camera's projection,
        // or a render texture's while it captures.
        view.viewProjection = director->getMatrix(MatrixStacks::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
        const Size& winSize = director->getWinSize();
        if (!renderer->drawsIntoTexture() && winSize.width > 0.0f && winSize.height > 0.0f) {
            // The window shows its visible rectangle; a texture shows whole.
            const Vec2 origin = director->getVisibleOrigin();
            const Size visible = director->getVisibleSize();
            // Maps the visible rectangle from window points to clip space, -1 to 1. With a window
            // 960 wide, a visible origin at 120 and a visible width of 720, left is 240 / 960 - 1
            // = -0.75 and right is 1680 / 960 - 1 = 0.75.
            view.left = 2.0f * origin.x / winSize.width - 1.0f;
            view.right = 2.0f * (origin.x + visible.width) / winSize.width - 1.0f;
            view.bottom = 2.0f * origin.y / winSize.height - 1.0f;
            view.top = 2.0f * (origin.y + visible.height) / winSize.height - 1.0f;
        }
    }
    // This refers to the cache itself, so the comparison and the new id must be done before the
    // cache is overwritten below.
    const Renderer::CullingView& last = cache.view;
    const bool same = view.culls == last.culls && view.left == last.left && view.right == last.right &&
                      view.bottom == last.bottom && view.top == last.top &&
                      std::memcmp(view.viewProjection.m, last.viewProjection.m, sizeof view.viewProjection.m) == 0;
    // The id moves on only when the facts differ, so a new visit with the same matrix and edges
    // keeps the old id, and results stored under that id still hold.
    view.id = same ? last.id : last.id + 1;
    cache.view = view;
    return cache.view;
}

bool Camera::initDefault()
{
    Director* director = Director::getInstance();
    if (!director)
        return true;
    const Size size = director->getWinSize();
    switch (director->getProjection()) {
    case Director::Projection::_3D: {
        const float zEye = director->getZEye();
        // The far plane lies half a window height behind the z = 0 plane. With an eye at 554 and a
        // height of 640 it is 554 + 320 = 874.
        initPerspective(60.0f, size.width / size.height, 10.0f, zEye + size.height / 2.0f);
        // The position has to be set before lookAt, which takes its viewing direction from the
        // current position.
        setPosition3D(Vec3(size.width / 2.0f, size.height / 2.0f, zEye));
        lookAt(Vec3(size.width / 2.0f, size.height / 2.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
        break;
    }
    case Director::Projection::_2D:
        // One unit equals one window point, with the origin at the bottom left once the camera
        // sits unrotated at zero.
        initOrthographic(size.width, size.height, -1024.0f, 1024.0f);
        setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
        setRotation3D(Vec3(0.0f, 0.0f, 0.0f));
        break;
    case Director::Projection::CUSTOM:
        // The caller keeps its own matrices.
        break;
    }
    return true;
}

bool Camera::initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane)
{
    _type = Type::PERSPECTIVE;
    _fieldOfView = fieldOfView;
    _aspectRatio = aspectRatio;
    _nearPlane = nearPlane;
    _farPlane = farPlane;
    Mat4::createPerspective(fieldOfView, aspectRatio, nearPlane, farPlane, &_projection);
    // The view part is checked at each request, but a new projection is noticed only through this
    // flag; without it the old product would be returned.
    _viewProjectionDirty = true;
    return true;
}

bool Camera::initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane)
{
    _type = Type::ORTHOGRAPHIC;
    _zoomX = zoomX;
    _zoomY = zoomY;
    _nearPlane = nearPlane;
    _farPlane = farPlane;
    Mat4::createOrthographicOffCenter(0.0f, zoomX, 0.0f, zoomY, nearPlane, farPlane, &_projection);
    _viewProjectionDirty = true;
    return true;
}

// Logically const: the caches are mutable. The comparison is by bytes, so an unmoved camera costs
// a memcmp instead of a matrix inversion, and no caller has to announce a move.
const Mat4& Camera::getViewMatrix() const
{
    const Mat4 world = getNodeToWorldTransform();
    if (std::memcmp(world.m, _viewInverse.m, sizeof(world.m)) != 0) {
        _viewProjectionDirty = true;
        _viewInverse = world;
        _view = world.getInversed();
    }
    return _view;
}

const Mat4& Camera::getViewProjectionMatrix() const
{
    // Called for its side effect: it refreshes the view and raises the dirty flag if the node
    // moved, so it must run before the flag is tested.
    getViewMatrix();
    if (_viewProjectionDirty) {
        _viewProjectionDirty = false;
        Mat4::multiply(_projection, _view, &_viewProjection);
    }
    return _viewProjection;
}

void Camera::setAdditionalProjection(const Mat4& projection)
{
    // Multiplying on the left applies the new matrix after the existing projection. Repeated calls
    // accumulate; initPerspective or initOrthographic starts afresh.
    _projection = projection * _projection;
    _viewProjectionDirty = true;
    getViewProjectionMatrix();
}

// Builds three perpendicular axes and stores them as a rotation. The target must differ from the
// position, and `up` must not be parallel to the line between them, or a cross product is zero and
// gives no axis. The target is in the same space as the node's position, its parent's.
void Camera::lookAt(const Vec3& target, const Vec3& up)
{
    const Vec3 upAxis = normalized(up);
    // The camera looks along its negative z axis, so z points from the target back to the camera.
    // From (0, 0, 10) towards the origin with y up, z is (0, 0, 1), x is (1, 0, 0) and y is (0, 1,
    // 0): no rotation.
    const Vec3 zAxis = normalized(getPosition3D() - target);
    const Vec3 xAxis = normalized(cross(upAxis, zAxis));
    const Vec3 yAxis = normalized(cross(zAxis, xAxis));

    Mat4 rotation;
    // The matrix is stored by columns, so each axis fills one column.
    rotation.m[0] = xAxis.x;
    rotation.m[1] = xAxis.y;
    rotation.m[2] = xAxis.z;
    rotation.m[4] = yAxis.x;
    rotation.m[5] = yAxis.y;
    rotation.m[6] = yAxis.z;
    rotation.m[8] = zAxis.x;
    rotation.m[9] = zAxis.y;
    rotation.m[10] = zAxis.z;

    Quaternion quat;
    Quaternion::createFromRotationMatrix(rotation, &quat);
    quat.normalize();
    setRotationQuat(quat);
}

Vec2 Camera::projectGL(const Vec3& worldPosition) const
{
    Director* director = Director::getInstance();
    const Size size = director ? director->getWinSize() : Size::ZERO;
    Vec4 clip;
    getViewProjectionMatrix().transformVector(Vec4(worldPosition.x, worldPosition.y, worldPosition.z, 1.0f), &clip);
    // The division by w gives -1 to 1, which is then scaled to the window. On a window 800 wide, x
    // / w = 0.5 lands at 800 * 1.5 * 0.5 = 600.
    return Vec2(size.width * (clip.x / clip.w + 1.0f) * 0.5f, (clip.y / clip.w + 1.0f) * 0.5f * size.height);
}

Vec3 Camera::unprojectGL(const Vec3& windowPosition) const
{
    Director* director = Director::getInstance();
    const Size size = director ? director->getWinSize() : Size::ZERO;
    // Starts as the input, because the overload below leaves its destination untouched when the
    // window has no size.
    Vec3 world = windowPosition;
    unprojectGL(size, &windowPosition, &world);
    return world;
}

void Camera::unprojectGL(const Size& viewportSize, const Vec3* source, Vec3* destination) const
{
    // Without a viewport there is nothing to map from.
    if (!source || !destination || viewportSize.width == 0.0f || viewportSize.height == 0.0f)
        return;
    // Undoes projectGL's scaling and takes depth from 0..1 to -1..1. At the centre of the window
    // with depth 0.5, all three come out as 0.
    Vec4 screen(2.0f * source->x / viewportSize.width - 1.0f, 2.0f * source->y / viewportSize.height - 1.0f,
                2.0f * source->z - 1.0f, 1.0f);
    const Mat4 inverse = getViewProjectionMatrix().getInversed();
    inverse.transformVector(&screen);
    // A perspective inverse leaves a w other than 1, which must be divided out; a zero w is
    // skipped to avoid dividing by it.
    if (screen.w != 0.0f) {
        screen.x /= screen.w;
        screen.y /= screen.w;
        screen.z /= screen.w;
    }
    destination->set(screen.x, screen.y, screen.z);
}

// Takes the z row of view times translation, negated because the view looks down negative z. For
// an unrotated camera at z = 10 and a node at the origin, view.m[14] is -10 and the depth is 10.
float Camera::getDepthInView(const Mat4& transform) const
{
    const Mat4& view = getViewMatrix();
    return -(view.m[2] * transform.m[12] + view.m[6] * transform.m[13] + view.m[10] * transform.m[14] +
             view.m[14]);
}

void Camera::setDepth(int8_t depth)
{
    if (_depth == depth)
        return;
    _depth = depth;
    if (_scene)
        _scene->setCameraOrderDirty();
}

// The weight is 256 * 127 = 32512, so depth 0 gives 32512 and -1 gives 32511. A depth spans 256
// values, so it cannot carry a camera into the range of another weight.
int Camera::getRenderOrder() const
{
    // No frame buffer can be attached to a camera yet.
    return _depth + 256 * kScreenOrder;
}

// Leaves the old list before joining the new one, so the camera is in one list at most. It is not
// retained here, which is why the destructor has to leave the list too. Removal keeps the order of
// the rest; joining appends at the end and so asks for a new sort.
void Camera::setScene(Scene* scene)
{
    if (_scene == scene)
        return;
    if (_scene) {
        auto& cameras = _scene->_cameras;
        std::erase(cameras, this);
        _scene = nullptr;
    }
    if (scene) {
        _scene = scene;
        auto& cameras = scene->_cameras;
        if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) {
            cameras.push_back(this);
            scene->setCameraOrderDirty();
        }
    }
}

void Camera::setBackgroundBrush(CameraBackgroundBrush* brush)
{
    if (brush == _clearBrush)
        return;
    if (brush)
        brush->retain();
    safeRelease(_clearBrush);
    _clearBrush = brush;
}

void Camera::onEnter()
{
    // A camera already assigned through setScene keeps that scene.
    if (!_scene) {
        if (Scene* scene = getScene())
            setScene(scene);
    }
    Node::onEnter();
}

void Camera::onExit()
{
    setScene(nullptr);
    Node::onExit();
}

void Camera::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Copied before the base visit, so it records whether the transform had changed when this
    // visit began.
    _viewProjectionUpdated = _transformUpdated;
    Node::visit(renderer, parentTransform, parentFlags);
}

void Camera::apply()
{
    _viewProjectionUpdated = _transformUpdated;
    applyViewport();
}

void Camera::applyViewport()
{
    // There is room for one saved viewport: a second apply before restore would overwrite the
    // first one's.
    glGetIntegerv(GL_VIEWPORT, _savedViewport);
    const Viewport& viewport = Viewport::getDefault();
    glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y), static_cast<GLsizei>(viewport.width),
               static_cast<GLsizei>(viewport.height));
}

void Camera::restore()
{
    glViewport(_savedViewport[0], _savedViewport[1], _savedViewport[2], _savedViewport[3]);
}

void Camera::clearBackground()
{
    if (_clearBrush)
        _clearBrush->drawBackground(this);
}

bool isScreenPointInRect(const Vec2& point, const Camera* camera, const Mat4& worldToNode, const Rect& rect,
                         Vec3* hit)
{
    // Written as a negated comparison so that a NaN size is rejected along with zero and negative
    // ones.
    if (!camera || !(rect.size.width > 0.0f) || !(rect.size.height > 0.0f)) return false;

    // Two points of the ray under the window point, in the node's space.
    Vec3 nearPoint;
    Vec3 farPoint;
    // Any two depths on the same window point give the same line, and only that line decides the
    // hit, so the first depth may lie outside 0 to 1.
    worldToNode.transformPoint(camera->unprojectGL(Vec3(point.x, point.y, -1.0f)), &nearPoint);
    worldToNode.transformPoint(camera->unprojectGL(Vec3(point.x, point.y, 1.0f)), &farPoint);
    const Vec3 direction = farPoint - nearPoint;

    const Vec3 corner(rect.origin.x, rect.origin.y, 0.0f);
    Vec3 normal;
    // The normal is (0, 0, width * height), not unit length; its length cancels in the division
    // for t.
    Vec3::cross(Vec3(rect.size.width, 0.0f, 0.0f), Vec3(0.0f, rect.size.height, 0.0f), &normal);
    const float along = normal.dot(direction);
    if (along == 0.0f) return false;
    // With the near point at z = 20 and a direction z of -40, t is -20 / -40 = 0.5, halfway to the
    // far point.
    const float t = (normal.dot(corner) - normal.dot(nearPoint)) / along;
    const Vec3 onPlane = nearPoint + direction * t;
    // Filled in even when the point then proves to be outside the rect; it stays untouched on the
    // earlier returns.
    if (hit) *hit = onPlane;
    return rect.containsPoint(Vec2(onPlane.x, onPlane.y));
}

} // namespace ember
