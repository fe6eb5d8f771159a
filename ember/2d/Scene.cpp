/*
 * Draws a node tree once for each visible camera. The render walk takes the cameras in render
 * order, and each pass loads that camera's projection, visits the tree, lets the renderer work
 * through its queue and then undoes the set-up. A default camera survives removeAllChildren and is
 * set up again when the projection changes. Physics and navigation objects are optional and held
 * by reference; their debug drawing is tied to camera passes, while stepPhysicsAndNavigation
 * advances them separately.
 */
#include "ember/2d/Scene.h"

#include <algorithm>
#include <new>

#include "ember/2d/Camera.h"
#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/3d/navmesh/NavigationMesh.h"
#include "ember/3d/physics/Physics3DSimulation.h"
#include "ember/base/EventListenerCustom.h"
#include "ember/base/StringUtils.h"
#include "ember/platform/GLView.h"
#include "ember/renderer/Renderer.h"

namespace ember {

namespace {

// The flag of the scene's own camera, which draws the physics debug lines
// when no camera is chosen for them.
constexpr unsigned short kDefaultCameraFlag = 1;

} // namespace

Scene::Scene()
{
    // A scene covers the window from its origin: with the window size as
    // content size its local transform is the identity.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));

    // Joins the cameras list only when the scene is entered.
    _defaultCamera = Camera::create();
    if (_defaultCamera)
        addChild(_defaultCamera);

    if (_eventDispatcher) {
        // The callback captures this, so the listener must be gone before the scene is; the
        // destructor removes it. The extra reference keeps the pointer valid until then.
        _projectionListener = _eventDispatcher->addCustomEventListener(
            Director::EVENT_PROJECTION_CHANGED, [this](EventCustom*) { onProjectionChanged(); });
        if (_projectionListener)
            _projectionListener->retain();
    }
    Camera::setVisitingCamera(nullptr);
}

Scene::~Scene()
{
    // The cameras outlive this body (the children are released by the node
    // part); they must not reach back into the list destroyed here.
    for (Camera* camera : _cameras)
        camera->_scene = nullptr;
    _cameras.clear();
    safeRelease(_physics3DWorld);
    safeRelease(_physics3DDebugCamera);
    safeRelease(_navMesh);
    safeRelease(_navMeshDebugCamera);
    if (_projectionListener) {
        if (_eventDispatcher)
            _eventDispatcher->removeEventListener(_projectionListener);
        safeRelease(_projectionListener);
    }
}

Scene* Scene::create()
{
    auto* scene = new (std::nothrow) Scene();
    if (scene && scene->init())
    {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

Scene* Scene::createWithSize(const Size& size)
{
    // Goes to initWithSize directly, so the window size plays no part.
    auto* scene = new (std::nothrow) Scene();
    if (scene && scene->initWithSize(size))
    {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool Scene::init()
{
    Director* director = Director::getInstance();
    return initWithSize(director ? director->getWinSize() : Size::ZERO);
}

bool Scene::initWithSize(const Size& size)
{
    setContentSize(size);
    return true;
}

std::string Scene::getDescription() const
{
    return StringUtils::format("<Scene | tag = %d>", getTag());
}

void Scene::removeAllChildren()
{
    Camera* camera = _defaultCamera;
    if (!camera) {
        Node::removeAllChildren();
        return;
    }
    // The children list may hold the last reference to the camera, so it is retained while it is
    // out of the list. It is added again because render draws the tree only through cameras.
    camera->retain();
    Node::removeAllChildren();
    addChild(camera);
    camera->release();
}

const std::vector<Camera*>& Scene::getCameras()
{
    if (_cameraOrderDirty) {
        // Stable, so cameras of equal order keep their present sequence: orders 1, 0, 1 for A, B,
        // C give B, A, C. The returned reference is to the live list, which is why render copies
        // it.
        std::stable_sort(_cameras.begin(), _cameras.end(), [](const Camera* a, const Camera* b) {
            return a->getRenderOrder() < b->getRenderOrder();
        });
        _cameraOrderDirty = false;
    }
    return _cameras;
}

void Scene::onProjectionChanged()
{
    if (_defaultCamera)
        _defaultCamera->initDefault();
}

void Scene::render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection)
{
    // A single eye is passed on as arrays of length 1. A null eyeProjection leaves the camera's
    // additional projection alone.
    render(renderer, &eyeTransform, eyeProjection, 1);
}

void Scene::render(Renderer* renderer, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                   unsigned int multiViewCount)
{
    const Mat4 transform = getNodeToParentTransform();
    // Logic-only runs have no view and so no GL context: the cameras then
    // leave viewport and depth buffer alone.
    const bool drawsToGL = _director && _director->getOpenGLView();

    // A copy: a camera entering or leaving during a visit must not disturb
    // the walk.
    const std::vector<Camera*> cameras = getCameras();
    Camera* defaultCamera = nullptr;
    for (Camera* camera : cameras) {
        if (!camera->isVisible())
            continue;
        Camera::setVisitingCamera(camera);
        // Of several visible cameras with this flag, the last in render order is kept for the
        // physics lines below.
        if (camera->getCameraFlag() == kDefaultCameraFlag)
            defaultCamera = camera;

        beginCameraPass(camera, eyeTransforms, eyeProjections, multiViewCount, drawsToGL);
        visit(renderer, transform, 0);
        // Placed between visit and render, so that the lines go out in this camera's pass.
        if (_navMesh && _navMeshDebugCamera == camera)
            _navMesh->debugDraw(renderer);
        if (renderer)
            renderer->render();
        endCameraPass(camera, multiViewCount, drawsToGL);
    }

    if (_physics3DWorld && _physics3DWorld->isDebugDrawEnabled()) {
        // These lines get a pass of their own after the ordinary ones. A camera chosen for them
        // need not be in the list; with neither it nor a visible default camera, nothing is drawn.
        Camera* camera = _physics3DDebugCamera ? _physics3DDebugCamera : defaultCamera;
        if (camera) {
            Camera::setVisitingCamera(camera);
            beginCameraPass(camera, eyeTransforms, eyeProjections, multiViewCount, drawsToGL);
            _physics3DWorld->debugDraw(renderer);
            if (renderer)
                renderer->render();
            endCameraPass(camera, multiViewCount, drawsToGL);
        }
    }

    Camera::setVisitingCamera(nullptr);
}

void Scene::beginCameraPass(Camera* camera, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                            unsigned int multiViewCount, bool drawsToGL)
{
    // The inverse is there to cancel the camera's own projection P under the eye's projection E: E
    // * P^-1 * P = E. Both additional matrices are set before getViewProjectionMatrix is read for
    // that view.
    for (unsigned int i = 0; i < multiViewCount; ++i) {
        if (eyeProjections)
            camera->setAdditionalProjection(eyeProjections[i] * camera->getProjectionMatrix().getInversed());
        if (eyeTransforms)
            camera->setAdditionalTransform(eyeTransforms[i].getInversed());
        if (_director) {
            _director->pushProjectionMatrix(i);
            _director->loadProjectionMatrix(camera->getViewProjectionMatrix(), i);
        }
    }
    if (drawsToGL) {
        camera->apply();
        camera->clearBackground();
    }
}

// Needs the same multiViewCount and drawsToGL as the matching beginCameraPass; otherwise pushes
// and pops, or apply and restore, no longer pair up.
void Scene::endCameraPass(Camera* camera, unsigned int multiViewCount, bool drawsToGL)
{
    if (drawsToGL)
        camera->restore();
    if (_director) {
        for (unsigned int i = 0; i < multiViewCount; ++i)
            _director->popProjectionMatrix(i);
    }
}

void Scene::stepPhysicsAndNavigation(float deltaTime)
{
    // Physics goes first, so the navigation update runs after this step's simulation. Either may
    // be absent.
    if (_physics3DWorld)
        _physics3DWorld->stepSimulate(deltaTime);
    if (_navMesh)
        _navMesh->update(deltaTime);
}

void Scene::setPhysics3DWorld(Physics3DSimulation* world)
{
    // Keeps a reference, which the destructor gives up. Null takes the world away and with it the
    // stepping and debug drawing.
    safeAssign(_physics3DWorld, world);
}

void Scene::setPhysics3DDebugCamera(Camera* camera)
{
    safeAssign(_physics3DDebugCamera, camera);
}

void Scene::setNavMesh(NavigationMesh* navMesh)
{
    safeAssign(_navMesh, navMesh);
}

void Scene::setNavMeshDebugCamera(Camera* camera)
{
    // Navigation lines appear only in the pass of this camera. With null none are drawn, as there
    // is no fallback to the default camera here.
    safeAssign(_navMeshDebugCamera, camera);
}

} // namespace ember
