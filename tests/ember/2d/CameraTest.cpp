/*
 * Checks that cameras map points between world and window, keep their matrices current and take
 * their place in a scene. The fixture fixes the window at 960 by 640, and the expected numbers of
 * the default cameras follow from that size. A default camera takes its type from the director's
 * projection when it is created, so tests that depend on the projection set it first. The later
 * tests turn to render order, the scene's camera list and the background brushes, which need no
 * drawing to be checked.
 */
#include "ember/2d/Camera.h"

#include <gtest/gtest.h>

#include "ember/2d/CameraBackgroundBrush.h"
#include "ember/2d/Director.h"
#include "ember/2d/Scene.h"
#include "ember/base/AutoreleasePool.h"

namespace ember {
namespace {

// An absolute tolerance in the units compared. Checks that pass through the rounded eye distance
// of the 3D camera give a wider one of their own.
constexpr float kTolerance = 1e-3f;

void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = kTolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void expectNear(const Vec2& actual, const Vec2& expected, float tolerance = kTolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Each test gets a freshly sized director and destroys it afterwards, so no projection or running
// scene carries over to the next test.
class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        director = Director::getInstance();
        director->setWinSize(Size(960, 640));
    }
    void TearDown() override
    {
        // The pool goes first, so autoreleased cameras and nodes that nothing else holds are
        // destroyed while the director still exists.
        PoolManager::getInstance()->getCurrentPool()->clear();
        Director::destroyInstance();
    }

    Director* director = nullptr;
};

TEST_F(CameraTest, DefaultPerspectiveCameraReproducesTheDirectorsProjection)
{
    director->setProjection(Director::Projection::_3D);
    Camera* camera = Camera::create();
    ASSERT_NE(camera, nullptr);

    // About 553.35. A 60 degree view that fits 640 units exactly would need 320 / tan(30°), about
    // 554.26, so the eye stands some 0.16 % too close and a corner 480 units from the centre lands
    // about 0.8 off.
    const float zEye = 640.0f / 1.1566f;
    EXPECT_EQ(camera->getType(), Camera::Type::PERSPECTIVE);
    expectNear(camera->getPosition3D(), Vec3(480, 320, zEye));
    EXPECT_FLOAT_EQ(camera->getFOV(), 60.0f);
    EXPECT_FLOAT_EQ(camera->getNearPlane(), 10.0f);
    // With the eye at z = zEye looking down -z, this puts the far plane at z = -320.
    EXPECT_FLOAT_EQ(camera->getFarPlane(), zEye + 320.0f);

    // The camera looks straight down -z at the window's centre.
    expectNear(camera->projectGL(Vec3(480, 320, 0)), Vec2(480, 320));
    // The eye distance is rounded, so the corners land within a pixel.
    expectNear(camera->projectGL(Vec3(0, 0, 0)), Vec2(0, 0), 1.0f);
    expectNear(camera->projectGL(Vec3(960, 640, 0)), Vec2(960, 640), 1.0f);

    // The director's projection matrix already includes the placement of the eye, so it is
    // compared with the camera's view-projection and not with its projection alone.
    const Mat4& viewProjection = camera->getViewProjectionMatrix();
    const Mat4& directorProjection = director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(viewProjection.m[i], directorProjection.m[i], 1e-4f) << "element " << i;

    // Translation depth in front of the eye.
    Mat4 atOrigin;
    // Depth in view is positive in front of the camera, so a node at z = 0 is one eye distance
    // away.
    EXPECT_NEAR(camera->getDepthInView(atOrigin), zEye, kTolerance);
}

TEST_F(CameraTest, DefaultOrthographicCameraMapsWindowPointsOneToOne)
{
    director->setProjection(Director::Projection::_2D);
    Camera* camera = Camera::create();
    ASSERT_NE(camera, nullptr);

    EXPECT_EQ(camera->getType(), Camera::Type::ORTHOGRAPHIC);
    // Unlike the perspective camera, this one stays at the origin. Its projection alone maps
    // 0..960 and 0..640 to the window.
    EXPECT_EQ(camera->getPosition3D(), Vec3(0, 0, 0));
    expectNear(camera->projectGL(Vec3(960, 640, 0)), Vec2(960, 640));
    // Depth 0.5 lies halfway between the planes at z = 1024 and z = -1024, which gives z = 0.
    expectNear(camera->unprojectGL(Vec3(960, 640, 0.5f)), Vec3(960, 640, 0));
    // Depth 0 and 1 are the near and far planes, on the same ray.
    expectNear(camera->unprojectGL(Vec3(100, 200, 0.0f)), Vec3(100, 200, 1024), 0.01f);
    expectNear(camera->unprojectGL(Vec3(100, 200, 1.0f)), Vec3(100, 200, -1024), 0.01f);

    Mat4 raised;
    // Element 14 is the z translation of the column-major matrix. Five units towards the viewer
    // from a camera at z = 0 give a negative depth, although the node is still inside the near
    // plane at 1024.
    raised.m[14] = 5.0f;
    EXPECT_FLOAT_EQ(camera->getDepthInView(raised), -5.0f);
}

// The touch test of menus and widgets: the ray under a window point meets the
// node's rectangle, in either projection, whatever the node's transform.
TEST_F(CameraTest, ScreenPointHitsANodesRectangleThroughTheCamera)
{
    for (const auto projection : {Director::Projection::_2D, Director::Projection::_3D}) {
        director->setProjection(projection);
        // Created inside the loop, after the projection is set, because an existing default camera
        // would keep the type it was created with.
        Camera* camera = Camera::create();
        Node* node = Node::create();
        node->setPosition(100.0f, 50.0f);
        node->setScale(2.0f);
        const Mat4 worldToNode = node->getWorldToNodeTransform();
        const Rect rect(0, 0, 100, 40); // (100, 50) to (300, 130) in the window
        struct Case
        {
            Vec2 point;
            bool inside;
            Vec2 local;
        };
        // The local point is (point - position) / 2, so (299, 129) becomes (99.5, 39.5), just
        // inside 100 by 40. In 3D the hits move slightly towards the window's centre: x = 99 lands
        // near 99.6, still left of the edge at 100, so the half-unit margins hold in both
        // projections.
        const Case cases[] = {
            {{200, 90}, true, {50, 20}},
            {{101, 51}, true, {0.5f, 0.5f}},
            {{299, 129}, true, {99.5f, 39.5f}},
            {{99, 90}, false, {-0.5f, 20}},
            {{200, 131}, false, {50, 40.5f}},
        };
        for (const Case& c : cases) {
            // The hit is checked for the misses too: the point on the node's plane is reported
            // even when it falls outside the rectangle.
            Vec3 hit;
            EXPECT_EQ(isScreenPointInRect(c.point, camera, worldToNode, rect, &hit), c.inside)
                << c.point.x << "," << c.point.y;
            // The rounded eye distance shifts 3D points by up to 0.16 %.
            expectNear(hit, Vec3(c.local.x, c.local.y, 0), projection == Director::Projection::_2D ? 0.01f : 0.4f);
        }
        // Without a camera there is no ray, so the answer is no hit. The next case aims exactly at
        // the rectangle's origin, where a zero width must still not count as a hit.
        EXPECT_FALSE(isScreenPointInRect({200, 90}, nullptr, worldToNode, rect));
        EXPECT_FALSE(isScreenPointInRect({100, 50}, camera, worldToNode, Rect(0, 0, 0, 40)));
    }
}

TEST_F(CameraTest, UnprojectWithoutAViewportLeavesTheDestination)
{
    Camera* camera = Camera::create();
    const Vec3 source(1, 2, 0.5f);
    Vec3 destination(7, 8, 9);
    // A viewport without width cannot scale the point, so the call returns with the destination
    // untouched. A null source, below, ends the same way.
    camera->unprojectGL(Size(0, 480), &source, &destination);
    EXPECT_EQ(destination, Vec3(7, 8, 9));
    camera->unprojectGL(Size(640, 480), nullptr, &destination);
    EXPECT_EQ(destination, Vec3(7, 8, 9));
}

TEST_F(CameraTest, ViewFollowsTheNodeAndIsCachedOtherwise)
{
    director->setProjection(Director::Projection::_2D);
    Camera* camera = Camera::create();
    // A copy, because the getter returns a reference to the camera's own matrix and later calls
    // may rewrite it.
    const Mat4 first = camera->getViewProjectionMatrix();
    const Mat4* cached = &camera->getViewProjectionMatrix();
    EXPECT_EQ(*cached, first);

    // Moving the camera right moves the world left in clip space.
    camera->setPosition(96.0f, 0.0f);
    // The window's 960 points span 2 units of clip space, so a move of 96 shifts the x translation
    // by -0.2.
    const Mat4& moved = camera->getViewProjectionMatrix();
    EXPECT_NEAR(moved.m[12] - first.m[12], -96.0f * 2.0f / 960.0f, 1e-5f);

    // The parent's transform counts too.
    Node* parent = Node::create();
    // The parent's -96 cancels the camera's own +96, so the world position is 0 again and the
    // first matrix must come back, though the camera itself was not moved a second time.
    parent->setPosition(-96.0f, 0.0f);
    parent->addChild(camera);
    EXPECT_NEAR(camera->getViewProjectionMatrix().m[12], first.m[12], 1e-5f);
}

TEST_F(CameraTest, AdditionalProjectionMultipliesFromTheLeft)
{
    director->setProjection(Director::Projection::_2D);
    Camera* camera = Camera::create();
    const Mat4 before = camera->getProjectionMatrix();
    Mat4 scale;
    // Doubling x tells the two orders apart. The projection carries an x translation of -1, which
    // a factor on the left doubles to -2 and one on the right would leave at -1.
    scale.m[0] = 2.0f;
    camera->setAdditionalProjection(scale);
    EXPECT_EQ(camera->getProjectionMatrix(), scale * before);
    EXPECT_EQ(camera->getViewProjectionMatrix(), scale * before * camera->getViewMatrix());
}

TEST_F(CameraTest, CustomProjectionLeavesTheMatrices)
{
    director->setProjection(Director::Projection::_2D);
    Camera* camera = Camera::create();
    const Mat4 projection = camera->getProjectionMatrix();
    director->setProjection(Director::Projection::CUSTOM);
    // Initialising under a custom projection succeeds but computes nothing, so the matrix of the
    // earlier 2D setup remains.
    EXPECT_TRUE(camera->initDefault());
    EXPECT_EQ(camera->getProjectionMatrix(), projection);
}

TEST_F(CameraTest, ExplicitCamerasTakeTheirParameters)
{
    Camera* ortho = Camera::createOrthographic(200, 100, -1, 1);
    ASSERT_NE(ortho, nullptr);
    Mat4 expected;
    // The orthographic camera's origin is the lower left corner, not the centre. Exact equality is
    // fair here because both sides come from the same computation with the same arguments.
    Mat4::createOrthographicOffCenter(0, 200, 0, 100, -1, 1, &expected);
    EXPECT_EQ(ortho->getProjectionMatrix(), expected);
    EXPECT_EQ(ortho->getDepth(), 0);

    Camera* perspective = Camera::createPerspective(45, 2, 1, 100);
    ASSERT_NE(perspective, nullptr);
    Mat4::createPerspective(45, 2, 1, 100, &expected);
    EXPECT_EQ(perspective->getProjectionMatrix(), expected);
}

TEST_F(CameraTest, RenderOrderPutsScreenCamerasAfterTheDepth)
{
    Camera* camera = Camera::create();
    EXPECT_EQ(camera->getDepth(), 0);
    // The order is 32512 plus the depth, so -3 gives 32509 and cameras of lower depth come
    // earlier.
    EXPECT_EQ(camera->getRenderOrder(), 32512);
    camera->setDepth(-3);
    EXPECT_EQ(camera->getRenderOrder(), 32509);
}

TEST_F(CameraTest, ExitLeavesTheSceneAndEnterJoinsAtTheEnd)
{
    Scene* scene = Scene::create();
    Camera* extra = Camera::create();
    scene->addChild(extra);
    director->runWithScene(scene);
    // One frame runs before the list is read, so that the scene and its cameras are on stage.
    director->mainLoop();
    // Both cameras have depth 0, and equal depths keep the order of joining.
    ASSERT_EQ(scene->getCameras(), (std::vector<Camera*>{scene->getDefaultCamera(), extra}));
    EXPECT_EQ(extra->getCameraScene(), scene);

    // Keeps the camera alive while it has no parent. The release after it is added again balances
    // this, once the scene holds it.
    extra->retain();
    extra->removeFromParent();
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{scene->getDefaultCamera()}));
    EXPECT_EQ(extra->getCameraScene(), nullptr);

    // Re-entering with a lower depth sorts it in front.
    extra->setDepth(-1);
    scene->addChild(extra);
    extra->release();
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{extra, scene->getDefaultCamera()}));
}

TEST_F(CameraTest, DefaultCameraIsTheRunningScenes)
{
    EXPECT_EQ(Camera::getDefaultCamera(), nullptr);
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->mainLoop();
    EXPECT_EQ(Camera::getDefaultCamera(), scene->getDefaultCamera());
}

TEST_F(CameraTest, EveryCameraClearsDepthToTheFarPlane)
{
    Camera* camera = Camera::create();
    auto* brush = camera->getBackgroundBrush();
    ASSERT_NE(brush, nullptr);
    // Fatal on a mismatch, because the static_cast below is valid for a depth brush only.
    ASSERT_EQ(brush->getBrushType(), CameraBackgroundBrush::BrushType::DEPTH);
    EXPECT_FLOAT_EQ(static_cast<CameraBackgroundDepthBrush*>(brush)->getDepth(), 1.0f);

    // A camera may go without a brush: null is stored as it is and not replaced by a default.
    camera->setBackgroundBrush(nullptr);
    EXPECT_EQ(camera->getBackgroundBrush(), nullptr);
}

TEST_F(CameraTest, DepthBrushQuadCoversClipSpace)
{
    CameraBackgroundDepthBrush* brush = CameraBackgroundDepthBrush::create(0.0f);
    ASSERT_NE(brush, nullptr);
    EXPECT_FLOAT_EQ(brush->getDepth(), 0.0f);
    EXPECT_FALSE(brush->isClearColor());

    const V3F_C4B_T2F_Quad& quad = brush->getQuad();
    struct Corner
    {
        const V3F_C4B_T2F* vertex;
        float x, y, u, v;
    };
    // The quad is given directly in clip space, from -1 to 1 on both axes, so it fills the
    // viewport whatever the camera. The v coordinate grows with y: the top corners have 1, the
    // bottom ones 0.
    const Corner corners[] = {
        {&quad.tl, -1, 1, 0, 1},
        {&quad.bl, -1, -1, 0, 0},
        {&quad.tr, 1, 1, 1, 1},
        {&quad.br, 1, -1, 1, 0},
    };
    for (const Corner& corner : corners) {
        EXPECT_EQ(corner.vertex->vertices.x, corner.x);
        EXPECT_EQ(corner.vertex->vertices.y, corner.y);
        EXPECT_EQ(corner.vertex->vertices.z, 0.0f);
        EXPECT_EQ(corner.vertex->colors, Color4B(0, 0, 0, 1));
        EXPECT_EQ(corner.vertex->texCoords.u, corner.u);
        EXPECT_EQ(corner.vertex->texCoords.v, corner.v);
    }
}

TEST_F(CameraTest, NoneBrushDrawsNothing)
{
    CameraBackgroundBrush* brush = CameraBackgroundBrush::createNoneBrush();
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->getBrushType(), CameraBackgroundBrush::BrushType::NONE);
    // The brush counts as valid although it has no program state, since it has nothing to draw
    // with one.
    EXPECT_TRUE(brush->isValid());
    brush->drawBackground(nullptr); // no GL is touched: nothing to check but survival
    EXPECT_EQ(brush->getGLProgramState(), nullptr);
}

} // namespace
} // namespace ember
